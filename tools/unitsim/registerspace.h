#pragma once

#include <QtGlobal>
#include <span>
#include <vector>

// One address space of the unit (input or holding registers): the addresses the unit has,
// as a list of ranges, and their words. Addresses outside the ranges do not exist.
class RegisterSpace
{
public:
    struct Range
    {
        quint16 start;
        quint16 count;
    };

    explicit RegisterSpace(std::vector<Range> ranges);

    // True when every address from start to start + count - 1 exists (count 0 covers nothing).
    bool covers(quint32 start, quint32 count) const;
    bool contains(quint32 address) const { return covers(address, 1); }

    // Addresses that do not exist read as 0 and ignore writes.
    quint16 word(quint32 address) const;
    void setWord(quint32 address, quint16 value);
    std::vector<quint16> read(quint32 start, quint32 count) const;
    void write(quint32 start, std::span<const quint16> values);

    const std::vector<Range> &ranges() const { return m_ranges; }

private:
    std::vector<Range> m_ranges;
    std::vector<quint16> m_words; // indexed by address, up to the highest one that exists
};
