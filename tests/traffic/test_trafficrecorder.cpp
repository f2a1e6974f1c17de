/*
 * Checks the path from a device link to the list of recorded traffic: the link reports frames and
 * events to the attached recorder, which stamps each with the time and puts it into a ring of
 * limited size. The link keeps its own counters, and the tests check that these do not depend on
 * the ring or on a recorder being attached. Some tests call the link directly, while others run a
 * simulated unit and read back the resends and give-ups it provokes. Time comes from a virtual
 * clock, so seconds of silence cost no waiting. A recorder has to be attached before the traffic
 * it is to see.
 */
#include "support/simulatedline.h"
#include "traffic/trafficrecorder.h"

#include <QTest>

namespace {

// A serial unit behind a link, in virtual time, with the recorder listening from before the
// session starts.
struct Line
{
    // Must stay declared before sim. Members are built in this order, so the pointer already
    // exists when the callback passed to sim's constructor fills it, and they are destroyed in
    // reverse, so the line goes first.
    std::unique_ptr<TrafficRecorder> recorder; // outlives the line it listens to
    SimulatedLine sim;

    // The callback sets the unit's fault and attaches the recorder while sim is being constructed,
    // so even the first request is recorded. It holds fault by reference, which is valid only
    // until this constructor returns.
    explicit Line(const std::function<void(UnitSimulator &)> &fault)
        : sim(UnitFamily::bda, [this, &fault](SimulatedLine &l) {
              fault(*l.unit);
              recorder = std::make_unique<TrafficRecorder>(l.clock);
              recorder->attach(l.link);
          })
    {
    }

    // time and text of every event entry
    QStringList events() const
    {
        // Ordinary frames in the ring are skipped by their mark, so the tests can compare the full
        // list of resends and give-ups without listing the traffic between them. Index 0 is the
        // oldest entry, which gives the list in time order.
        QStringList out;
        const TrafficRing &ring = recorder->ring();
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const TrafficEntry &e = ring.at(i);
            if (e.mark == TrafficMark::resend || e.mark == TrafficMark::timeout)
                out << trafficTimeText(e.timeMs) + QLatin1Char(' ') + e.message;
        }
        return out;
    }
};

TrafficEntry entryWith(const char *message)
{
    TrafficEntry e;
    e.message = QString::fromLatin1(message);
    return e;
}

// A complete data frame with a matching CRC: channel 2, function 04, start 0, count 0x16 = 22.
const Bytes kPacket{0x21, 0x00, 0x00, 0x08, 0x02, 0x04, 0x00, 0x00, 0x00, 0x16, 0x54, 0x6D};

} // namespace

class TestTrafficRecorder : public QObject
{
    Q_OBJECT
private slots:
    void ringKeepsTheLastEntries()
    {
        TrafficRing ring;
        QCOMPARE(ring.capacity(), std::size_t(10000));
        // Ids start at 1 and rise by one with each push, so the loop variable equals the id. Five
        // pushes more than the capacity drop ids 1 to 5, and the entry marked "sixth" becomes the
        // oldest.
        for (int i = 1; i <= 10005; ++i)
            ring.push(entryWith(i == 6 ? "sixth" : i == 10005 ? "last" : "other"));
        QCOMPARE(ring.size(), std::size_t(10000));
        QCOMPARE(ring.dropped(), quint64(5));
        QCOMPARE(ring.firstId(), quint64(6));
        QCOMPARE(ring.nextId(), quint64(10006));
        // find() takes an id and gives null for one that was dropped or not yet given out; at()
        // takes a position counted from the oldest. Id 6 and position 0 are therefore the same
        // entry here.
        QVERIFY(!ring.find(5));
        QCOMPARE(ring.find(6)->message, QStringLiteral("sixth"));
        QCOMPARE(ring.at(0).message, QStringLiteral("sixth"));
        QCOMPARE(ring.find(10005)->message, QStringLiteral("last"));
        QVERIFY(!ring.find(10006));
        ring.clear();
        QCOMPARE(ring.size(), std::size_t(0));
        // Clearing does not restart the numbering: the next entry gets 10006, so an id held from
        // before the clear cannot come to mean another entry.
        QCOMPARE(ring.push(entryWith("after")), quint64(10006));
        QCOMPARE(ring.firstId(), quint64(10006));
    }

    // The list stops at its bound; the link's counters do not.
    void countersCountPastTheBound()
    {
        VirtualScheduler clock;
        auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("COM7"),
                                                 [] { return false; });
        TrafficRecorder recorder(clock);
        recorder.attach(link);
        // The link holds a plain pointer to the recorder, which is why the recorder has to detach
        // itself before it goes away.
        QCOMPARE(link->trafficTap(), &recorder);
        // The last argument reports a CRC failure. It is true for i = 0, 1000, ... 10000, which
        // makes 11 of the 10003 frames; they still count as frames received.
        for (int i = 0; i < 10003; ++i)
            link->noteFrame(TrafficDirection::in, kPacket, i % 1000 == 0);
        link->noteFrame(TrafficDirection::out, kPacket);
        link->noteEvent(TrafficEvent::resend, 2, Bytes{0x04, 0, 0, 0, 0x16});
        QCOMPARE(recorder.ring().size(), std::size_t(10000));
        QCOMPARE(link->trafficCounters().framesIn, quint64(10003));
        QCOMPARE(link->trafficCounters().framesOut, quint64(1));
        QCOMPARE(link->trafficCounters().crcFailures, quint64(11));
        QCOMPARE(link->trafficCounters().resends, quint64(1));
        // The event was noted last, so it sits at the last position. With 10003 + 1 + 1 = 10005
        // entries pushed, the ring is full and the oldest five are gone.
        QCOMPARE(recorder.ring().at(9999).message, QStringLiteral("Resend: Read Input Registers start 0 count 22"));

