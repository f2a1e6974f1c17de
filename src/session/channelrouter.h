#pragma once

#include "base/bytes.h"
#include "base/enuminfo.h"
#include "base/scheduler.h"
#include "session/modelcontrollererror.h"

#include <array>
#include <functional>

class DeviceLink;

// The application channels inside RUP data packets; the code is the message's first byte.
enum class TwNetAppAppsEnum { authentication, fwUpgrade, modbus, bleTag };
template <>
struct EnumTable<TwNetAppAppsEnum>
{
    static constexpr const char *typeName = "TwNetAppAppsEnum";
    static constexpr std::optional<TwNetAppAppsEnum> fallback = std::nullopt;
    static constexpr const char *failText = "Invalid App ID";
    static constexpr EnumEntry<TwNetAppAppsEnum> entries[] = {
        {TwNetAppAppsEnum::authentication, "authentication", 0, "Authentication"},
        {TwNetAppAppsEnum::fwUpgrade, "fwUpgrade", 1, "FW Upgrade"},
        {TwNetAppAppsEnum::modbus, "modbus", 2, "Modbus"},
        {TwNetAppAppsEnum::bleTag, "bleTag", 3, "BLE Tag"},
    };
};

// The session's side of the channels: one send function per channel, the routing of
// received messages to their users, and the silence timer that notices a quiet unit.
class ChannelRouter
{
public:
    static constexpr int kSilenceMs = 10'000;
    using Receiver = std::function<void(const Bytes &data)>;

    ChannelRouter(DeviceLink &link, Scheduler &scheduler, std::function<void()> onSilence);

    // Puts the channel code in front of a copy of data and hands it over; always true.
    bool sendOnChannel(TwNetAppAppsEnum channel, const Bytes &data);
    std::function<void(const Bytes &)> sender(TwNetAppAppsEnum channel);
    void setReceiver(TwNetAppAppsEnum channel, Receiver receiver);

    // Every received message restarts the silence timer, then goes to its channel's user.
    void route(const Bytes &message);

    void startSilenceTimer();
    void cancelSilenceTimer() { m_silence.cancel(); }
    // After the session's disconnect nothing is sent any more.
    void deactivate() { m_active = false; }

    // The result of the last hand-over (noError, commsChError while the link is down,
    // undefined after the disconnect); senders are not told.
    TwModelControllerError lastHandOver() const { return m_lastHandOver; }

private:
    TwModelControllerError handOver(const Bytes &message);

    DeviceLink &m_link;
    OneShotTimer m_silence;
    std::function<void()> m_onSilence;
    std::array<Receiver, 4> m_receivers;
    bool m_active = true;
    TwModelControllerError m_lastHandOver = TwModelControllerError::noError;
};
