// The simulated unit on any bytes from the line: its framing and packet check, every channel's
// request decoder, and the check of a received image. The first byte picks the chunk size the
// stream arrives in; the rest is the stream, also taken whole as one channel message, one
// packet and one image.

#include "imagecheck.h"
#include "ruppacket.h"
#include "unitsimulator.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] % 16 + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    UnitSimulator unit(UnitFamily::tk2Sv2);
    for (std::size_t at = 0; at < stream.size(); at += chunk)
        unit.receiveBytes(stream.subspan(at, std::min(chunk, stream.size() - at)));
    unit.handleMessage(stream);
    unit.tick(1.0);

    // A packet in the form the unit sends is rebuilt byte for byte from what was decoded.
    const RupPacket::Received packet = RupPacket::decode(stream);
    if (packet.fault == RupPacket::Fault::none && !stream.empty() && stream[0] == RupPacket::kDataFlags
        && RupPacket::encodeData(packet.payload, packet.sequence) != Bytes(stream.begin(), stream.end()))
        std::abort();

    // Only a verified image carries its information.
    const ImageCheck check = checkImage(stream);
    if (check.info.has_value() != (check.status == FirmwareWire::Partition::simpleCodeVerified))
        std::abort();
    return 0;
}
