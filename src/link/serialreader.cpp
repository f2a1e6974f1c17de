#include "serialreader.h"

#include <QMetaObject>
#include <QObject>

SerialPortHandle::~SerialPortHandle()
{
    m_api.close(m_port);
    m_api.freePort(m_port);
}

SerialReader::SerialReader(const SerialPortApi &api, std::shared_ptr<SerialPortHandle> port, QObject *context,
                           Sink sink)
    : m_api(api), m_port(std::move(port)), m_context(context), m_sink(std::make_shared<Sink>(std::move(sink)))
{
}

SerialReader::~SerialReader()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialReader::start()
{
    m_thread = std::thread(&SerialReader::run, std::cref(m_api), m_port, m_shared, m_context, m_sink);
}

void SerialReader::stop()
{
    m_shared->stopping = true;
    // Posted chunks hold only a weak reference to the sink: dropping it here makes them no-ops.
    m_sink.reset();
    m_port.reset();
}

void SerialReader::run(const SerialPortApi &api, std::shared_ptr<SerialPortHandle> port, std::shared_ptr<Shared> shared,
                       QObject *context, std::shared_ptr<Sink> sink)
{
    const std::weak_ptr<Sink> weakSink = sink;
    sink.reset(); // the thread must not keep the sink alive
    // Runs fn on the event loop, unless the reader was stopped in the meantime.
    auto post = [&](std::function<void(Sink &)> fn) {
        QMetaObject::invokeMethod(
            context,
            [weakSink, shared, fn = std::move(fn)] {
                if (shared->stopping)
                    return;
                if (auto s = weakSink.lock())
                    fn(*s);
            },
            Qt::QueuedConnection);
    };

    sp_event_set *events = nullptr;
    api.newEventSet(&events);
    if (events)
        api.addPortEvents(events, port->port(), SerialPortApi::kEventsRxReadyAndError);

    int count = 0;
    while (count >= 0 && !shared->stopping) {
        if (events)
            api.wait(events, kWaitMs);
        if (shared->stopping)
            break;
        count = api.inputWaiting(port->port());
        if (count > 0) {
            Bytes chunk(static_cast<size_t>(count));
            const int read = api.nonblockingRead(port->port(), chunk.data(), chunk.size());
            if (api.failed(read)) {
                const SerialError error = api.lastError();
                post([error](Sink &s) { s.error(error); });
                break;
            }
            chunk.resize(static_cast<size_t>(std::max(read, 0)));
            if (!chunk.empty())
                post([chunk = std::move(chunk)](Sink &s) { s.chunk(chunk); });
        } else if (count < 0) {
            const SerialError error = api.lastError();
            post([error](Sink &s) { s.error(error); });
        }
    }
    if (events)
        api.freeEventSet(events);
    port.reset(); // the last holder closes the port, here on the worker when the link let go first
    shared->finished = true;
}
