#pragma once

#include "traffic/trafficentry.h"

#include <deque>

// The last entries of the traffic, at most capacity of them: a new entry past the bound drops
// the oldest. Entries are numbered from 1 on and keep their number, so a view can ask for
// what came after the last entry it has seen.
class TrafficRing
{
public:
    static constexpr std::size_t kDefaultCapacity = 10'000;

    explicit TrafficRing(std::size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    // Numbers the entry and keeps it; yields its number.
    quint64 push(TrafficEntry entry);
    // Forgets every entry; numbering goes on.
    void clear() { m_entries.clear(); }

    std::size_t size() const { return m_entries.size(); }
    std::size_t capacity() const { return m_capacity; }
    // Entries dropped for the bound since the ring was made.
    quint64 dropped() const { return m_dropped; }
    // The number of the oldest entry kept (the next one to come when empty).
    quint64 firstId() const { return m_nextId - m_entries.size(); }
    quint64 nextId() const { return m_nextId; }
    // The entry with this number, or nullptr when it is not (or no longer) kept.
    const TrafficEntry *find(quint64 id) const;
    const TrafficEntry &at(std::size_t index) const { return m_entries[index]; }

private:
    std::size_t m_capacity;
    std::deque<TrafficEntry> m_entries;
    quint64 m_nextId = 1;
    quint64 m_dropped = 0;
};
