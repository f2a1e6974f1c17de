/*
 * Drives a firmware upgrade as a state machine: idle, fileSelected, fileTransfer, uploadComplete.
 * The caller selects an image, starts the transfer and finally applies it; in between, each answer
 * from the unit triggers the next message. The message in flight is held in m_lastPacket, so that
 * the acknowledgement timer can send it again. An answer cancels that timer, and whichever handler
 * expects a further answer must arm it anew. Progress, errors and state live in the shared device
 * record, not in this class.
 */
#include "firmwareupgrader.h"

#include "base/debuglog.h"
#include "base/decodeerror.h"
#include "fwupgrade/firmwareimage.h"
#include "fwupgrade/fwupgrademessages.h"
#include "model/devicestate.h"

#include <algorithm>

using State = TwFwUpgradeStateEnum;
using Command = TwFwUpgradeCommandResponseEnum;

FirmwareUpgrader::FirmwareUpgrader(DeviceState &state, Scheduler &scheduler, Send send)
    : m_state(state), m_send(std::move(send)), m_ackTimer(scheduler)
{
}

// Works from idle only, so a selected image must be reset before another can be chosen. A refused
// file leaves everything reset.
TwFwUpgradeError FirmwareUpgrader::selectImage(const Bytes &bytes)
{
    FirmwareUpgradeStatus &fw = m_state.firmware;
    if (fw.state != State::idle)
        return TwFwUpgradeError::fwUpgradeAlreadyInProgress;
    const auto info = acceptableImageInfo(bytes);
    if (!info) {
        reset();
        return TwFwUpgradeError::invalidUpgradeFile;
    }
    fw.imageInfo = info;
    fw.image = bytes;
    fw.bytesSent = 0;
    fw.state = State::fileSelected;
    m_state.notify();
    return TwFwUpgradeError::noError;
}

// Needs fileSelected, the state in which selectImage has stored the image that sendNextPacket
// reads. The byte count stays empty until the unit acknowledges the start.
TwFwUpgradeError FirmwareUpgrader::startTransfer(std::function<void()> onTransferEnd)
{
    FirmwareUpgradeStatus &fw = m_state.firmware;
    if (fw.state == State::idle)
        return TwFwUpgradeError::upgradeFileNotSet;
    if (fw.state != State::fileSelected)
        return TwFwUpgradeError::fwUpgradeAlreadyInProgress;
    m_onTransferEnd = std::move(onTransferEnd);
    fw.error.reset();
    fw.bytesSent.reset();
    fw.partitionStatus.reset();
    fw.packetNumber = 0;
    // A stop before this transfer must not swallow this transfer's own end answer.
    m_stopFlag = false;
    // Counts over the whole transfer, unlike m_retriesLeft, which is refilled for each data
    // packet.
    fw.resends = 0;
    sendAndWait(fwCommandMessage(TwFwUpgradeOpcodeEnum::startFileTransfer));
    fw.state = State::fileTransfer;
    m_state.notify();
    return TwFwUpgradeError::noError;
}

// Returns to fileSelected with the image kept, so the transfer can be started again from the
// beginning.
TwFwUpgradeError FirmwareUpgrader::stopTransfer()
{
    m_ackTimer.cancel();
    m_stopFlag = true;
    // Sent directly rather than through sendAndWait: no answer is awaited, and onMessage discards
    // what arrives in fileSelected.
    m_send(fwCommandMessage(TwFwUpgradeOpcodeEnum::endFileTransfer));
    m_retriesLeft = kRetries;
    m_state.firmware.state = State::fileSelected;
    m_state.notify();
    // Comes last, so the action already finds the state changed and announced.
    runTransferEnd();
    return TwFwUpgradeError::noError;
}

TwFwUpgradeError FirmwareUpgrader::reset()
{
    FirmwareUpgradeStatus &fw = m_state.firmware;
    // Must come before the clearing: stopTransfer sets fileSelected and runs the end action, which
    // would otherwise undo the idle state or find no action left.
    if (fw.state == State::fileTransfer)
        stopTransfer();
    fw.imageInfo.reset();
    fw.image.reset();
    fw.bytesSent.reset();
    fw.error.reset();
    fw.packetNumber = 0;
    fw.state = State::idle;
    m_lastPacket.reset();
    m_lastChunkLength.reset();
    m_ackTimer.cancel();
    m_state.notify();
    m_onTransferEnd = nullptr;
    return TwFwUpgradeError::noError;
}

// Outside uploadComplete, done is called at once. Otherwise it is held until an answer or the last
// timeout reaches finishApply.
void FirmwareUpgrader::applyUpgrade(ApplyDone done)
{
    if (m_state.firmware.state != State::uploadComplete) {
        done(TwFwUpgradeError::fwUploadNotCompleted);
        return;
    }
    // A second apply while one is outstanding replaces the first waiter; the first one fails.
    if (m_applyWaiter)
        std::exchange(m_applyWaiter, nullptr)(TwFwUpgradeError::fwUpgradeAlreadyInProgress);
    m_applyWaiter = std::move(done);
    sendAndWait(fwCommandMessage(TwFwUpgradeOpcodeEnum::applyUpgrade));
}

