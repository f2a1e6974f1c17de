// The firmware channel's message decoder (the unit's command responses) on any channel data.

#include "fwupgrade/fwupgrademessages.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const FwMessage message = decodeFwMessage(std::span<const std::uint8_t>(data, size));
        if (message.response.has_value() != (message.opcode == TwFwUpgradeOpcodeEnum::commandResponse))
            std::abort();
        // What decodes encodes back to the bytes it came from (the vendor byte aside, which
        // any unknown code reads as invalid).
        if (message.response && message.response->vendor != TwFwUpgradeVendorIdEnum::invalid) {
            const Bytes again = encodeFwCommandResponse(*message.response);
            const std::size_t compared = std::min(again.size(), size);
            if (again.size() > size || !std::equal(again.begin(), again.begin() + long(compared), data))
                std::abort();
        }
    } catch (const DecodeError &) {
    }
    return 0;
}
