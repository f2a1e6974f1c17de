/*
 * Drives the workspace of one connection: which page is shown, its titles and alarm mark, and when
 * the connection is given up. Changes of the device record and of the link both arrive in rebuild,
 * which announces them and then either starts the delay before closing or schedules runChecks. The
 * page state is worked out from the link and the record at each call, so it cannot go stale. The
 * session, state and link are held by reference and must outlive the presenter.
 */
#include "workspacepresenter.h"

#include "app/versiontext.h"
#include "app/workspacedecisions.h"
#include "link/devicelink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "screens/screencolours.h"
#include "views/workspacetabs.h"

#include <QVariantMap>

namespace {

// The page file of each tab, in tab order.
constexpr std::array<const char *, TabIndex::count> kTabPages{{
    "OverviewPage.qml",
    "AmplifierPage.qml",
    "NetworkPage.qml",
    "BleTagsPage.qml",
    "AlarmsPage.qml",
    "VhfPage.qml",
    "HwDiagnosticsPage.qml",
    "BluetoothPage.qml",
    "MaintenancePage.qml",
    "FirmwarePage.qml",
}};

} // namespace

WorkspacePresenter::WorkspacePresenter(DeviceSession &session, DeviceState &state, const DeviceLink &link,
                                       Scheduler &scheduler, const QString &trafficTitle, QObject *parent)
    : QObject(parent), m_session(session), m_state(state), m_link(link), m_checkTimer(scheduler),
      m_endingTimer(scheduler), m_trafficTitle(trafficTitle)
{
    connect(&m_state, &Notifier::changed, this, &WorkspacePresenter::rebuild);
    connect(&m_link, &Notifier::changed, this, &WorkspacePresenter::rebuild);
}

// The link is tested first, so a lost connection reads as Ending even when the product name is
// known. Until that name can be given, the workspace stays in Loading.
WorkspacePresenter::PageState WorkspacePresenter::pageState() const
{
    if (!m_link.isConnected())
        return Ending;
    if (!m_state.displayProductName())
        return Loading;
    return Ready;
}

QString WorkspacePresenter::page() const
{
    switch (pageState()) {
    case Ending:
        return QStringLiteral("ending");
    case Loading:
        return QStringLiteral("loading");
    case Ready:
        break;
    }
    return QStringLiteral("ready");
}

QString WorkspacePresenter::title() const
{
    return workspaceTitle(m_state, m_selectedIndex);
}

QString WorkspacePresenter::barTitle() const
{
    switch (pageState()) {
    case Ending:
        return QString();
    case Loading:
        return QStringLiteral("Loading...");
    case Ready:
        break;
    }
    return m_trafficOpen ? m_trafficTitle : title();
}

QString WorkspacePresenter::tabTitle() const
{
    return QString::fromUtf8(kWorkspaceTabs.at(static_cast<size_t>(m_selectedIndex)).title);
}

QString WorkspacePresenter::pageFile() const
{
    // The traffic page covers the selected tab without changing m_selectedIndex.
    if (m_trafficOpen)
        return QStringLiteral("TrafficPage.qml");
    return QString::fromUtf8(kTabPages.at(static_cast<size_t>(m_selectedIndex)));
}

QVariantList WorkspacePresenter::drawerTabs() const
{
    QVariantList tabs;
    // Hidden tabs leave gaps, so each entry carries its index in the table, not its row in the
    // drawer. With tabs 0, 2 and 4 visible, the third row looks up position 4 in both tables.
    for (int index : visibleTabs(m_state)) {
        const WorkspaceTab &tab = kWorkspaceTabs.at(static_cast<size_t>(index));
        tabs.append(QVariantMap{{QStringLiteral("index"), tab.index},
                                {QStringLiteral("title"), QString::fromUtf8(tab.title)},
                                {QStringLiteral("icon"), QString::fromUtf8(tab.icon)},
                                {QStringLiteral("page"), QString::fromUtf8(kTabPages.at(static_cast<size_t>(index)))}});
    }
    return tabs;
}

QString WorkspacePresenter::alarmIndicatorName() const
{
    switch (alarmIndicator(m_state)) {
    case AlarmIndicator::critical:
        return QStringLiteral("critical");
    case AlarmIndicator::major:
        return QStringLiteral("major");
    case AlarmIndicator::minor:
        return QStringLiteral("minor");
    case AlarmIndicator::none:
        break;
    }
    return QString();
}

bool WorkspacePresenter::alarmShown() const
{
    return alarmIndicator(m_state) != AlarmIndicator::none;
}

