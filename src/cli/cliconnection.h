#pragma once

#include "base/qtscheduler.h"
#include "cli/cliexit.h"
#include "model/devicestate.h"
#include "session/modelcontrollererror.h"

#include <functional>
#include <memory>
#include <optional>

class DeviceLink;
class DeviceSession;
class SerialLink;

// One connection of the tool: a serial port (through the LIBSERIALPORT_PATH library) or a
// demo unit, its DeviceState and the DeviceSession the window would run on it. The commands
// wait on it with a running event loop.
class CliConnection
{
public:
    // How long a unit may take to be identified (one port or several alike), and an operation
    // to finish. A port whose device sends nothing ends sooner, as every connection does after
    // the session's silence (ChannelRouter::kSilenceMs).
    static constexpr int kIdentifyMs = 15'000;
    static constexpr int kOperationMs = 20'000;
    // Replaces kIdentifyMs for every connection opened after (--timeout). Set before any
    // connection opens.
    static void setIdentifyTimeoutMs(int ms);
    static int identifyTimeoutMs();

    CliConnection();
    ~CliConnection();

    // Opens the port (or, with demo, the demo model named by target) and waits until the
    // unit is identified.
    std::optional<CliError> open(const QString &target, bool demo);
    // A demo unit's readings come with its simulator's first tick, after its identity: waits
    // for them, as the window's screens show them. Nothing to wait for on a real unit.
    void waitForDemoReadings();

    // Runs on the open link before the session starts on it (the traffic command listens there
    // from the first frame on).
    void setLinkOpened(std::function<void(const std::shared_ptr<DeviceLink> &)> hook)
    {
        m_linkOpened = std::move(hook);
    }

    DeviceState &state() { return m_state; }
    DeviceSession &session() { return *m_session; }
    bool isDemo() const { return m_demo; }
    // The port's name, or the demo model's.
    const QString &targetName() const { return m_target; }
    Scheduler &scheduler() { return m_scheduler; }
    // The link went down after it had been opened.
    bool lost() const;

    // Runs the event loop until ready() holds, the link is lost or timeoutMs pass; true when ready.
    bool runUntil(const std::function<bool()> &ready, int timeoutMs = kOperationMs);
    // Runs a session operation and waits for its result; nullopt when the link fell or no
    // result came in time.
    std::optional<TwModelControllerError> run(
        const std::function<void(std::function<void(TwModelControllerError)>)> &operation);

    // The error for a link that fell or a unit that stopped answering.
    CliError lostError() const;

    // A per-unit file name pattern filled from this unit (see fillFilePattern).
    QString filePath(const QString &pattern) const;

private:
    std::optional<CliError> openSerial(const QString &port);
    std::optional<CliError> waitForIdentity();

    QtScheduler m_scheduler;
    DeviceState m_state;
    QString m_target;
    bool m_demo = false;
    std::unique_ptr<SerialLink> m_serial;
    std::shared_ptr<DeviceLink> m_link;
    std::unique_ptr<DeviceSession> m_session;
    std::function<void(const std::shared_ptr<DeviceLink> &)> m_linkOpened;
};

// What the last connection on this thread learnt of its unit, for the summary of several units.
struct IdentifiedUnit
{
    QString family;
    QString serial;
    QString name;
};
std::optional<IdentifiedUnit> identifiedOnThisThread();
