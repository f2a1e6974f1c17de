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
// are left to the packet CRC. A frame that grows past kMaxFrameBytes (a stream that never
// sends its END) is dropped whole, so the buffer stays bounded.
class SlipCodec
{
public:
    // Well above the largest legal packet (a 16-bit RUP length, about 64 KiB).
    static constexpr std::size_t kMaxFrameBytes = 128 * 1024;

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
    // Frames dropped for being too long since the decoder was made.
    int oversizedFrames() const { return m_oversizedFrames; }

private:
    void deliver(const FrameCallback &onFrame);
    void append(std::uint8_t b);

    Bytes m_buffer;
    SlipState m_state = SlipState::frameEnd;
    bool m_discarding = false; // the frame being received was too long: skip to its END
    int m_oversizedFrames = 0;
};
