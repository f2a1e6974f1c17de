// The bleTag channel decoder and the tag list rules on any channel data.

#include "ble/bletagclient.h"
#include "ble/bletagcodec.h"
#include "base/debuglog.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setDebugLogSink([](const QString &) {}); // the client logs every message it drops
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const BleTagMessage message = decodeBleTagMessage(std::span<const std::uint8_t>(data, size));
        const BleTagReport &r = message.report;
        // Fixed-length values are whole or absent.
        if (!r.macAddress.empty() && r.macAddress.size() != 6)
            std::abort();
        if (!r.proximityUuid.empty() && r.proximityUuid.size() != 16)
            std::abort();
        if (r.name && r.name->size() > 255)
            std::abort();
    } catch (const DecodeError &) {
    }
    // The same bytes through the client, twice, so a report meets its own tag in the list.
    BleTagClient client([](const Bytes &) {},
                        [](const std::vector<BleTagReport> &tags) {
                            if (tags.size() > 1)
                                std::abort(); // one report can only ever hold one tag
                        });
    const Bytes bytes(data, data + size);
    client.onMessage(bytes);
    client.onMessage(bytes);
    return 0;
}
