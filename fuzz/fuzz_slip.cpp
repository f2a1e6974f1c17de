// The SLIP stream decoder on any byte stream, in any chunking.

#include "link/slipcodec.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the chunk size, the rest is the stream.
    const std::size_t chunk = data[0] % 16 + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    std::vector<Bytes> whole;
    SlipCodec one;
    one.decode(stream, [&](const Bytes &f) { whole.push_back(f); });

    std::vector<Bytes> chunked;
    SlipCodec many;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk)
        many.decode(stream.subspan(pos, std::min(chunk, stream.size() - pos)),
                    [&](const Bytes &f) { chunked.push_back(f); });

    // Chunking must not change what is decoded, and no frame is ever empty.
    if (whole != chunked || one.buffer() != many.buffer() || one.state() != many.state())
        std::abort();
    for (const Bytes &f : whole) {
        if (f.empty())
            std::abort();
    }

    // Any frame survives encoding and decoding unchanged.
    if (!stream.empty()) {
        SlipCodec fresh;
        std::vector<Bytes> back;
        fresh.decode(SlipCodec::encode(stream), [&](const Bytes &f) { back.push_back(f); });
        if (back.size() != 1 || !std::equal(back[0].begin(), back[0].end(), stream.begin(), stream.end()))
            std::abort();
    }
    return 0;
}
