/*
 * Numbers entries in sequence and drops from the front, so the kept numbers form one unbroken run
 * and find() turns a number into an index by subtraction.
 */
#include "trafficring.h"

quint64 TrafficRing::push(TrafficEntry entry)
{
    entry.id = m_nextId++;
    if (m_capacity == 0) {
        ++m_dropped;
        return entry.id;
    }
    if (m_entries.size() >= m_capacity) {
        m_entries.pop_front();
        ++m_dropped;
    }
    m_entries.push_back(std::move(entry));
    return m_entries.back().id;
}

const TrafficEntry *TrafficRing::find(quint64 id) const
{
    const quint64 first = firstId();
    if (id < first || id >= m_nextId)
        return nullptr;
    return &m_entries[std::size_t(id - first)];
}
