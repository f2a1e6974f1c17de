// The logbook in the window, end to end against a simulated unit: the connection logged as it
// happens, "Take a reading" from the Tools menu, the Logbook page opened at the unit from the Tools
// menu (a note, a snapshot's values, two snapshots compared, its settings handed to the settings
// page) and from the home screen (the units, their search and the filter of demo units), worked by
// click, keyboard and the accessibility Press action.

#include "guifixture.h"

#include "logbook/logbook.h"
#include "screens/logbookpresenter.h"
#include "session/devicesession.h"
#include "session/modelcontroller.h"

#include <QTemporaryDir>

class TestGuiLogbook : public GuiFixture
{
    Q_OBJECT

    QTemporaryDir m_logbookDir;

    QString transientText() { return findItem(QStringLiteral("transientText"))->property("text").toString(); }
    QQuickItem *shownItem(const char *name) { return findIn(m_window->contentItem(), QString::fromLatin1(name), true); }
    QString logbookTitle() { return textOf(QStringLiteral("logbookTitle")); }
    LogbookPresenter *presenter() { return m_app->logbook(); }
    QStringList textsUnder(const char *name)
    {
        QStringList out;
        if (QQuickItem *item = shownItem(name))
            textsIn(item, out);
        return out;
    }
    // The page is on show and its push or pop has ended (it slides in from the side).
    bool pageSettled(bool shown)
    {
        return !!shownItem("logbookPage") == shown && !findItem(QStringLiteral("stack"))->property("busy").toBool();
    }

private slots:
    void logbookOfAUnitFromItsTools()
    {
        QVERIFY(m_logbookDir.isValid());
        QVERIFY(m_app->useLogbook(m_logbookDir.filePath(QStringLiteral("logbook.sqlite"))).isEmpty());
        const QString family = QStringLiteral("bda");
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(family)), 10000);
        WorkspacePresenter *ws = connectTo(portOf(family));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_route->state().unit.identity.deviceName,
                                  std::optional(QStringLiteral("Tunnel_A_bay_3")), 10000);

        // "Take a reading": read by the unit, kept, said.
        openTools();
        QQuickItem *reading = findItem(QStringLiteral("toolTakeReading"));
        QTRY_VERIFY(reading->isEnabled());
        QCOMPARE(textOf(QStringLiteral("toolTakeReadingDetail")),
                 QStringLiteral("Reads every value and keeps it in the logbook"));
        shoot(QStringLiteral("tools-logbook-entries"));
        click(reading);
        QTRY_COMPARE_WITH_TIMEOUT(transientText(), QStringLiteral("Reading kept in the logbook"), 10000);

        // "Logbook of this unit", chosen with the keyboard: the unit's timeline, newest first.
        openTools();
        QQuickItem *logbookTool = findItem(QStringLiteral("toolLogbook"));
        QVERIFY2(arrowTo(logbookTool), qPrintable(focusedName()));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(pageSettled(true));
        // The unit as the logbook knows it so far: its name comes with the connection's end.
        const QString serial = m_route->state().unit.identity.serialNumber.value_or(QString());
        QTRY_COMPARE(logbookTitle(), QStringLiteral("Logbook: ") + serial);
        QTRY_VERIFY(shownItem("logbookEntry0"));
        QStringList first;
        textsIn(shownItem("logbookEntry0"), first);
        QVERIFY2(first.contains(QStringLiteral("Snapshot: Reading  ›")), qPrintable(first.join(QLatin1Char('|'))));

        // A note, typed and added with the Press action.
        QQuickItem *note = shownItem("logbookNote");
        click(note);
        QTRY_VERIFY(note->hasActiveFocus());
        typeText(QStringLiteral("Bay 3 splice redone"));
        pressAccessibly("logbookAddNote");
        QTRY_COMPARE(textOf(QStringLiteral("logbookStatus")), QStringLiteral("Note added."));
        QStringList noted;
        textsIn(shownItem("logbookEntry0"), noted);
        QVERIFY2(noted.contains(QStringLiteral("Bay 3 splice redone")), qPrintable(noted.join(QLatin1Char('|'))));
        shoot(QStringLiteral("logbook-timeline"));

        // The reading's snapshot: its values from the one table, with their units.
        click(shownItem("logbookEntry1"));
        QTRY_COMPARE(presenter()->view(), int(LogbookPresenter::SnapshotView));
        QTRY_COMPARE(logbookTitle(), QStringLiteral("Snapshot of ") + serial);
        // The list makes its rows as it lays them out.
        QTRY_VERIFY(textsUnder("logbookValues").contains(QStringLiteral("Serial number")));
        QVERIFY(textsUnder("logbookValues").contains(serial));
        // Further down, each value with its unit.
        const QVariantList rows = presenter()->snapshotRows();
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const QVariant &r) {
            return r.toMap()[QStringLiteral("label")] == QStringLiteral("Line voltage")
                   && r.toMap()[QStringLiteral("value")].toString().endsWith(QStringLiteral(" V"));
        }));
        shoot(QStringLiteral("logbook-snapshot"));

        // Compared with the one taken on connecting.
        pressAccessibly("logbookCompare");
        QTRY_COMPARE(presenter()->view(), int(LogbookPresenter::Compare));
        QVERIFY2(textOf(QStringLiteral("logbookCompareSummary")).contains(QStringLiteral("0 of ")),
                 qPrintable(textOf(QStringLiteral("logbookCompareSummary"))));
        shoot(QStringLiteral("logbook-compare"));

        // Esc goes back one view; the snapshot's settings go to the settings page.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(presenter()->view(), int(LogbookPresenter::SnapshotView));
        QQuickItem *restore = shownItem("logbookRestore");
        QTRY_VERIFY(restore && restore->isEnabled());
        click(restore);
        QObject *applyPage = settingsObject("settingsApplyPage");
        QVERIFY(applyPage);
        QTRY_VERIFY_WITH_TIMEOUT(applyPage->property("opened").toBool(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_route->settingsFile()->phase() == SettingsFilePresenter::Phase::comparison, 10000);
        QVERIFY(m_route->settingsFile()->fileName().startsWith(QStringLiteral("snapshot of ")));
        QCOMPARE(m_route->settingsFile()->columns().at(2), QStringLiteral("Snapshot"));
        shoot(QStringLiteral("logbook-restore"));
        QQuickItem *close = shownItem("settingsCloseButton");
        QTRY_VERIFY(close && close->isEnabled());
        pressAccessibly(close);
        QTRY_VERIFY(!applyPage->property("visible").toBool());

        // Back to the workspace with the bar's arrow, through each view.
        for (int view : {int(LogbookPresenter::Unit), int(LogbookPresenter::Units)}) {
            click(shownItem("logbookBack"));
            QTRY_COMPARE(presenter()->view(), view);
        }
        click(shownItem("logbookBack"));
        QTRY_VERIFY(pageSettled(false));
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));
        checkNoQmlWarnings();
        leave(ws);
    }

    void everyUnitFromTheHomeScreen()
    {
        // A demo unit is logged too, marked as demo.
        m_app->home()->selectSource(1);
        WorkspacePresenter *ws = connectTo(QStringLiteral("Coaxer"));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(m_route->log()->canTakeReading(), 10000);
        leave(ws);

        pressAccessibly("logbookButton");
        QTRY_VERIFY(pageSettled(true));
        QTRY_COMPARE(logbookTitle(), QStringLiteral("Logbook"));
        QVERIFY(!shownItem("logbookProblem"));
        QTRY_VERIFY(shownItem("logbookUnit1"));
        QStringList units;
        textsIn(shownItem("logbookUnits"), units);
        QVERIFY2(units.contains(QStringLiteral("DEMO1 (demo)")) && units.contains(QStringLiteral("Tunnel_A_bay_3")),
                 qPrintable(units.join(QLatin1Char('|'))));
        shoot(QStringLiteral("logbook-units"));

        // The filter hides the demo unit; the search finds by family.
        click(shownItem("logbookHideDemo"));
        QTRY_VERIFY(!shownItem("logbookUnit1"));
        click(shownItem("logbookSearch"));
        typeText(QStringLiteral("bda"));
        QTRY_COMPARE(presenter()->search(), QStringLiteral("bda"));
        QStringList found;
        textsIn(shownItem("logbookUnits"), found);
        QVERIFY2(found.contains(QStringLiteral("Tunnel_A_bay_3")), qPrintable(found.join(QLatin1Char('|'))));
        typeText(QStringLiteral("x"));
        QTRY_COMPARE(textOf(QStringLiteral("logbookEmpty")), QStringLiteral("No unit in the logbook matches."));
        shoot(QStringLiteral("logbook-units-none"));

        // Opened from the home screen, a snapshot cannot be restored: it says where it can.
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTRY_VERIFY(shownItem("logbookUnit0"));
        click(shownItem("logbookUnit0"));
        QTRY_COMPARE(presenter()->view(), int(LogbookPresenter::Unit));
        QTRY_VERIFY(shownItem("logbookEntry0"));
        const QVariantList timeline = presenter()->timeline();
        const auto snapshot = std::find_if(timeline.begin(), timeline.end(), [](const QVariant &e) {
            return e.toMap()[QStringLiteral("snapshotId")].toLongLong() > 0;
        });
        QVERIFY(snapshot != timeline.end());
        click(shownItem(qPrintable(QStringLiteral("logbookEntry%1").arg(snapshot - timeline.begin()))));
        QTRY_COMPARE(presenter()->view(), int(LogbookPresenter::SnapshotView));
        QVERIFY(!shownItem("logbookRestore")->isEnabled());
        QVERIFY(textOf(QStringLiteral("logbookRestoreDetail")).contains(QStringLiteral("Tools menu")));

        // Esc, view by view, back to the home screen.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(pageSettled(false));
        QVERIFY(findItem(QStringLiteral("homeScreen")));
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiLogbook>(argc, argv);
}
#include "test_gui_logbook.moc"
