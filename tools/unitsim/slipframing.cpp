/*
 * Escapes frames for the line and cuts the incoming stream back into frames. The receiver keeps
 * its collected bytes and escape state between calls, so a frame or an ESC pair may be split
 * across chunks.
 */
#include "slipframing.h"

namespace SlipFraming {

Bytes encode(std::span<const std::uint8_t> frame)
{
    Bytes out;
    // Room for the two ENDs; each escaped byte adds one more.
    out.reserve(frame.size() + 2);
    out.push_back(kEnd);
    for (const std::uint8_t b : frame) {
        if (b == kEnd) {
            out.push_back(kEsc);
            out.push_back(kEscEnd);
        } else if (b == kEsc) {
            out.push_back(kEsc);
            out.push_back(kEscEsc);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(kEnd);
    return out;
}

void Receiver::feed(std::span<const std::uint8_t> chunk, const OnFrame &onFrame)
{
    for (const std::uint8_t b : chunk) {
        if (m_escaped) {
            m_escaped = false;
            m_frame.push_back(b == kEscEnd ? kEnd : b == kEscEsc ? kEsc : b);
        } else if (b == kEsc) {
            m_escaped = true;
        } else if (b != kEnd) {
            m_frame.push_back(b);
        } else if (!m_frame.empty()) {
            Bytes frame;
            // Empties m_frame before the callback runs, so the next frame starts clean.
            frame.swap(m_frame);
            onFrame(std::move(frame));
        }
    }
}

void Receiver::reset()
{
    m_frame.clear();
    m_escaped = false;
}

} // namespace SlipFraming
