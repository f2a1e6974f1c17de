#pragma once

#include <QObject>
#include <memory>

class ConnectionManager;
class HomePresenter;
class Logbook;
class LinePresenter;
class LogbookPresenter;
class QtScheduler;
class Scheduler;
class SessionState;
class TransientMessage;
class UartConnector;

// The application-wide objects that live for the whole run.
class AppController : public QObject
{
    Q_OBJECT
public:
    // On the program's own clock.
    explicit AppController(std::unique_ptr<UartConnector> uart, QObject *parent = nullptr);
    // On a clock the caller owns and keeps alive longer than this.
    AppController(std::unique_ptr<UartConnector> uart, Scheduler &scheduler, QObject *parent = nullptr);
    ~AppController() override;

    // Logs every connection to the logbook at path (see openWindowLogbook); before it is
    // called, nothing is logged. The notice, when the file could not be used as asked.
    QString useLogbook(const QString &path);

    HomePresenter *home() const { return m_home; }
    LogbookPresenter *logbook() const { return m_logbookPresenter; }
    LinePresenter *lines() const { return m_linePresenter; }
    TransientMessage *messages() const { return m_messages; }
    SessionState &session() { return *m_session; }

private:
    AppController(std::unique_ptr<UartConnector> uart, std::unique_ptr<QtScheduler> own, Scheduler *given,
                  QObject *parent);

    std::unique_ptr<QtScheduler> m_ownScheduler;
    Scheduler &m_scheduler;
    std::unique_ptr<SessionState> m_session;
    std::unique_ptr<ConnectionManager> m_manager;
    TransientMessage *m_messages;
    HomePresenter *m_home;
    std::unique_ptr<Logbook> m_logbook;
    LogbookPresenter *m_logbookPresenter;
    LinePresenter *m_linePresenter;
};
