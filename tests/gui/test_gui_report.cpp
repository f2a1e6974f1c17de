// The Tools menu's commissioning report and value recording, through the real dialogs, and the
// files they write.

#include "guifixture.h"

#include "session/devicesession.h"
#include "session/modelcontroller.h"

#include <QAccessible>
#include <QDate>
#include <QTemporaryDir>

namespace {

// What a screen reader reads for the item.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestGuiReport : public GuiFixture
{
    Q_OBJECT

private slots:
    void reportAndRecordingThroughTheDrawer()
    {
        const QString family = QStringLiteral("bda");
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(family)), 10000);
        WorkspacePresenter *ws = connectTo(portOf(family));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        // The suggested file names start with the unit's name, which a later read brings.
        QTRY_COMPARE_WITH_TIMEOUT(m_route->state().unit.identity.deviceName,
                                  std::optional(QStringLiteral("Tunnel_A_bay_3")), 10000);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());

        // The report: the tool, the note, the file dialog; then the PDF and the JSON beside it.
        openTools();
        QCOMPARE(textOf(QStringLiteral("toolSaveReport")), QStringLiteral("Save report"));
        QCOMPARE(textOf(QStringLiteral("toolRecordValues")), QStringLiteral("Record values"));
        shoot(QStringLiteral("tools-report-entries"));
        click(findItem(QStringLiteral("toolSaveReport")));
        QTRY_VERIFY(toolsMenuGone());
        QObject *note = reportDialog("reportNoteDialog");
        QVERIFY(note);
        QTRY_VERIFY(note->property("opened").toBool());
        QQuickItem *noteText = findIn(m_window->contentItem(), QStringLiteral("reportNoteText"), true);
        QVERIFY(noteText);
        QTRY_VERIFY(noteText->hasActiveFocus());
        typeText(QStringLiteral("Bay 3 checked"));
        shoot(QStringLiteral("report-note-dialog"));
        pressAccessibly(findIn(m_window->contentItem(), QStringLiteral("reportNoteOk"), true));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        saveThroughFileDialog(reportDialog("reportFileDialog"), QStringLiteral("Tunnel_A_bay_3-%1.pdf").arg(today),
                              folder.path(), QStringLiteral("bay3.pdf"), QStringLiteral("report-file-dialog"));
        const QString pdf = folder.filePath(QStringLiteral("bay3.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(findItem(QStringLiteral("transientText"))->property("text").toString(),
                                  QStringLiteral("Report saved to %1 and bay3.json").arg(pdf), 10000);
        QVERIFY(fileText(pdf).startsWith(QLatin1String("%PDF")));
        const QString json = fileText(folder.filePath(QStringLiteral("bay3.json")));
        QVERIFY2(json.contains(QLatin1String("\"value\": \"Tunnel_A_bay_3\"")), qPrintable(json.left(400)));
        QVERIFY(json.contains(QLatin1String("\"note\": \"Bay 3 checked\"")));

        // The recording: started through the dialog, shown in the Tools menu, stopped from it.
        openTools();
        click(findItem(QStringLiteral("toolRecordValues")));
        saveThroughFileDialog(reportDialog("recordFileDialog"), QStringLiteral("Tunnel_A_bay_3-%1.csv").arg(today),
                              folder.path(), QStringLiteral("night.csv"), QStringLiteral("record-file-dialog"));
        const QString csv = folder.filePath(QStringLiteral("night.csv"));
        openTools();
        QCOMPARE(textOf(QStringLiteral("toolRecordValues")), QStringLiteral("Stop recording"));
        QCOMPARE(textOf(QStringLiteral("toolRecordValuesDetail")), QStringLiteral("Recording to night.csv"));
        QVERIFY(findItem(QStringLiteral("toolRecordValues"))->property("alert").toBool());
        // The app bar shows the recording with the drawer closed, and names its file to a
        // screen reader and in its tooltip; pressing it opens the Tools menu, where it stops.
        QMetaObject::invokeMethod(drawer(), "close");
        QTRY_COMPARE(drawer()->property("position").toReal(), 0.0);
        QVERIFY(!toolsMenuOpen());
        QQuickItem *indicator = findItem(QStringLiteral("recordingIndicator"));
        QTRY_VERIFY(indicator && indicator->isVisible());
        QCOMPARE(accessibleName(indicator), QStringLiteral("Recording to night.csv"));
        shoot(QStringLiteral("app-bar-recording"));
        click(indicator);
        QTRY_VERIFY(drawer()->property("opened").toBool());
        QTRY_VERIFY(toolsMenuOpen());
        QTRY_VERIFY_WITH_TIMEOUT(fileText(csv).count(QLatin1String(",read,alarms,")) >= 2, 10000);
        shoot(QStringLiteral("tools-recording"));
        click(findItem(QStringLiteral("toolRecordValues")));
        QTRY_COMPARE(textOf(QStringLiteral("toolRecordValues")), QStringLiteral("Record values"));
        QVERIFY(!findItem(QStringLiteral("toolRecordValues"))->property("alert").toBool());
        QVERIFY(!findItem(QStringLiteral("recordingIndicator"))->isVisible());
        const QStringList rows = fileText(csv).trimmed().split(QLatin1Char('\n'));
        QVERIFY(rows.first().startsWith(QLatin1String("time_utc,event,block,")));
        QVERIFY(rows.at(1).contains(QLatin1String(",started,")));
        QVERIFY2(rows.constLast().contains(QLatin1String(",stopped,,,,stopped by the user")),
                 qPrintable(rows.constLast()));
        checkNoQmlWarnings();
        leave(ws);
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiReport>(argc, argv);
}
#include "test_gui_report.moc"
