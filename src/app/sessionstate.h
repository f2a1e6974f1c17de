#pragma once

#include "app/deviceentry.h"
#include "base/notifier.h"
#include "link/commschannels.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class DemoConnector;
class DeviceLink;
class UartConnector;

// The application-wide session: the source being browsed, its entries, a running
// connection attempt and the link of the last successful connection.
class SessionState : public Notifier
{
    Q_OBJECT
public:
    using Notifier::Notifier;

    UartConnector *uartConnector = nullptr;
    DemoConnector *demoConnector = nullptr;
    bool connecting = false;
    std::optional<QString> connectingId;
    // Replaced by the next successful connection; not cleared on disconnect.
    std::shared_ptr<DeviceLink> connectedLink;
    std::vector<DeviceEntry> entries;
    TwConnectCommsChannels selectedKind = TwConnectCommsChannels::none;
};