int FirmwareUpgrader::resendCount() const
{
    return m_state.firmware.resends;
}

// A waiting apply is dropped without being called.
void FirmwareUpgrader::halt()
{
    m_ackTimer.cancel();
    m_lastPacket.reset();
    m_onTransferEnd = nullptr;
    m_applyWaiter = nullptr;
    // Replaced by a function that does nothing, since calling an empty std::function would throw.
    m_send = [](const Bytes &) {};
}

// On failure the result is derived from the error in the device record, so callers must store that
// error first. For example, writeFailed reaches the waiter as fwUploadNotCompleted.
void FirmwareUpgrader::finishApply(bool success)
{
    if (!m_applyWaiter)
        return;
    // The waiter is taken out before it is called, so it can itself begin another apply without
    // that new waiter being lost.
    ApplyDone done = std::exchange(m_applyWaiter, nullptr);
    const auto &error = m_state.firmware.error;
    debugLog(QStringLiteral("future return = ") + (success ? QStringLiteral("true") : QStringLiteral("null")));
    debugLog(QStringLiteral("future return = ") + (error ? enumText(*error) : QStringLiteral("null")));
    if (success) {
        done(TwFwUpgradeError::noError);
        return;
    }
    using E = TwFwUpgradeErrorEnum;
    // A failure without a stored error counts as noError here and ends in the default case,
    // invalidUpgradeFile.
    switch (error.value_or(E::noError)) {
    case E::busy:
    case E::scratchPartionNotErased:
    case E::writeNotStarted:
    case E::invalidFragmentNumber:
    case E::scratchPartitionOverrun:
    case E::writeFailed:
        done(TwFwUpgradeError::fwUploadNotCompleted);
        return;
    case E::timeout:
        done(TwFwUpgradeError::timeout);
        return;
    default:
        done(TwFwUpgradeError::invalidUpgradeFile);
        return;
    }
}

// The message is stored before it is sent because the timer resends from that copy.
void FirmwareUpgrader::sendAndWait(Bytes message)
{
    m_lastPacket = std::move(message);
    m_send(*m_lastPacket);
    armAckTimer();
}

void FirmwareUpgrader::armAckTimer()
{
    m_ackTimer.start(kAckTimeoutMs, [this] { onAckTimeout(); });
}

// With five retries left, a data packet is resent after 500, 1000, 1500, 2000 and 2500 ms; the
// sixth timeout, at 3000 ms, gives up.
void FirmwareUpgrader::onAckTimeout()
{
    if (!m_lastPacket)
        return;
    if (m_retriesLeft >= 1) {
        debugLog(QStringLiteral("Packet ACK Timeout, Retrying"));
        if (m_retryObserver)
            m_retryObserver(false, *m_lastPacket);
        m_send(*m_lastPacket);
        armAckTimer();
        --m_retriesLeft;
        ++m_state.firmware.resends;
        m_state.notify();
        return;
    }
    // Told before the packet is cleared, because the observer is handed its bytes.
    if (m_retryObserver)
        m_retryObserver(true, *m_lastPacket);
    m_lastPacket.reset();
    // A failed apply leaves the state at uploadComplete, so it can be tried again without another
    // transfer.
    if (m_state.firmware.state == State::uploadComplete) {
        m_state.firmware.error = TwFwUpgradeErrorEnum::timeout;
        m_state.notify();
        finishApply(false);
        return;
    }
    debugLog(QStringLiteral("Packet ACK Timeout, Out of retries"));
    stopTransfer();
    m_state.firmware.error = TwFwUpgradeErrorEnum::timeout;
    m_state.notify();
}

void FirmwareUpgrader::onMessage(std::span<const std::uint8_t> data)
{
    debugLog(QStringLiteral("TW FW RX ") + byteListText(Bytes(data.begin(), data.end())));
    // Taken before the handlers run, as they change the state; the choice of handler below must
    // rest on the state in which the answer arrived.
    const State state = m_state.firmware.state;
    if (state == State::idle || state == State::fileSelected)
        return;

    // A message that does not decode is dropped before the acknowledgement timer is touched:
    // the timer then resends as if the answer had been lost, instead of the transfer hanging.
    FwMessage message;
    try {
        message = decodeFwMessage(data);
    } catch (const DecodeError &e) {
        debugLog(QStringLiteral("TW FW RX dropped: ") + e.text());
        return;
    }
    if (!message.response)
        return; // not a command response: ignored, the timer keeps waiting
    m_ackTimer.cancel();

    if (state == State::uploadComplete)
        onApplyAnswer(*message.response);
    else
        onTransferAnswer(*message.response);
    m_state.notify();
}

