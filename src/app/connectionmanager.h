#pragma once

#include "app/deviceentry.h"
#include "link/commschannels.h"

#include <QString>
#include <functional>
#include <memory>

class DemoConnector;
class SessionState;
class UartConnector;

// Joins the sources to the session state: lists entries and connects them.
// Every change it makes is a change of the SessionState, which it notifies.
class ConnectionManager
{
public:
    ConnectionManager(SessionState &session, std::unique_ptr<UartConnector> uart);
    ~ConnectionManager();

    void selectKind(TwConnectCommsChannels kind);
    bool refresh();
    // done(true) after which the session's connected link is the new link.
    void connect(TwConnectCommsChannels kind, const QString &id, std::function<void(bool)> done);

private:
    void listPorts();
    void addDemoEntries();
    void merge(DeviceEntry entry);
    void finishAttempt(bool ok, const std::function<void(bool)> &done);

    SessionState &m_session;
    std::unique_ptr<UartConnector> m_uart;
    std::unique_ptr<DemoConnector> m_demo;
};
