#pragma once

#include "base/scheduler.h"

#include <QObject>
#include <QtQmlIntegration>

class DeviceSession;

// What the settings screens need of the connection, handed to QML by the workspace route:
// the session's write operations and the restart that ends the connection. Lives as long
// as the route, so a pending disconnect survives a change of tab.
class ScreenSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the route")
public:
    // An operation that restarts the unit ends the connection this long after it started.
    static constexpr int kRestartDisconnectMs = 3000;
    // How long the restart and "Applying Changes..." messages are shown.
    static constexpr int kMessageMs = 4000;

    ScreenSession(DeviceSession &session, Scheduler &scheduler, QObject *parent = nullptr);

    DeviceSession &session() { return m_session; }
    Scheduler &scheduler() { return m_scheduler; }

    // A short notice at the bottom of the window; the route shows it.
    void showMessage(const QString &text, int durationMs = kMessageMs) { emit messageRequested(text, durationMs); }

    // Disconnects the session kRestartDisconnectMs from now (once; later calls keep the first).
    void disconnectAfterRestart();
    bool disconnectPending() const { return m_disconnectTimer.isActive(); }

    // An operation that restarts the unit has been started on this connection; another is not.
    void startRestart() { m_restartStarted = true; }
    bool restartStarted() const { return m_restartStarted; }

signals:
    void messageRequested(const QString &text, int durationMs);

private:
    DeviceSession &m_session;
    Scheduler &m_scheduler;
    OneShotTimer m_disconnectTimer;
    bool m_restartStarted = false;
};
