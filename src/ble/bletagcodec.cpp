/*
 * Translates between the channel's bytes and its messages. decodeBleTagMessage reads the action
 * byte and passes the rest of a tag report to decodeTagReport, which walks the entries and has
 * applyEntry store each value. applyEntry indexes value without checking its size, relying on the
 * lengths from tlvFixedLength, so the two switches must agree. An entry that fails to decode
 * throws, and the fields read before it are lost with the report.
 */
#include "bletagcodec.h"

namespace {

constexpr int kLengthByteFollows = 7;

// Takes the most significant byte first: 01 02 gives 1 * 256 + 2 = 258. Beyond four bytes the
// first ones would be shifted out.
quint32 bigEndian(std::span<const std::uint8_t> value)
{
    quint32 n = 0;
    for (std::uint8_t b : value)
        n = (n << 8) | b;
    return n;
}

Bytes bytesOf(std::span<const std::uint8_t> value)
{
    return Bytes(value.begin(), value.end());
}

// Reads the byte as two's complement: 0xC5 (197) becomes -59.
int signedByte(std::uint8_t b)
{
    return static_cast<std::int8_t>(b);
}

void applyEntry(BleTagReport &report, TwBleTagTlvTagEnum tag, std::span<const std::uint8_t> value)
{
    using T = TwBleTagTlvTagEnum;
    switch (tag) {
    case T::macAddress:
        report.macAddress = bytesOf(value);
        break;
    case T::tagType:
        report.tagType = decodeEnum<TwBleTagTypeEnum>(value[0]);
        break;
    case T::eventType:
        report.eventType = decodeEnum<TwBleTagEventTypeEnum>(value[0]);
        break;
    case T::lastHeardAge:
        break; // present on the wire, not kept
    case T::proximityUuid:
        report.proximityUuid = bytesOf(value);
        break;
    case T::major:
        report.major = int(bigEndian(value));
        break;
    case T::minor:
        report.minor = int(bigEndian(value));
        break;
    case T::instanceUuid:
        report.instanceUuid = bytesOf(value);
        break;
    case T::namespaceUuid:
        report.namespaceUuid = bytesOf(value);
        break;
    case T::averageRssi:
        report.averageRssi = signedByte(value[0]);
        break;
    case T::factoryRssi1m:
        report.factoryRssi1m = signedByte(value[0]);
        break;
    case T::factoryRssi0m:
        report.factoryRssi0m = signedByte(value[0]);
        break;
    case T::tagName: {
        QString name;
        // A multi-byte UTF-8 sequence is therefore not combined: C3 A9 gives two characters.
        for (std::uint8_t b : value)
            name.append(QChar(b)); // one character per byte
        report.name = name;
        break;
    }
    case T::batteryVoltage:
        // Sent in thousandths: 0B B8 is 3000, stored as 3.0.
        report.batteryVoltage = bigEndian(value) / 1000.0;
        break;
    case T::temperature:
        // The first byte is the signed whole part and the second adds 256ths upwards, even below
        // zero: FE 80 is -2 + 0.5 = -1.5.
        report.temperature = signedByte(value[0]) + value[1] / 256.0;
        break;
    case T::advCount:
        report.advCount = qint64(bigEndian(value));
        break;
    case T::secondsCount:
        report.uptimeSeconds = bigEndian(value) / 10.0;
        break;
    }
}

} // namespace

std::optional<int> tlvFixedLength(TwBleTagTlvTagEnum tag)
{
    using T = TwBleTagTlvTagEnum;
    switch (tag) {
    case T::macAddress:
        return 6;
    case T::tagType:
    case T::eventType:
    case T::averageRssi:
    case T::factoryRssi1m:
    case T::factoryRssi0m:
        return 1;
    case T::lastHeardAge:
    case T::major:
    case T::minor:
    case T::batteryVoltage:
    case T::temperature:
        return 2;
    case T::proximityUuid:
        return 16;
    case T::instanceUuid:
        return 6;
    case T::namespaceUuid:
        return 10;
    case T::advCount:
    case T::secondsCount:
        return 4;
    case T::tagName:
        return std::nullopt;
    }
    return std::nullopt;
}

BleTagReport decodeTagReport(std::span<const std::uint8_t> entries)
{
    BleTagReport report;
    std::size_t offset = 0;
    while (offset < entries.size()) {
        // Two remaining bytes make the read of entries[offset + 1] valid and keep valueStart
        // within the span, so the unsigned subtraction in the length check cannot wrap.
        if (entries.size() - offset < 2)
            throw DecodeError("Invalid TLV entry");
        const std::uint8_t head = entries[offset];
        // The upper five bits are the tag, the lower three the length code: 0x65 is tag 12 (the
        // name) with 5 bytes, while 0x67 puts the length in the next byte.
        const auto tag = decodeEnum<TwBleTagTlvTagEnum>(head >> 3);
        const int lengthCode = head & 0x07;
        const bool lengthByte = lengthCode == kLengthByteFollows;
        const std::size_t valueStart = offset + (lengthByte ? 2 : 1);
        // A fixed length overrides the one sent, which then only decides where the value starts.
        // The sent length counts for the name alone.
        const std::size_t valueLength = std::size_t(
            tlvFixedLength(tag).value_or(lengthByte ? entries[offset + 1] : lengthCode));
        if (valueLength > entries.size() - valueStart)
            throw DecodeError("Invalid TLV entry");
        applyEntry(report, tag, entries.subspan(valueStart, valueLength));
        offset = valueStart + valueLength;
    }
    return report;
}

BleTagMessage decodeBleTagMessage(std::span<const std::uint8_t> data)
{
    if (data.empty())
        throw DecodeError("Invalid Opcode");
    BleTagMessage message;
    message.action = decodeEnum<TwBleTagActionTypeEnum>(data[0]);
    switch (message.action) {
    case TwBleTagActionTypeEnum::tagReport:
        message.report = decodeTagReport(data.subspan(1));
        break;
    case TwBleTagActionTypeEnum::subscriptionRequest:
        break;
    case TwBleTagActionTypeEnum::subscriptionConfirmation:
        if (data.size() < 2)
            throw DecodeError("Invalid Opcode");
        message.confirmed = decodeEnum<TwBleTagOpCodeEnum>(data[1]);
        break;
    }
    return message;
}

Bytes encodeSubscriptionRequest(TwBleTagOpCodeEnum opcode)
{
    // Subscribing sends 1, 1 and unsubscribing 1, 0.
    return {std::uint8_t(enumCode(TwBleTagActionTypeEnum::subscriptionRequest)), std::uint8_t(enumCode(opcode))};
}
