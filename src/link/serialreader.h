#pragma once

#include "base/bytes.h"
#include "link/serialportapi.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

// An open port shared by the link and its reader: closed and released when the last one
// lets go, so the reader never waits on a port that is gone.
class SerialPortHandle
{
public:
    SerialPortHandle(const SerialPortApi &api, sp_port *port) : m_api(api), m_port(port) {}
    ~SerialPortHandle();
    SerialPortHandle(const SerialPortHandle &) = delete;
    SerialPortHandle &operator=(const SerialPortHandle &) = delete;

    sp_port *port() const { return m_port; }

private:
    const SerialPortApi &m_api;
    sp_port *m_port;
};

// Reads one open port on a background thread: waits up to 500 ms for input, reads exactly
// what is waiting and posts it to the event loop of `context` as one chunk. A failing port
// posts an error and ends the thread. Nothing arrives after stop(). The context must outlive
// the thread (its owner destroys the reader, which joins, before itself).
class SerialReader
{
public:
    static constexpr unsigned kWaitMs = 500;

    struct Sink
    {
        std::function<void(const Bytes &chunk)> chunk;
        std::function<void(const SerialError &error)> error;
    };

    SerialReader(const SerialPortApi &api, std::shared_ptr<SerialPortHandle> port, QObject *context, Sink sink);
    // Stops and waits for the thread (at most one wait period).
    ~SerialReader();
    SerialReader(const SerialReader &) = delete;
    SerialReader &operator=(const SerialReader &) = delete;

    void start();
    // Asks the thread to end and drops everything it would still post; does not wait.
    void stop();
    bool finished() const { return m_shared->finished.load(); }

private:
    struct Shared
    {
        std::atomic<bool> stopping{false};
        std::atomic<bool> finished{false};
    };
    static void run(const SerialPortApi &api, std::shared_ptr<SerialPortHandle> port, std::shared_ptr<Shared> shared,
                    QObject *context, std::shared_ptr<Sink> sink);

    const SerialPortApi &m_api;
    std::shared_ptr<SerialPortHandle> m_port;
    QObject *m_context;
    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::thread m_thread;
};
