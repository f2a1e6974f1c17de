#pragma once

#include <QString>
#include <memory>

class DeviceLink;
class SessionState;

// Makes links of kind demo; the simulated unit itself is started by the device session.
class DemoConnector
{
public:
    explicit DemoConnector(SessionState &session) : m_session(session) {}

    // Always succeeds.
    bool connect(const QString &modelName);
    std::shared_ptr<DeviceLink> lastLink() const { return m_lastLink; }

private:
    SessionState &m_session;
    std::shared_ptr<DeviceLink> m_lastLink;
};
