/*
 * Packs and unpacks the firmware channel's messages for both ends of the line, with no state kept
 * between calls. A client builds messages with command and dataPacket, which decodeRequest reads
 * on the unit's side. The answers share a three-byte head built by commandAnswer, and decodeAnswer
 * reads just that head.
 */
#include "firmwarewire.h"

#include <algorithm>

namespace FirmwareWire {

std::optional<Request> decodeRequest(std::span<const std::uint8_t> message)
{
    if (message.empty() || message[0] >= std::uint8_t(Opcode::commandResponse))
        return std::nullopt;
    Request r;
    r.opcode = Opcode(message[0]);
    // A data packet cut off before its number still decodes, with packetNumber empty. The chunk is
    // a view into the message, so the message must outlive the request.
    if (r.opcode == Opcode::continueFileTransfer && message.size() >= 3) {
        r.packetNumber = message[1] << 8 | message[2];
        r.chunk = message.subspan(3);
    }
    return r;
}

Bytes commandAnswer(Opcode command, Result result)
{
    return {std::uint8_t(Opcode::commandResponse), std::uint8_t(command), std::uint8_t(result)};
}

Bytes partitionAnswer(Partition status, const std::optional<ImageInfo> &image, std::uint32_t value)
{
    Bytes out = commandAnswer(Opcode::partitionStatusRequest, Result::noError);
    out.push_back(std::uint8_t(status));
    // Without a verified image and its information the answer ends here, at four bytes.
    if (status != Partition::simpleCodeVerified || !image)
        return out;
    out.push_back(image->vendor);
    out.push_back(std::uint8_t(image->hardwareTarget));
    out.push_back(std::uint8_t(image->runMode));
    // 0x12345678 goes out as 78 56 34 12, the opposite order to the packet numbers.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
    out.insert(out.end(), image->version.begin(), image->version.end());
    return out;
}

const char *partitionName(Partition status)
{
    switch (status) {
    case Partition::unknown:
        return "unknown";
    case Partition::erased:
        return "erased";
    case Partition::simpleCodeVerified:
        return "simpleCodeVerified";
    case Partition::simpleCodeChecksumError:
        return "simpleCodeChecksumError";
    case Partition::progOther:
        return "progOther";
    }
    return "?";
}

Bytes command(Opcode opcode)
{
    return {std::uint8_t(opcode)};
}

Bytes dataPacket(int number, std::span<const std::uint8_t> chunk)
{
    Bytes out(3 + chunk.size());
    out[0] = std::uint8_t(Opcode::continueFileTransfer);
    // Only the low 16 bits travel: 300 becomes 01 2C, and 65536 would arrive as 0.
    out[1] = std::uint8_t((number >> 8) & 0xFF);
    out[2] = std::uint8_t(number & 0xFF);
    std::copy(chunk.begin(), chunk.end(), out.begin() + 3);
    return out;
}

std::optional<Answer> decodeAnswer(std::span<const std::uint8_t> message)
{
    if (message.size() < 3 || message[0] != std::uint8_t(Opcode::commandResponse))
        return std::nullopt;
    return Answer{message[1], message[2]};
}

} // namespace FirmwareWire
