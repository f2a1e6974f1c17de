// The commands that only read: ports, identify, status, watch, alarms.

#include "cli/blockreads.h"
#include "cli/cliconnection.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/console.h"
#include "cli/statejson.h"
#include "cli/textoutput.h"
#include "link/seriallink.h"
#include "views/activealarms.h"
#include "session/devicesession.h"
#include "session/screenpolls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTime>

namespace {

QJsonArray alarmList(const DeviceState &state)
{
    QJsonArray out;
    for (const ActiveAlarm &alarm : allActiveAlarms(state)) {
        out.append(QJsonObject{{QStringLiteral("slot"), alarm.slot},
                               {QStringLiteral("severity"), enumName(alarm.severity)},
                               {QStringLiteral("diagnostic"), alarm.diagnostic},
                               {QStringLiteral("age"), alarm.age}});
    }
    return out;
}

// "critical alarm", "major alarm", "minor alarm" or "no alarm": the highest the unit reports,
// as the window's alarm indicator shows it.
QString highestAlarm(const DeviceState &state)
{
    const AlarmSummary &alarms = state.unit.alarms;
    if (alarms.criticalPresent.value_or(false))
        return QStringLiteral("critical alarm");
    if (alarms.majorPresent.value_or(false))
        return QStringLiteral("major alarm");
    if (alarms.minorPresent.value_or(false))
        return QStringLiteral("minor alarm");
    return QStringLiteral("no alarm");
}

// The --screen index, then the connection.
std::optional<CliError> connectForScreen(const QCommandLineParser &parser, CliConnection &connection, int &screen)
{
    if (auto error = parseScreen(parser, screen))
        return error;
    if (auto error = connectTarget(parser, connection))
        return error;
    connection.waitForDemoReadings();
    return std::nullopt;
}

} // namespace

int runPorts(const QCommandLineParser &parser)
{
    if (!parser.positionalArguments().isEmpty())
        return reportError({CliExit::usage, QStringLiteral("ports takes no arguments")});
    SerialLink serial(qEnvironmentVariable("LIBSERIALPORT_PATH"));
    if (!serial.libraryLoaded())
        return reportError({CliExit::noAnswer, QStringLiteral("the serial port library could not be loaded")});
    const auto names = serial.listPortNames();
    if (names.empty())
        printLine(QStringLiteral("No serial ports."));
    for (const QString &name : names)
        printLine(name + QStringLiteral("  ") + serial.describePort(name).value_or(QStringLiteral("-")));
    return 0;
}

int runIdentify(const QCommandLineParser &parser)
{
    CliConnection connection;
    if (auto error = connectTarget(parser, connection))
        return reportError(*error);
    if (parser.isSet(QStringLiteral("json"))) {
        printJson(QJsonDocument(identityJson(connection.state())));
        return 0;
    }
    // The name is a block of its own, which identification does not read.
    const PolledBlock name[] = {PolledBlock::deviceName};
    if (auto error = readBlocks(connection, name))
        return reportError(*error);
    printLines(textLines(identityText(connection.state())));
    return 0;
}

int runStatus(const QCommandLineParser &parser)
{
    int screen = 0;
    CliConnection connection;
    if (auto error = connectForScreen(parser, connection, screen))
        return reportError(*error);
    const std::span<const PolledBlock> blocks = screenPolls(screen);
    if (auto error = readBlocks(connection, blocks))
        return reportError(*error);
    if (parser.isSet(QStringLiteral("json")))
        printJson(QJsonDocument(stateJson(connection.state())));
    else
        printLines(textLines(recordText(connection.state(), blocks)));
    return 0;
}

int runWatch(const QCommandLineParser &parser)
{
    int screen = 0;
    CliConnection connection;
    if (auto error = connectForScreen(parser, connection, screen))
        return reportError(*error);
    // The first listing is of a full read, as status prints it; then the session polls as the
    // window's screen would. On a terminal the listing is drawn again in place once a second;
    // into a file or a pipe it comes once, then a line per change. Ctrl+C ends the watch between
    // two looks, so the session closes the port on its way out.
    const std::span<const PolledBlock> blocks = screenPolls(screen);
    if (auto error = readBlocks(connection, blocks))
        return reportError(*error);
    const CtrlCWatch ctrlC;
    const bool terminal = stdoutIsTerminal();
    connection.session().showScreen(screen);
    std::optional<std::vector<TextSection>> shown;
    for (;;) {
        if (shown && connection.runUntil([&ctrlC] { return ctrlC.pressed(); }, 1000))
            return 0;
        if (connection.lost())
            return reportError(connection.lostError());
        const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        std::vector<TextSection> now = recordText(connection.state(), blocks);
        if (terminal) {
            // Home and clear the screen, then the whole listing.
            printLines(
                QStringList{QStringLiteral("\x1b[H\x1b[J%1  %2  (Ctrl+C ends)").arg(time, connection.targetName())}
                + textLines(now));
        } else if (!shown) {
            printLines(QStringList{time} + textLines(now));
        } else {
            printLines(changedLines(*shown, now, time));
        }
        shown = std::move(now);
    }
}

int runAlarms(const QCommandLineParser &parser)
{
    CliConnection connection;
    if (auto error = connectTarget(parser, connection))
        return reportError(*error);
    connection.waitForDemoReadings();
    const PolledBlock alarms[] = {PolledBlock::alarms};
    if (auto error = readBlocks(connection, alarms))
        return reportError(*error);
    reportOutcome(highestAlarm(connection.state()));
    if (parser.isSet(QStringLiteral("json")))
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("alarms"), alarmList(connection.state())}}));
    else
        printLines(textLines(alarmsText(connection.state())));
    return 0;
}
