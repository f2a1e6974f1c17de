/*
 * Keeps one flat vector of words from address 0 up to the highest existing one, gaps included.
 * Reads and writes go through word() and setWord(), which ask covers() first, so a gap reads 0 and
 * never holds a value. A run in read() or write() that crosses a gap still handles its existing
 * part.
 */
#include "registerspace.h"

#include <algorithm>

RegisterSpace::RegisterSpace(std::vector<Range> ranges) : m_ranges(std::move(ranges))
{
    quint32 end = 0;
    for (const Range &r : m_ranges)
        end = std::max(end, quint32(r.start) + r.count);
    // Ranges {0, 5} and {20, 3} give 23 words, of which 5-19 stay unused.
    m_words.assign(end, 0);
}

bool RegisterSpace::covers(quint32 start, quint32 count) const
{
    if (count == 0)
        return false;
    // Walk the run range by range: each address must lie in some range.
    quint32 address = start;
    const quint32 end = start + count;
    while (address < end) {
        const auto inside = std::find_if(m_ranges.begin(), m_ranges.end(), [&](const Range &r) {
            return address >= r.start && address < quint32(r.start) + r.count;
        });
        if (inside == m_ranges.end())
            return false;
        // The end of a matching range lies above address, so the walk moves on with each pass, and
        // ranges need not be sorted.
        address = quint32(inside->start) + inside->count;
    }
    return true;
}

quint16 RegisterSpace::word(quint32 address) const
{
    return contains(address) ? m_words[address] : 0;
}

void RegisterSpace::setWord(quint32 address, quint16 value)
{
    if (contains(address))
        m_words[address] = value;
}

std::vector<quint16> RegisterSpace::read(quint32 start, quint32 count) const
{
    std::vector<quint16> out;
    out.reserve(count);
    for (quint32 a = start; a < start + count; ++a)
        out.push_back(word(a));
    return out;
}

void RegisterSpace::write(quint32 start, std::span<const quint16> values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        setWord(start + quint32(i), values[i]);
}
