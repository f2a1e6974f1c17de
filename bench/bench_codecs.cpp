// Receive-path throughput: SLIP stream decoding and RUP packet decoding. Each throughput is
// also printed as a multiple of the serial line's own rate (115200 baud, 8N1: 11,520 bytes a
// second), so the figure says how far above the wire the decoders are.

#include "link/rupframe.h"
#include "link/slipcodec.h"

#include <benchmark/benchmark.h>

namespace {

// A run of `frames` SLIP-encoded RUP packets with `payload` bytes each; every packet holds
// bytes that need escaping, as register data often does.
Bytes stream(std::size_t frames, std::size_t payload)
{
    Bytes out;
    for (std::size_t i = 0; i < frames; ++i) {
        Bytes data(payload);
        for (std::size_t j = 0; j < payload; ++j)
            data[j] = static_cast<std::uint8_t>((i + j * 7) & 0xFF);
        const Bytes frame = SlipCodec::encode(encodeDataFrame(data, static_cast<std::uint8_t>(i % 255)));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// Bytes arrive from the port in chunks; range(0) is the payload size, range(1) the chunk size.
void slipDecode(benchmark::State &state)
{
    const Bytes bytes = stream(256, static_cast<std::size_t>(state.range(0)));
    const auto chunk = static_cast<std::size_t>(state.range(1));
    SlipCodec codec;
    std::size_t frames = 0;
    for (auto _ : state) {
        for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) {
            codec.decode(std::span(bytes).subspan(pos, std::min(chunk, bytes.size() - pos)),
                         [&](const Bytes &f) { frames += f.size() > 0; });
        }
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 256));
}
BENCHMARK(slipDecode)->Args({48, 64})->Args({48, 4096})->Args({1024, 4096});

// range(0) is the payload size.
void rupDecode(benchmark::State &state)
{
    Bytes payload(static_cast<std::size_t>(state.range(0)), 0x5A);
    const Bytes packet = encodeDataFrame(payload, 7);
    for (auto _ : state) {
        RupFrame frame = decodeRupFrame(packet);
        benchmark::DoNotOptimize(frame.payload.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packet.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(rupDecode)->Arg(8)->Arg(48)->Arg(1024);

// The whole receive path of one chunk: SLIP frames decoded as RUP packets.
void slipAndRupDecode(benchmark::State &state)
{
    const Bytes bytes = stream(256, 48);
    SlipCodec codec;
    std::size_t payloadBytes = 0;
    for (auto _ : state) {
        codec.decode(bytes, [&](const Bytes &f) { payloadBytes += decodeRupFrame(f).payload.size(); });
    }
    benchmark::DoNotOptimize(payloadBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 256));
}
BENCHMARK(slipAndRupDecode);

// The console output with one more column per run: bytes per second over the line's rate.
class LineRatioReporter : public benchmark::ConsoleReporter
{
public:
    static constexpr double kLineBytesPerSecond = 11520.0;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> withRatio = runs;
        for (Run &run : withRatio) {
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end())
                run.counters["x_line_11520B/s"] = benchmark::Counter(rate->second.value / kLineBytesPerSecond);
        }
        ConsoleReporter::ReportRuns(withRatio);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    LineRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