        // Detached, nothing more is recorded, but the link goes on counting.
        recorder.detach();
        QVERIFY(!link->trafficTap());
        link->noteFrame(TrafficDirection::in, kPacket);
        // Still the id after the 10005 entries pushed before the detach, while the link's own
        // count of incoming frames goes up by one.
        QCOMPARE(recorder.ring().nextId(), quint64(10006));
        QCOMPARE(link->trafficCounters().framesIn, quint64(10004));
    }

    void entriesCarryTheirTime()
    {
        VirtualScheduler clock;
        auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("COM7"),
                                                 [] { return false; });
        // Moves the clock before the recorder exists, to show that entries are timed from the
        // recorder's start and not from the clock's zero: 6250 - 5000 = 1250.
        clock.advance(5000);
        TrafficRecorder recorder(clock);
        recorder.attach(link);
        clock.advance(1250);
        link->noteFrame(TrafficDirection::out, kPacket);
        QCOMPARE(recorder.ring().at(0).timeMs, qint64(1250));
    }

    void destroyingTheRecorderDetachesIt()
    {
        VirtualScheduler clock;
        auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("COM7"),
                                                 [] { return false; });
        {
            // The inner block ends the recorder's life while the link lives on, the case in which
            // a pointer left in the link would dangle.
            TrafficRecorder recorder(clock);
            recorder.attach(link);
        }
        QVERIFY(!link->trafficTap());
        link->noteFrame(TrafficDirection::in, kPacket); // must not reach a dead recorder
        QCOMPARE(link->trafficCounters().framesIn, quint64(1));
    }

    // Every answer undecodable: each one is resent at once; after the fifth resend the request
    // is given up.
    void undecodableAnswersCountResendsAndATimeout()
    {
        Line line([](UnitSimulator &unit) { unit.setUndecodableAnswers(true); });
        // Each answer comes 20 ms after its request, so the five resends fall at 20 to 100 ms and
        // the give-up at 120 ms. Stopping at 130 ms keeps the comparison to this one request.
        line.sim.clock.advance(130);
        QCOMPARE(line.events(), (QStringList{
                                    "0.020 Resend: Read Input Registers start 0 count 29",
                                    "0.040 Resend: Read Input Registers start 0 count 29",
                                    "0.060 Resend: Read Input Registers start 0 count 29",
                                    "0.080 Resend: Read Input Registers start 0 count 29",
                                    "0.100 Resend: Read Input Registers start 0 count 29",
                                    "0.120 No answer, given up: Read Input Registers start 0 count 29",
                                }));
        // The give-up is counted as a time-out and not as a sixth resend.
        QCOMPARE(line.sim.link->trafficCounters().resends, quint64(5));
        QCOMPARE(line.sim.link->trafficCounters().timeouts, quint64(1));
        QCOMPARE(line.recorder->ring().at(0).channelText, QStringLiteral("Modbus"));
    }

    // A silent unit: a resend every 2 s until the silence timer ends the session.
    void silenceCountsResendsEveryTwoSeconds()
    {
        Line line([](UnitSimulator &unit) { unit.setSilent(true); });
        // Stops one millisecond short of 10 s, so the resends at 2, 4, 6 and 8 s are in the list
        // and whatever happens at the 10 s mark is not.
        line.sim.clock.advance(9999);
        QCOMPARE(line.events(), (QStringList{
                                    "2.000 Resend: Read Input Registers start 0 count 29",
                                    "4.000 Resend: Read Input Registers start 0 count 29",
                                    "6.000 Resend: Read Input Registers start 0 count 29",
                                    "8.000 Resend: Read Input Registers start 0 count 29",
                                }));
        QCOMPARE(line.sim.link->trafficCounters().resends, quint64(4));
        QCOMPARE(line.sim.link->trafficCounters().timeouts, quint64(0));
    }

    // A unit that refuses every request answers at once: no resend, no time-out.
    void exceptionsAreNoResends()
    {
        Line line([](UnitSimulator &unit) { unit.setExceptionAnswers(true); });
        // Longer than the 2 s after which an unanswered request is resent, so an exception not
        // accepted as an answer would show up here.
        line.sim.clock.advance(3000);
        QCOMPARE(line.events(), QStringList());
        QCOMPARE(line.sim.link->trafficCounters().resends, quint64(0));
        QCOMPARE(line.sim.link->trafficCounters().timeouts, quint64(0));
    }
};

QTEST_GUILESS_MAIN(TestTrafficRecorder)
#include "test_trafficrecorder.moc"
