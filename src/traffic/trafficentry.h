#pragma once

#include "base/bytes.h"
#include "link/traffictap.h"

#include <QString>
#include <optional>

// How a row of the traffic list stands out.
enum class TrafficMark {
    normal,
    badFrame,  // CRC failure, undecodable frame or message, unknown channel
    exception, // the unit refused: a Modbus exception, a firmware error result
    resend,
    timeout,
};

// One decoded frame or channel-user event, as the traffic view and "tarnwell-cli traffic" show it.
struct TrafficEntry
{
    quint64 id = 0;                            // counts up from 1 for each recorder
    qint64 timeMs = 0;                         // since the recorder started listening
    std::optional<TrafficDirection> direction; // none for events
    std::optional<int> sequence;               // the RUP sequence byte, when the frame has one
    std::optional<int> channel;                // the channel code, when the frame names a known channel
    QString channelText;                       // "Modbus", "Channel 9", "" when the frame has no channel
    QString message;
    TrafficMark mark = TrafficMark::normal;
    Bytes raw; // the RUP packet (frames) or the channel data concerned (events)
};

// "12.345": seconds with milliseconds.
QString trafficTimeText(qint64 ms);
// "in", "out", "" for events.
QString trafficDirectionText(const TrafficEntry &entry);
// "#12", "" without a sequence.
QString trafficSequenceText(const TrafficEntry &entry);
// "21 00 00 08": the raw bytes in hexadecimal.
QString trafficHexText(const Bytes &bytes);
// One line of text: time, direction, sequence, channel and message in fixed columns; with
// withRaw a second indented line holds the raw bytes.
QString trafficLine(const TrafficEntry &entry, bool withRaw = false);
