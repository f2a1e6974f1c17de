// The whole receive chain of a serial session, which the per-codec targets see only in parts:
// channel messages as a unit or a damaged line could deliver them go into the channel half,
// are routed to the Modbus client, matched against its request, decoded by the register map
// into the DeviceState, and the polls of the screen shown run in virtual time between them.
//
// Input: one byte for the first screen shown, then records of
//   [control] [length] [length bytes: one channel message, channel byte first]
// The low 6 bits of control advance virtual time by that many 50 ms steps before the message
// (resends, the second identity half and the polls fall due); its top bit first switches the
// screen shown to control % 10.

#include "link/devicelink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "support/virtualscheduler.h"

#include <algorithm>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    VirtualScheduler clock;
    auto link = std::make_shared<DeviceLink>(TwConnectCommsChannels::uart, QStringLiteral("fuzz"),
                                             [] { return false; });
    link->setConnected(true);
    link->setOutgoingListener([](const Bytes &) {}); // the requests go nowhere; the input answers them
    DeviceState state;
    {
        DeviceSession session(link, state, clock);
        session.showScreen(data[0] % 10);
        std::size_t pos = 1;
        while (pos + 2 <= size) {
            const std::uint8_t control = data[pos];
            const std::size_t length = std::min<std::size_t>(data[pos + 1], size - pos - 2);
            if (control & 0x80)
                session.showScreen(control % 10);
            clock.advance((control & 0x3F) * 50);
            link->pushIncoming(Bytes(data + pos + 2, data + pos + 2 + length));
            pos += 2 + length;
        }
        clock.advance(3000);
    }
    // Nothing of the discarded session may run any more.
    clock.advance(60'000);
    return 0;
}
