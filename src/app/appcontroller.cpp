#include "appcontroller.h"

#include "app/connectionmanager.h"
#include "app/homepresenter.h"
#include "app/sessionstate.h"
#include "app/transientmessage.h"
#include "base/qtscheduler.h"
#include "link/uartconnector.h"

AppController::AppController(std::unique_ptr<UartConnector> uart, QObject *parent)
    : QObject(parent), m_scheduler(new QtScheduler(this)), m_session(std::make_unique<SessionState>()),
      m_manager(std::make_unique<ConnectionManager>(*m_session, std::move(uart))),
      m_messages(new TransientMessage(*m_scheduler, this)),
      m_home(new HomePresenter(*m_session, *m_manager, *m_scheduler, *m_messages, this))
{
}

AppController::~AppController()
{
    delete m_home;
    delete m_messages;
}
