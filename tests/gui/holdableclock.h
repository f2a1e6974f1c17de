#pragma once

#include "base/qtscheduler.h"
#include "base/scheduler.h"

#include <deque>
#include <map>
#include <optional>

// The program's clock in the GUI tests: the program's own timers, which a test holds while it
// takes the pictures of a short-lived state (a message that times out, the reason page), so that
// every theme and size of the picture shows the state. Timers that fall due while the clock is
// held run when it is released, in the order they fell due.
class HoldableClock : public Scheduler
{
public:
    TimerId arm(int ms, std::function<void()> fn) override;
    void disarm(TimerId id) override;
    qint64 nowMs() const override { return m_clock.nowMs(); }

    void hold() { m_held = true; }
    void release();
    bool isHeld() const { return m_held; }

private:
    struct Armed
    {
        std::optional<TimerId> running; // on the program's clock; none once due
        std::function<void()> fn;
    };
    void due(TimerId id);
    void run(TimerId id);

    QtScheduler m_clock;
    std::map<TimerId, Armed> m_armed;
    std::deque<TimerId> m_due;
    TimerId m_nextId = 1;
    bool m_held = false;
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
