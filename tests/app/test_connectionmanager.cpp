/*
 * Drives the connection manager with a session the tests read and a scripted serial connector they
 * control, so no real port is involved. selectKind() fills the session's entries; connect()
 * reports through its callback and through connecting, connectingId and connectedLink in the
 * session. The fake answers within the call unless it is told to hold the attempt, which is why
 * most results can be checked on the very next line.
 */
#include "app/connectionmanager.h"
#include "app/sessionstate.h"
#include "fakeuartconnector.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Reduces the entries to their ids in list order, so that one comparison checks content, order and
// duplicates together.
QStringList ids(const SessionState &s)
{
    QStringList list;
    for (const auto &e : s.entries)
        list << e.id;
    return list;
}
} // namespace

class TestConnectionManager : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declared ahead of the manager because members are built in this order and destroyed in
        // reverse: the session exists before the manager is given it and is still there when the
        // manager goes.
        SessionState session;
        // Not owned: the manager takes the fake over. The pointer has to be read before the move
        // empties `fake`, and it is, because uart is declared, and so initialised, ahead of
        // manager.
        FakeUartConnector *uart;
        ConnectionManager manager;
        explicit Fixture(std::unique_ptr<FakeUartConnector> fake = std::make_unique<FakeUartConnector>())
            : uart(fake.get()), manager(session, std::move(fake))
        {
        }
    };

