/*
 * Takes received packets apart and builds data packets. decode() checks the flag byte first, then
 * works out where the fields end, then compares the length and last the CRC; the first check that
 * fails decides the fault, and the caller gets an otherwise empty Received. encodeData() lays out
 * the same format in the other direction, with rupCrc() shared by both.
 */
#include "ruppacket.h"

#include <algorithm>

#include "rupcrc.h"

namespace RupPacket {

namespace {
constexpr std::uint8_t kHasLength = 0x20;
constexpr std::uint8_t kHasFlaggedByte = 0x10;
constexpr std::uint8_t kHasExtraByte = 0x08;
constexpr std::uint8_t kTypeAck = 0;
constexpr std::uint8_t kTypeData = 1;

Received dropped(Fault fault)
{
    Received r;
    r.fault = fault;
    return r;
}

std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
}
} // namespace

Received decode(std::span<const std::uint8_t> packet)
{
    if (packet.size() < 2)
        return dropped(Fault::tooShort);
    const std::uint8_t flags = packet[0];
    const std::uint8_t type = flags & 0x03;
    if (type != kTypeAck && type != kTypeData)
        return dropped(Fault::notAFrameType);
    if ((flags >> 6) != 0)
        return dropped(Fault::unknownVersion);

    // The fields start after the flag and sequence bytes; at moves past each field that the flags
    // announce.
    std::size_t at = 2;
    std::size_t length = 0;
    if (flags & kHasLength) {
        if (packet.size() < at + 2)
            return dropped(Fault::tooShort);
        length = wordAt(packet, at);
        at += 2;
    }
    // The optional bytes mean nothing to this unit; they are stepped over.
    at += (flags & kHasExtraByte) ? 1 : 0;
    at += (flags & kHasFlaggedByte) ? 1 : 0;
    if (type == kTypeData && !(flags & kHasLength))
        return dropped(Fault::dataWithoutLength);
    // Two bytes must remain for the CRC. This keeps the CRC read inside the packet and the
    // payload's end from falling before its start.
    if (packet.size() < at + 2)
        return dropped(Fault::tooShort);

    Received r;
    r.isAck = type == kTypeAck;
    r.sequence = packet[1];
    std::size_t crcAt = packet.size() - 2;
    if (r.isAck) {
        crcAt = at; // no payload: the CRC follows the fields
    } else {
        // The length counts the payload and the CRC: a 9-byte packet with no optional bytes has at
        // = 4, so the field must hold 5, for 3 payload bytes.
        if (length != packet.size() - at)
            return dropped(Fault::wrongLength);
        r.payload.assign(packet.begin() + std::ptrdiff_t(at), packet.end() - 2);
    }
    // The CRC covers the header too, so the sequence and payload filled in above are handed out
    // only once it matches.
    if (rupCrc(packet.first(packet.size() - 2)) != wordAt(packet, crcAt))
        return dropped(Fault::badCrc);
    return r;
}

Bytes encodeData(std::span<const std::uint8_t> payload, std::uint8_t sequence)
{
    // A 300-byte payload gives 302, stored as 0x01 0x2E.
    const std::size_t length = payload.size() + 2;
    Bytes out(4 + payload.size());
    out[0] = kDataFlags;
    out[1] = sequence;
    out[2] = std::uint8_t(length >> 8);
    out[3] = std::uint8_t(length & 0xFF);
    std::copy(payload.begin(), payload.end(), out.begin() + 4);
    // Taken while out ends with the payload, because the CRC does not cover itself.
    const std::uint16_t crc = rupCrc(out);
    out.push_back(std::uint8_t(crc >> 8));
    out.push_back(std::uint8_t(crc & 0xFF));
    return out;
}

const char *faultText(Fault fault)
{
    switch (fault) {
    case Fault::none:
        return "none";
    case Fault::tooShort:
        return "too short";
    case Fault::notAFrameType:
        return "not a frame type";
    case Fault::unknownVersion:
        return "unknown version";
    case Fault::dataWithoutLength:
        return "data without a length";
    case Fault::wrongLength:
        return "wrong length";
    case Fault::badCrc:
        return "bad CRC";
    }
    return "?";
}

} // namespace RupPacket
