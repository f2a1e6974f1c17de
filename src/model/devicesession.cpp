/*
 * Ties one link to the shared DeviceState for the length of a connection. The constructor branches
 * on the link's kind: a demo link gets a DemoDevice that works on the state, and a uart link
 * unlocks the gain, VHF and maintenance flags. The settings operations answer at once, before they
 * return.
 */
#include "devicesession.h"

#include "app/devicelink.h"
#include "model/demodevice.h"
#include "model/devicestate.h"

// The state and the scheduler are kept as references, so both must outlive the session.
DeviceSession::DeviceSession(std::shared_ptr<DeviceLink> link, DeviceState &state, Scheduler &scheduler)
    : m_link(std::move(link)), m_state(state), m_scheduler(scheduler)
{
    if (m_link->kind() == TwConnectCommsChannels::demo) {
        m_state.demo = true;
        m_state.productName = m_link->name();
        m_demo = std::make_unique<DemoDevice>(m_state, m_link->name(), m_scheduler);
        return;
    }
    if (m_link->kind() == TwConnectCommsChannels::uart) {
        m_state.gainSettingsWritable = true;
        m_state.vhfSettingsWritable = true;
        m_state.maintenanceOperationsAllowed = true;
    }
    m_state.demo = false;
}

DeviceSession::~DeviceSession() = default;

void DeviceSession::showScreen(int index)
{
    if (index == 0 || index == 1) {
        m_state.gainHistory.clear();
        m_state.rfPowerHistory.clear();
    }
}

void DeviceSession::disconnect(std::function<void(bool)> done)
{
    m_disconnected = true;
    // Only a demo link has a simulated unit; it is stopped before its link closes.
    if (m_demo)
        m_demo->stop();
    const bool closed = m_link->close();
    if (done)
        done(closed);
}

// These operations need a callable done, since unsupported invokes it without the check that
// disconnect makes.
void DeviceSession::writeBeaconMinor(Done done) { unsupported(done); }
void DeviceSession::writeBeaconMajor(Done done) { unsupported(done); }
void DeviceSession::writeBeaconAdvertising(Done done) { unsupported(done); }
void DeviceSession::writeBeaconTxPower(Done done) { unsupported(done); }
void DeviceSession::rebootUnit(Done done) { unsupported(done); }
void DeviceSession::reloadDefaults(Done done) { unsupported(done); }
void DeviceSession::writeDeviceName(Done done) { unsupported(done); }
void DeviceSession::writePilot(Done done) { unsupported(done); }
void DeviceSession::writeVhfTxPower(Done done) { unsupported(done); }
void DeviceSession::writeGainFloor(Done done) { unsupported(done); }
