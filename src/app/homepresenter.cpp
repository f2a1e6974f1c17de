/*
 * Feeds the home screen from the shared session state and turns its presses into calls on the
 * connection manager. The selected position is kept here, while the entries and the connecting
 * flag are read from the session at every call, and the session's change signal is passed on as
 * this object's own. While an attempt is running, selecting, refreshing and connecting return
 * early. An attempt that succeeds ends in routeOpened with a new WorkspaceRoute, which closeRoute
 * later deletes.
 */
#include "homepresenter.h"

#include "app/connectionmanager.h"
#include "app/freedmemory.h"
#include "app/sessionstate.h"
#include "app/transientmessage.h"
#include "app/versiontext.h"
#include "app/workspaceroute.h"

#include <QPointer>
#include <QVariantMap>

namespace {
// Position 1 is the demo and any other value becomes uart, so selectSource refuses positions
// outside 0 and 1 before asking.
TwConnectCommsChannels kindAt(int position)
{
    return position == 1 ? TwConnectCommsChannels::demo : TwConnectCommsChannels::uart;
}
} // namespace

HomePresenter::HomePresenter(SessionState &session, ConnectionManager &manager, Scheduler &scheduler,
                             TransientMessage &messages, QObject *parent)
    : QObject(parent), m_session(session), m_manager(manager), m_scheduler(scheduler), m_messages(messages)
{
    connect(&m_session, &Notifier::changed, this, &HomePresenter::changed);
}

bool HomePresenter::connecting() const
{
    return m_session.connecting;
}

QVariantList HomePresenter::entries() const
{
    QVariantList list;
    for (const DeviceEntry &entry : m_session.entries) {
        QVariantList details;
        if (entry.details) {
            for (const auto &[key, value] : *entry.details)
                details.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
        }
        // The id counts only while an attempt is running, so one left over from an earlier attempt
        // cannot mark a row as "Connecting".
        const bool pressed = m_session.connecting && m_session.connectingId == entry.id;
        list.append(QVariantMap{
            {QStringLiteral("id"), entry.id},
            {QStringLiteral("name"), entry.displayName},
            {QStringLiteral("details"), details},
            {QStringLiteral("buttonText"), pressed ? QStringLiteral("Connecting") : QStringLiteral("Connect")},
            {QStringLiteral("buttonEnabled"), !m_session.connecting},
        });
    }
    return list;
}

void HomePresenter::start()
{
    m_selectedSource = 0;
    m_manager.selectKind(TwConnectCommsChannels::uart);
    emit changed();
}

void HomePresenter::selectSource(int position)
{
    if (m_session.connecting || position < 0 || position > 1)
        return;
    m_selectedSource = position;
    m_manager.selectKind(kindAt(position));
    emit changed();
}

void HomePresenter::refresh()
{
    if (m_session.connecting)
        return;
    m_manager.refresh();
}

void HomePresenter::connectEntry(const QString &id)
{
    if (m_session.connecting)
        return;
    // An id that is no longer in the list leaves the kind at none, and the manager is still asked;
    // if two entries share an id, the last one decides.
    TwConnectCommsChannels kind = TwConnectCommsChannels::none;
    for (const DeviceEntry &entry : m_session.entries) {
        if (entry.id == id)
            kind = entry.kind;
    }
    // The answer may arrive after this presenter is gone; the QPointer is null by then and the
    // callback does nothing.
    QPointer<HomePresenter> self(this);
    m_manager.connect(kind, id, [self](bool ok) {
        if (!self)
            return;
        if (!ok) {
            self->m_messages.show(QString::fromUtf8(kConnectFailed), kFailureMessageMs);
            return;
        }
        // Parented to the home screen, which outlives every route; closeRoute deletes it.
        auto *route = new WorkspaceRoute(self->m_session.connectedLink, self->m_scheduler, self->m_messages,
                                         self->m_logbook, self.data());
        emit self->routeOpened(route);
    });
}

void HomePresenter::showVersion()
{
    m_messages.show(versionText(), kVersionMessageMs);
}

void HomePresenter::closeRoute(WorkspaceRoute *route)
{
    if (!route)
        return;
    // Deletion waits for the event loop, so calls still running on the route can return first.
    route->deleteLater();
    // A unit's workspace frees tens of MB when it closes, in the arenas of the threads that drew
    // and read it; the allocator would keep those pages for later, and the window's resident size
    // would creep up connection by connection. Once the screen's items are gone, they go back.
    m_giveMemoryBack.start(kGiveMemoryBackMs, [] { giveFreedMemoryBack(); });
}
