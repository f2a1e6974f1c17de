/*
 * Runs the simulated unit's tag channel against the tool's own tag client in simulated time,
 * joined by plain function calls. A test subscribes by handing raw bytes to the unit, then ticks
 * it in one-second steps; each message that comes out loses its channel byte and goes to the
 * client, which publishes lists of tags. Each Listener has its own unit, client and record of
 * lists, so tests share no state. Seconds add up over successive runs, so the tags expected depend
 * on the total so far.
 */
#include "ble/bletagclient.h"
#include "unitsimulator.h"

#include <QTest>
#include <set>

namespace {

const Bytes kSubscribe{UnitChannel::bleTag, 1, 1};
const Bytes kUnsubscribe{UnitChannel::bleTag, 1, 0};

// The unit's tag reports as the tool's client reads them.
struct Listener
{
    UnitSimulator unit{UnitFamily::bda};
    std::vector<std::vector<BleTagReport>> lists; // every published list
    // The callback holds this, so a Listener must stay where it was built. What the client sends
    // is discarded; tests subscribe through send() instead.
    BleTagClient client{[](const Bytes &) {}, [this](const std::vector<BleTagReport> &t) { lists.push_back(t); }};
    int confirmations = 0;

    std::vector<Bytes> send(const Bytes &message) { return unit.handleMessage(message); }
    // Ticks the unit second by second; returns the number of reports it sent.
    int run(int seconds)
    {
        int reports = 0;
        for (int i = 0; i < seconds; ++i) {
            for (const Bytes &m : unit.tick(1.0)) {
                // QCOMPARE leaves its function with a bare return on failure, which an int
                // function does not allow. The lambda takes that return, so a wrong channel is
                // recorded and the loop goes on.
                [&] { QCOMPARE(m.at(0), UnitChannel::bleTag); }();
                client.onMessage(Bytes(m.begin() + 1, m.end()));
                ++reports;
            }
        }
        return reports;
    }
};

QString kindOf(const BleTagReport &t)
{
    return t.tagType ? enumName(*t.tagType) : QStringLiteral("none");
}

} // namespace

class TestUnitTags : public QObject
{
    Q_OBJECT
private slots:
    void subscriptionsAreConfirmed_data()
    {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<std::vector<Bytes>>("replies");
        QTest::newRow("subscribe") << kSubscribe << std::vector<Bytes>{{3, 2, 1}};
        QTest::newRow("unsubscribe") << kUnsubscribe << std::vector<Bytes>{{3, 2, 0}};
        QTest::newRow("unknown opcode") << Bytes{3, 1, 2} << std::vector<Bytes>{};
        QTest::newRow("too long") << Bytes{3, 1, 1, 0} << std::vector<Bytes>{};
        QTest::newRow("too short") << Bytes{3, 1} << std::vector<Bytes>{};
        QTest::newRow("a report from the tool") << Bytes{3, 0, 0x11, 0} << std::vector<Bytes>{};
    }
    void subscriptionsAreConfirmed()
    {
        QFETCH(Bytes, request);
        QFETCH(std::vector<Bytes>, replies);
        UnitSimulator unit(UnitFamily::tk2Sv2);
        QCOMPARE(unit.handleMessage(request), replies);
        // A fresh unit per row: only the subscribe row leaves it subscribed, and a message counts
        // even when it gets no answer.
        QCOMPARE(unit.tags().subscribed(), request == kSubscribe);
        QCOMPARE(unit.messageCount(UnitChannel::bleTag), 1);
    }

    void nothingIsReportedUnsubscribed()
    {
        Listener l;
        QCOMPARE(l.run(60), 0);
        l.send(kSubscribe);
        l.send(kUnsubscribe);
        QCOMPARE(l.run(60), 0);
        QCOMPARE(l.unit.tags().subscriptionOpcodes(), (std::vector<int>{1, 0}));
    }

