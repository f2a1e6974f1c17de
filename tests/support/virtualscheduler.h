#pragma once

#include "base/scheduler.h"

#include <map>
#include <utility>

// A manual clock: timers run only when the test advances time, in due order.
class VirtualScheduler : public Scheduler
{
public:
    // Starts at a fixed wall-clock time so history timestamps are repeatable.
    static constexpr qint64 kStartMs = 1'800'000'000'000;

    TimerId arm(int ms, std::function<void()> fn) override;
    void disarm(TimerId id) override;
    qint64 nowMs() const override { return m_now; }

    // Moves the clock forward by ms, running every timer that falls due on the way
    // (including timers armed by those timers).
    void advance(qint64 ms);
    // Runs the timers due now (0 ms timers).
    void runDue() { advance(0); }
    qint64 elapsedMs() const { return m_now - kStartMs; }
    std::size_t armedCount() const { return m_timers.size(); }

private:
    struct Key
    {
        qint64 due;
        TimerId id;
        bool operator<(const Key &o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    std::map<Key, std::function<void()>> m_timers;
    std::map<TimerId, qint64> m_dueById;
    qint64 m_now = kStartMs;
    TimerId m_nextId = 1;
};
