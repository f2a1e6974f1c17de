#pragma once

#include "base/scheduler.h"

#include <functional>

// Runs an action once per period. The action gets a completion to call when its read
// has finished; only then is the timer re-armed, so a block is never read twice at once.
class PollTimer
{
public:
    using Action = std::function<void(std::function<void()> readFinished)>;

    PollTimer(Scheduler &scheduler, int periodMs, Action action);

    void start();
    void restart() { start(); }
    void cancel();
    bool isActive() const { return m_timer.isActive(); }

private:
    void fire();

    OneShotTimer m_timer;
    int m_periodMs;
    Action m_action;
    quint64 m_generation = 0; // a completion of an older run must not re-arm a cancelled timer
};
