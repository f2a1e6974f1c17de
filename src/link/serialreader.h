#pragma once

#include "base/bytes.h"
#include "link/serialportapi.h"

#include <functional>
#include <memory>
#include <thread>

class SerialReaderInbox;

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
// what is waiting and hands it, as one chunk, to the event loop of the thread that made the
// reader. A failing port hands over an error and ends the thread. Nothing arrives after stop().
//
// The hand-off is a queue under a mutex of the reader's own, and a queued call that carries
// nothing (the event loop then takes what waits). So every byte crosses the threads under a
// lock that the thread sanitizer sees, not only under the event queue's, inside Qt.
class SerialReader
{
public:
    static constexpr unsigned kWaitMs = 500;

    struct Sink
    {
        std::function<void(const Bytes &chunk)> chunk;
        std::function<void(const SerialError &error)> error;
    };

    // Made on the thread whose event loop gets the chunks; destroyed there too.
    SerialReader(const SerialPortApi &api, std::shared_ptr<SerialPortHandle> port, Sink sink);
    // Stops and waits for the thread (at most one wait period).
    ~SerialReader();
    SerialReader(const SerialReader &) = delete;
    SerialReader &operator=(const SerialReader &) = delete;

    void start();
    // Asks the thread to end and drops everything it would still post; does not wait.
    void stop();
    bool finished() const;

    // Between the reader's thread and the event loop; defined with the reader.
    struct Shared;

private:
    static void run(const SerialPortApi &api, std::shared_ptr<SerialPortHandle> port, std::shared_ptr<Shared> shared,
                    SerialReaderInbox *inbox);

    const SerialPortApi &m_api;
    std::shared_ptr<SerialPortHandle> m_port;
    std::shared_ptr<Shared> m_shared;
    // Lives on the event loop's thread, from before the thread starts until after it is joined.
    std::unique_ptr<SerialReaderInbox> m_inbox;
    std::thread m_thread;
};
