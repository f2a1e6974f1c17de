#include "workspaceroute.h"

#include "app/transientmessage.h"
#include "app/workspacepresenter.h"
#include "link/devicelink.h"
#include "session/devicesession.h"
#include "model/devicestate.h"
#include "screens/screensession.h"

WorkspaceRoute::WorkspaceRoute(std::shared_ptr<DeviceLink> link, Scheduler &scheduler, TransientMessage &messages,
                               Logbook *logbook, QObject *parent)
    : QObject(parent), m_link(std::move(link)), m_state(std::make_unique<DeviceState>())
{
    m_session = std::make_unique<DeviceSession>(m_link, *m_state, scheduler);
    if (m_link->kind() == TwConnectCommsChannels::uart)
        m_traffic = new TrafficPresenter(m_link, scheduler, TrafficRing::kDefaultCapacity, this);
    m_workspace = new WorkspacePresenter(*m_session, *m_state, *m_link, scheduler,
                                         m_traffic ? m_traffic->title() : QString(), this);
    m_screenSession = new ScreenSession(*m_session, scheduler, this);
    connect(m_screenSession, &ScreenSession::messageRequested, &messages,
            [&messages](const QString &text, int durationMs) { messages.show(text, durationMs); });
    m_firmware = new FirmwarePresenter(
        *m_session, *m_state, scheduler, [&messages](const QString &text, int ms) { messages.show(text, ms); }, this);
    m_report = new ReportPresenter(
        *m_session, *m_state, scheduler, [&messages](const QString &text, int ms) { messages.show(text, ms); }, this);
    m_log = new ConnectionLog(
        logbook, *m_session, scheduler, [&messages](const QString &text, int ms) { messages.show(text, ms); }, this);
    m_screenSession->setLog(m_log);
    m_placement = new PlacePresenter(logbook, *m_state, m_log, this);
    // The connection's entry ends with the reason the workspace shows ("Disconnected", a changed
    // unit), told before the link's fall reaches the recorder.
    connect(m_workspace, &WorkspacePresenter::changed, m_log, [this] {
        if (m_workspace->pageState() == WorkspacePresenter::Ending)
            m_log->end(m_workspace->reasonText());
    });
    m_report->setLog(m_log);
    m_settingsFile = new SettingsFilePresenter(*m_screenSession, this);
    // Whether values can be recorded depends on the screen shown.
    connect(m_workspace, &WorkspacePresenter::changed, m_report, &ReportPresenter::changed);
}

WorkspaceRoute::~WorkspaceRoute()
{
    // Presenters go first: they listen to the record and the link. The recording ends first,
    // with its last row, while the session still runs.
    delete m_report;
    delete m_placement;
    delete m_log;
    delete m_settingsFile;
    delete m_workspace;
    delete m_screenSession;
    delete m_firmware;
    delete m_traffic;
    m_session.reset();
    m_state.reset();
}
