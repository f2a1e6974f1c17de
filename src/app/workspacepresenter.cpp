#include "workspacepresenter.h"

#include "app/versiontext.h"
#include "app/workspacedecisions.h"
#include "link/devicelink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "views/workspacetabs.h"

#include <QVariantMap>

WorkspacePresenter::WorkspacePresenter(DeviceSession &session, DeviceState &state, const DeviceLink &link,
                                       Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_session(session), m_state(state), m_link(link), m_checkTimer(scheduler),
      m_endingTimer(scheduler)
{
    connect(&m_state, &Notifier::changed, this, &WorkspacePresenter::rebuild);
    connect(&m_link, &Notifier::changed, this, &WorkspacePresenter::rebuild);
}

QString WorkspacePresenter::page() const
{
    if (!m_link.isConnected())
        return QStringLiteral("ending");
    if (!m_state.displayProductName())
        return QStringLiteral("loading");
    return QStringLiteral("ready");
}

QString WorkspacePresenter::title() const
{
    return workspaceTitle(m_state, m_selectedIndex);
}

QVariantList WorkspacePresenter::drawerTabs() const
{
    QVariantList tabs;
    for (int index : visibleTabs(m_state)) {
        const WorkspaceTab &tab = kWorkspaceTabs.at(static_cast<size_t>(index));
        tabs.append(QVariantMap{{QStringLiteral("index"), tab.index},
                                {QStringLiteral("title"), QString::fromUtf8(tab.title)},
                                {QStringLiteral("icon"), QString::fromUtf8(tab.icon)}});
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
    if (index < 0 || index >= static_cast<int>(kWorkspaceTabs.size()))
        return;
    m_selectedIndex = index;
    emit changed();
    m_session.showScreen(index);
}

void WorkspacePresenter::disconnectFromDrawer()
{
    // Once the connection has ended, its reason stays: a late press changes nothing.
    if (!m_link.isConnected())
        return;
    m_reasonText = QString::fromUtf8(kDisconnected);
    m_session.disconnect();
}

void WorkspacePresenter::disconnectWhileLoading()
{
    m_session.disconnect();
}

void WorkspacePresenter::rebuild()
{
    emit changed();
    const QString shown = page();
    if (shown == QLatin1String("ending")) {
        m_checkTimer.cancel();
        if (!m_ending) {
            m_ending = true;
            m_endingTimer.start(kEndingDelayMs, [this] { emit closeRequested(); });
        }
        return;
    }
    // The checks run after the rebuilt workspace has been drawn, never during the rebuild.
    if (shown == QLatin1String("ready"))
        m_checkTimer.start(0, [this] { runChecks(); });
}

void WorkspacePresenter::runChecks()
{
    if (!m_link.isConnected())
        return;
    if (m_firstCheckPending) {
        m_firstCheckPending = false;
        m_reasonText = QString::fromUtf8(kLostConnection);
        goToScreen(enumCode(initialScreen(m_state)));
        return;
    }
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
    m_state.savedPowerSource = current;
}
