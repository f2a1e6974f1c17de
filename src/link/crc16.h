#pragma once

#include <cstdint>
#include <span>

// CRC-16/CCITT-FALSE (also catalogued as CRC-16/IBM-3740): polynomial 0x1021, initial value
// 0xFFFF, most significant bit first, no reflection, no final XOR. Over the ASCII text
// "123456789" it gives 0x29B1.
std::uint16_t crc16CcittFalse(std::span<const std::uint8_t> data);
