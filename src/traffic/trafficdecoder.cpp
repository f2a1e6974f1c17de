/*
 * Turns bytes from the line into readable entries, one layer at a time: decodeFrame takes off the
 * RUP frame, decodeChannelMessage the channel byte, and a helper for the channel and direction
 * words the rest. Helpers report trouble through the entry's mark, and exceptions from the codecs
 * are caught where they are called. An answer to a Modbus read does not repeat its start address,
 * so the last request that decoded is kept between calls; packets must reach the same decoder in
 * line order. decodeEvent reuses the request helpers for resends and time-outs without touching
 * that memory.
 */
#include "trafficdecoder.h"

#include "ble/bletagcodec.h"
#include "fwupgrade/fwupgrademessages.h"
#include "session/channelrouter.h"
#include "link/rupframe.h"
#include "modbus/modbuspdu.h"

#include <QStringList>
#include <cstring>

namespace {

// Reads two bytes with the high one first: 01 2C gives 300. There is no length check, so at + 1
// must lie inside the data.
int word(std::span<const std::uint8_t> data, std::size_t at)
{
    return (data[at] << 8) | data[at + 1];
}

// The singular is used for exactly 1, so an empty message reads "0 bytes".
QString countText(std::size_t n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// Bytes keep their stored order and are padded to two digits, as in "0A:1B:05". An empty address
// gives an empty text.
QString macText(const Bytes &mac)
{
    QStringList parts;
    for (std::uint8_t b : mac)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

// A message the program sends on the modbus channel: function, start and count.
QString modbusRequest(std::span<const std::uint8_t> data, TrafficMark &mark)
{
    if (data.empty()) {
        mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable Modbus request: empty");
    }
    const auto function = findEnumByCode<ModbusFunctionCodeEnum>(data[0]);
    if (!function) {
        mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable Modbus request: function code %1").arg(data[0]);
    }
    QString text = enumText(*function);
    // In these three requests the start and the count follow the function code as two words, hence
    // the minimum of five bytes. 03 00 10 00 02 reads as start 16, count 2. Other functions are
    // shown by name alone.
    if (*function == ModbusFunctionCodeEnum::readInputRegisters
        || *function == ModbusFunctionCodeEnum::readHoldingRegisters
        || *function == ModbusFunctionCodeEnum::writeMultipleRegisters) {
        if (data.size() < 5) {
            mark = TrafficMark::badFrame;
            return QStringLiteral("Undecodable Modbus request: %1, too short").arg(text);
        }
        text += QStringLiteral(" start %1 count %2").arg(word(data, 1)).arg(word(data, 3));
    }
    return text;
}

// Other opcodes are shown by name; a data packet also gets its number and size. The mark is
// changed only on failure, so the caller's value stands for a message that decodes.
QString firmwareRequest(std::span<const std::uint8_t> data, TrafficMark &mark)
{
    if (data.empty()) {
        mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable firmware message: empty");
    }
    const auto opcode = findEnumByCode<TwFwUpgradeOpcodeEnum>(data[0]);
    if (!opcode) {
        mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable firmware message: Invalid Opcode");
    }
    if (*opcode != TwFwUpgradeOpcodeEnum::continueFileTransfer)
        return enumText(*opcode);
    // One opcode byte and a two-byte packet number come before the file data. A message of exactly
    // three bytes passes and is shown as carrying 0 bytes; one of 131 carries 128.
    if (data.size() < 3) {
        mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable firmware message: data packet too short");
    }
    return QStringLiteral("Continue File Transfer packet %1, %2")
        .arg(word(data, 1))
        .arg(countText(data.size() - 3, "byte", "bytes"));
}

// Takes the codec's exceptions and turns them into a marked text, so the caller always gets
// something to show. Partition status and version are appended only when the response has them.
QString firmwareAnswer(std::span<const std::uint8_t> data, TrafficMark &mark)
{
    try {
        const FwMessage message = decodeFwMessage(data);
        if (!message.response)
            return enumText(message.opcode);
        const FwCommandResponse &r = *message.response;
        QString text = QStringLiteral("Command Response to %1: %2").arg(enumText(r.command), enumText(r.result));
        if (r.partitionStatus)
            text += QStringLiteral(", ") + enumText(*r.partitionStatus);
        if (r.version)
            text += QStringLiteral(", version ") + *r.version;
        // The message itself decoded, so a refusal by the unit is marked as an exception and not
        // as a bad frame.
        if (r.result != TwFwUpgradeErrorEnum::noError)
            mark = TrafficMark::exception;
        return text;
    } catch (const std::exception &error) {
        mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable firmware message: ") + QString::fromUtf8(error.what());
    }
}

QString bleRequest(std::span<const std::uint8_t> data, TrafficMark &mark)
{
    // Each byte is read only if the message is long enough for it; a missing byte gives none, just
    // like an unknown code.
    const auto action = data.empty() ? std::nullopt : findEnumByCode<TwBleTagActionTypeEnum>(data[0]);
    const auto opcode = data.size() < 2 ? std::nullopt : findEnumByCode<TwBleTagOpCodeEnum>(data[1]);
    // An empty optional is unequal to any value, so this one comparison covers a missing action,
    // an unknown one and a known one that is not a subscription request.
    if (action != TwBleTagActionTypeEnum::subscriptionRequest || !opcode) {
        mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable BLE message");
    }
    return QStringLiteral("Subscription Request: ") + enumText(*opcode);
}

// Like firmwareAnswer, it catches what the codec throws. A tag report adds the details that are
// present, and the colon is written only if there is at least one.
QString bleAnswer(std::span<const std::uint8_t> data, TrafficMark &mark)
{
    try {
        const BleTagMessage message = decodeBleTagMessage(data);
        QString text = enumText(message.action);
        if (message.confirmed)
            text += QStringLiteral(": ") + enumText(*message.confirmed);
        if (message.action == TwBleTagActionTypeEnum::tagReport) {
            const BleTagReport &report = message.report;
            QStringList parts;
            if (report.eventType)
                parts << enumText(*report.eventType);
            if (report.tagType)
                parts << enumText(*report.tagType);
            if (!report.macAddress.empty())
                parts << macText(report.macAddress);
            if (!parts.isEmpty())
                text += QStringLiteral(": ") + parts.join(QStringLiteral(", "));
        }
        return text;
    } catch (const std::exception &error) {
        mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable BLE message: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

// The raw bytes and the sequence are stored before decoding is tried, so an entry for a damaged
// packet still shows what arrived. Only a frame that decodes and is not an ack goes on to the
// channel layer.
TrafficEntry TrafficDecoder::decodeFrame(TrafficDirection direction, std::span<const std::uint8_t> packet)
{
    TrafficEntry entry;
    entry.direction = direction;
    entry.raw.assign(packet.begin(), packet.end());
    if (packet.size() >= 2)
        entry.sequence = packet[1];
    RupFrame frame;
    try {
        frame = decodeRupFrame(packet);
    } catch (const std::exception &error) {
        entry.mark = TrafficMark::badFrame;
        // The codec reports a CRC failure by its message text alone, so this comparison depends on
        // the shared constant. The sequence is kept in this case.
        if (std::strcmp(error.what(), kRupCrcFailText) == 0) {
            entry.message = QStringLiteral("CRC failure");
        } else {
            // The header itself is in doubt, so its second byte is not shown as a sequence.
            entry.sequence.reset();
            entry.message = QStringLiteral("Undecodable frame: ") + QString::fromUtf8(error.what());
        }
        return entry;
    }
    // An ack has no channel message. Passing it on would have its payload judged as one.
    if (frame.header.type == RupFrameType::ack) {
        entry.message = QStringLiteral("RUP ack");
        return entry;
    }
    decodeChannelMessage(direction, frame.payload, entry);
    return entry;
}

// The first byte is the channel code and the rest is that channel's data. For an unknown code the
// number goes into the text while entry.channel is left as it was.
void TrafficDecoder::decodeChannelMessage(TrafficDirection direction, std::span<const std::uint8_t> message,
                                          TrafficEntry &entry)
{
    if (message.empty()) {
        entry.mark = TrafficMark::badFrame;
        entry.message = QStringLiteral("Empty message, no channel");
        return;
    }
    const auto channel = findEnumByCode<TwNetAppAppsEnum>(message[0]);
    if (!channel) {
        entry.mark = TrafficMark::badFrame;
        entry.channelText = QStringLiteral("Channel %1").arg(message[0]);
        entry.message = QStringLiteral("Unknown channel %1").arg(message[0]);
        return;
    }
    entry.channel = message[0];
    entry.channelText = enumText(*channel);
    // The data may be empty here, as when a packet carries nothing but the channel code; the
    // helpers deal with that themselves.
    const auto data = message.subspan(1);
    const bool out = direction == TrafficDirection::out;
    switch (*channel) {
    case TwNetAppAppsEnum::authentication:
        entry.message = countText(data.size(), "byte", "bytes");
        return;
    case TwNetAppAppsEnum::modbus:
        if (out) {
            entry.message = modbusRequest(data, entry.mark);
            // Only a request that decoded replaces the remembered one, and the normal mark also
            // proves that data[0] exists. The start is taken as 0 when fewer than three bytes are
            // there to hold it.
            if (entry.mark == TrafficMark::normal)
                m_lastModbusRequest = ModbusRead{data[0], data.size() >= 3 ? word(data, 1) : 0};
        } else {
            entry.message = modbusAnswer(data, entry);
        }
        return;
    case TwNetAppAppsEnum::fwUpgrade:
        entry.message = out ? firmwareRequest(data, entry.mark) : firmwareAnswer(data, entry.mark);
        return;
    case TwNetAppAppsEnum::bleTag:
        entry.message = out ? bleRequest(data, entry.mark) : bleAnswer(data, entry.mark);
        return;
    }
}

// The unit's answer: the function, the start of the request it answers, and what came back.
QString TrafficDecoder::modbusAnswer(std::span<const std::uint8_t> data, TrafficEntry &entry) const
{
    ModbusResponse response;
    try {
        response = decodeResponse(data);
    } catch (const std::exception &error) {
        entry.mark = TrafficMark::badFrame;
        return QStringLiteral("Undecodable Modbus answer: ") + QString::fromUtf8(error.what());
    }
    // The raw code is kept because an exception answer sets its top bit, which the comparison with
    // the remembered request has to allow for.
    const int code = data[0];
    QString text = enumText(response.functionCode);
    // This answer repeats its own start and count, so it needs nothing from the remembered
    // request.
    if (response.kind == ModbusBodyKind::multipleWrite)
        return text + QStringLiteral(" start %1 count %2").arg(word(data, 1)).arg(word(data, 3));
    // A request with code 3 matches an answer with 3 or, for an exception, 0x83. If the codes
    // differ, the start is left out instead of naming an address from another request.
    if (m_lastModbusRequest
        && (m_lastModbusRequest->functionCode == code || (m_lastModbusRequest->functionCode | 0x80) == code))
        text += QStringLiteral(" start %1").arg(m_lastModbusRequest->start);
    switch (response.kind) {
    case ModbusBodyKind::inputRegisters:
    case ModbusBodyKind::holdingRegisters:
        return text + QStringLiteral(": ") + countText(response.values.size(), "register", "registers");
    case ModbusBodyKind::exception:
        entry.mark = TrafficMark::exception;
        return text + QStringLiteral(": ")
               + (response.exceptionCode ? enumText(*response.exceptionCode) : QStringLiteral("exception"));
    // A multiple write has already returned above and is listed to keep the switch complete. A
    // single write ends with its function and, if the request matched, the start.
    case ModbusBodyKind::singleWrite:
    case ModbusBodyKind::multipleWrite:
        break;
    }
    return text;
}

// The message is channel data without the channel byte, which comes separately as channelCode. No
// direction or sequence is set, since an event is not a packet on the line.
TrafficEntry TrafficDecoder::decodeEvent(TrafficEvent event, int channelCode,
                                         std::span<const std::uint8_t> message) const
{
    TrafficEntry entry;
    entry.raw.assign(message.begin(), message.end());
    entry.mark = event == TrafficEvent::resend ? TrafficMark::resend : TrafficMark::timeout;
    const auto channel = findEnumByCode<TwNetAppAppsEnum>(channelCode);
    if (channel) {
        entry.channel = channelCode;
        entry.channelText = enumText(*channel);
    }
    // The helpers want a mark to write to, but the entry must keep its resend or time-out mark
    // even if the message does not decode.
    TrafficMark ignored = TrafficMark::normal;
    QString what;
    if (channel == TwNetAppAppsEnum::modbus)
        what = modbusRequest(message, ignored);
    else if (channel == TwNetAppAppsEnum::fwUpgrade)
        what = firmwareRequest(message, ignored);
    else
        what = countText(message.size(), "byte", "bytes");
    entry.message = (event == TrafficEvent::resend ? QStringLiteral("Resend: ")
                                                   : QStringLiteral("No answer, given up: "))
                    + what;
    return entry;
}
