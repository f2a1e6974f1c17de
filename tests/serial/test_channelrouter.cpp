/*
 * Checks how a channel code in the first byte of a message ties the parts of the session to one
 * link, in both directions, and how the same router watches for silence. Each test builds a fresh
 * Fixture: outgoing bytes end up in one list, received payloads in a list per channel, and calls
 * of the silence handler are counted. Time is virtual, so ten seconds pass within one call of
 * advance and the limit can be met to the millisecond.
 */
#include "session/channelrouter.h"
#include "link/devicelink.h"
#include "support/logcapture.h"
#include "support/virtualscheduler.h"

#include <QTest>

// Routing of received channel messages, the send functions and the silence timer.
class TestChannelRouter : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are built from top to bottom, and channels is built from link and clock, so both
        // must stay above it.
        VirtualScheduler clock;
        DeviceLink link{TwConnectCommsChannels::uart, QStringLiteral("COM1"), [] { return false; }};
        int silences = 0;
        ChannelRouter channels{link, clock, [this] { ++silences; }};
        std::vector<Bytes> sent;
        std::vector<Bytes> modbus, firmware, ble;

        Fixture()
        {
            link.setConnected(true);
            link.setOutgoingListener([this](const Bytes &m) { sent.push_back(m); });
            channels.setReceiver(TwNetAppAppsEnum::modbus, [this](const Bytes &d) { modbus.push_back(d); });
            channels.setReceiver(TwNetAppAppsEnum::fwUpgrade, [this](const Bytes &d) { firmware.push_back(d); });
            // The ten seconds count from here, before any test moves the clock.
            channels.startSilenceTimer();
        }
    };

private slots:
    void sendPutsTheChannelCodeInFront()
    {
        Fixture f;
        LogCapture log;
        QVERIFY(f.channels.sendOnChannel(TwNetAppAppsEnum::modbus, {4, 0, 0, 0, 22}));
        // sender gives back a function already tied to its channel, so the caller passes the
        // payload alone. Of the two sends in this test, the log shows just this one.
        f.channels.sender(TwNetAppAppsEnum::fwUpgrade)({1});
        QCOMPARE(f.sent, (std::vector<Bytes>{{2, 4, 0, 0, 0, 22}, {1, 1}}));
        QCOMPARE(log.lines(), QStringList{"TW FW TX [1, 1]"});
    }

    void handOverResults()
    {
        Fixture f;
        f.channels.sendOnChannel(TwNetAppAppsEnum::modbus, {1});
        QCOMPARE(f.channels.lastHandOver(), TwModelControllerError::noError);
        f.link.setConnected(false);
        QVERIFY(f.channels.sendOnChannel(TwNetAppAppsEnum::modbus, {2})); // lost without notice
        QCOMPARE(f.channels.lastHandOver(), TwModelControllerError::commsChError);
        f.link.setConnected(true);
        // After this the result is undefined although the link is up again. Of the three sends in
        // this test, one reached the listener.
        f.channels.deactivate();
        f.channels.sendOnChannel(TwNetAppAppsEnum::modbus, {3});
        QCOMPARE(f.channels.lastHandOver(), TwModelControllerError::undefined);
        QCOMPARE(f.sent.size(), std::size_t(1));
    }

    void routingByChannel_data()
    {
        QTest::addColumn<Bytes>("message");
        QTest::addColumn<int>("modbus");
        QTest::addColumn<int>("firmware");
        QTest::addColumn<QString>("log");
        QTest::newRow("modbus") << Bytes{2, 4, 2, 0, 1} << 1 << 0 << "";
        QTest::newRow("firmware") << Bytes{1, 5, 1, 0} << 0 << 1 << "";
        QTest::newRow("authentication is ignored") << Bytes{0, 9} << 0 << 0 << "";
        QTest::newRow("a user the session lacks is skipped") << Bytes{3, 0} << 0 << 0 << "";
        QTest::newRow("unknown channel") << Bytes{9, 1} << 0 << 0 << "Invalid App ID";
        QTest::newRow("empty message") << Bytes{} << 0 << 0 << "Invalid App ID";
    }
    void routingByChannel()
    {
        QFETCH(Bytes, message);
        QFETCH(int, modbus);
        QFETCH(int, firmware);
        QFETCH(QString, log);
        Fixture f;
        f.link.setIncomingListener([&](const Bytes &m) { f.channels.route(m); });
        LogCapture capture;
        // The message lands 9 s into the first wait. Without a restart of the timer the silence
        // would come 1 s later; with it, the handler runs at 9000 + 10000 = 19000 ms.
        f.clock.advance(9000);
        f.link.pushIncoming(message);
        QCOMPARE(int(f.modbus.size()), modbus);
        QCOMPARE(int(f.firmware.size()), firmware);
        // The receiver gets the payload without the channel code: {2, 4, 2, 0, 1} arrives as {4,
        // 2, 0, 1}. The condition keeps rows that deliver nothing from indexing an empty list.
        if (modbus)
            QCOMPARE(f.modbus[0], Bytes(message.begin() + 1, message.end()));
        QCOMPARE(capture.lines().join(QLatin1Char('\n')), log);
        // Every message is a sign of life, even one that is dropped.
        f.clock.advance(9999);
        QCOMPARE(f.silences, 0);
        f.clock.advance(1);
        QCOMPARE(f.silences, 1);
    }

    void silenceAfterTenSeconds()
    {
        Fixture f;
        f.clock.advance(9999);
        QCOMPARE(f.silences, 0);
        f.clock.advance(1);
        QCOMPARE(f.silences, 1);
        // The timer does not start itself again: six more silent periods add no second report.
        f.clock.advance(60'000);
        QCOMPARE(f.silences, 1);
    }

    void cancelledSilenceTimerStaysQuiet()
    {
        Fixture f;
        f.channels.cancelSilenceTimer();
        f.clock.advance(60'000);
        QCOMPARE(f.silences, 0);
    }
};

QTEST_GUILESS_MAIN(TestChannelRouter)
#include "test_channelrouter.moc"
