#pragma once

#include "base/scheduler.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

class DeviceSession;
class DeviceState;
class DeviceLink;

// What the device workspace shows and does: loading page, drawer, title, the page of the selected
// tab or the traffic view, alarm indicator, and the checks that end the connection when the unit
// goes away, changes or loses power.
class WorkspacePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("per connection")
    Q_PROPERTY(PageState pageState READ pageState NOTIFY changed)
    Q_PROPERTY(QString reasonText READ reasonText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The app bar's title: "Loading...", the traffic view's title while it is open, or the tab's.
    Q_PROPERTY(QString barTitle READ barTitle NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // The selected tab's title, and the page file shown for it (the traffic view's while open).
    Q_PROPERTY(QString tabTitle READ tabTitle NOTIFY changed)
    Q_PROPERTY(QString pageFile READ pageFile NOTIFY changed)
    // The tabs that suit the unit: [{index, title, icon, page}], index being the tab to select.
    Q_PROPERTY(QVariantList drawerTabs READ drawerTabs NOTIFY changed)
    // The traffic view stands in for the selected tab until a tab is selected again.
    Q_PROPERTY(bool hasTraffic READ hasTraffic CONSTANT)
    Q_PROPERTY(bool trafficOpen READ trafficOpen NOTIFY changed)
    // The app bar's alarm indicator: shown while any alarm is active, in the most severe one's look.
    Q_PROPERTY(QString alarmIndicator READ alarmIndicatorName NOTIFY changed)
    Q_PROPERTY(bool alarmShown READ alarmShown NOTIFY changed)
    Q_PROPERTY(QString alarmIcon READ alarmIcon NOTIFY changed)
    Q_PROPERTY(QColor alarmColour READ alarmColour NOTIFY changed)
    Q_PROPERTY(QString alarmText READ alarmText NOTIFY changed)
    Q_PROPERTY(QString headerName READ headerName NOTIFY changed)
    Q_PROPERTY(QString renderSource READ renderSource NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
public:
    static constexpr int kEndingDelayMs = 1000;
    static constexpr const char *kLostConnection = "Lost Connection To Device";
    static constexpr const char *kDisconnected = "Device disconected.";
    static constexpr const char *kUnitChanged = "Device unexpectedly changed, please reconnect.";
    static constexpr const char *kPowerChanged = "Power source changed, please reconnect.";

    // Loading: the unit is being read; Ready: app bar, drawer and tabs; Ending: the reason page.
    enum PageState { Loading, Ready, Ending };
    Q_ENUM(PageState)

    // trafficTitle names the traffic view; empty for a connection without one.
    WorkspacePresenter(DeviceSession &session, DeviceState &state, const DeviceLink &link, Scheduler &scheduler,
                       const QString &trafficTitle = QString(), QObject *parent = nullptr);

    PageState pageState() const;
    // The page state by name: "ending" (reason page), "loading" or "ready".
    QString page() const;
    QString reasonText() const { return m_reasonText; }
    QString title() const;
    QString barTitle() const;
    int selectedIndex() const { return m_selectedIndex; }
    QString tabTitle() const;
    QString pageFile() const;
    QVariantList drawerTabs() const;
    bool hasTraffic() const { return !m_trafficTitle.isEmpty(); }
    bool trafficOpen() const { return m_trafficOpen; }
    QString alarmIndicatorName() const;
    bool alarmShown() const;
    QString alarmIcon() const;
    QColor alarmColour() const;
    QString alarmText() const;
    QString headerName() const;
    QString renderSource() const;
    QString versionText() const;

    // Selecting a tab, even the one shown, closes the traffic view.
    Q_INVOKABLE void selectTab(int index);
    // NetappScreenId by its tab index.
    Q_INVOKABLE void goToScreen(int tabIndex) { selectTab(tabIndex); }
    // What the alarm indicator opens.
    Q_INVOKABLE void showAlarms();
    Q_INVOKABLE void openTraffic();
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
    bool m_trafficOpen = false;
    QString m_trafficTitle;
    QString m_reasonText = QString::fromUtf8(kLostConnection);
};
