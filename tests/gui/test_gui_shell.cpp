// The home screen, then every screen of every demo model in the program's window: each tab loads
// its own page, the drawer and the alarm indicator, and a connection the technician ends. A
// picture of each screen is saved. (A simulated unit of each family: test_gui_families.)

#include "support/besideprogram.h"
#include "guifixture.h"

#include "app/transientmessage.h"
#include "link/devicelink.h"
#include "link/seriallink.h"
#include "model/devicestate.h"

#include <QSignalSpy>

class TestGuiShell : public GuiFixture
{
    Q_OBJECT

private slots:
    void homeScreen()
    {
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        shoot(QStringLiteral("home-uart"));
        // A port that another program holds cannot be opened: the failure shows at the bottom.
        SerialLink otherProgram(besideProgram(TW_VSERIAL_LIBRARY));
        otherProgram.open(portOf(QStringLiteral("mx2")), [](bool ok) { QVERIFY(ok); });
        m_app->home()->connectEntry(portOf(QStringLiteral("mx2")));
        QVERIFY(!m_route);
        otherProgram.currentLink()->close();
        shoot(QStringLiteral("home-connect-failed"));
        QVERIFY(m_app->messages()->isShown()); // its last picture, too, has it on screen
        m_app->home()->showVersion();
        shoot(QStringLiteral("home-version"));
        m_app->home()->selectSource(1);
        QTRY_COMPARE(m_app->home()->entries().size(), 3);
        QTRY_VERIFY(findItem(QStringLiteral("disclaimer")) && findItem(QStringLiteral("disclaimer"))->isVisible());
        shoot(QStringLiteral("home-demo"));
        checkNoQmlWarnings();
    }

    void everyDemoModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("Coaxer") << "Coaxer";
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet";
        QTest::newRow("Fourway 2") << "Fourway 2";
    }
    void everyDemoModel()
    {
        QFETCH(QString, model);
        const QString tag =
            QString(model).replace(QLatin1Char(' '), QString()).replace(QLatin1Char('+'), QLatin1Char('-'));
        m_route = nullptr;
        m_app->home()->connectEntry(model);
        QVERIFY(m_route);
        WorkspacePresenter *ws = m_route->workspace();
        QCOMPARE(ws->page(), QStringLiteral("loading"));
        shoot(QStringLiteral("workspace-loading-") + tag);
        QTRY_COMPARE(ws->page(), QStringLiteral("ready"));
        QTRY_COMPARE(ws->title(), QStringLiteral("DEMO - Overview"));
        // The BLE tabs appear once the first reading of the BLE module is in.
        QTRY_VERIFY(m_route->state().network.ble.blePresent.has_value());

        visitEveryTab(ws, tag, 0);
        ws->selectTab(0);

        QMetaObject::invokeMethod(findItem(QStringLiteral("menuButton")), "clicked");
        shoot(QStringLiteral("drawer-") + tag);
        QObject *drawer = findItem(QStringLiteral("workspaceScreen"))->findChild<QObject *>(QStringLiteral("drawer"));
        QVERIFY(drawer);
        QMetaObject::invokeMethod(drawer, "close");
        QTRY_VERIFY(!drawer->property("visible").toBool());

        // System back does nothing in the workspace.
        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(); // a quit would have been posted by now
        QCoreApplication::processEvents();
        QCOMPARE(quit.count(), 0);
        QVERIFY(findItem(QStringLiteral("workspaceScreen")));

        // The alarm indicator, as a minor alarm shows it.
        DeviceState &state = m_route->state();
        state.unit.alarms.minorPresent = true;
        state.notify();
        QTRY_VERIFY(findItem(QStringLiteral("alarmIndicator"))
                    && findItem(QStringLiteral("alarmIndicator"))->isVisible());
        shoot(QStringLiteral("alarm-indicator-") + tag);

        ws->disconnectFromDrawer();
        QTRY_COMPARE(ws->page(), QStringLiteral("ending"));
        shoot(QStringLiteral("workspace-ending-") + tag);
        QCOMPARE(ws->page(), QStringLiteral("ending")); // its last picture, too, has it on screen
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("workspaceScreen")) == nullptr, 5000);
        QCOMPARE(m_app->home()->entries().size(), 3);
        checkNoQmlWarnings();
    }
};

int main(int argc, char *argv[])
{
    return runGuiTests<TestGuiShell>(argc, argv);
}
#include "test_gui_shell.moc"
