#pragma once

#include "base/bytes.h"
#include "base/enuminfo.h"

#include <cstdint>
#include <optional>
#include <span>

// The frame type in the two low bits of the flag byte. Codes 2 and 3 are not frame types.
enum class RupFrameType { ack, data };
template <>
struct EnumTable<RupFrameType>
{
    static constexpr const char *typeName = "RupFrameType";
    static constexpr std::optional<RupFrameType> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid value";
    static constexpr EnumEntry<RupFrameType> entries[] = {
        {RupFrameType::ack, "ack", 0, ""},
        {RupFrameType::data, "data", 1, ""},
    };
};

// The contents of the flag byte: bits 7-6 version, 0x20 hasLength, 0x10 hasFlaggedByte,
// 0x08 hasExtraByte, 0x04 bit2Flag, bits 1-0 type.
struct RupHeader
{
    std::uint8_t version = 0; // only 0 exists
    bool hasLength = false;
    bool hasFlaggedByte = false;
    bool hasExtraByte = false;
    bool bit2Flag = false;
    RupFrameType type = RupFrameType::data;
};

// One packet inside one SLIP frame. The optional fields are read but mean nothing to the
// program, which never sends them.
struct RupFrame
{
    RupHeader header;
    std::uint8_t sequence = 0;
    std::optional<std::uint16_t> length; // payload length + 2 (the CRC), when hasLength
    std::optional<std::uint8_t> extraByte;
    std::optional<bool> flaggedByteFlag;
    std::optional<std::uint8_t> flaggedByteNumber; // 7 bits
    Bytes payload;                                 // data frames only; may be empty
};

// The text of the DecodeError for a packet whose CRC does not match its bytes.
inline constexpr const char *kRupCrcFailText = "RUP: Packet corrupted (CRC fail)";

// The packet the program sends: flag byte 0x21 (version 0, length, data), the sequence, the
// length, the payload and the CRC over everything before it. The payload must leave room for
// the CRC in the 16-bit length (at most 65533 bytes); a longer one throws std::length_error
// rather than go out with a wrong length.
Bytes encodeDataFrame(std::span<const std::uint8_t> payload, std::uint8_t sequence);

// Checks and takes apart a received packet. Throws DecodeError: the known faults carry their
// fixed texts; a packet too short for the fields its flag byte announces fails with another
// text. Never reads outside the input.
RupFrame decodeRupFrame(std::span<const std::uint8_t> packet);
