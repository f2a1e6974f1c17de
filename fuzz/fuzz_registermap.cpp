// The register-map block decoders on any list of words, of any length.

#include "model/registermap.h"

#include <functional>
#include <vector>

namespace {

using Decoder = std::function<void(RegisterWords, DeviceState &)>;

const std::vector<Decoder> &decoders()
{
    static const std::vector<Decoder> all = {
        [](RegisterWords w, DeviceState &s) { decodeIdentity(w, IdentityRead::full, s); },
        [](RegisterWords w, DeviceState &s) { decodeIdentity(w, IdentityRead::compact, s); },
        [](RegisterWords w, DeviceState &s) { decodeIdentity(w, IdentityRead::tail, s); },
        decodeAlarms,
        decodeRails,
        decodeVhfFrequencies,
        decodeVhfStatus,
        decodeVhfSettings,
        decodeBleModule,
        decodeEocInterface1,
        decodeEocInterface2,
        decodeSwitchPorts,
        decodeGainStatus,
        decodeRfPower,
        decodeDeviceName,
        decodeBeaconSettings,
        decodeGainSettings,
        decodeRfThresholds,
        [](RegisterWords w, DeviceState &) { (void)Reg::text(w); },
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decoder, the rest are the words, high byte first.
    const Decoder &decode = decoders()[data[0] % decoders().size()];
    std::vector<quint16> words;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        words.push_back(static_cast<quint16>(data[i] << 8 | data[i + 1]));

    static DeviceState state; // one record across runs, as in a session
    try {
        decode(words, state);
    } catch (const DecodeError &) {
    }
    return 0;
}
