#include "serialreader.h"

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

struct SerialReader::Shared
{
    // One thing the reader hands to the event loop: a chunk, or the port's error.
    struct Delivery
    {
        Bytes chunk;
        std::optional<SerialError> error;
    };

    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false};

    std::mutex mutex;
    std::deque<Delivery> waiting; // under mutex
    bool announced = false;       // under mutex: a deliver() call is queued that takes `waiting`
};

// The reader's end on the event loop's thread: deliver() hands what waits to the sink.
class SerialReaderInbox : public QObject
{
    Q_OBJECT
public:
    SerialReaderInbox(std::shared_ptr<SerialReader::Shared> shared, SerialReader::Sink sink)
        : m_shared(std::move(shared)), m_sink(std::make_shared<SerialReader::Sink>(std::move(sink)))
    {
    }

    // Drops the sink: nothing is handed over from now on.
    void close() { m_sink.reset(); }

    // Queued by the reader's thread by name, so the call carries no data of ours across the threads.
    Q_INVOKABLE void deliver()
    {
        // Held here: a sink's call may destroy the reader and this inbox with it (stop() comes
        // first, so the loop below ends without touching either again).
        const std::shared_ptr<SerialReader::Shared> shared = m_shared;
        const std::shared_ptr<SerialReader::Sink> sink = m_sink;
        std::deque<SerialReader::Shared::Delivery> items;
        {
            const std::lock_guard lock(shared->mutex);
            items.swap(shared->waiting);
            shared->announced = false;
        }
        for (const SerialReader::Shared::Delivery &item : items) {
            if (shared->stopping || !sink)
                return;
            if (item.error)
                sink->error(*item.error);
            else
                sink->chunk(item.chunk);
        }
    }

private:
    std::shared_ptr<SerialReader::Shared> m_shared;
    std::shared_ptr<SerialReader::Sink> m_sink;
};

SerialPortHandle::~SerialPortHandle()
{
    m_api.close(m_port);
    m_api.freePort(m_port);
}

SerialReader::SerialReader(const SerialPortApi &api, std::shared_ptr<SerialPortHandle> port, Sink sink)
    : m_api(api), m_port(std::move(port)), m_shared(std::make_shared<Shared>()),
      m_inbox(std::make_unique<SerialReaderInbox>(m_shared, std::move(sink)))
{
}

SerialReader::~SerialReader()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
    m_inbox.reset(); // with the thread gone, nothing is queued to it any more (what was, goes with it)
}

void SerialReader::start()
{
    m_thread = std::thread(&SerialReader::run, std::cref(m_api), m_port, m_shared, m_inbox.get());
}

void SerialReader::stop()
{
    m_shared->stopping = true;
    m_inbox->close();
    m_port.reset();
}

bool SerialReader::finished() const
{
    return m_shared->finished.load();
}

void SerialReader::run(const SerialPortApi &api, std::shared_ptr<SerialPortHandle> port, std::shared_ptr<Shared> shared,
                       SerialReaderInbox *inbox)
{
    // Queues the item and, unless a call is already on its way, asks the event loop to take it.
    auto post = [&](Shared::Delivery item) {
        bool announce = false;
        {
            const std::lock_guard lock(shared->mutex);
            shared->waiting.push_back(std::move(item));
            announce = !shared->announced;
            shared->announced = true;
        }
        if (announce)
            QMetaObject::invokeMethod(inbox, "deliver", Qt::QueuedConnection);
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
                post({{}, api.lastError()});
                break;
            }
            chunk.resize(static_cast<size_t>(std::max(read, 0)));
            if (!chunk.empty())
                post({std::move(chunk), std::nullopt});
        } else if (count < 0) {
            post({{}, api.lastError()});
        }
    }
    if (events)
        api.freeEventSet(events);
    port.reset(); // the last holder closes the port, here on the worker when the link let go first
    shared->finished = true;
}

#include "serialreader.moc"
