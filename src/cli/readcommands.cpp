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

void printObject(const QJsonObject &object, bool json)
{
    if (json) {
        printLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)).trimmed());
        return;
    }
    for (const QString &line : textLines(object))
        printLine(line);
}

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

// The --screen index, then the connection.
std::optional<CliError> connectForScreen(const QCommandLineParser &parser, CliConnection &connection, int &screen)
{
    if (auto error = parseScreen(parser, screen))
        return error;
    return connectTarget(parser, connection);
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
    printObject(identityJson(connection.state()), parser.isSet(QStringLiteral("json")));
    return 0;
}

int runStatus(const QCommandLineParser &parser)
{
    int screen = 0;
    CliConnection connection;
    if (auto error = connectForScreen(parser, connection, screen))
        return reportError(*error);
    if (auto error = readBlocks(connection, screenPolls(screen)))
        return reportError(*error);
    printObject(stateJson(connection.state()), parser.isSet(QStringLiteral("json")));
    return 0;
}

int runWatch(const QCommandLineParser &parser)
{
    int screen = 0;
    CliConnection connection;
    if (auto error = connectForScreen(parser, connection, screen))
        return reportError(*error);
    // The session polls as the window's screen would; the record is printed once a second.
    // Ctrl+C ends the watch between two prints, so the session closes the port on its way out.
    const CtrlCWatch ctrlC;
    connection.session().showScreen(screen);
    for (;;) {
        if (connection.runUntil([&ctrlC] { return ctrlC.pressed(); }, 1000))
            return 0;
        if (connection.lost())
            return reportError(connection.lostError());
        printLine(QStringLiteral("--- ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        printObject(stateJson(connection.state()), false);
    }
}

int runAlarms(const QCommandLineParser &parser)
{
    CliConnection connection;
    if (auto error = connectTarget(parser, connection))
        return reportError(*error);
    const PolledBlock alarms[] = {PolledBlock::alarms};
    if (auto error = readBlocks(connection, alarms))
        return reportError(*error);
    const QJsonArray list = alarmList(connection.state());
    if (parser.isSet(QStringLiteral("json"))) {
        printObject(QJsonObject{{QStringLiteral("alarms"), list}}, true);
        return 0;
    }
    if (list.isEmpty())
        printLine(noAlarmsText());
    for (const QJsonValue &value : list) {
        const QJsonObject alarm = value.toObject();
        printLine(alarm[QStringLiteral("severity")].toString().leftJustified(9)
                  + alarm[QStringLiteral("diagnostic")].toString() + QStringLiteral("  (")
                  + alarm[QStringLiteral("age")].toString() + QLatin1Char(')'));
    }
    return 0;
}