    void aCycleShowsEveryKindArriveMoveAndLeave()
    {
        Listener l;
        l.send(kSubscribe);
        QVERIFY(l.run(12) > 0);
        // Every kind is in range after a few seconds, in order of arrival.
        const std::vector<BleTagReport> &mid = l.client.tags();
        QStringList kinds;
        for (const BleTagReport &t : mid)
            kinds << kindOf(t);
        QCOMPARE(kinds, (QStringList{"ibeacon", "eddystoneUid", "eddystoneTlm", "varerTag", "varerLamp", "none"}));
        const BleTagReport &tlm = mid[2];
        // UID and TLM come from one MAC address, yet the client lists them as two entries.
        QCOMPARE(tlm.macAddress, mid[1].macAddress);
        QCOMPARE(tlm.batteryVoltage, 2.95);
        QCOMPARE(tlm.temperature, 23.25);
        QVERIFY(tlm.uptimeSeconds && tlm.advCount);
        QCOMPARE(mid[3].name, QStringLiteral("Forklift 7"));
        QCOMPARE(mid[0].factoryRssi1m, -59);
        QCOMPARE(mid[1].factoryRssi0m, -20);

        // The RSSI of a dwelling tag drifts.
        std::set<int> ibeaconRssi;
        // The iBeacon arrives first and is still present at second 12, so entry 0 of a non-empty
        // list is the iBeacon.
        for (const auto &list : l.lists) {
            if (!list.empty() && list[0].averageRssi)
                ibeaconRssi.insert(*list[0].averageRssi);
        }
        QVERIFY(ibeaconRssi.size() > 2);

        // The forklift leaves at 14 s, the others by the end of the cycle; the lamp leaves last.
        l.run(3);
        QCOMPARE(l.client.tags().size(), std::size_t(5));
        QCOMPARE(kindOf(l.client.tags()[3]), QStringLiteral("varerLamp"));
        // 12 + 3 = 15 seconds have run, so 14 more stop at second 29.
        l.run(29 - 15);
        QVERIFY(l.client.tags().empty());
        // And the next cycle brings them back, one a second from its second 1.
        l.run(5);
        // 29 + 5 = 34 is second 4 of the next 30-second cycle: four arrivals, at seconds 1 to 4.
        QCOMPARE(l.client.tags().size(), std::size_t(4));
    }

    void unsubscribeStopsTheReports()
    {
        Listener l;
        l.send(kSubscribe);
        l.run(6);
        l.send(kUnsubscribe);
        QCOMPARE(l.run(30), 0);
        // Unsubscribing does not clear the client: without departure reports it keeps the tags it
        // has.
        QCOMPARE(l.client.tags().size(), std::size_t(5));
    }

    void malformedReportsAreDroppedByTheTool()
    {
        Listener clean;
        clean.send(kSubscribe);
        const int cleanReports = clean.run(10);

        Listener l;
        l.send(kSubscribe);
        l.unit.tags().queueMalformedReports(12);
        const int reports = l.run(10);
        QCOMPARE(reports, cleanReports + 12);
        QCOMPARE(l.unit.tags().pendingMalformedReports(), 0);
        // The same list as without them: every malformed report was dropped whole.
        QCOMPARE(l.lists.size(), clean.lists.size());
        // The sizes must match before the loop indexes both lists; QCOMPARE returns on a mismatch.
        QCOMPARE(l.client.tags().size(), clean.client.tags().size());
        for (std::size_t i = 0; i < l.client.tags().size(); ++i)
            QVERIFY(l.client.tags()[i].sameTagAs(clean.client.tags()[i]));
    }

    void silenceHoldsTheReports()
    {
        Listener l;
        l.unit.setSilent(true);
        // The silent unit does not answer but still takes the subscription in: reports start later
        // without a second request.
        QVERIFY(l.send(kSubscribe).empty());
        QCOMPARE(l.run(10), 0);
        l.unit.setSilent(false);
        QVERIFY(l.run(10) > 0);
    }
};

QTEST_GUILESS_MAIN(TestUnitTags)
#include "test_unittags.moc"
