#pragma once

// A simulated unit served on a socket from a thread of its own, so a test can use the
// vserial library's blocking calls against it.

#include "simserver.h"
#include "unitsimulator.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

class ServedUnit
{
public:
    ServedUnit(UnitFamily family, const QString &socketPath, bool pacing = false)
    {
        m_thread.start();
        m_context->moveToThread(&m_thread);
        run([&] {
            m_sim = std::make_unique<UnitSimulator>(family);
            m_server = std::make_unique<SimServer>(*m_sim, socketPath);
            m_server->setPacing(pacing);
            m_listening = m_server->listen();
        });
    }

    ~ServedUnit()
    {
        run([&] {
            m_server.reset();
            m_sim.reset();
        });
        m_context->deleteLater(); // with the thread's end
        m_thread.quit();
        m_thread.wait();
    }

    ServedUnit(const ServedUnit &) = delete;
    ServedUnit &operator=(const ServedUnit &) = delete;

    bool listening() const { return m_listening; }

    // Runs fn in the server's thread and waits for it.
    void run(const std::function<void()> &fn)
    {
        QMetaObject::invokeMethod(m_context, fn, Qt::BlockingQueuedConnection);
    }
    // Only inside run().
    UnitSimulator &sim() { return *m_sim; }
    SimServer &server() { return *m_server; }

private:
    QThread m_thread;
    QObject *m_context = new QObject; // lives in m_thread; runs what run() is given
    std::unique_ptr<UnitSimulator> m_sim;
    std::unique_ptr<SimServer> m_server;
    bool m_listening = false;
};
