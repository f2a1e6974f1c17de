// Every screen of a simulated unit of each family in the program's window, over the UART source:
// each tab loads its own page and shows what the unit holds, the drawer, and the ways a
// connection ends that the unit causes. A picture of each screen is saved.

#include "guifixture.h"

#include "session/devicesession.h"
#include "session/modelcontroller.h"

#include <QPointer>

class TestGuiFamilies : public GuiFixture
{
    Q_OBJECT

private slots:
    // A simulated unit of each family over the UART source; each connection ends another way.
    void everySimulatedFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bda") << "bda" << QByteArray("unplug") << "Lost Connection To Device";
        QTest::newRow("tk2Sv2") << "tk2Sv2" << QByteArray("swap-uid")
                                << "Device unexpectedly changed, please reconnect.";
        QTest::newRow("mx2") << "mx2" << QByteArray("power usb") << "Power source changed, please reconnect.";
    }
    void everySimulatedFamily()
    {
        QFETCH(QString, family);
        QFETCH(QByteArray, fault);
        QFETCH(QString, reason);
        m_app->home()->selectSource(0);
        QTRY_VERIFY(listsPort(portOf(family)));
        m_route = nullptr;
        m_app->home()->connectEntry(portOf(family));
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ready"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_route->session().controller()->identifying(), 10000);
        visitEveryTab(ws, QStringLiteral("sim-") + family, 1200);
        checkShownValues(ws, family);
        if (QTest::currentTestFailed())
            return;
        ws->selectTab(0);
        settleForPictures(1200);
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-sim-") + family);
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QMetaObject::invokeMethod(drawer, "close");

        command(family, fault.constData());
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ending"), 10000);
        QCOMPARE(ws->reasonText(), reason);
        shoot(QStringLiteral("workspace-ending-sim-") + family);
        QCOMPARE(ws->page(), QStringLiteral("ending"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        command(family, "plug");
        checkNoQmlWarnings();
    }

    // A second-generation amplifier on USB power opens on Maintenance with a short drawer.
    void mx2OnUsbPower()
    {
        command(QStringLiteral("mx2"), "power usb");
        m_route = nullptr;
        m_app->home()->connectEntry(portOf(QStringLiteral("mx2")));
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QTRY_COMPARE_WITH_TIMEOUT(ws->title(), QStringLiteral("Maintenance"), 10000);
        QStringList titles;
        for (const QVariant &tab : ws->drawerTabs())
            titles << tab.toMap()[QStringLiteral("title")].toString();
        QCOMPARE(titles, (QStringList{"Alarms", "Maintenance", "Firmware"}));
        settleForPictures(1200);
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-sim-mx2-usb"));
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QMetaObject::invokeMethod(drawer, "close");
        ws->disconnectFromDrawer();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        command(QStringLiteral("mx2"), "power main");
        checkNoQmlWarnings();
    }

    // The link falls while the drawer is open: the drawer closes over the reason page, which
    // keeps the real reason.
    void drawerClosesWhenTheLinkFalls()
    {
        m_app->home()->selectSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(listsPort(portOf(QStringLiteral("mx2"))), 10000);
        WorkspacePresenter *ws = connectTo(portOf(QStringLiteral("mx2")));
        QVERIFY(ws);
        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        // Gone with the workspace page when the route closes: the drawer must close before.
        QPointer<QObject> drawer =
            findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QTRY_VERIFY(drawer->property("opened").toBool());
        command(QStringLiteral("mx2"), "unplug");
        QTRY_COMPARE_WITH_TIMEOUT(ws->page(), QStringLiteral("ending"), 10000);
        QTRY_VERIFY(drawer && !drawer->property("visible").toBool());
        ws->disconnectFromDrawer(); // too late: changes nothing
        QCOMPARE(ws->reasonText(), QStringLiteral("Lost Connection To Device"));
        QCOMPARE(findItem(QStringLiteral("reasonText"))->property("text").toString(),
                 QStringLiteral("Lost Connection To Device"));
        shoot(QStringLiteral("drawer-closed-over-reason"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        command(QStringLiteral("mx2"), "plug");
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiFamilies>(argc, argv);
}
#include "test_gui_families.moc"
