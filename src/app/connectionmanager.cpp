/*
 * Fills the session state's device list from the serial ports or the demo models and carries a
 * connection attempt from start to end. Results are published as fields of the shared SessionState
 * followed by notify, so listeners read the state instead of receiving values. Listing clears the
 * entries and merges new ones one by one; connecting sets the connecting fields, lets a connector
 * make the link, and ends in finishAttempt.
 */
#include "connectionmanager.h"

#include "app/democonnector.h"
#include "app/sessionstate.h"
#include "link/devicelink.h"
#include "link/uartconnector.h"
#include "session/demodevice.h"

ConnectionManager::ConnectionManager(SessionState &session, std::unique_ptr<UartConnector> uart)
    : m_session(session), m_uart(std::move(uart)), m_demo(std::make_unique<DemoConnector>(session))
{
    m_session.uartConnector = m_uart.get();
    m_session.demoConnector = m_demo.get();
}

ConnectionManager::~ConnectionManager()
{
    // The session is only referenced here and may live on, so its bare pointers must not outlast
    // the two connectors freed with the manager.
    m_session.uartConnector = nullptr;
    m_session.demoConnector = nullptr;
}

void ConnectionManager::selectKind(TwConnectCommsChannels kind)
{
    m_session.entries.clear();
    // A list already on show is reported empty first. With three ports, going from demo to uart
    // notifies five times: once here, once per port and once at the end.
    if (m_session.selectedKind != TwConnectCommsChannels::none)
        m_session.notify();
    switch (kind) {
    case TwConnectCommsChannels::uart:
        if (m_session.uartConnector)
            listPorts();
        break;
    case TwConnectCommsChannels::demo:
        if (m_session.demoConnector)
            addDemoEntries();
        break;
    case TwConnectCommsChannels::none:
        m_session.selectedKind = kind;
        return;
    case TwConnectCommsChannels::ble:
        break;
    }
    m_session.notify();
    m_session.selectedKind = kind;
}

bool ConnectionManager::refresh()
{
    m_session.entries.clear();
    switch (m_session.selectedKind) {
    case TwConnectCommsChannels::uart:
        if (!m_session.uartConnector)
            return false;
        listPorts();
        m_session.notify();
        return true;
    case TwConnectCommsChannels::demo:
        addDemoEntries();
        m_session.notify();
        return true;
    case TwConnectCommsChannels::ble:
        // No connector serves ble, so the list stays empty, and false tells the caller that
        // nothing was listed.
        m_session.notify();
        return false;
    case TwConnectCommsChannels::none:
        return false;
    }
    return false;
}

void ConnectionManager::connect(TwConnectCommsChannels kind, const QString &id, std::function<void(bool)> done)
{
    if (kind == TwConnectCommsChannels::none) {
        done(false);
        return;
    }
    const bool haveConnector = (kind == TwConnectCommsChannels::uart && m_session.uartConnector)
                               || (kind == TwConnectCommsChannels::demo && m_session.demoConnector);
    if (!haveConnector) {
        m_session.notify();
        done(false);
        return;
    }
    m_session.connecting = true;
    m_session.connectingId = id;
    m_session.notify();

    if (kind == TwConnectCommsChannels::demo) {
        // Demo links are made on the spot, so done runs before connect returns.
        const bool ok = m_session.demoConnector->connect(id);
        if (ok)
            m_session.connectedLink = m_session.demoConnector->lastLink();
        finishAttempt(ok, done);
        return;
    }
    UartConnector *uart = m_session.uartConnector;
    uart->open(id, [this, uart, done](bool ok) {
        // The link is stored before finishAttempt, so listeners and done already find it; a failed
        // attempt leaves connectedLink as it was.
        if (ok)
            m_session.connectedLink = uart->currentLink();
        finishAttempt(ok, done);
    });
}

void ConnectionManager::finishAttempt(bool ok, const std::function<void(bool)> &done)
{
    // The attempt's fields are cleared before done runs, so a done that starts another connect
    // does not have its new state wiped.
    m_session.connectingId.reset();
    m_session.connecting = false;
    m_session.notify();
    done(ok);
}

void ConnectionManager::listPorts()
{
    for (const QString &name : m_session.uartConnector->listPortNames()) {
        DeviceEntry entry;
        entry.id = name;
        entry.displayName = name;
        entry.details = std::vector<std::pair<QString, QString>>{
            {QStringLiteral("Description"), m_session.uartConnector->describePort(name).value_or(QString())}};
        entry.kind = TwConnectCommsChannels::uart;
        merge(std::move(entry));
        m_session.notify();
    }
}

void ConnectionManager::addDemoEntries()
{
    for (const char *model : DemoDevice::kModels) {
        DeviceEntry entry;
        entry.id = QString::fromUtf8(model);
        entry.displayName = entry.id;
        entry.kind = TwConnectCommsChannels::demo;
        merge(std::move(entry));
        m_session.notify();
    }
}

void ConnectionManager::merge(DeviceEntry entry)
{
    bool replaced = false;
    for (auto &existing : m_session.entries) {
        if (existing.id == entry.id && existing.kind == entry.kind) {
            // Copied, not moved, because the loop goes on comparing against entry. Replacing in
            // place keeps the row's position.
            existing = entry;
            replaced = true;
        }
    }
    if (!replaced)
        m_session.entries.push_back(std::move(entry));
}
