/*
 * Builds and takes apart RUP packets: flag byte, sequence, optional fields, payload and CRC-16.
 * Encoding emits one fixed shape, while decoding moves a position past whichever optional fields
 * the flag byte announces. Reads of those fields are bounds-checked, so a short packet ends in a
 * DecodeError. The CRC is compared last, so a wrong length is reported ahead of a checksum
 * mismatch.
 */
#include "rupframe.h"

#include "crc16.h"

#include <stdexcept>

namespace {

constexpr std::uint8_t kHasLength = 0x20;
constexpr std::uint8_t kHasFlaggedByte = 0x10;
constexpr std::uint8_t kHasExtraByte = 0x08;
constexpr std::uint8_t kBit2Flag = 0x04;
constexpr std::size_t kCrcSize = 2;
constexpr std::size_t kMaxPayload = 0xFFFF - kCrcSize;

// A short packet whose flag byte announces fields that are not there.
[[noreturn]] void throwTruncated()
{
    throw DecodeError("RUP: Packet ends inside its header");
}

std::uint8_t byteAt(std::span<const std::uint8_t> packet, std::size_t pos)
{
    if (pos >= packet.size())
        throwTruncated();
    return packet[pos];
}

std::uint16_t wordAt(std::span<const std::uint8_t> packet, std::size_t pos)
{
    // High byte first: 0x01 0x02 reads as 0x0102. Both halves are checked, so a word cut in two
    // throws as well.
    return static_cast<std::uint16_t>(byteAt(packet, pos) << 8 | byteAt(packet, pos + 1));
}

} // namespace

Bytes encodeDataFrame(std::span<const std::uint8_t> payload, std::uint8_t sequence)
{
    if (payload.size() > kMaxPayload)
        throw std::length_error("RUP payload does not fit the 16-bit length field");
    // Cannot wrap after the check above. A 3-byte payload gives length 5, sent as 00 05.
    const auto length = static_cast<std::uint16_t>(payload.size() + kCrcSize);

    Bytes out;
    out.reserve(4 + payload.size() + kCrcSize);
    out.push_back(kHasLength | static_cast<std::uint8_t>(enumCode(RupFrameType::data)));
    out.push_back(sequence);
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.insert(out.end(), payload.begin(), payload.end());
    // Must run while out holds just the header and payload, because the CRC does not cover itself.
    const std::uint16_t crc = crc16CcittFalse(out);
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return out;
}

RupFrame decodeRupFrame(std::span<const std::uint8_t> packet)
{
    if (packet.size() < 2)
        throw DecodeError("RUP: Input packet is too short");

    RupFrame frame;
    const std::uint8_t flags = packet[0];
    frame.header.type = decodeEnum<RupFrameType>(flags & 0x03);
    frame.header.version = static_cast<std::uint8_t>(flags >> 6);
    if (frame.header.version != 0)
        throw DecodeError("RUP: Unsupported RUP version");
    frame.header.hasLength = flags & kHasLength;
    frame.header.hasFlaggedByte = flags & kHasFlaggedByte;
    frame.header.hasExtraByte = flags & kHasExtraByte;
    frame.header.bit2Flag = flags & kBit2Flag;

    frame.sequence = packet[1];
    std::size_t pos = 2;
    if (frame.header.hasLength) {
        frame.length = wordAt(packet, pos);
        pos += 2;
    }
    // The extra byte precedes the flagged byte: with all optional fields present they sit at
    // offsets 4 and 5.
    if (frame.header.hasExtraByte)
        frame.extraByte = byteAt(packet, pos++);
    if (frame.header.hasFlaggedByte) {
        const std::uint8_t b = byteAt(packet, pos++);
        // 0x85, for example, gives flag true and number 5.
        frame.flaggedByteFlag = (b & 0x80) != 0;
        frame.flaggedByteNumber = static_cast<std::uint8_t>(b & 0x7F);
    }
    // pos <= size here: every byte up to pos has been read through byteAt.
    const std::size_t remaining = packet.size() - pos;

    std::uint16_t crcRead = 0;
    if (frame.header.type == RupFrameType::data) {
        if (!frame.length)
            throw DecodeError("RUP: Data frames must have a length");
        // The length counts payload and CRC: a 9-byte packet with a 4-byte header must announce 5.
        if (*frame.length != remaining)
            throw DecodeError("RUP: Packet corrupted (Payload wrong length)");
        // A length of 0 or 1 leaves no room for the CRC.
        if (remaining < kCrcSize)
            throwTruncated();
        frame.payload.assign(packet.begin() + static_cast<std::ptrdiff_t>(pos),
                             packet.end() - static_cast<std::ptrdiff_t>(kCrcSize));
        crcRead = wordAt(packet, packet.size() - kCrcSize);
    } else {
        // An ack carries its CRC right after the header fields.
        crcRead = wordAt(packet, pos);
    }

    // The subtraction cannot wrap, since both branches above have read two CRC bytes or thrown.
    if (crc16CcittFalse(packet.first(packet.size() - kCrcSize)) != crcRead)
        throw DecodeError(kRupCrcFailText);
    return frame;
}
