#include "base/qtscheduler.h"

#include <QTest>
#include <QTimer>

// The program's scheduler on a real event loop, with 0 ms runs: what runs, and that timers are
// reused rather than made anew for every run.
class TestQtScheduler : public QObject
{
    Q_OBJECT
private slots:
    void disarmedRunsNeverRun()
    {
        QtScheduler scheduler;
        QStringList ran;
        const auto a = scheduler.arm(0, [&] { ran << "a"; });
        scheduler.arm(0, [&] { ran << "b"; });
        scheduler.disarm(a);
        scheduler.disarm(a); // twice is harmless
        QTRY_COMPARE(ran, QStringList{"b"});
        QCoreApplication::processEvents();
        QCOMPARE(ran, QStringList{"b"});
    }

    void aRunMayReArmAndDisarmOthers()
    {
        QtScheduler scheduler;
        int count = 0;
        Scheduler::TimerId other = 0;
        std::function<void()> again = [&] {
            ++count;
            scheduler.disarm(other);
            if (count < 100)
                other = scheduler.arm(60000, [&] { QFAIL("disarmed run ran"); });
            if (count < 100)
                scheduler.arm(0, again);
        };
        scheduler.arm(0, again);
        QTRY_COMPARE(count, 100);
        // A hundred restarts of two runs kept a handful of timers, not two hundred.
        QVERIFY(scheduler.findChildren<QTimer *>().size() <= 3);
    }
};

QTEST_GUILESS_MAIN(TestQtScheduler)
#include "test_qtscheduler.moc"
