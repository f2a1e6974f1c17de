// The session's firmware operations: offering the shipped image, and the transfer with the
// polls stopped around it.

#include "devicesession.h"

#include "fwupgrade/firmwareupgrader.h"
#include "fwupgrade/shippedimage.h"
#include "model/devicestate.h"
#include "session/modelcontroller.h"

std::function<void(std::optional<TwModbusAdapterError>)> DeviceSession::offerWhenRead()
{
    return [this](std::optional<TwModbusAdapterError> result) {
        if (result == TwModbusAdapterError::noError)
            offerShippedImage();
    };
}

// The shipped image is chosen by m_state.family, so an identity read should have filled that field
// before this runs. When no image is found for the family, the upgrader is left as it is.
void DeviceSession::offerShippedImage()
{
    // The identity read ends later than it was asked for, so the session may have disconnected in
    // between; nothing is offered then.
    if (!m_upgrader || m_disconnected)
        return;
    const auto bytes = loadShippedImage(m_state.family);
    if (bytes)
        m_upgrader->selectImage(*bytes);
}

TwModelControllerError DeviceSession::reloadFirmwareImage()
{
    if (!m_upgrader || !m_controller)
        return TwModelControllerError::featureNotSupported;
    m_upgrader->reset();
    // The read's result is ignored: even after a failed read the image is offered, for the family
    // already in the record.
    m_controller->readIdentity([this](std::optional<TwModbusAdapterError>) { offerShippedImage(); });
    return TwModelControllerError::noError;
}

TwModelControllerError DeviceSession::startFirmwareUpgrade()
{
    if (!m_upgrader)
        return TwModelControllerError::featureNotSupported;
    if (m_state.firmware.state != TwFwUpgradeStateEnum::fileSelected)
        return TwModelControllerError::fwUpgradeError;
    // Polls must end before the transfer starts, so that no new block read is started by a timer
    // during it.
    quietForTransfer();
    m_upgrader->startTransfer([this] { afterTransfer(); });
    return TwModelControllerError::noError;
}

TwModelControllerError DeviceSession::stopFirmwareUpgrade()
{
    if (!m_upgrader)
        return TwModelControllerError::featureNotSupported;
    m_upgrader->stopTransfer();
    return TwModelControllerError::noError;
}

void DeviceSession::applyFirmwareUpgrade(Done done)
{
    if (!m_upgrader) {
        done(TwModelControllerError::featureNotSupported);
        return;
    }
    m_upgrader->applyUpgrade([done = std::move(done)](TwFwUpgradeError result) {
        switch (result) {
        case TwFwUpgradeError::noError:
            done(TwModelControllerError::noError);
            return;
        case TwFwUpgradeError::timeout:
            done(TwModelControllerError::timeout);
            return;
        // Upgrade errors other than a timeout reach the screens as one value, fwUpgradeError.
        default:
            done(TwModelControllerError::fwUpgradeError);
            return;
        }
    });
}

void DeviceSession::quietForTransfer()
{
    endTagSubscription();
    if (m_controller)
        m_controller->cancelAllPolls();
}

void DeviceSession::afterTransfer()
{
    // Polls started during the transfer are cancelled too, which leaves the alarm poll below as
    // the only one running.
    quietForTransfer();
    if (!m_controller || m_disconnected)
        return;
    // A unit that needed an upgrade gets the full 44-register identity read; otherwise the compact
    // block is enough.
    if (m_state.firmwareUpdateRequired)
        m_controller->readIdentity([](std::optional<TwModbusAdapterError>) {});
    else
        m_controller->readIdentityCompact([](std::optional<TwModbusAdapterError>) {});
    m_controller->startPoll(PolledBlock::alarms);
}
