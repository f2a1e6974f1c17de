// Working the window as a person does: the drawer as drawn, the accessibility Press action that
// screen readers send, and the keyboard alone.

#include "guifixture.h"

#include "session/devicesession.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"

#include <QImage>
#include <QSignalSpy>
#include <cstdlib>

class TestGuiAccess : public GuiFixture
{
    Q_OBJECT

    // The share of the pixels of two pictures of one place that differ to the eye.
    static double shareChanged(const QImage &before, const QImage &after)
    {
        if (before.size() != after.size() || before.isNull())
            return 0.0;
        qsizetype changed = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const QColor a = before.pixelColor(x, y);
                const QColor b = after.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
                    ++changed;
            }
        }
        return double(changed) / double(before.width() * before.height());
    }

private slots:
    // Every drawer entry opened as a person does on a serial unit with the most tabs, at the
    // default size and at 800 x 600: the list shows a scroll bar when it runs past the drawer,
    // the wheel brings the entry into view, and a click on it as drawn opens its own page.
    void drawerEntriesAsDrawn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x720") << QSize(1024, 720);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void drawerEntriesAsDrawn()
    {
        QFETCH(QSize, size);
        const QSize before = m_window->size();
        resizeWindow(size.width(), size.height());
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(QStringLiteral("mx2"))), 10000);
        WorkspacePresenter *ws = connectTo(portOf(QStringLiteral("mx2")));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);

        // The family with the most tabs: all but Network.
        QTRY_COMPARE_WITH_TIMEOUT(ws->drawerTabs().size(), 9, 10000);
        QStringList titles;
        for (const QVariant &tab : ws->drawerTabs())
            titles << tab.toMap()[QStringLiteral("title")].toString();
        bool shotTaken = false;
        for (const QString &title : titles) {
            click(findItem(QStringLiteral("menuButton")));
            QTRY_VERIFY(drawer()->property("opened").toBool());
            QQuickItem *list = findItem(QStringLiteral("drawerTabs"));
            QQuickItem *bar = findItem(QStringLiteral("drawerTabsScrollBar"));
            QVERIFY(bar);
            const bool overflows = list->property("contentHeight").toReal() > list->height() + 0.5;
            // A list that runs past the drawer says so, with a bar drawn beside it.
            QCOMPARE(bar->isVisible() && bar->property("size").toReal() < 1.0
                         && bar->property("contentItem").value<QQuickItem *>()->opacity() > 0,
                     overflows);
            if (!shotTaken) {
                shoot(QStringLiteral("drawer-%1x%2").arg(size.width()).arg(size.height()));
                shotTaken = true;
            }
            for (int notch = 0; notch < 20 && !(drawerEntry(title) && wholeIn(drawerEntry(title), list)); ++notch) {
                wheelDownOver(list);
                QTest::qWait(50);
            }
            QVERIFY2(drawerEntry(title) && wholeIn(drawerEntry(title), list), qPrintable(title));
            click(drawerEntry(title));
            QTRY_VERIFY(!drawer()->property("visible").toBool());
            QTRY_COMPARE(ws->title(), title);
            checkTabPage(ws->selectedIndex());
            // The page just opened: a scroll bar is drawn where its view overflows, and only there.
            QTest::qWait(400);
            QList<QQuickItem *> bars;
            collect(findItem(QStringLiteral("tabLoader")), "minimumSize", bars);
            for (QQuickItem *pageBar : bars) {
                QQuickItem *view = pageBar->parentItem();
                QCOMPARE(pageBar->property("contentItem").value<QQuickItem *>()->opacity() > 0,
                         view->property("contentHeight").toReal() > view->height() + 1);
            }
        }
        click(findItem(QStringLiteral("menuButton")));
        QTRY_VERIFY(drawer()->property("opened").toBool());
        click(findItem(QStringLiteral("drawerTools")));
        QTRY_VERIFY(toolsMenuOpen());
        click(findItem(QStringLiteral("toolTraffic")));
        QTRY_VERIFY(findItem(QStringLiteral("trafficPage")));
        checkNoQmlWarnings();
        leave(ws);
        resizeWindow(before.width(), before.height());
    }

    // The Press action does what a click does, on the home screen's buttons, the app bar, the
    // drawer's entries, a setting row and the button that ends the connection.
    void pressActionDoesWhatAClickDoes()
    {
        pressAccessibly("source_Demo");
        QTRY_COMPARE(m_app->home()->selectedSource(), 1);
        pressAccessibly("source_UART");
        QTRY_COMPARE(m_app->home()->selectedSource(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(QStringLiteral("bda"))), 10000);
        QSignalSpy refreshed(m_app->home(), &HomePresenter::changed);
        pressAccessibly("refreshButton");
        QTRY_VERIFY(refreshed.count() > 0);

        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = findIn(findItem(QStringLiteral("deviceList")),
                                   QStringLiteral("connect_") + portOf(QStringLiteral("bda")))));
        m_route = nullptr;
        pressAccessibly(card);
        QTRY_VERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);

        pressAccessibly("menuButton");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        QTRY_VERIFY(drawerEntry(QStringLiteral("Amplifier")));
        pressAccessibly(drawerEntry(QStringLiteral("Amplifier")));
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QTRY_VERIFY(findItem(QStringLiteral("amplifierPage")));

        const QString row = QStringLiteral("gainFloorRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("10.0"), 5000);
        pressAccessibly(partOf(row, QStringLiteral("editButton")));
        QTRY_VERIFY(partOf(row, QStringLiteral("editor"))->isVisible());
        pressAccessibly(partOf(row, QStringLiteral("cancelButton")));
        QTRY_COMPARE(rowValue(row), QStringLiteral("10.0"));

        pressAccessibly("menuButton");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        pressAccessibly("drawerTools");
        QTRY_VERIFY(toolsMenuOpen());
        pressAccessibly("toolTraffic");
        QTRY_VERIFY(findItem(QStringLiteral("trafficPage")));
        pressAccessibly("trafficPause");
        QTRY_COMPARE(findItem(QStringLiteral("trafficPause"))->property("text").toString(), QStringLiteral("Resume"));

        pressAccessibly("menuButton");
        QTRY_VERIFY(drawer()->property("opened").toBool());
        pressAccessibly("drawerDisconnect");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        QTRY_VERIFY(findItem(QStringLiteral("homeScreen"))->isVisible());
        checkNoQmlWarnings();
    }

    // The drawer and a setting row with the keyboard alone: Tab to the menu button, Space
    // opens the drawer, Tab walks its entries, Enter opens one, Esc closes the drawer; Tab to
    // a row's edit button, Space opens the editor, Esc cancels, Enter saves.
    void keyboardAlone()
    {
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(QStringLiteral("mx2"))), 10000);
        WorkspacePresenter *ws = connectTo(portOf(QStringLiteral("mx2")));
        QVERIFY(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);

        // The button with the keyboard focus shows it: drawn otherwise than without the focus.
        // Only a real window draws the highlight (the offscreen platform leaves it out).
        QQuickItem *menu = findItem(QStringLiteral("menuButton"));
        const QRect menuRect = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height())).toRect();
        const QImage unfocused = m_window->grabWindow().copy(menuRect);
        QVERIFY2(tabTo(menu), qPrintable(focusedName()));
        if (inRealWindow()) {
            auto changed = [&] { return shareChanged(unfocused, m_window->grabWindow().copy(menuRect)); };
            QTRY_VERIFY2(changed() > 0.2, qPrintable(QStringLiteral("%1 of the button changed").arg(changed())));
        }
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(drawer()->property("opened").toBool());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QVERIFY(findItem(QStringLiteral("workspaceScreen"))); // Esc closed the drawer, not the program's screen

        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(drawer()->property("opened").toBool());
        QVERIFY2(tabTo(drawerEntry(QStringLiteral("Firmware"))), qPrintable(focusedName()));
        QVERIFY(wholeIn(drawerEntry(QStringLiteral("Firmware")), findItem(QStringLiteral("drawerTabs"))));
        QVERIFY2(tabTo(drawerEntry(QStringLiteral("Amplifier"))), qPrintable(focusedName()));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QTRY_VERIFY(findItem(QStringLiteral("amplifierPage")));

        const QString row = QStringLiteral("gainFloorRow");
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(row), QStringLiteral("10.0"), 5000);
        QQuickItem *edit = partOf(row, QStringLiteral("editButton"));
        QVERIFY2(tabTo(edit), qPrintable(focusedName()));
        QTest::keyClick(m_window, Qt::Key_Space);
        QQuickItem *editor = partOf(row, QStringLiteral("editor"));
        QTRY_VERIFY(editor->isVisible() && editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(rowValue(row), QStringLiteral("10.0"));
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));
        QVERIFY2(tabTo(edit), qPrintable(focusedName()));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(editor->isVisible() && editor->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("3.5"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible(), 10000);
        QCOMPARE(rowValue(row), QStringLiteral("3.5"));
        QCOMPARE(m_route->state().amplifier.gainControl.downlink.gainFloor, std::optional(3.5));
        checkNoQmlWarnings();
        leave(ws);
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiAccess>(argc, argv);
}
#include "test_gui_access.moc"
