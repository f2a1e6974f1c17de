#pragma once

// The packet inside each frame of the service port: a flag byte, the sender's sequence byte,
// optional fields, the payload and a CRC over everything before it.
//
//   flag byte: bits 7-6 version (0), 0x20 a length follows, 0x10 a flagged byte follows,
//              0x08 an extra byte follows, 0x04 a flag without a byte, bits 1-0 the type
//              (0 acknowledgement, 1 data)
//   sequence, [length: 2 bytes, payload + 2], [extra byte], [flagged byte], payload, CRC: 2 bytes
//
// Numbers go most significant byte first.

#include "unitbytes.h"

#include <span>

namespace RupPacket {

inline constexpr std::uint8_t kDataFlags = 0x21; // version 0, a length, type data

// Why a received packet was dropped.
enum class Fault {
    none,
    tooShort,       // ends before its fields do
    notAFrameType,  // type 2 or 3
    unknownVersion, // version bits not 0
    dataWithoutLength,
    wrongLength, // the length field does not count the bytes that follow it
    badCrc,
};

struct Received
{
    Fault fault = Fault::none;
    bool isAck = false;
    std::uint8_t sequence = 0;
    Bytes payload; // of a data packet
};

// Never fails: a packet that does not hold together comes back with its fault.
Received decode(std::span<const std::uint8_t> packet);
// A data packet: flags 0x21, the sequence, the length, the payload, the CRC.
Bytes encodeData(std::span<const std::uint8_t> payload, std::uint8_t sequence);
// "bad CRC", "too short", ...: for the unit's log.
const char *faultText(Fault fault);

} // namespace RupPacket
