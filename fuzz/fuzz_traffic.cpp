// The traffic decoder on any bytes: the input is cut at 0xC0 into frames, each decoded in turn
// by one decoder (so an answer meets the request before it), both ways, and as an event.

#include "traffic/trafficdecoder.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    TrafficDecoder decoder;
    std::size_t start = 0;
    while (start <= input.size()) {
        const auto end = std::size_t(std::find(input.begin() + std::ptrdiff_t(start), input.end(), 0xC0)
                                     - input.begin());
        const auto frame = input.subspan(start, end - start);
        const auto direction = frame.size() % 2 == 0 ? TrafficDirection::in : TrafficDirection::out;
        const TrafficEntry entry = decoder.decodeFrame(direction, frame);
        if (entry.raw != Bytes(frame.begin(), frame.end()) || entry.message.isEmpty())
            std::abort();
        (void)trafficLine(entry, true);
        const int channel = frame.empty() ? 0 : frame[0] % 5;
        const TrafficEntry event = decoder.decodeEvent(
            frame.size() % 3 == 0 ? TrafficEvent::timeout : TrafficEvent::resend, channel, frame);
        (void)trafficLine(event, true);
        start = end + 1;
    }
    return 0;
}
