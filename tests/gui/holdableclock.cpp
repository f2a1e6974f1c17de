#include "holdableclock.h"

#include <algorithm>

Scheduler::TimerId HoldableClock::arm(int ms, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    m_armed[id] = Armed{m_clock.arm(ms, [this, id] { due(id); }), std::move(fn), nowMs() + ms};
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

void HoldableClock::skipAhead(int ms)
{
    const qint64 until = nowMs() + ms;
    for (;;) {
        // The next timer still on the program's clock that falls due by then; the first armed of
        // those that fall due together.
        auto next = m_armed.end();
        for (auto it = m_armed.begin(); it != m_armed.end(); ++it) {
            if (it->second.running && it->second.dueAt <= until
                && (next == m_armed.end() || it->second.dueAt < next->second.dueAt))
                next = it;
        }
        if (next == m_armed.end())
            break;
        m_skippedMs += std::max<qint64>(0, next->second.dueAt - nowMs());
        m_clock.disarm(*next->second.running);
        due(next->first);
    }
    m_skippedMs += std::max<qint64>(0, until - nowMs());
    for (auto &[id, armed] : m_armed) {
        if (!armed.running)
            continue;
        m_clock.disarm(*armed.running);
        const auto left = static_cast<int>(std::max<qint64>(0, armed.dueAt - nowMs()));
        armed.running = m_clock.arm(left, [this, timer = id] { due(timer); });
    }
}
