#pragma once

#include "base/qtscheduler.h"
#include "base/scheduler.h"

#include <deque>
#include <map>
#include <optional>

// The program's clock in the GUI tests: the program's own timers, which a test holds while it
// takes the pictures of a short-lived state (a message that times out, the reason page), so that
// every theme and size of the picture shows the state. Timers that fall due while the clock is
// held run when it is released, in the order they fell due. A test of a demo unit may also run
// the clock ahead instead of waiting for the demo's cycle.
class HoldableClock : public Scheduler
{
public:
    TimerId arm(int ms, std::function<void()> fn) override;
    void disarm(TimerId id) override;
    qint64 nowMs() const override { return m_clock.nowMs() + m_skippedMs; }

    void hold() { m_held = true; }
    void release();
    bool isHeld() const { return m_held; }
    // Runs at once, in the order they fall due, the timers that would fall due in the next ms, as
    // if that time had passed: the clock reads ms later from then on, and the rest of the timers
    // fall due as far from the new time as they were. Only for a demo unit: a serial unit answers
    // in real time, and its requests would time out.
    void skipAhead(int ms);

private:
    struct Armed
    {
        std::optional<TimerId> running; // on the program's clock; none once due
        std::function<void()> fn;
        qint64 dueAt = 0; // on this clock
    };
    void due(TimerId id);
    void run(TimerId id);

    QtScheduler m_clock;
    std::map<TimerId, Armed> m_armed;
    std::deque<TimerId> m_due;
    TimerId m_nextId = 1;
    bool m_held = false;
    qint64 m_skippedMs = 0;
};

// Holds the clock for the life of this object.
class ClockHold
{
public:
    explicit ClockHold(HoldableClock &clock) : m_clock(clock) { m_clock.hold(); }
    ~ClockHold() { m_clock.release(); }
    ClockHold(const ClockHold &) = delete;
    ClockHold &operator=(const ClockHold &) = delete;

private:
    HoldableClock &m_clock;
};
