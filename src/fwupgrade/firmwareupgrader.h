#pragma once

#include "base/bytes.h"
#include "base/scheduler.h"
#include "model/firmwaretypes.h"

#include <functional>
#include <optional>
#include <span>

class DeviceState;

// Moves a firmware image into the unit over the firmware channel, stop-and-wait: every
// message waits 500 ms for its answer and is sent again up to five times. Its visible state
// is the device record's FirmwareUpgradeStatus; every change ends with a notification.
class FirmwareUpgrader
{
public:
    static constexpr int kAckTimeoutMs = 500;
    static constexpr int kRetries = 5;

    using Send = std::function<void(const Bytes &)>;
    using ApplyDone = std::function<void(TwFwUpgradeError)>;

    FirmwareUpgrader(DeviceState &state, Scheduler &scheduler, Send send);
    FirmwareUpgrader(const FirmwareUpgrader &) = delete;
    FirmwareUpgrader &operator=(const FirmwareUpgrader &) = delete;

    TwFwUpgradeError selectImage(const Bytes &bytes);
    // onTransferEnd runs when the transfer ends, completed or stopped.
    TwFwUpgradeError startTransfer(std::function<void()> onTransferEnd);
    TwFwUpgradeError stopTransfer();
    TwFwUpgradeError reset();
    // done gets the result once the unit has answered or the resends ran out.
    void applyUpgrade(ApplyDone done);
    // Received data of the firmware channel.
    void onMessage(std::span<const std::uint8_t> data);

    // The session has ended: nothing is sent or run any more.
    void halt();

    // Told of every resend (gaveUp false) and of the message given up after its last one
    // (gaveUp true), with the message; for the traffic view's counters and rows.
    using RetryObserver = std::function<void(bool gaveUp, const Bytes &message)>;
    void setRetryObserver(RetryObserver observer) { m_retryObserver = std::move(observer); }

    // Resends so far in this transfer.
    int resendCount() const;

private:
    void sendAndWait(Bytes message);
    void armAckTimer();
    void onAckTimeout();
    void onTransferAnswer(const FwCommandResponse &response);
    void onApplyAnswer(const FwCommandResponse &response);
    void sendNextPacket();
    void runTransferEnd();
    void finishApply(bool success);

    DeviceState &m_state;
    Send m_send;
    RetryObserver m_retryObserver;
    OneShotTimer m_ackTimer;
    std::optional<Bytes> m_lastPacket;
    std::optional<int> m_lastChunkLength;
    int m_retriesLeft = kRetries;
    bool m_stopFlag = false;
    std::function<void()> m_onTransferEnd;
    ApplyDone m_applyWaiter;
};
