// The RUP packet decoder on any frame.

#include "link/rupframe.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> packet(data, size);
    try {
        const RupFrame frame = decodeRupFrame(packet);
        // A packet in the form the program sends is rebuilt byte for byte from what was decoded.
        if (packet[0] == 0x21 && encodeDataFrame(frame.payload, frame.sequence) != Bytes(packet.begin(), packet.end()))
            std::abort();
    } catch (const DecodeError &) {
    }
    return 0;
}
