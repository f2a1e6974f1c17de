#pragma once

#include <QObject>
#include <memory>

class ConnectionManager;
class HomePresenter;
class QtScheduler;
class SessionState;
class TransientMessage;
class UartConnector;

// The application-wide objects that live for the whole run.
class AppController : public QObject
{
    Q_OBJECT
public:
    explicit AppController(std::unique_ptr<UartConnector> uart, QObject *parent = nullptr);
    ~AppController() override;

    HomePresenter *home() const { return m_home; }
    TransientMessage *messages() const { return m_messages; }
    SessionState &session() { return *m_session; }

private:
    QtScheduler *m_scheduler;
    std::unique_ptr<SessionState> m_session;
    std::unique_ptr<ConnectionManager> m_manager;
    TransientMessage *m_messages;
    HomePresenter *m_home;
};
