#pragma once

#include "base/scheduler.h"
#include "screens/connectionlog.h"
#include "session/devicesession.h"

#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

#include <QObject>
#include <QtQmlIntegration>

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

    // The connection's logbook, which the route sets; none in tests that need no logbook.
    void setLog(ConnectionLog *log) { m_log = log; }
    ConnectionLog *log() const { return m_log; }

    // A screen's write, logged with the settings it carries (each key, "gain-floor", with the
    // text sent) or the operation it is ("reboot", "reload-defaults"). source: the screen.
    void write(DeviceSession::Write operation, std::vector<std::pair<QString, QString>> values, const QString &source,
               DeviceSession::Done done);
    void writeOperation(DeviceSession::Write operation, const QString &name, const QString &source,
                        DeviceSession::Done done);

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
    QPointer<ConnectionLog> m_log;
};
