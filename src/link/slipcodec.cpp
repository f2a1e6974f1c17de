#include "slipcodec.h"

Bytes SlipCodec::encode(std::span<const std::uint8_t> frame)
{
    Bytes out;
    out.reserve(frame.size() + frame.size() / 8 + 2);
    out.push_back(kEnd);
    for (std::uint8_t b : frame) {
        if (b == kEsc) {
            out.push_back(kEsc);
            out.push_back(kEscEsc);
        } else if (b == kEnd) {
            out.push_back(kEsc);
            out.push_back(kEscEnd);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(kEnd);
    return out;
}

void SlipCodec::decode(std::span<const std::uint8_t> chunk, const FrameCallback &onFrame)
{
    for (std::uint8_t b : chunk) {
        switch (m_state) {
        case SlipState::frameEnd:
            // Consecutive ENDs never make an empty frame.
            if (b == kEnd)
                break;
            if (b == kEsc) {
                m_state = SlipState::escPending;
                break;
            }
            append(b);
            m_state = SlipState::validByte;
            break;
        case SlipState::validByte:
            if (b == kEnd)
                deliver(onFrame);
            else if (b == kEsc)
                m_state = SlipState::escPending;
            else
                append(b);
            break;
        case SlipState::escPending:
            // A wrong escape keeps the byte as it came (an END included): the CRC catches it.
            if (b == kEscEnd)
                append(kEnd);
            else if (b == kEscEsc)
                append(kEsc);
            else
                append(b);
            m_state = SlipState::validByte;
            break;
        }
    }
}

void SlipCodec::append(std::uint8_t b)
{
    if (m_discarding)
        return;
    if (m_buffer.size() >= kMaxFrameBytes) {
        m_discarding = true;
        ++m_oversizedFrames;
        Bytes().swap(m_buffer); // gives the memory back
        return;
    }
    m_buffer.push_back(b);
}

void SlipCodec::deliver(const FrameCallback &onFrame)
{
    if (m_discarding) {
        m_discarding = false;
        m_state = SlipState::frameEnd;
        return;
    }
    // The buffer is emptied even when the callback throws, so the next frame starts clean.
    struct Clear
    {
        SlipCodec &codec;
        ~Clear() { codec.m_buffer.clear(); }
    } clear{*this};
    m_state = SlipState::frameEnd;
    if (onFrame)
        onFrame(m_buffer);
}
