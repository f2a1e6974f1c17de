/*
 * Sends a screen's write through the logbook when one is set, otherwise straight to the session,
 * handing done on either way, and times the disconnect that follows a restart.
 */
#include "screensession.h"

#include "screens/connectionlog.h"
#include "session/devicesession.h"

ScreenSession::ScreenSession(DeviceSession &session, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_session(session), m_scheduler(scheduler), m_disconnectTimer(scheduler)
{
}

void ScreenSession::disconnectAfterRestart()
{
    // A second call at 2000 ms changes nothing: the disconnect still comes 3000 ms after the
    // first.
    if (m_disconnectTimer.isActive())
        return;
    m_disconnectTimer.start(kRestartDisconnectMs, [this] { m_session.disconnect(); });
}

void ScreenSession::write(DeviceSession::Write operation, std::vector<std::pair<QString, QString>> values,
                          const QString &source, DeviceSession::Done done)
{
    // The QPointer is also null once the log is destroyed.
    if (!m_log)
        return m_session.write(operation, std::move(done));
    m_log->write({operation, std::move(values), QString(), source}, std::move(done));
}

void ScreenSession::writeOperation(DeviceSession::Write operation, const QString &name, const QString &source,
                                   DeviceSession::Done done)
{
    if (!m_log)
        return m_session.write(operation, std::move(done));
    m_log->write({operation, {}, name, source}, std::move(done));
}
