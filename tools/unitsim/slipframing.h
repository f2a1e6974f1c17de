#pragma once

// The framing of the unit's service port: END closes a frame, and an END or ESC inside a frame
// goes as ESC followed by ESC_END or ESC_ESC.

#include "unitbytes.h"

#include <functional>
#include <span>

namespace SlipFraming {

inline constexpr std::uint8_t kEnd = 0xC0;
inline constexpr std::uint8_t kEsc = 0xDB;
inline constexpr std::uint8_t kEscEnd = 0xDC;
inline constexpr std::uint8_t kEscEsc = 0xDD;

// END, the frame with its special bytes escaped, END: the leading END ends whatever noise came
// before, so the receiver starts the frame clean.
Bytes encode(std::span<const std::uint8_t> frame);

// Cuts the received byte stream, in chunks of any size, back into frames. Consecutive ENDs make
// no empty frame. An ESC followed by anything but ESC_END or ESC_ESC keeps that byte as it came:
// the packet check behind the framing rejects such a frame.
class Receiver
{
public:
    using OnFrame = std::function<void(Bytes frame)>;

    // Calls onFrame for every frame completed in the chunk, in order.
    void feed(std::span<const std::uint8_t> chunk, const OnFrame &onFrame);
    // Bytes of the frame being collected.
    std::size_t pending() const { return m_frame.size(); }
    // Forgets the frame being collected.
    void reset();

private:
    Bytes m_frame;
    bool m_escaped = false;
};

} // namespace SlipFraming
