#pragma once

#include "app/workspacepresenter.h"
#include "base/scheduler.h"
#include "model/devicestate.h"
#include "screens/screensession.h"
#include "screens/connectionlog.h"
#include "screens/firmwarepresenter.h"
#include "screens/placepresenter.h"
#include "screens/reportpresenter.h"
#include "screens/settingsfilepresenter.h"
#include "screens/trafficpresenter.h"

#include <QObject>
#include <memory>
#include <QtQmlIntegration>

class ConnectionLog;
class DeviceLink;
class Logbook;
class DeviceSession;

class TransientMessage;

// The per-connection objects, owned by the workspace route: the link (shared with the
// session state), a fresh device record, the session made from the two, and the presenters
// of the workspace and its screens. Deleting the route discards them all.
class WorkspaceRoute : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("per connection")
    Q_PROPERTY(WorkspacePresenter *workspace READ workspace CONSTANT)
    Q_PROPERTY(DeviceState *device READ device CONSTANT)
    // The session's writes for the settings screens.
    Q_PROPERTY(ScreenSession *session READ screenSession CONSTANT)
    // The Firmware tab's presenter: it runs the upgrade's actions, so it lives with the session.
    Q_PROPERTY(FirmwarePresenter *firmware READ firmware CONSTANT)
    // The drawer's value recording and commissioning report.
    Q_PROPERTY(ReportPresenter *report READ report CONSTANT)
    // The drawer's settings files: save, and apply with its page.
    Q_PROPERTY(SettingsFilePresenter *settingsFile READ settingsFile CONSTANT)
    // The traffic view; null for a connection without a cable (the demo).
    Q_PROPERTY(TrafficPresenter *traffic READ traffic CONSTANT)
    // This connection's logbook and the Tools menu's "Take a reading".
    Q_PROPERTY(ConnectionLog *log READ log CONSTANT)
    // The Tools menu's "Place on a line...".
    Q_PROPERTY(PlacePresenter *placement READ placement CONSTANT)
public:
    // logbook: none when nothing is logged; it outlives the route.
    WorkspaceRoute(std::shared_ptr<DeviceLink> link, Scheduler &scheduler, TransientMessage &messages,
                   Logbook *logbook = nullptr, QObject *parent = nullptr);
    ~WorkspaceRoute() override;

    WorkspacePresenter *workspace() const { return m_workspace; }
    DeviceState *device() const { return m_state.get(); }
    DeviceState &state() { return *m_state; }
    DeviceSession &session() { return *m_session; }
    ScreenSession *screenSession() const { return m_screenSession; }
    FirmwarePresenter *firmware() const { return m_firmware; }
    ReportPresenter *report() const { return m_report; }
    SettingsFilePresenter *settingsFile() const { return m_settingsFile; }
    TrafficPresenter *traffic() const { return m_traffic; }
    ConnectionLog *log() const { return m_log; }
    PlacePresenter *placement() const { return m_placement; }

private:
    std::shared_ptr<DeviceLink> m_link;
    std::unique_ptr<DeviceState> m_state;
    std::unique_ptr<DeviceSession> m_session;
    WorkspacePresenter *m_workspace = nullptr;
    ScreenSession *m_screenSession = nullptr;
    FirmwarePresenter *m_firmware = nullptr;
    ReportPresenter *m_report = nullptr;
    SettingsFilePresenter *m_settingsFile = nullptr;
    TrafficPresenter *m_traffic = nullptr;
    ConnectionLog *m_log = nullptr;
    PlacePresenter *m_placement = nullptr;
};