void FirmwareUpgrader::onApplyAnswer(const FwCommandResponse &response)
{
    m_lastPacket.reset();
    // onMessage has cancelled the timer and the packet was cleared above, so both are restored.
    // Nothing is sent now; a resend follows only if the timer runs out.
    if (response.command != Command::applyUpgrade) {
        // Only the apply's answer counts here; wait on for it.
        if (m_applyWaiter) {
            m_lastPacket = fwCommandMessage(TwFwUpgradeOpcodeEnum::applyUpgrade);
            armAckTimer();
        }
        return;
    }
    debugLog(QStringLiteral("Received OTA Applied ACK"));
    if (response.result == TwFwUpgradeErrorEnum::noError) {
        // Set before finishApply so that the waiter already sees it.
        m_state.upgradeApplied = true;
        finishApply(true);
    } else {
        m_state.firmware.error = response.result;
        finishApply(false);
    }
}

void FirmwareUpgrader::onTransferAnswer(const FwCommandResponse &response)
{
    FirmwareUpgradeStatus &fw = m_state.firmware;
    if (response.result != TwFwUpgradeErrorEnum::noError) {
        m_lastPacket.reset();
        m_lastChunkLength.reset();
        debugLog(QStringLiteral("OTA Update Error Response: ") + enumText(response.result));
        // The end action runs inside this call, before the error is stored below.
        stopTransfer();
        fw.error = response.result;
        fw.state = State::fileSelected;
        return;
    }
    switch (response.command) {
    case Command::startFileTransfer:
        debugLog(QStringLiteral("Received OTA Start ACK"));
        fw.bytesSent = 0;
        sendNextPacket();
        return;
    // The number advances only on an acknowledgement, so a resend carries the same one. An image
    // of 200 bytes goes out as 77, 77 and 46; after the third answer nothing remains and the end
    // message follows.
    case Command::continueFileTransfer:
        debugLog(QStringLiteral("Received OTA Packet ACK for packet ") + QString::number(fw.packetNumber));
        ++fw.packetNumber;
        fw.bytesSent = fw.bytesSent.value_or(0) + m_lastChunkLength.value_or(0);
        sendNextPacket();
        return;
    case Command::endFileTransfer:
        if (!m_stopFlag) {
            m_lastPacket.reset();
            debugLog(QStringLiteral("Received OTA Finished ACK"));
            m_retriesLeft = kRetries;
            // The state stays fileTransfer until the partition status arrives, so a refusal or
            // timeout of this request still goes through stopTransfer.
            sendAndWait(fwCommandMessage(TwFwUpgradeOpcodeEnum::partitionStatusRequest));
            runTransferEnd();
        }
        m_stopFlag = false;
        return;
    // The upload counts as complete whatever partition status is reported; the response is kept in
    // the record for others to read.
    case Command::partitionStatusRequest:
    case Command::applyUpgrade:
        m_lastPacket.reset();
        fw.partitionStatus = response;
        fw.state = State::uploadComplete;
        return;
    }
}

// Continues from the acknowledged byte count, so it must be called only after that count is
// updated. Once no bytes remain it sends the end message instead of data.
void FirmwareUpgrader::sendNextPacket()
{
    FirmwareUpgradeStatus &fw = m_state.firmware;
    m_lastPacket.reset();
    m_lastChunkLength.reset();
    const Bytes &image = *fw.image;
    const qint64 sent = fw.bytesSent.value_or(0);
    const auto progress = fw.progress().value_or(0.0);
    debugLog(QStringLiteral("OTA Progress = ") + QString::number(progress, 'f', 2));
    const qint64 remaining = qint64(image.size()) - sent;
    const qint64 chunk = std::min<qint64>(remaining, kFwMaxChunk);
    if (remaining <= 0) {
        m_lastPacket = fwCommandMessage(TwFwUpgradeOpcodeEnum::endFileTransfer);
        m_send(*m_lastPacket);
        debugLog(QStringLiteral("Sent OTA end packet"));
    } else {
        m_retriesLeft = kRetries;
        m_lastPacket = fwDataPacket(fw.packetNumber, std::span(image).subspan(std::size_t(sent), std::size_t(chunk)));
        m_lastChunkLength = int(chunk);
        m_send(*m_lastPacket);
        debugLog(QStringLiteral("Sent Packet ") + QString::number(fw.packetNumber));
    }
    armAckTimer();
}

// Can run twice for one transfer: after the end acknowledgement, and again if the partition status
// request then fails.
void FirmwareUpgrader::runTransferEnd()
{
    if (!m_onTransferEnd)
        return;
    // Running a copy keeps the function alive even if the action starts a transfer or resets,
    // either of which overwrites the member.
    debugLog(QStringLiteral("Running FW Upgrade on Stop Command"));
    // The action may be run again by a later stop; keep it.
    auto action = m_onTransferEnd;
    action();
}
