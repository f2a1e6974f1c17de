#include "modbusclient.h"

#include "base/debuglog.h"

void ModbusRequest::logResponse(const ModbusResponse &response)
{
    debugLog(QStringLiteral("MB PDU REQ: Resp Received with Function code %1.%2")
                 .arg(QString::fromUtf8(EnumTable<ModbusFunctionCodeEnum>::typeName), enumName(response.functionCode)));
}

ModbusClient::ModbusClient(Scheduler &scheduler, SendFunction send)
    : m_send(std::move(send)), m_retryTimer(scheduler), m_kickTimer(scheduler)
{
}

ModbusClient::~ModbusClient() = default;

void ModbusClient::submit(ModbusRequest request, std::function<void()> completed)
{
    m_queue.push_back(Entry{std::move(request), std::move(completed)});
    pump();
}

// Starts queued requests while the client is free. A send may answer synchronously (an
// in-process unit) and finish the request before it returns; the loop then takes the next
// one instead of recursing.
void ModbusClient::pump()
{
    if (m_pumping)
        return;
    const std::weak_ptr<int> alive = m_alive;
    struct Pumping
    {
        ModbusClient *client;
        const std::weak_ptr<int> &alive;
        ~Pumping()
        {
            if (!alive.expired())
                client->m_pumping = false;
        }
    } pumping{this, alive};
    m_pumping = true;

    while (!m_busy && !m_queue.empty()) {
        m_busy = true;
        m_current = std::move(m_queue.front());
        m_queue.pop_front();
        try {
            m_currentPdu = encodeRequest(m_current->request.functionCode, m_current->request.body);
        } catch (const DecodeError &error) {
            // Nothing can be sent for it: it fails at once and the queue moves on.
            debugLog(QStringLiteral("MB PDU REQ: ") + error.text());
            finish(std::nullopt);
            if (alive.expired())
                return;
            continue;
        }
        m_retryTimer.start(kRetryMs, [this] { retry(); });
        if (!sendCurrent())
            return;
    }
}

bool ModbusClient::sendCurrent()
{
    const std::weak_ptr<int> alive = m_alive;
    // A copy: an answer inside the send may replace the current PDU.
    const Bytes pdu = m_currentPdu;
    m_send(pdu);
    return !alive.expired();
}

void ModbusClient::retry()
{
    m_retryTimer.cancel();
    if (!m_current)
        return;
    if (m_resendCount >= kMaxResends) {
        m_resendCount = 0;
        if (m_retryObserver)
            m_retryObserver(true, m_currentPdu);
        finish(std::nullopt);
        return;
    }
    // Timer and count first: the send may deliver the answer before it returns.
    m_retryTimer.start(kRetryMs, [this] { retry(); });
    ++m_resendCount;
    if (m_retryObserver)
        m_retryObserver(false, m_currentPdu);
    sendCurrent();
}

void ModbusClient::onResponse(std::span<const std::uint8_t> data)
{
    if (!m_current)
        return;
    m_retryTimer.cancel();
    ModbusResponse response;
    try {
        response = decodeResponse(data);
    } catch (const DecodeError &) {
        retry();
        return;
    }
    m_resendCount = 0;
    finish(std::move(response));
}

// Runs the request's callback, then its completion, then lets the next request go. The entry
// lives on this stack frame, so a callback that destroys the client does not destroy itself.
// The client stays busy through the callbacks, so requests they submit queue up behind the
// ones already waiting.
void ModbusClient::finish(std::optional<ModbusResponse> response)
{
    Entry entry = std::move(*m_current);
    m_current.reset();
    m_currentPdu.clear();
    m_retryTimer.cancel();

    const std::weak_ptr<int> alive = m_alive;
    try {
        if (response) {
            if (entry.request.onSuccess)
                entry.request.onSuccess(*response);
        } else if (entry.request.onFailure) {
            entry.request.onFailure();
        }
        if (alive.expired())
            return;
        if (entry.completed)
            entry.completed();
    } catch (...) {
        // A failing callback still releases the client; the next request goes out on the
        // next turn of the loop rather than while the exception is on its way.
        if (!alive.expired()) {
            m_busy = false;
            if (!m_queue.empty())
                m_kickTimer.start(0, [this] { pump(); });
        }
        throw;
    }
    if (alive.expired())
        return;
    m_busy = false;
    pump();
}
