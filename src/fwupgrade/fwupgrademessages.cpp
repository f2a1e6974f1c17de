/*
 * Builds the messages sent over the firmware channel and translates command responses both ways.
 * Decoding grows with the content: three bytes for a plain response, a fourth for a partition
 * status, and at least eleven when that status is simpleCodeVerified. The encoder writes the same
 * layout, so the byte offsets of the two must be changed together.
 */
#include "fwupgrademessages.h"

#include "base/decodeerror.h"

namespace {

const char *const kTooShort = "Command response too short";

std::uint8_t codeByte(int code)
{
    return std::uint8_t(code);
}

} // namespace

Bytes fwCommandMessage(TwFwUpgradeOpcodeEnum opcode)
{
    return {codeByte(enumCode(opcode))};
}

// Packet number 300 goes out as 0x01 0x2C, and 65536 wraps to 0. The chunk size is not limited
// here; sendNextPacket keeps it to kFwMaxChunk, which makes 80 bytes at most.
Bytes fwDataPacket(int packetNumber, std::span<const std::uint8_t> chunk)
{
    Bytes packet;
    packet.reserve(3 + chunk.size());
    packet.push_back(codeByte(enumCode(TwFwUpgradeOpcodeEnum::continueFileTransfer)));
    packet.push_back(std::uint8_t((packetNumber >> 8) & 0xFF));
    packet.push_back(std::uint8_t(packetNumber & 0xFF));
    packet.insert(packet.end(), chunk.begin(), chunk.end());
    return packet;
}

FwMessage decodeFwMessage(std::span<const std::uint8_t> data)
{
    if (data.empty())
        throw DecodeError("Invalid Opcode");
    FwMessage message;
    message.opcode = decodeEnum<TwFwUpgradeOpcodeEnum>(data[0]);
    // Other opcodes return without a response, which is how onMessage knows to ignore them.
    if (message.opcode != TwFwUpgradeOpcodeEnum::commandResponse)
        return message;
    if (data.size() < 3)
        throw DecodeError(kTooShort);

    FwCommandResponse r;
    r.command = decodeEnum<TwFwUpgradeCommandResponseEnum>(data[1]);
    r.result = decodeEnum<TwFwUpgradeErrorEnum>(data[2]);
    if (r.command == TwFwUpgradeCommandResponseEnum::partitionStatusRequest) {
        if (data.size() < 4)
            throw DecodeError(kTooShort);
        r.partitionStatus = decodeEnum<TwFwUpgradePartitionStatusEnum>(data[3]);
        if (r.partitionStatus == TwFwUpgradePartitionStatusEnum::simpleCodeVerified) {
            if (data.size() < 11)
                throw DecodeError(kTooShort);
            r.vendor = decodeEnum<TwFwUpgradeVendorIdEnum>(data[4]);
            r.hardwareTarget = decodeEnum<TwFwUpgradeHardwareTargetEnum>(data[5]);
            r.runMode = decodeEnum<TwFwUpgradeRunModeEnum>(data[6]);
            // Low byte first, the reverse of the packet number: 78 56 34 12 in hex gives
            // 0x12345678. Each byte is widened to unsigned first, so the shift by 24 cannot
            // overflow a signed int.
            r.value = quint32(data[7]) | (quint32(data[8]) << 8) | (quint32(data[9]) << 16) | (quint32(data[10]) << 24);
            QString version;
            // The text runs to the end of the message with no terminator. Exactly eleven bytes
            // give an empty version, not a missing one.
            for (std::size_t i = 11; i < data.size(); ++i)
                version.append(QChar(data[i]));
            r.version = version;
        }
    }
    message.response = r;
    return message;
}

Bytes encodeFwCommandResponse(const FwCommandResponse &r)
{
    Bytes out{codeByte(enumCode(TwFwUpgradeOpcodeEnum::commandResponse)), codeByte(enumCode(r.command)),
              codeByte(enumCode(r.result))};
    // Goes by the field, not the command, whereas decodeFwMessage reads a status only for
    // partitionStatusRequest.
    if (!r.partitionStatus)
        return out;
    out.push_back(codeByte(enumCode(*r.partitionStatus)));
    if (*r.partitionStatus != TwFwUpgradePartitionStatusEnum::simpleCodeVerified)
        return out;
    // Missing fields are still written, as placeholder codes, because the value and version are
    // found by fixed offsets.
    out.push_back(codeByte(enumCode(r.vendor.value_or(TwFwUpgradeVendorIdEnum::invalid))));
    out.push_back(codeByte(enumCode(r.hardwareTarget.value_or(TwFwUpgradeHardwareTargetEnum::unknown))));
    out.push_back(codeByte(enumCode(r.runMode.value_or(TwFwUpgradeRunModeEnum::unknown))));
    const quint32 value = r.value.value_or(0);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t((value >> shift) & 0xFF));
    // Only the low byte of each character survives, so U+0141 is sent as 0x41.
    for (QChar c : r.version.value_or(QString()))
        out.push_back(std::uint8_t(c.unicode() & 0xFF));
    return out;
}
