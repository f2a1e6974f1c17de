#pragma once

#include "traffic/trafficentry.h"

#include <cstdint>
#include <optional>
#include <span>

// Decodes what goes over the line layer by layer, for people: the RUP frame, the channel,
// then the channel's message (Modbus function with start and count or the exception,
// firmware opcode and packet number, BLE action). Any bytes give an entry; what does not
// decode is marked, never thrown.
//
// It remembers the last Modbus request sent, so an answer can name the start address it
// answers (the channel carries one request at a time).
class TrafficDecoder
{
public:
    // One RUP packet (SLIP removed). id and timeMs are left to the caller.
    TrafficEntry decodeFrame(TrafficDirection direction, std::span<const std::uint8_t> packet);
    // A channel user's resend or time-out of a message it sent (its channel data).
    TrafficEntry decodeEvent(TrafficEvent event, int channelCode, std::span<const std::uint8_t> message) const;

private:
    struct ModbusRead
    {
        int functionCode = 0;
        int start = 0;
    };

    void decodeChannelMessage(TrafficDirection direction, std::span<const std::uint8_t> message, TrafficEntry &entry);
    QString modbusAnswer(std::span<const std::uint8_t> data, TrafficEntry &entry) const;

    std::optional<ModbusRead> m_lastModbusRequest;
};
