#pragma once

#include "base/scheduler.h"
#include "model/modelcontrollererror.h"

#include <functional>
#include <memory>

class DemoDevice;
class DeviceLink;
class DeviceState;

// Everything that lives as long as one connection. For a demo link it runs the simulated
// unit; the screens tell it which screen is shown and call its operations.
class DeviceSession
{
public:
    using Done = std::function<void(TwModelControllerError)>;

    DeviceSession(std::shared_ptr<DeviceLink> link, DeviceState &state, Scheduler &scheduler);
    ~DeviceSession();
    DeviceSession(const DeviceSession &) = delete;
    DeviceSession &operator=(const DeviceSession &) = delete;

    const DeviceLink &link() const { return *m_link; }
    DeviceState &state() { return m_state; }

    // Screen index in the workspace's tab order (0 "Overview" .. 9 "Firmware").
    void showScreen(int index);

    // Stops the simulated unit and closes the link; done gets the link's close result.
    void disconnect(std::function<void(bool)> done = {});

    // Settings operations of the screens.
    void writeBeaconMinor(Done done);
    void writeBeaconMajor(Done done);
    void writeBeaconAdvertising(Done done);
    void writeBeaconTxPower(Done done);
    void rebootUnit(Done done);
    void reloadDefaults(Done done);
    void writeDeviceName(Done done);
    void writePilot(Done done);
    void writeVhfTxPower(Done done);
    void writeGainFloor(Done done);

private:
    // Until a controller exists (the demo has none) the unit cannot be written.
    void unsupported(const Done &done) { done(TwModelControllerError::featureNotSupported); }

    std::shared_ptr<DeviceLink> m_link;
    DeviceState &m_state;
    Scheduler &m_scheduler;
    std::unique_ptr<DemoDevice> m_demo;
    bool m_disconnected = false;
};
