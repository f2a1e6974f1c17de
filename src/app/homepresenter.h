#pragma once

#include "app/workspaceroute.h"
#include "base/scheduler.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

class ConnectionManager;
class Logbook;
class Scheduler;
class SessionState;
class TransientMessage;

// What the home screen shows and does: the two sources, their entries and the
// connect buttons, following the session state.
class HomePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("app-wide")
    Q_PROPERTY(int selectedSource READ selectedSource NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool disclaimerVisible READ disclaimerVisible NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
public:
    static constexpr const char *kDisclaimer =
        "DISCLAIMER: Demo values are not indicative of the actual operation of a Tarnwell device. "
        "The demo is intended to show the operation of the UI and does not try to mimic the "
        "performance of a real device.";
    static constexpr const char *kConnectFailed = "Failed to connect to device, please try again.";
    static constexpr int kFailureMessageMs = 4000;
    static constexpr int kVersionMessageMs = 3000;
    // After a route closes: its screen's items are gone by then.
    static constexpr int kGiveMemoryBackMs = 2000;

    HomePresenter(SessionState &session, ConnectionManager &manager, Scheduler &scheduler, TransientMessage &messages,
                  QObject *parent = nullptr);

    // The logbook each new connection is logged to; none: not logged.
    void setLogbook(Logbook *logbook) { m_logbook = logbook; }

    int selectedSource() const { return m_selectedSource; }
    bool connecting() const;
    bool disclaimerVisible() const { return m_selectedSource == 1; }
    // Each entry: id, name, details [{key, value}], buttonText, buttonEnabled.
    QVariantList entries() const;

    // Runs once the first frame has been drawn: lists the serial ports.
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectSource(int position);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void connectEntry(const QString &id);
    Q_INVOKABLE void showVersion();
    // The workspace route has shown its reason: drop the per-connection objects.
    Q_INVOKABLE void closeRoute(WorkspaceRoute *route);

signals:
    void changed();
    void routeOpened(WorkspaceRoute *route);

private:
    SessionState &m_session;
    ConnectionManager &m_manager;
    Scheduler &m_scheduler;
    TransientMessage &m_messages;
    int m_selectedSource = 0;
    Logbook *m_logbook = nullptr;
    OneShotTimer m_giveMemoryBack{m_scheduler};
};
