#pragma once

#include <cstdint>
#include <span>

// The packet checksum of the service port: CRC-16 with polynomial 0x1021, starting from 0xFFFF,
// most significant bit first, nothing reflected and no final XOR ("123456789" gives 0x29B1).
std::uint16_t rupCrc(std::span<const std::uint8_t> bytes);
