/*
 * Takes whole connections from choosing a source through loading and ready to ending, with a
 * scripted serial connector and a virtual clock that the tests advance themselves. The home
 * presenter emits routeOpened on success, App keeps that route, and ws() reaches the workspace
 * behind it. A demo unit runs by itself as the clock advances. For a serial unit the test plays
 * the device: it writes into route->state(), calls notify(), and then runDue() before it looks at
 * the page.
 */
#include "app/connectionmanager.h"
#include "app/homepresenter.h"
#include "app/sessionstate.h"
#include "app/transientmessage.h"
#include "app/workspacepresenter.h"
#include "app/workspaceroute.h"
#include "link/devicelink.h"
#include "fakeuartconnector.h"
#include "session/devicesession.h"
#include "support/virtualscheduler.h"

#include <QSignalSpy>
#include <QTest>

// The home screen and the workspace driven together, in virtual time.
class TestWorkspacePresenter : public QObject
{
    Q_OBJECT

    struct App
    {
        // The order of these members matters: the later ones are built from the clock and the
        // session, and as destruction runs in reverse, both outlive the presenters that use them.
        VirtualScheduler clock;
        SessionState session;
        // Not owned: the manager's unique_ptr takes it over in the constructor. The pointer stays
        // here for scripting ports and outcomes.
        FakeUartConnector *uart;
        ConnectionManager manager;
        TransientMessage messages{clock};
        HomePresenter home{session, manager, clock, messages};
        // Null until a connection succeeds, so ws() may only be used after that. Nothing in App
        // resets it when the route is closed or deleted.
        WorkspaceRoute *route = nullptr;

        App() : uart(new FakeUartConnector), manager(session, std::unique_ptr<UartConnector>(uart))
        {
            // Connected before start(), so that a route opened from then on cannot be missed.
            QObject::connect(&home, &HomePresenter::routeOpened, [this](WorkspaceRoute *r) { route = r; });
            home.start();
        }
        WorkspacePresenter &ws() { return *route->workspace(); }
        // Source 1 is demo and 0 is serial. The demo link is up at once, so the route is already
        // set on return, with its page still loading.
        void connectDemo(const QString &model)
        {
            home.selectSource(1);
            home.connectEntry(model);
        }
    };

private slots:
    void homeEntriesAndButtons()
    {
        App app;
        app.uart->ports = {QStringLiteral("COM1"), QStringLiteral("COM2")};
        app.uart->holdOpen = true;
        // start() ran in App's constructor, before any port was scripted, so the list has to be
        // read again.
        app.home.refresh();
        app.home.connectEntry(QStringLiteral("COM2"));
        const QVariantList entries = app.home.entries();
        QCOMPARE(entries[0].toMap()[QStringLiteral("buttonText")].toString(), QStringLiteral("Connect"));
        QCOMPARE(entries[1].toMap()[QStringLiteral("buttonText")].toString(), QStringLiteral("Connecting"));
        // The entry that is not being connected is disabled too, so a second attempt cannot start
        // beside the first.
        QVERIFY(!entries[0].toMap()[QStringLiteral("buttonEnabled")].toBool());
        // While connecting the source cannot change and Refresh does nothing.
        app.home.selectSource(1);
        QCOMPARE(app.home.selectedSource(), 0);
        app.home.refresh();
        // One listing from start() and one from the first refresh(); the refresh during the
        // attempt added none.
        QCOMPARE(app.uart->listCalls, 2);

        app.uart->openSucceeds = false;
        app.uart->finishOpen();
        // A failed attempt opens no route; it shows a message and enables the buttons again.
        QVERIFY(!app.route);
        QCOMPARE(app.messages.text(), QStringLiteral("Failed to connect to device, please try again."));
        QVERIFY(app.home.entries()[0].toMap()[QStringLiteral("buttonEnabled")].toBool());
        // The message lasts 4000 ms: it is still there at 3999 and gone one millisecond later.
        app.clock.advance(3999);
        QVERIFY(app.messages.isShown());
        app.clock.advance(1);
        QVERIFY(!app.messages.isShown());
    }

