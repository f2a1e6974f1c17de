/*
 * Keeps each timer in two maps that change together, one ordered by due time and one by id. Timers
 * due together run in arming order, since ids grow.
 */
#include "virtualscheduler.h"

Scheduler::TimerId VirtualScheduler::arm(int ms, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    const qint64 due = m_now + ms;
    m_timers.emplace(Key{due, id}, std::move(fn));
    m_dueById.emplace(id, due);
    return id;
}

void VirtualScheduler::disarm(TimerId id)
{
    auto it = m_dueById.find(id);
    if (it == m_dueById.end())
        return;
    m_timers.erase(Key{it->second, id});
    m_dueById.erase(it);
}

void VirtualScheduler::advance(qint64 ms)
{
    const qint64 end = m_now + ms;
    while (!m_timers.empty() && m_timers.begin()->first.due <= end) {
        auto first = m_timers.begin();
        m_now = first->first.due;
        // Moved out and erased before the call, so fn may itself arm or disarm timers.
        std::function<void()> fn = std::move(first->second);
        m_dueById.erase(first->first.id);
        m_timers.erase(first);
        fn();
    }
    m_now = end;
}
