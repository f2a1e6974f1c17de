#pragma once

#include "base/enuminfo.h"

// How a unit is reached. Only uart and demo are offered to the user.
enum class TwConnectCommsChannels { none, ble, uart, demo };
template <>
struct EnumTable<TwConnectCommsChannels>
{
    static constexpr const char *typeName = "TwConnectCommsChannels";
    static constexpr std::optional<TwConnectCommsChannels> fallback = TwConnectCommsChannels::none;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwConnectCommsChannels> entries[] = {
        {TwConnectCommsChannels::none, "none", 0, "None"},
        {TwConnectCommsChannels::ble, "ble", 1, "BLE"},
        {TwConnectCommsChannels::uart, "uart", 2, "UART"},
        {TwConnectCommsChannels::demo, "demo", 4, "Demo"},
    };
};
