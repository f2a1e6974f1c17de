#pragma once

#include "link/commschannels.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// One row of the device list: a serial port or a demo model.
struct DeviceEntry
{
    QString id;
    QString displayName;
    // Ordered key/value pairs; a serial port has exactly {"Description", ...}, demo entries none.
    std::optional<std::vector<std::pair<QString, QString>>> details;
    TwConnectCommsChannels kind = TwConnectCommsChannels::none;
};
