#include "rupcrc.h"

std::uint16_t rupCrc(std::span<const std::uint8_t> bytes)
{
    // Bit by bit: the unit checks a few short packets a second, a table buys nothing here.
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes) {
        crc = std::uint16_t(crc ^ (b << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}