    void disclaimerOnDemoOnly()
    {
        App app;
        QVERIFY(!app.home.disclaimerVisible());
        app.home.selectSource(1);
        QVERIFY(app.home.disclaimerVisible());
        QCOMPARE(app.home.entries().size(), 3);
    }

    void versionMessageFor3Seconds()
    {
        App app;
        app.home.showVersion();
        QVERIFY(app.messages.text().startsWith(QStringLiteral("Version ")));
        app.clock.advance(3000);
        QVERIFY(!app.messages.isShown());
    }

    void demoLoadsFor500msThenOpensOverview()
    {
        App app;
        app.connectDemo(QStringLiteral("Coaxer"));
        QVERIFY(app.route);
        QCOMPARE(app.ws().page(), QStringLiteral("loading"));
        // Checked on both sides of the limit: loading at 499 ms, ready at 500.
        app.clock.advance(499);
        QCOMPARE(app.ws().page(), QStringLiteral("loading"));
        app.clock.advance(1);
        QCOMPARE(app.ws().page(), QStringLiteral("ready"));
        QCOMPARE(app.ws().title(), QStringLiteral("DEMO - Overview"));
        QCOMPARE(app.ws().headerName(), QStringLiteral("Coaxer"));
        QCOMPARE(app.ws().renderSource(), QStringLiteral("qrc:/assets/renders/MERLO-MX-V75_rendered.png"));
        QCOMPARE(app.ws().alarmIndicatorName(), QString());
    }

    void minorAlarmBlinksAndJumpsToAlarms()
    {
        App app;
        app.connectDemo(QStringLiteral("Coaxer"));
        // Loading takes the first 500 ms. At 12,500 ms the demo unit's minor alarm is up, and at
        // 20,500 ms, after the further advance below, it has cleared again.
        app.clock.advance(500 + 6 * 2000);
        QCOMPARE(app.ws().alarmIndicatorName(), QStringLiteral("minor"));
        app.ws().goToScreen(enumCode(NetappScreenId::alarms));
        QCOMPARE(app.ws().title(), QStringLiteral("DEMO - Alarms"));
        app.clock.advance(4 * 2000);
        QCOMPARE(app.ws().alarmIndicatorName(), QString());
    }

    // What the workspace screen binds to: the page state, the app bar's title and the page file
    // of the selected tab; the alarm indicator's action selects the Alarms tab.
    void pageStateTitlesAndPageFiles()
    {
        App app;
        app.connectDemo(QStringLiteral("Coaxer"));
        QCOMPARE(app.ws().pageState(), WorkspacePresenter::Loading);
        QCOMPARE(app.ws().barTitle(), QStringLiteral("Loading..."));
        app.clock.advance(500);
        QCOMPARE(app.ws().pageState(), WorkspacePresenter::Ready);
        QCOMPARE(app.ws().barTitle(), QStringLiteral("DEMO - Overview"));
        QCOMPARE(app.ws().tabTitle(), QStringLiteral("Overview"));
        QCOMPARE(app.ws().pageFile(), QStringLiteral("OverviewPage.qml"));
        for (const QVariant &tab : app.ws().drawerTabs())
            QVERIFY(tab.toMap()[QStringLiteral("page")].toString().endsWith(QLatin1String("Page.qml")));
        app.ws().showAlarms();
        QCOMPARE(app.ws().selectedIndex(), enumCode(NetappScreenId::alarms));
        QCOMPARE(app.ws().tabTitle(), QStringLiteral("Alarms"));
        QCOMPARE(app.ws().pageFile(), QStringLiteral("AlarmsPage.qml"));
        // A demo connection has no cable: no traffic view to open.
        QVERIFY(!app.ws().hasTraffic());
        // Called all the same, to show that the presenter itself declines and does not rely on the
        // screen hiding the action.
        app.ws().openTraffic();
        QVERIFY(!app.ws().trafficOpen());
    }

