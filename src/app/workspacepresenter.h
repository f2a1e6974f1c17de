#pragma once

#include "base/scheduler.h"

#include <QObject>
#include <QString>
#include <QVariantList>

class DeviceSession;
class DeviceState;
class DeviceLink;

// What the device workspace shows and does: loading page, drawer, title, alarm indicator,
// and the checks that end the connection when the unit goes away, changes or loses power.
class WorkspacePresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString page READ page NOTIFY changed)
    Q_PROPERTY(QString reasonText READ reasonText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(QVariantList drawerTabs READ drawerTabs NOTIFY changed)
    Q_PROPERTY(QString alarmIndicator READ alarmIndicatorName NOTIFY changed)
    Q_PROPERTY(QString headerName READ headerName NOTIFY changed)
    Q_PROPERTY(QString renderSource READ renderSource NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
public:
    static constexpr int kEndingDelayMs = 1000;
    static constexpr const char *kLostConnection = "Lost Connection To Device";
    static constexpr const char *kDisconnected = "Device disconected.";
    static constexpr const char *kUnitChanged = "Device unexpectedly changed, please reconnect.";
    static constexpr const char *kPowerChanged = "Power source changed, please reconnect.";

    WorkspacePresenter(DeviceSession &session, DeviceState &state, const DeviceLink &link,
                       Scheduler &scheduler, QObject *parent = nullptr);

    // "ending" (reason page), "loading" or "ready".
    QString page() const;
    QString reasonText() const { return m_reasonText; }
    QString title() const;
    int selectedIndex() const { return m_selectedIndex; }
    QVariantList drawerTabs() const;
    QString alarmIndicatorName() const;
    QString headerName() const;
    QString renderSource() const;
    QString versionText() const;

    Q_INVOKABLE void selectTab(int index);
    // NetappScreenId by its tab index.
    Q_INVOKABLE void goToScreen(int tabIndex) { selectTab(tabIndex); }
    Q_INVOKABLE void disconnectFromDrawer();
    Q_INVOKABLE void disconnectWhileLoading();

signals:
    void changed();
    // The reason has been shown for 1 s: the route is to be closed.
    void closeRequested();

private:
    void rebuild();
    void runChecks();

    DeviceSession &m_session;
    DeviceState &m_state;
    const DeviceLink &m_link;
    OneShotTimer m_checkTimer;
    OneShotTimer m_endingTimer;
    int m_selectedIndex = 0;
    bool m_firstCheckPending = true;
    bool m_ending = false;
    QString m_reasonText = QString::fromUtf8(kLostConnection);
};
