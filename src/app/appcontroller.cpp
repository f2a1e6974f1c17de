/*
 * Builds the objects that live for the whole run around one session state and takes them down in a
 * fixed order. The public constructors end in the private one, which settles the clock, then
 * creates the connection manager and the presenters. The presenters start without a logbook;
 * useLogbook opens one and hands the same pointer to all three, while ownership stays here.
 */
#include "appcontroller.h"

#include "app/connectionmanager.h"
#include "app/homepresenter.h"
#include "app/sessionstate.h"
#include "app/transientmessage.h"
#include "app/windowlogbook.h"
#include "logbook/logbook.h"
#include "screens/linepresenter.h"
#include "screens/logbookpresenter.h"
#include "base/qtscheduler.h"
#include "link/uartconnector.h"

AppController::AppController(std::unique_ptr<UartConnector> uart, QObject *parent)
    : AppController(std::move(uart), std::make_unique<QtScheduler>(), nullptr, parent)
{
}

AppController::AppController(std::unique_ptr<UartConnector> uart, Scheduler &scheduler, QObject *parent)
    : AppController(std::move(uart), nullptr, &scheduler, parent)
{
}

// One of own and given is set, so the reference has a target; m_ownScheduler must stay declared
// before m_scheduler, which reads it.
AppController::AppController(std::unique_ptr<UartConnector> uart, std::unique_ptr<QtScheduler> own, Scheduler *given,
                             QObject *parent)
    : QObject(parent), m_ownScheduler(std::move(own)), m_scheduler(given ? *given : *m_ownScheduler),
      m_session(std::make_unique<SessionState>()),
      m_manager(std::make_unique<ConnectionManager>(*m_session, std::move(uart))),
      m_messages(new TransientMessage(m_scheduler, this)),
      m_home(new HomePresenter(*m_session, *m_manager, m_scheduler, *m_messages, this)),
      m_logbookPresenter(new LogbookPresenter(nullptr, QStringLiteral("No logbook is kept in this session."), this)),
      m_linePresenter(new LinePresenter(nullptr, QStringLiteral("No logbook is kept in this session."), this))
{
}

AppController::~AppController()
{
    // The routes' recorders end their connections' entries while the logbook is still open.
    delete m_home;
    // As children they would be deleted by ~QObject, but only after the members they refer to are
    // gone, so they go by hand, the logbook's readers before the logbook.
    delete m_logbookPresenter;
    delete m_linePresenter;
    m_logbook.reset();
    delete m_messages;
}

QString AppController::useLogbook(const QString &path)
{
    WindowLogbook opened = openWindowLogbook(path);
    m_logbook = std::move(opened.logbook);
    m_home->setLogbook(m_logbook.get());
    // The page keeps the presenter the window was given; it now reads the file opened.
    m_logbookPresenter->setLogbook(m_logbook.get(), opened.notice);
    m_linePresenter->setLogbook(m_logbook.get(), opened.notice);
    return opened.notice;
}