    // Over a cable the traffic view stands in for the tab until any tab is selected again.
    void trafficViewOpensAndAnyTabClosesIt()
    {
        App app;
        app.uart->ports = {QStringLiteral("COM1")};
        app.home.refresh();
        app.home.connectEntry(QStringLiteral("COM1"));
        QVERIFY(app.route);
        QVERIFY(app.ws().hasTraffic());
        QVERIFY(!app.ws().trafficOpen());
        app.ws().openTraffic();
        QVERIFY(app.ws().trafficOpen());
        QCOMPARE(app.ws().pageFile(), QStringLiteral("TrafficPage.qml"));
        // Selects the tab that is already selected: even without a change of index this must close
        // the traffic view.
        app.ws().selectTab(app.ws().selectedIndex());
        QVERIFY(!app.ws().trafficOpen());
        QCOMPARE(app.ws().pageFile(), QStringLiteral("OverviewPage.qml"));
        app.ws().openTraffic();
        app.ws().showAlarms();
        QVERIFY(!app.ws().trafficOpen());
        QCOMPARE(app.ws().pageFile(), QStringLiteral("AlarmsPage.qml"));
        // The page turns to ending within this call, with no clock step, and the bar's title
        // becomes empty.
        app.session.connectedLink->close();
        QCOMPARE(app.ws().pageState(), WorkspacePresenter::Ending);
        QCOMPARE(app.ws().barTitle(), QString());
    }

    void alarmIndicatorLook_data()
    {
        QTest::addColumn<bool>("critical");
        QTest::addColumn<bool>("major");
        QTest::addColumn<bool>("minor");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        const QColor red(0xF4, 0x43, 0x36);
        const QColor orange(0xFF, 0x98, 0x00);
        // With no alarm the icon and colour still have values, warning and red; whether anything
        // is visible is decided by the shown column alone.
        QTest::newRow("none") << false << false << false << false << "warning" << red << "";
        QTest::newRow("minor") << false << false << true << true << "warning" << orange
                               << "Minor alarm active, show alarms";
        QTest::newRow("major") << false << true << true << true << "warning" << red
                               << "Major alarm active, show alarms";
        QTest::newRow("critical") << true << true << true << true << "critical" << red
                                  << "Critical alarm active, show alarms";
    }
    // The most severe active alarm picks the indicator's icon, colour and spoken name.
    void alarmIndicatorLook()
    {
        QFETCH(bool, critical);
        QFETCH(bool, major);
        QFETCH(bool, minor);
        App app;
        app.connectDemo(QStringLiteral("Coaxer"));
        app.clock.advance(500);
        // A reference into the live record. The flags are set without notify(), so the getters
        // below have to work from the record as it stands when they are called.
        AlarmSummary &alarms = app.route->state().unit.alarms;
        alarms.criticalPresent = critical;
        alarms.majorPresent = major;
        alarms.minorPresent = minor;
        // QTEST compares with the current row's column of that name, so the expected values need
        // no QFETCH.
        QTEST(app.ws().alarmShown(), "shown");
        QTEST(app.ws().alarmIcon(), "icon");
        QTEST(app.ws().alarmColour(), "colour");
        QTEST(app.ws().alarmText(), "text");
    }

    // The Ethernet demo models report Ethernet present, so their Network tab can be opened.
    void fourwayDrawerHasNoAmplifier()
    {
        App app;
        app.connectDemo(QStringLiteral("Fourway 2"));
        app.clock.advance(2500);
        QStringList titles;
        for (const QVariant &tab : app.ws().drawerTabs())
            titles << tab.toMap()[QStringLiteral("title")].toString();
        // Nine of the ten tabs in kWorkspaceTabs, in the table's order, with only Amplifier
        // missing.
        QCOMPARE(titles, (QStringList{"Overview", "Network", "BLE tags", "Alarms", "VHF diagnostics", "HW diagnostics",
                                      "Bluetooth", "Maintenance", "Firmware"}));
    }

