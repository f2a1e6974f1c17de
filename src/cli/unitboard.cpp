/*
 * Keeps one slot per unit under a mutex: add() returns the new slot's index, which stays valid
 * because slots are never removed or reordered.
 */
#include "unitboard.h"

std::size_t UnitBoard::add(const QString &port)
{
    const std::lock_guard lock(m_mutex);
    UnitSnapshot snapshot;
    snapshot.port = port;
    m_units.push_back(std::move(snapshot));
    return m_units.size() - 1;
}

void UnitBoard::publish(std::size_t index, UnitSnapshot snapshot)
{
    const std::lock_guard lock(m_mutex);
    m_units.at(index) = std::move(snapshot);
}

std::vector<UnitSnapshot> UnitBoard::all() const
{
    const std::lock_guard lock(m_mutex);
    return m_units;
}