private slots:
    void demoListsTheThreeModels()
    {
        Fixture f;
        f.manager.selectKind(TwConnectCommsChannels::demo);
        QCOMPARE(ids(f.session), (QStringList{"Coaxer", "Coaxer+Ethernet", "Fourway 2"}));
        for (const auto &e : f.session.entries) {
            QCOMPARE(e.kind, TwConnectCommsChannels::demo);
            QCOMPARE(e.displayName, e.id);
            // Demo entries carry no details at all, whereas a serial port has a Description pair
            // even when its value is empty.
            QVERIFY(!e.details);
        }
        QCOMPARE(f.session.selectedKind, TwConnectCommsChannels::demo);
    }

    void uartListsPortsWithDescriptions()
    {
        Fixture f;
        f.uart->ports = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")};
        f.uart->descriptions[QStringLiteral("/dev/ttyUSB0")] = QStringLiteral("Tarnwell service port");
        f.manager.selectKind(TwConnectCommsChannels::uart);
        QCOMPARE(ids(f.session), (QStringList{"/dev/ttyUSB0", "/dev/ttyS0"}));
        const auto &first = *f.session.entries[0].details;
        QCOMPARE(first.size(), std::size_t(1));
        QCOMPARE(first[0].first, QStringLiteral("Description"));
        QCOMPARE(first[0].second, QStringLiteral("Tarnwell service port"));
        QCOMPARE((*f.session.entries[1].details)[0].second, QString()); // no description: empty value
    }

    void samePortTwiceMakesOneEntry()
    {
        Fixture f;
        // The connector may report a name twice; the list keeps one entry for it, so an id stands
        // for one entry.
        f.uart->ports = {QStringLiteral("COM3"), QStringLiteral("COM3")};
        f.manager.selectKind(TwConnectCommsChannels::uart);
        QCOMPARE(ids(f.session), QStringList{"COM3"});
    }

    void switchingSourcesListsAfresh()
    {
        Fixture f;
        f.uart->ports = {QStringLiteral("COM1")};
        f.manager.selectKind(TwConnectCommsChannels::uart);
        f.manager.selectKind(TwConnectCommsChannels::demo);
        // Changed while demo is selected, so COM2 can only come from a second listing. The count
        // of 2 also shows that selecting demo did not ask the connector for ports.
        f.uart->ports = {QStringLiteral("COM2")};
        f.manager.selectKind(TwConnectCommsChannels::uart);
        QCOMPARE(ids(f.session), QStringList{"COM2"});
        QCOMPARE(f.uart->listCalls, 2);
    }

    void selectKindNotifications()
    {
        Fixture f;
        QSignalSpy spy(&f.session, &Notifier::changed);
        // From none: no notification for the emptying, one per demo entry, one at the end.
        f.manager.selectKind(TwConnectCommsChannels::demo);
        QCOMPARE(spy.count(), 4);
        spy.clear();
        f.manager.selectKind(TwConnectCommsChannels::none);
        // The three demo entries go with one notification, not one each.
        QCOMPARE(spy.count(), 1);
        QVERIFY(f.session.entries.empty());
        QCOMPARE(f.session.selectedKind, TwConnectCommsChannels::none);
    }

    void refreshByKind()
    {
        Fixture f;
        QSignalSpy spy(&f.session, &Notifier::changed);
        // With no source selected there is nothing to list: refresh() returns false and sends no
        // notification.
        QVERIFY(!f.manager.refresh()); // none
        QCOMPARE(spy.count(), 0);
        f.manager.selectKind(TwConnectCommsChannels::demo);
        // Emptied by hand, so that the three entries found afterwards can only have come from
        // refresh().
        f.session.entries.clear();
        QVERIFY(f.manager.refresh());
        QCOMPARE(ids(f.session).size(), 3);
        f.uart->ports = {QStringLiteral("COM9")};
        f.manager.selectKind(TwConnectCommsChannels::uart);
        f.uart->ports = {QStringLiteral("COM8")};
        QVERIFY(f.manager.refresh());
        QCOMPARE(ids(f.session), QStringList{"COM8"});
    }

    void noSerialLibraryListsNothing()
    {
        SessionState session;
        // With a null connector the uart source can still be selected, but it lists nothing and
        // refresh() returns false.
        ConnectionManager manager(session, nullptr);
        manager.selectKind(TwConnectCommsChannels::uart);
        QVERIFY(session.entries.empty());
        QVERIFY(!manager.refresh());
        // Starts as the opposite of what is expected, so the check fails as well if the callback
        // is never called.
        bool result = true;
        manager.connect(TwConnectCommsChannels::uart, QStringLiteral("COM1"), [&](bool ok) { result = ok; });
        QVERIFY(!result);
        QVERIFY(!session.connecting);
    }

    void demoConnectMakesAConnectedLink()
    {
        Fixture f;
        f.manager.selectKind(TwConnectCommsChannels::demo);
        QList<bool> connectingSeen;
        // Notes the flag at each notification. Exactly two are expected: true when the attempt
        // starts and false when it is over.
        connect(&f.session, &Notifier::changed, this, [&] { connectingSeen << f.session.connecting; });
        bool result = false;
        f.manager.connect(TwConnectCommsChannels::demo, QStringLiteral("Fourway 2"), [&](bool ok) { result = ok; });
        QVERIFY(result);
        QCOMPARE(connectingSeen, (QList<bool>{true, false}));
        QVERIFY(f.session.connectedLink);
        QCOMPARE(f.session.connectedLink->kind(), TwConnectCommsChannels::demo);
        QCOMPARE(f.session.connectedLink->name(), QStringLiteral("Fourway 2"));
        QVERIFY(f.session.connectedLink->isConnected());
        QVERIFY(!f.session.connectingId);
    }

    void connectingStateWhileAttemptRuns()
    {
        Fixture f;
        f.uart->ports = {QStringLiteral("COM1"), QStringLiteral("COM2")};
        // Holding the attempt makes the state between connect() and its callback visible; result
        // stays empty until finishOpen().
        f.uart->holdOpen = true;
        f.manager.selectKind(TwConnectCommsChannels::uart);
        std::optional<bool> result;
        f.manager.connect(TwConnectCommsChannels::uart, QStringLiteral("COM2"), [&](bool ok) { result = ok; });
        QVERIFY(f.session.connecting);
        QCOMPARE(f.session.connectingId, std::optional<QString>(QStringLiteral("COM2")));
        QVERIFY(!result);
        f.uart->finishOpen();
        QCOMPARE(result, std::optional<bool>(true));
        QVERIFY(!f.session.connecting);
        QCOMPARE(f.session.connectedLink->name(), QStringLiteral("COM2"));
    }

    void failedConnectKeepsThePreviousLink()
    {
        Fixture f;
        f.manager.connect(TwConnectCommsChannels::demo, QStringLiteral("Coaxer"), [](bool) {});
        auto previous = f.session.connectedLink;
        // Ends the first connection but leaves its link object in the session, which is the object
        // the failed attempt must not replace.
        previous->close();
        f.uart->openSucceeds = false;
        bool result = true;
        f.manager.connect(TwConnectCommsChannels::uart, QStringLiteral("COM1"), [&](bool ok) { result = ok; });
        QVERIFY(!result);
        // The last link stays, not connected, until the next successful connection.
        QCOMPARE(f.session.connectedLink, previous);
        QCOMPARE(f.session.connectedLink->kind(), TwConnectCommsChannels::demo);
        QCOMPARE(f.session.connectedLink->name(), QStringLiteral("Coaxer"));
    }

    void bleAndNoneNeverConnect()
    {
        Fixture f;
        // Neither kind can be connected, yet the caller must still get its callback, with false,
        // and connecting must not stay set.
        for (auto kind : {TwConnectCommsChannels::ble, TwConnectCommsChannels::none}) {
            bool result = true;
            f.manager.connect(kind, QStringLiteral("x"), [&](bool ok) { result = ok; });
            QVERIFY(!result);
            QVERIFY(!f.session.connecting);
        }
    }
};

QTEST_GUILESS_MAIN(TestConnectionManager)
#include "test_connectionmanager.moc"
