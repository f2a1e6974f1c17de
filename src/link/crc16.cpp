#include "crc16.h"

#include <array>

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// Entry i: i shifted into the high byte, then eight rounds of shift-and-conditional-XOR.
constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int round = 0; round < 8; ++round)
            crc = (crc & 0x8000) ? (crc << 1) ^ kPolynomial : crc << 1;
        table[i] = static_cast<std::uint16_t>(crc & 0xFFFF);
    }
    return table;
}

// Built once, at compile time.
constexpr std::array<std::uint16_t, 256> kTable = makeTable();

} // namespace

std::uint16_t crc16CcittFalse(std::span<const std::uint8_t> data)
{
    unsigned crc = 0xFFFF;
    for (std::uint8_t b : data)
        crc = ((crc << 8) ^ kTable[((crc >> 8) ^ b) & 0xFF]) & 0xFFFF;
    return static_cast<std::uint16_t>(crc);
}
