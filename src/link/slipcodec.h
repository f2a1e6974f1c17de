#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <functional>
#include <span>

// Where the stream decoder stands between two bytes. The order is the wire order.
enum class SlipState {
    validByte,  // inside a frame, at least one byte collected
    frameEnd,   // between frames (initial state)
    escPending, // an ESC was received; the next byte is to be unescaped
};

// Frames packets on the serial byte stream (RFC 1055). One decoder lives for the whole run:
// it keeps its buffer and state between chunks, so a frame may arrive split over any number
// of chunks and a chunk may hold any number of frames. It reports no errors: damaged frames
// are left to the packet CRC.
class SlipCodec
{
public:
    static constexpr std::uint8_t kEnd = 0xC0;
    static constexpr std::uint8_t kEsc = 0xDB;
    static constexpr std::uint8_t kEscEnd = 0xDC;
    static constexpr std::uint8_t kEscEsc = 0xDD;

    // Receives the decoder's own buffer; it is emptied as soon as the callback returns,
    // so the callback copies what it keeps.
    using FrameCallback = std::function<void(const Bytes &frame)>;

    // END, the escaped frame, END.
    static Bytes encode(std::span<const std::uint8_t> frame);

    // Feeds one received chunk; calls onFrame for every frame completed inside it, in order,
    // before returning.
    void decode(std::span<const std::uint8_t> chunk, const FrameCallback &onFrame);

    SlipState state() const { return m_state; }
    const Bytes &buffer() const { return m_buffer; }

private:
    void deliver(const FrameCallback &onFrame);

    Bytes m_buffer;
    SlipState m_state = SlipState::frameEnd;
};