QString WorkspacePresenter::alarmIcon() const
{
    // Icon and colour together tell the severities apart: critical has its own icon in red, major
    // the warning icon in red, and minor the warning icon in orange. Without an alarm these two
    // still return a value, so alarmShown decides whether there is anything to show.
    return alarmIndicator(m_state) == AlarmIndicator::critical ? QStringLiteral("critical") : QStringLiteral("warning");
}

QColor WorkspacePresenter::alarmColour() const
{
    return alarmIndicator(m_state) == AlarmIndicator::minor ? ScreenColour::orange : ScreenColour::red;
}

QString WorkspacePresenter::alarmText() const
{
    QString severity = alarmIndicatorName();
    // Leaving here also keeps severity[0] below from touching an empty string.
    if (severity.isEmpty())
        return QString();
    severity[0] = severity.at(0).toUpper();
    return severity + QStringLiteral(" alarm active, show alarms");
}

QString WorkspacePresenter::headerName() const
{
    return drawerHeaderName(m_state);
}

QString WorkspacePresenter::renderSource() const
{
    return QStringLiteral("qrc:/") + productRenderPath(m_state);
}

QString WorkspacePresenter::versionText() const
{
    return ::versionText();
}

void WorkspacePresenter::selectTab(int index)
{
    // This check keeps m_selectedIndex valid for the at() lookups in title, tabTitle and pageFile.
    // It tests only the range, not whether the tab is visible.
    if (index < 0 || index >= static_cast<int>(kWorkspaceTabs.size()))
        return;
    m_selectedIndex = index;
    // Choosing a tab closes the traffic page, even when the tab was already selected.
    m_trafficOpen = false;
    // The session first: what listens reads the screen it now polls for.
    m_session.showScreen(index);
    emit changed();
}

void WorkspacePresenter::showAlarms()
{
    // The screen's enum code is used as the tab index.
    selectTab(enumCode(NetappScreenId::alarms));
}

void WorkspacePresenter::openTraffic()
{
    if (!hasTraffic() || m_trafficOpen)
        return;
    m_trafficOpen = true;
    emit changed();
}

void WorkspacePresenter::disconnectFromDrawer()
{
    // Once the connection has ended, its reason stays: a late press changes nothing.
    if (!m_link.isConnected())
        return;
    // Set before disconnecting, so the reason is in place when the link's change reaches rebuild.
    m_reasonText = QString::fromUtf8(kDisconnected);
    m_session.disconnect();
}

void WorkspacePresenter::disconnectWhileLoading()
{
    // m_reasonText is left as it is, unlike in disconnectFromDrawer.
    m_session.disconnect();
}

void WorkspacePresenter::rebuild()
{
    emit changed();
    const PageState shown = pageState();
    if (shown == Ending) {
        // A check still waiting has nothing left to compare once the link is gone.
        m_checkTimer.cancel();
        // Further changes may arrive while the workspace is ending; m_ending makes the first of
        // them alone start the delay, so they neither prolong it nor ask for a second close.
        if (!m_ending) {
            m_ending = true;
            m_endingTimer.start(kEndingDelayMs, [this] { emit closeRequested(); });
        }
        return;
    }
    // The checks run after the rebuilt workspace has been drawn, never during the rebuild.
    if (shown == Ready)
        m_checkTimer.start(0, [this] { runChecks(); });
}

void WorkspacePresenter::runChecks()
{
    // The link may have dropped between the scheduling of this check and its run.
    if (!m_link.isConnected())
        return;
    // The first check only prepares: it makes a lost connection the reason for any ending that
    // sets no other, and moves to the opening screen, which depends on the record now loaded. The
    // comparisons below start with the next check.
    if (m_firstCheckPending) {
        m_firstCheckPending = false;
        m_reasonText = QString::fromUtf8(kLostConnection);
        goToScreen(enumCode(initialScreen(m_state)));
        return;
    }
    // The unit is compared before the power source, so if both changed, the reason given is the
    // changed unit.
    if (uniqueIdChanged(m_state)) {
        m_reasonText = QString::fromUtf8(kUnitChanged);
        m_session.disconnect();
        return;
    }
    const TwMainPowerSource current = m_state.unit.identity.mainPowerSource;
    if (powerSourceChanged(m_state.savedPowerSource, current)) {
        m_reasonText = QString::fromUtf8(kPowerChanged);
        m_session.disconnect();
        return;
    }
    // Each check that passes stores its reading for the next one. After main, a reading of usb
    // disconnects above and leaves main stored.
    m_state.savedPowerSource = current;
}
