// traffic: what goes over the cable, decoded, one line per frame or event until Ctrl+C. The
// session polls as the chosen screen of the window would, so there is traffic to see.

#include "base/qtscheduler.h"
#include "cli/cliconnection.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/console.h"
#include "link/devicelink.h"
#include "session/devicesession.h"
#include "traffic/trafficrecorder.h"

namespace {

QString countersLine(const TrafficCounters &c)
{
    return QStringLiteral("frames in %1, frames out %2, CRC failures %3, resends %4, time-outs %5")
        .arg(c.framesIn)
        .arg(c.framesOut)
        .arg(c.crcFailures)
        .arg(c.resends)
        .arg(c.timeouts);
}

} // namespace

int runTraffic(const QCommandLineParser &parser)
{
    Target target;
    if (auto error = parseTarget(parser, false, target))
        return reportError(*error);
    int screen = 0;
    if (auto error = parseScreen(parser, screen))
        return reportError(*error);

    // Lines are printed as they come; the ring keeps only the newest.
    QtScheduler clock;
    TrafficRecorder recorder(clock, 1);
    const bool raw = parser.isSet(QStringLiteral("raw"));
    recorder.setEntryListener([raw](const TrafficEntry &entry) { printLine(trafficLine(entry, raw)); });
    std::shared_ptr<DeviceLink> link;
    CliConnection connection;
    connection.setLinkOpened([&](const std::shared_ptr<DeviceLink> &opened) {
        link = opened;
        recorder.attach(opened);
    });
    const CtrlCWatch ctrlC;
    std::optional<CliError> failure = connectTarget(parser, connection);
    if (!failure && connection.isDemo()) {
        recorder.detach();
        printLine(QStringLiteral("The demo unit \"%1\" has no cable: there is no traffic to show.").arg(target.name));
        return 0;
    }
    if (!failure) {
        connection.session().showScreen(screen);
        while (!ctrlC.pressed() && !connection.lost())
            connection.runUntil([&ctrlC] { return ctrlC.pressed(); }, 1000);
        if (!ctrlC.pressed() && connection.lost())
            failure = connection.lostError();
    }
    recorder.detach();
    if (link)
        printLine(QStringLiteral("Since the port opened: ") + countersLine(link->trafficCounters()));
    return failure ? reportError(*failure) : 0;
}