    void ethernetDemoModelsOfferNetwork_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("network");
        // The opposite case: a drawer that simply listed each tab would pass the two Ethernet rows
        // but fail this one.
        QTest::newRow("Coaxer") << "Coaxer" << false;
        QTest::newRow("Coaxer+Ethernet") << "Coaxer+Ethernet" << true;
        QTest::newRow("Fourway 2") << "Fourway 2" << true;
    }
    void ethernetDemoModelsOfferNetwork()
    {
        QFETCH(QString, model);
        QFETCH(bool, network);
        App app;
        app.connectDemo(model);
        app.clock.advance(2500);
        QStringList titles;
        for (const QVariant &tab : app.ws().drawerTabs())
            titles << tab.toMap()[QStringLiteral("title")].toString();
        QCOMPARE(titles.contains(QStringLiteral("Network")), network);
    }

    // The link falls first; a Disconnect pressed afterwards (from a drawer still open)
    // leaves the real reason on the page.
    void disconnectAfterTheLinkFellKeepsTheReason()
    {
        App app;
        app.uart->ports = {QStringLiteral("COM1")};
        app.home.refresh();
        app.home.connectEntry(QStringLiteral("COM1"));
        QVERIFY(app.route);
        DeviceState &state = app.route->state();
        // The family and part number stand for a finished identification, which is what takes a
        // serial unit's page from loading to ready.
        state.family = TwProductFamilyEnum::bda;
        state.unit.identity.partNumber = QStringLiteral("MERLO-MX-V75");
        state.notify();
        app.clock.runDue();
        QCOMPARE(app.ws().page(), QStringLiteral("ready"));
        app.session.connectedLink->close();
        QCOMPARE(app.ws().page(), QStringLiteral("ending"));
        app.ws().disconnectFromDrawer();
        QCOMPARE(app.ws().reasonText(), QStringLiteral("Lost Connection To Device"));
    }

    void drawerDisconnectShowsReasonThenCloses()
    {
        App app;
        app.connectDemo(QStringLiteral("Coaxer+Ethernet"));
        app.clock.advance(600);
        // Attached before the disconnect, so that a request sent too early would be counted as
        // well.
        QSignalSpy closed(&app.ws(), &WorkspacePresenter::closeRequested);
        app.ws().disconnectFromDrawer();
        QCOMPARE(app.ws().page(), QStringLiteral("ending"));
        QCOMPARE(app.ws().reasonText(), QStringLiteral("Device disconected."));
        // The reason stays readable for 1000 ms: no request at 999, exactly one at 1000.
        app.clock.advance(999);
        QCOMPARE(closed.count(), 0);
        app.clock.advance(1);
        QCOMPARE(closed.count(), 1);
        // The home screen is as it was; the demo unit is quiet.
        QCOMPARE(app.home.entries().size(), 3);
        QCOMPARE(app.session.connectedLink->name(), QStringLiteral("Coaxer+Ethernet"));
        // The signal only asks for closing; here the test does it, in place of the screen that
        // would.
        app.home.closeRoute(app.route);
        // Objects given to deleteLater() go only when their event is delivered, and no event loop
        // is running here, so those events are sent by hand before the timers are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A minute is ample for leftover timers to fire or re-arm; none armed afterwards means the
        // demo unit stopped with its route.
        app.clock.advance(60'000);
        QCOMPARE(app.clock.armedCount(), std::size_t(0));
    }

    void loadingDisconnectKeepsLostConnectionReason()
    {
        App app;
        app.connectDemo(QStringLiteral("Coaxer"));
        // Leaving while the page is still loading gives the same reason as a fallen link, unlike a
        // disconnect from the drawer of a ready workspace.
        app.ws().disconnectWhileLoading();
        QCOMPARE(app.ws().page(), QStringLiteral("ending"));
        QCOMPARE(app.ws().reasonText(), QStringLiteral("Lost Connection To Device"));
    }

    // A serial unit: the checks compare the identity and power source after each rebuild.
    void checksEndTheConnection_data()
    {
        // Selects what happens to a ready unit: 0 alters the last byte of its id, 1 moves it from
        // mains to USB, 2 closes the link.
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unit swapped") << 0 << "Device unexpectedly changed, please reconnect.";
        QTest::newRow("mains lost") << 1 << "Power source changed, please reconnect.";
        QTest::newRow("cable pulled") << 2 << "Lost Connection To Device";
    }
    void checksEndTheConnection()
    {
        QFETCH(int, change);
        QFETCH(QString, reason);
        App app;
        app.uart->ports = {QStringLiteral("COM1")};
        app.home.refresh();
        app.home.connectEntry(QStringLiteral("COM1"));
        QVERIFY(app.route);
        DeviceState &state = app.route->state();
        QCOMPARE(app.ws().page(), QStringLiteral("loading"));

        // Identification completes.
        state.family = TwProductFamilyEnum::bda;
        state.unit.identity.partNumber = QStringLiteral("MERLO-MXN-V75");
        state.unit.identity.uniqueId = {1, 2, 3, 4, 5, 6};
        // Equal to the current id, so the identity check finds nothing until row 0 turns the last
        // 6 into a 9.
        state.savedUniqueId = {1, 2, 3, 4, 5, 6};
        state.unit.identity.mainPowerSource = TwMainPowerSource::main;
        state.notify();
        app.clock.runDue();
        QCOMPARE(app.ws().page(), QStringLiteral("ready"));
        QCOMPARE(app.ws().title(), QStringLiteral("Overview"));
        // No device name has been set, so the header takes the product type that the part number
        // stands for.
        QCOMPARE(app.ws().headerName(), QStringLiteral("Coaxer+Ethernet"));
        // The first check only picks the screen; the second accepts the power source.
        state.notify();
        app.clock.runDue();
        // Row 1 rests on this: with main saved, a move to USB counts as a change, while from an
        // unknown source it would not.
        QCOMPARE(state.savedPowerSource, TwMainPowerSource::main);
        QCOMPARE(app.ws().page(), QStringLiteral("ready"));

        if (change == 0)
            state.unit.identity.uniqueId = {1, 2, 3, 4, 5, 9};
        else if (change == 1)
            state.unit.identity.mainPowerSource = TwMainPowerSource::usb;
        // A fallen link ends the connection without a notify(); the other two changes are found by
        // the checks that follow one.
        if (change == 2)
            app.session.connectedLink->close(); // what a serial error does
        else
            state.notify();
        app.clock.runDue();
        QCOMPARE(app.ws().page(), QStringLiteral("ending"));
        QCOMPARE(app.ws().reasonText(), reason);
    }

    void discardingTheRouteMidRunIsSafe()
    {
        App app;
        app.connectDemo(QStringLiteral("Fourway 2"));
        app.clock.advance(3000);
        // Deleted outright, without a disconnect or closeRoute(), while the demo unit is running.
        // app.route dangles from here on, so only the clock is used afterwards.
        delete app.route;
        // Would run any timer the route left behind, and with it a callback into the deleted
        // objects; the count then shows that none remains armed.
        app.clock.advance(60'000);
        QCOMPARE(app.clock.armedCount(), std::size_t(0));
    }
};

// A QCoreApplication is enough: deferred deletes need its event handling, but no window is opened,
// and QColor works without one.
QTEST_GUILESS_MAIN(TestWorkspacePresenter)
#include "test_workspacepresenter.moc"
