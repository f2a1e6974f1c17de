/*
 * Ties one connection to the device state. A demo link gets a simulator that fills the record, and
 * no serial objects. Any other link gets a channel router, through which the Modbus controller,
 * the BLE tag client and the firmware upgrader share the link, each with its own send function and
 * receiver. The screen being shown decides which blocks are polled. Disconnecting blocks sending
 * and stops timers and polls before the link is closed, and a silent unit ends up on the same
 * path.
 */
#include "devicesession.h"

#include "ble/bletagclient.h"
#include "fwupgrade/firmwareupgrader.h"
#include "session/channelrouter.h"
#include "link/devicelink.h"
#include "session/demodevice.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"
#include "session/screenpolls.h"
#include "model/screenindex.h"

namespace {

TwModelControllerError mapResult(TwModbusAdapterError result)
{
    switch (result) {
    case TwModbusAdapterError::noError:
        return TwModelControllerError::noError;
    case TwModbusAdapterError::mbTxnFail:
        return TwModelControllerError::mbTxnFail;
    case TwModbusAdapterError::valueError:
        return TwModelControllerError::valueError;
    case TwModbusAdapterError::featureNotSupported:
        return TwModelControllerError::featureNotSupported;
    }
    // Catches a result that the switch does not list.
    return TwModelControllerError::undefined;
}

} // namespace

DeviceSession::DeviceSession(std::shared_ptr<DeviceLink> link, DeviceState &state, Scheduler &scheduler)
    : m_link(std::move(link)), m_state(state), m_scheduler(scheduler)
{
    if (m_link->kind() == TwConnectCommsChannels::demo) {
        m_state.demo = true;
        m_state.productName = m_link->name();
        m_demo = std::make_unique<DemoDevice>(m_state, m_link->name(), m_scheduler);
        return;
    }
    // Only a UART link raises these permissions; for other serial links they keep the value the
    // state already has.
    if (m_link->kind() == TwConnectCommsChannels::uart) {
        m_state.gainSettingsWritable = true;
        m_state.vhfSettingsWritable = true;
        m_state.maintenanceOperationsAllowed = true;
    }
    startSerialSession();
}

DeviceSession::~DeviceSession()
{
    // The link outlives the session (the session state keeps it): stop it calling back.
    if (m_channels)
        m_link->setIncomingListener(nullptr);
}

// The router must exist first, because the other objects take their send functions from it. The
// silence timer starts last, so a unit that never says anything is disconnected after kSilenceMs,
// 10 s.
void DeviceSession::startSerialSession()
{
    m_channels = std::make_unique<ChannelRouter>(*m_link, m_scheduler, [this] { disconnect(); });
    m_link->setIncomingListener([this](const Bytes &message) { m_channels->route(message); });
    m_state.demo = false;
    m_controller = std::make_unique<ModelController>(
        m_state, m_scheduler,
        [this](TwModbusAdapterError) {
            // The result passed in is not looked at: the version in the record decides. This
            // callback raises the flag but does not clear it.
            if (firmwareUpdateRequired(m_state.unit.identity.firmwareVersion))
                m_state.firmwareUpdateRequired = true;
        },
        m_channels->sender(TwNetAppAppsEnum::modbus));
    m_channels->setReceiver(TwNetAppAppsEnum::modbus, [this](const Bytes &data) { m_controller->onResponse(data); });
    m_bleTags = std::make_unique<BleTagClient>(m_channels->sender(TwNetAppAppsEnum::bleTag),
                                               [this](const std::vector<BleTagReport> &tags) {
                                                   m_state.network.ble.tags = tags;
                                                   m_state.notify();
                                               });
    m_channels->setReceiver(TwNetAppAppsEnum::bleTag, [this](const Bytes &data) { m_bleTags->onMessage(data); });
    m_upgrader = std::make_unique<FirmwareUpgrader>(m_state, m_scheduler,
                                                    m_channels->sender(TwNetAppAppsEnum::fwUpgrade));
    m_channels->setReceiver(TwNetAppAppsEnum::fwUpgrade, [this](const Bytes &data) { m_upgrader->onMessage(data); });
    reportRetriesToLink();
    m_channels->startSilenceTimer();
}

// The link counts the channel users' resends and time-outs beside its frames.
void DeviceSession::reportRetriesToLink()
{
    // Binds a channel to a callback, so the client need not know its own code; events of the
    // Modbus client are noted with code 2.
    const auto observer = [this](TwNetAppAppsEnum channel) {
        return [this, channel](bool gaveUp, const Bytes &message) {
            m_link->noteEvent(gaveUp ? TrafficEvent::timeout : TrafficEvent::resend, enumCode(channel), message);
        };
    };
    m_controller->client().setRetryObserver(observer(TwNetAppAppsEnum::modbus));
    m_upgrader->setRetryObserver(observer(TwNetAppAppsEnum::fwUpgrade));
}

