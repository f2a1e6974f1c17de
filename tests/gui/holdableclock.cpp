#include "holdableclock.h"

Scheduler::TimerId HoldableClock::arm(int ms, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    m_armed[id] = Armed{m_clock.arm(ms, [this, id] { due(id); }), std::move(fn)};
    return id;
}

void HoldableClock::disarm(TimerId id)
{
    const auto found = m_armed.find(id);
    if (found == m_armed.end())
        return;
    if (found->second.running)
        m_clock.disarm(*found->second.running);
    m_armed.erase(found); // a held run that is gone is skipped on release
}

void HoldableClock::due(TimerId id)
{
    m_armed[id].running.reset();
    if (m_held)
        m_due.push_back(id);
    else
        run(id);
}

void HoldableClock::run(TimerId id)
{
    const auto found = m_armed.find(id);
    if (found == m_armed.end())
        return;
    // Forgotten before it runs: it may arm or disarm others.
    std::function<void()> fn = std::move(found->second.fn);
    m_armed.erase(found);
    fn();
}

void HoldableClock::release()
{
    m_held = false;
    while (!m_due.empty()) {
        const TimerId id = m_due.front();
        m_due.pop_front();
        run(id);
    }
}
