#pragma once

#include "base/scheduler.h"
#include "modbus/modbusclient.h"
#include "session/modelcontroller.h"
#include "session/modelcontrollererror.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class BleTagClient;
class ChannelRouter;
class DemoDevice;
class DeviceLink;
class DeviceState;
class FirmwareUpgrader;

// Everything that lives as long as one connection. For a serial unit: the model controller
// with its Modbus client, the channel half (send, routing, silence timer). For a demo link:
// the simulated unit. The workspace tells it which screen is shown; the screens call its
// operations.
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
    ModelController *controller() const { return m_controller.get(); }
    FirmwareUpgrader *upgrader() const { return m_upgrader.get(); }

    // Screen index in the workspace's tab order (0 "Overview" .. 9 "Firmware").
    void showScreen(int index);
    // The index last given to showScreen.
    int shownScreen() const { return m_shownScreen; }

    // Asks the unit to stop sending tag reports (a serial unit only); the tag list stays.
    // showScreen does it for every tab but "BLE tags"; a firmware transfer does it around
    // the transfer.
    void endTagSubscription();
    BleTagClient *bleTags() const { return m_bleTags.get(); }

    // How a set of reads ended once every answer was in: a read the unit refused or did not
    // answer, an answer that could not be decoded.
    struct ReadsOutcome
    {
        bool failed = false;
        bool undecodable = false;
        bool ok() const { return !failed && !undecodable; }
    };
    using ReadsDone = std::function<void(ReadsOutcome)>;
    // One read of the model controller, such as readBleModule or the read of a polled block.
    using Read = std::function<void(ModelController &, ModelController::ReadDone)>;
    // Runs each read once, all queued at once; done when the last answer is in (at once when
    // there is nothing to read). False, and done is never called, for a unit that has nothing
    // to read: a demo unit's record is filled by the demo itself.
    bool readAll(const std::vector<Read> &reads, ReadsDone done);
    bool readBlocks(std::span<const PolledBlock> blocks, ReadsDone done);

    // Stops every send, poll and timer and closes the link; done gets the close result.
    void disconnect(std::function<void(bool)> done = {});

    // A settings operation of the screens: one of the controller's writes
    // (&ModelController::writePilot, ...), its result mapped for the screens;
    // featureNotSupported on a demo unit, which has no controller.
    using Write = void (ModelController::*)(ModelController::Done);
    void write(Write operation, Done done);

    // Firmware operations of the Firmware screen (see firmwaresession.cpp).
    void offerShippedImage();
    TwModelControllerError reloadFirmwareImage();
    TwModelControllerError startFirmwareUpgrade();
    TwModelControllerError stopFirmwareUpgrade();
    void applyFirmwareUpgrade(Done done);

private:
    // Around a firmware transfer: no BLE reports, no polls; afterwards the identity is read again.
    void quietForTransfer();
    void afterTransfer();
    // A read's completion that offers the shipped image once the identity has been read.
    std::function<void(std::optional<TwModbusAdapterError>)> offerWhenRead();

    void startSerialSession();
    void reportRetriesToLink();
    // The "BLE tags" tab: an empty list, and reports from a serial unit.
    void startTagSubscription();

    std::shared_ptr<DeviceLink> m_link;
    DeviceState &m_state;
    Scheduler &m_scheduler;
    std::unique_ptr<DemoDevice> m_demo;
    std::unique_ptr<ChannelRouter> m_channels;
    std::unique_ptr<ModelController> m_controller;
    std::unique_ptr<BleTagClient> m_bleTags;
    std::unique_ptr<FirmwareUpgrader> m_upgrader;
    bool m_disconnected = false;
    int m_shownScreen = 0;
};
