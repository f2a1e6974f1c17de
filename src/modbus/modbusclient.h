#pragma once

#include "base/bytes.h"
#include "base/enuminfo.h"
#include "base/scheduler.h"
#include "modbuspdu.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>

// The result of one register operation of the model controller.
// The code is the value's index; index 1 has no value.
enum class TwModbusAdapterError { noError, mbTxnFail, valueError, featureNotSupported };
template <>
struct EnumTable<TwModbusAdapterError>
{
    static constexpr const char *typeName = "TwModbusAdapterError";
    static constexpr std::optional<TwModbusAdapterError> fallback = std::nullopt;
    static constexpr const char *failText = "";
    static constexpr EnumEntry<TwModbusAdapterError> entries[] = {
        {TwModbusAdapterError::noError, "noError", 0, "No Error"},
        {TwModbusAdapterError::mbTxnFail, "mbTxnFail", 2, "MB transaction failed"},
        {TwModbusAdapterError::valueError, "valueError", 3, "Value error"},
        {TwModbusAdapterError::featureNotSupported, "featureNotSupported", 4, "Feature not supported"},
    };
};

// One register read or write and the two ways it can end; exactly one of them runs.
struct ModbusRequest
{
    using SuccessCallback = std::function<void(const ModbusResponse &)>;
    using FailureCallback = std::function<void()>;

    // Writes "MB PDU REQ: Resp Received with Function code ModbusFunctionCodeEnum.<name>".
    static void logResponse(const ModbusResponse &response);

    ModbusFunctionCodeEnum functionCode = ModbusFunctionCodeEnum::readInputRegisters;
    ModbusRequestBody body;
    // A response arrived and decoded, whatever its function code or body kind.
    SuccessCallback onSuccess = &ModbusRequest::logResponse;
    // No usable response came (or the request could not be encoded; nothing was sent).
    FailureCallback onFailure = [] {};
};

// Serves register requests one at a time on the modbus channel, first come first served:
// the channel carries no transaction number to tell answers apart. An unanswered request is
// sent again every 2 s, five times at most, and fails 12 s after it was first sent; an
// undecodable answer causes an immediate resend and uses up one of the five.
//
// Everything runs on the event loop. Callbacks may submit further requests; they queue behind
// the ones already waiting. Destroying the client at any moment (even from inside one of its
// callbacks or its send function) runs no callback afterwards: queued requests are dropped.
class ModbusClient
{
public:
    using SendFunction = std::function<void(const Bytes &pdu)>;

    static constexpr int kRetryMs = 2000;
    static constexpr int kMaxResends = 5;

    // send: the modbus channel's send; it puts the channel byte in front.
    ModbusClient(Scheduler &scheduler, SendFunction send);
    ~ModbusClient();
    ModbusClient(const ModbusClient &) = delete;
    ModbusClient &operator=(const ModbusClient &) = delete;

    // Queues the request; completed runs once it has been served, right after its callback.
    void submit(ModbusRequest request, std::function<void()> completed = {});

    // The channel data of one message received on the modbus channel.
    void onResponse(std::span<const std::uint8_t> data);

    // Told of every resend (gaveUp false) and of the request given up after its last one
    // (gaveUp true), with the request's PDU; for the traffic view's counters and rows.
    using RetryObserver = std::function<void(bool gaveUp, const Bytes &pdu)>;
    void setRetryObserver(RetryObserver observer) { m_retryObserver = std::move(observer); }

    bool isIdle() const { return !m_busy && m_queue.empty(); }
    std::size_t queuedCount() const { return m_queue.size(); }
    int resendCount() const { return m_resendCount; }

private:
    struct Entry
    {
        ModbusRequest request;
        std::function<void()> completed;
    };

    void pump();
    void retry();
    void finish(std::optional<ModbusResponse> response);
    // Sends the current request's PDU; false when the client was destroyed meanwhile.
    bool sendCurrent();

    SendFunction m_send;
    RetryObserver m_retryObserver;
    OneShotTimer m_retryTimer;
    OneShotTimer m_kickTimer; // restarts the queue after a callback threw
    std::deque<Entry> m_queue;
    std::optional<Entry> m_current; // sent and awaiting its answer
    Bytes m_currentPdu;
    bool m_busy = false;    // a request is being served, its callbacks included
    bool m_pumping = false; // a pump() further up the stack takes the next request
    int m_resendCount = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // expires with the client
};
