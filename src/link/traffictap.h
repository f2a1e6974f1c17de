#pragma once

#include <QtGlobal>
#include <cstdint>
#include <span>

// Which way a frame went on the line.
enum class TrafficDirection { in, out };

// What the channel users know about their own messages: a message sent again for want of an
// answer, and a message given up after its last resend.
enum class TrafficEvent { resend, timeout };

// Counted on every connection, whether anyone looks or not: a few integer increments.
struct TrafficCounters
{
    quint64 framesIn = 0;
    quint64 framesOut = 0;
    quint64 crcFailures = 0;
    quint64 resends = 0;
    quint64 timeouts = 0;
};

// A listener to what goes over one link. The link calls it only while one is attached, and
// hands it views of its own buffers: a listener copies what it keeps. Everything runs on the
// event loop.
class TrafficTap
{
public:
    virtual ~TrafficTap() = default;
    // One RUP packet as it went over the line (SLIP removed), whether it decodes or not.
    virtual void frame(TrafficDirection direction, std::span<const std::uint8_t> packet) = 0;
    // A resend or time-out of a channel user; message is the channel data concerned.
    virtual void event(TrafficEvent event, int channelCode, std::span<const std::uint8_t> message) = 0;
};