void DeviceSession::showScreen(int index)
{
    // The index, the tag subscription and the histories are handled before the controller check,
    // so they also apply to a demo unit.
    m_shownScreen = index;
    if (index == 3)
        startTagSubscription();
    else
        endTagSubscription();
    if (index == 0 || index == 1) {
        m_state.gainHistory.clear();
        m_state.rfPowerHistory.clear();
    }
    if (!m_controller || m_disconnected)
        return;

    if (index < 0 || index > 9)
        return;

    m_controller->stopPolling();
    if (index == TabIndex::firmware) {
        // Firmware: the identity is read afresh; the alarm poll restarts only for a unit
        // that must be upgraded, otherwise it runs on as it was.
        if (m_state.firmwareUpdateRequired) {
            m_controller->startPoll(PolledBlock::alarms);
            // The second read is requested only when the first has ended, with whatever result;
            // its completion is the one that offers the shipped image.
            m_controller->readIdentity([this](std::optional<TwModbusAdapterError>) {
                if (m_controller)
                    m_controller->readIdentity(offerWhenRead());
            });
        } else {
            m_controller->readIdentityCompact([this](std::optional<TwModbusAdapterError>) {
                if (m_controller)
                    m_controller->readIdentity(offerWhenRead());
            });
        }
        return;
    }
    for (PolledBlock block : screenPolls(index))
        m_controller->startPoll(block);
    if (index == 0)
        m_controller->readIdentity(offerWhenRead());
}

void DeviceSession::startTagSubscription()
{
    if (m_bleTags) {
        m_bleTags->subscribe();
        return;
    }
    // A demo unit has no tag client, so its list is emptied here and filled again by the
    // simulator's tag cycle.
    m_state.network.ble.tags.clear();
    m_state.notify();
}

void DeviceSession::endTagSubscription()
{
    if (m_bleTags)
        m_bleTags->unsubscribe();
}

// The router is deactivated first, so anything the controller or upgrader sends while stopping is
// dropped before it reaches the link. The objects stay allocated, which is why showScreen tests
// m_disconnected as well as the controller pointer.
void DeviceSession::disconnect(std::function<void(bool)> done)
{
    m_disconnected = true;
    if (m_channels) {
        m_channels->deactivate();
        m_channels->cancelSilenceTimer();
    }
    if (m_demo)
        m_demo->stop();
    if (m_controller)
        m_controller->stop();
    if (m_upgrader)
        m_upgrader->halt();
    const bool closed = m_link->close();
    if (done)
        done(closed);
}

bool DeviceSession::readAll(const std::vector<Read> &reads, ReadsDone done)
{
    if (!m_controller)
        return false;
    if (reads.empty()) {
        done({});
        return true;
    }
    // Shared by all completions, so it outlives this call. With three reads, one refused and one
    // undecodable, left goes 3, 2, 1, 0 and done runs once with both flags set.
    struct Tally
    {
        std::size_t left = 0;
        ReadsOutcome outcome;
        ReadsDone done;
    };
    // left holds the full count before the first read is issued, so a completion that comes at
    // once cannot reach zero early.
    auto tally = std::make_shared<Tally>(Tally{reads.size(), {}, std::move(done)});
    for (const Read &read : reads) {
        read(*m_controller, [tally](std::optional<TwModbusAdapterError> result) {
            if (!result)
                tally->outcome.undecodable = true;
            else if (*result != TwModbusAdapterError::noError)
                tally->outcome.failed = true;
            if (--tally->left == 0)
                tally->done(tally->outcome);
        });
    }
    return true;
}

bool DeviceSession::readBlocks(std::span<const PolledBlock> blocks, ReadsDone done)
{
    std::vector<Read> reads;
    // Each read captures its block by value and so does not depend on the span after this call.
    for (PolledBlock block : blocks)
        reads.push_back([block](ModelController &controller, ModelController::ReadDone read) {
            controller.read(block, std::move(read));
        });
    return readAll(reads, std::move(done));
}

void DeviceSession::write(Write operation, Done done)
{
    // Here done runs before write returns, so callers must be ready for an immediate answer.
    if (!m_controller) {
        done(TwModelControllerError::featureNotSupported);
        return;
    }
    (m_controller.get()->*operation)(
        [done = std::move(done)](TwModbusAdapterError result) { done(mapResult(result)); });
}
