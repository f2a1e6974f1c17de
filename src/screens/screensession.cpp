#include "screensession.h"

#include "session/devicesession.h"

ScreenSession::ScreenSession(DeviceSession &session, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_session(session), m_scheduler(scheduler), m_disconnectTimer(scheduler)
{
}

void ScreenSession::disconnectAfterRestart()
{
    if (m_disconnectTimer.isActive())
        return;
    m_disconnectTimer.start(kRestartDisconnectMs, [this] { m_session.disconnect(); });
}
