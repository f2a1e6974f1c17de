/*
 * Runs one command on several serial ports at the same time and sums up the results. The calling
 * thread first checks the options, chooses the ports and asks for consent where needed; a case for
 * the ordinary single-unit path is handed back as an empty optional. Each port then gets a thread
 * with its own parser and captured output, and the finished result travels through a locked queue
 * to the calling thread, which does the printing. Units are therefore shown in the order they
 * finish, followed by the summary, the full errors and the worst exit code.
 */
#include "manyunits.h"

#include "cli/cliconnection.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/portarguments.h"
#include "cli/unitfiles.h"
#include "cli/unitsummary.h"
#include "cli/unitthread.h"
#include "link/seriallink.h"
#include "session/channelrouter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// A command must be listed here to get both the options for several ports and the run on several
// units; the names are compared with Command::name.
const char *const kPortCommands[] = {"identify", "status", "alarms", "set",   "settings",
                                     "upgrade",  "reboot", "report", "record"};

// Options whose file each unit writes: with several units they must name a unit's value.
const char *const kWrittenFiles[] = {"pdf", "csv", "json"};

bool hasOption(const Command &command, const QString &name)
{
    // An option can have several names, and a match on any of them counts.
    return std::any_of(command.options.begin(), command.options.end(),
                       [&name](const QCommandLineOption &option) { return option.names().contains(name); });
}

bool takesValue(const Command &command, const QString &name)
{
    // An option without a value name is a plain switch. This tells a --json that names a file from
    // a --json that only selects the output form.
    return std::any_of(command.options.begin(), command.options.end(), [&name](const QCommandLineOption &option) {
        return option.names().contains(name) && !option.valueName().isEmpty();
    });
}

struct Finished
{
    UnitOutcome outcome;
    CapturedOutput output;
};

// The finished units, handed from their threads to the one that prints.
class FinishedQueue
{
public:
    // Called from the units' threads. The result is taken by value and moved in, so the thread
    // keeps no hold on what the printing thread will read.
    void push(Finished finished)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_items.push_back(std::move(finished));
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex. One wake-up is enough because a single thread pops.
        m_ready.notify_one();
    }
    // Blocks until a unit is finished, so it must be called no more often than there are pushes to
    // come; one call too many would wait forever.
    Finished pop()
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping and after each wake-up, which covers a result
        // pushed before the wait began as well as a wake-up without cause.
        m_ready.wait(lock, [this] { return !m_items.empty(); });
        Finished out = std::move(m_items.front());
        m_items.pop_front();
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Finished> m_items;
};

// One unit's run of the command, on the calling thread, with its output kept.
Finished runOne(const Command &command, const QStringList &arguments, const QString &port)
{
    Finished finished;
    finished.outcome.port = port;
    QElapsedTimer clock;
    clock.start();
    {
        // Opened before the parsing, so that a parse error is kept with the unit's output like the
        // command's own messages. The block ends the capture before the output is read below.
        const OutputCapture capture(finished.output);
        QCommandLineParser parser;
        // The parser skips its first argument as the program's name, and the unit's arguments do
        // not hold one, so it is put in front here.
        if (auto error = parseCommandLine(command, QStringList{QStringLiteral("tarnwell-cli")} + arguments, parser))
            finished.outcome.exitCode = reportError(*error);
        else
            finished.outcome.exitCode = command.run(parser);
    }
    finished.outcome.seconds = double(clock.elapsed()) / 1000.0;
    // The identity belongs to the thread, so this has to run on the thread that ran the command.
    // Without one, the family and serial keep their initial values.
    if (const std::optional<IdentifiedUnit> unit = identifiedOnThisThread()) {
        finished.outcome.identified = true;
        finished.outcome.family = unit->family;
        finished.outcome.serial = unit->serial;
    }
    finished.outcome.stopped = ctrlCPressed();
    // value(0) gives an empty string when the command reported no error, where at(0) would need a
    // check first.
    finished.outcome.error = finished.output.errors.value(0);
    // The short result for the summary: the command's outcome on exit code 0, otherwise its first
    // brief, or an empty string if it left none.
    finished.outcome.brief = finished.outcome.exitCode == 0 ? finished.output.outcome : finished.output.briefs.value(0);
    return finished;
}

// Asks before the ports are opened: what a port's device does with bytes is not known.
bool confirmedOnTerminal(const QStringList &ports, SerialLink &serial)
{
    QStringList lines{QStringLiteral("Ports to open:")};
    for (const QString &port : ports)
        lines << QStringLiteral("  ") + port + QStringLiteral("  ")
                     + serial.describePort(port).value_or(QStringLiteral("-"));
    printLines(lines);
    std::fputs(qPrintable(QStringLiteral("Open these %1 ports? [y/N] ").arg(ports.size())), stdout);
    // The question ends without a line break, so it could stay in the buffer while the program
    // already waits for the answer.
    std::fflush(stdout);
    char answer[64] = {};
    // End of input counts as no.
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    // Trimming removes the line break that fgets keeps, so " YES" followed by Enter becomes "yes".
    // Just Enter leaves an empty word, which is the default no.
    const QByteArray word = QByteArray(answer).trimmed().toLower();
    return word == "y" || word == "yes";
}

std::optional<CliError> checkTimeout(const QCommandLineParser &parser)
{
    if (!parser.isSet(QStringLiteral("timeout")))
        return std::nullopt;
    bool ok = false;
    const double seconds = parser.value(QStringLiteral("timeout")).toDouble(&ok);
    if (!ok || seconds <= 0 || seconds > 3600)
        return CliError{CliExit::usage, QStringLiteral("--timeout takes a number of seconds above 0")};
    // Set through the class and not for one connection, so it has to happen before the units'
    // threads start. 2.5 seconds become 2500 ms.
    CliConnection::setIdentifyTimeoutMs(int(seconds * 1000));
    return std::nullopt;
}

// The ports the command line names; an error when it names them wrongly.
std::optional<CliError> chosenPorts(const Command &command, const QCommandLineParser &parser, SerialLink &serial,
                                    QStringList &out)
{
    QStringList listed;
    for (const QString &name : serial.listPortNames())
        listed << name;
    // The listed ports are passed along to help tell ports from the command's other arguments.
    const QStringList given = portArguments(command, parser.positionalArguments(), listed);
    if (!parser.isSet(QStringLiteral("all-ports"))) {
        out = given;
        out.removeDuplicates(); // a port opens once
        return std::nullopt;
    }
    if (!given.isEmpty())
        return CliError{CliExit::usage, QStringLiteral("give ports or --all-ports, not both")};
    // Without --match this is empty, and every description contains an empty text, so all listed
    // ports are chosen.
    const QString match = parser.value(QStringLiteral("match"));
    for (const QString &port : listed) {
        // A port without a description is treated as having an empty one: it is kept when there is
        // no --match and dropped when there is.
        if (serial.describePort(port).value_or(QString()).contains(match, Qt::CaseInsensitive))
            out << port;
    }
    if (out.isEmpty())
        return CliError{CliExit::usage, match.isEmpty()
                                            ? QStringLiteral("there are no serial ports")
                                            : QStringLiteral("no port's description holds \"%1\"").arg(match)};
    if (parser.isSet(QStringLiteral("yes")))
        return std::nullopt;
    // Input from a pipe or a file must not be read as consent, so without a terminal the run ends
    // here unless --yes was given.
    if (!stdinIsTerminal())
        return CliError{CliExit::usage,
                        QStringLiteral("no terminal to confirm the ports on; pass --yes to open them without asking")};
    if (!confirmedOnTerminal(out, serial))
        return CliError{CliExit::declined, QStringLiteral("no port was opened")};
    return std::nullopt;
}

// The folder a file pattern writes into must be there before any unit is read: otherwise every
// unit would be worked on, then fail at its end. A folder named by a unit's value is the unit's
// own to find.
std::optional<CliError> checkFolder(const QString &pattern, const QString &what)
{
    // For "out/{serial}.pdf" this is "out"; for a bare "{serial}.pdf" it is ".", the current
    // folder.
    const QString folder = QFileInfo(pattern).path();
    if (namesAUnitValue(folder))
        return std::nullopt;
    // isDir is false both for a missing path and for a plain file of that name, so both end in the
    // first error.
    const QFileInfo info(folder);
    if (!info.isDir())
        return CliError{CliExit::usage,
                        QStringLiteral("%1 \"%2\": there is no folder \"%3\"; make it first (no port was opened)")
                            .arg(what, pattern, QDir::toNativeSeparators(folder))};
    if (!info.isWritable())
        return CliError{CliExit::usage,
                        QStringLiteral("%1 \"%2\": the folder \"%3\" cannot be written to (no port was opened)")
                            .arg(what, pattern, QDir::toNativeSeparators(folder))};
    return std::nullopt;
}

std::optional<CliError> checkFilePatterns(const Command &command, const QCommandLineParser &parser)
{
    // Only --all-ports gets this far with --demo; without it, runOnSeveralUnits has already handed
    // the demo unit to the single-unit path.
    if (parser.isSet(QStringLiteral("demo")))
        return CliError{CliExit::usage, QStringLiteral("--demo is one unit; give it without ports")};
    for (const char *name : kWrittenFiles) {
        const QString option = QString::fromLatin1(name);
        // A --json that is only a switch writes no file and is passed over, as is an option the
        // command does not have.
        if (!takesValue(command, option) || !parser.isSet(option))
            continue;
        if (!namesAUnitValue(parser.value(option)))
            return CliError{CliExit::usage,
                            QStringLiteral("several units would write one file: give --%1 a name with {serial}, "
                                           "{port} or {name} in it")
                                .arg(option)};
        if (auto error = checkFolder(parser.value(option), QStringLiteral("--") + option))
            return error;
    }
    // settings save PORT... FILE: the file is the last argument.
    const QStringList positional = parser.positionalArguments();
    // In "settings save COM3 COM4 {serial}.ini" the last argument is the pattern. The test for
    // "save" also proves the list is not empty, which constLast needs.
    if (qstrcmp(command.name, "settings") == 0 && positional.value(0) == QLatin1String("save")) {
        if (!namesAUnitValue(positional.constLast()))
            return CliError{CliExit::usage, QStringLiteral("several units would write one file: give the settings "
                                                           "file a name with {serial}, {port} or {name} in it")};
        if (auto error = checkFolder(positional.constLast(), QStringLiteral("the settings file")))
            return error;
    }
    return std::nullopt;
}

} // namespace

bool takesSeveralPorts(const Command &command)
{
    return std::any_of(std::begin(kPortCommands), std::end(kPortCommands),
                       [&command](const char *name) { return qstrcmp(name, command.name) == 0; });
}

std::vector<QCommandLineOption> severalPortsOptions(const Command &command)
{
    if (!takesSeveralPorts(command))
        return {};
    // The times in the help text are worked out from the constants in milliseconds, so the text
    // follows when those change.
    std::vector<QCommandLineOption> out{
        {QStringLiteral("all-ports"), QStringLiteral("Work on every port \"ports\" lists (asks first, unless --yes).")},
        {QStringLiteral("match"), QStringLiteral("With --all-ports: only the ports whose description holds TEXT."),
         QStringLiteral("TEXT")},
        {QStringLiteral("timeout"),
         QStringLiteral("Seconds a port's device has to identify as a unit, with one port or several (default "
                        "%1). A device that sends nothing at all is given up after %2 s of silence, as the "
                        "window ends a connection whose unit falls silent.")
             .arg(CliConnection::kIdentifyMs / 1000)
             .arg(ChannelRouter::kSilenceMs / 1000),
         QStringLiteral("SECONDS")}};
    // The parser refuses a second option of the same name, so --yes and --json are added only
    // where the command has none of its own.
    if (!hasOption(command, QStringLiteral("yes")))
        out.push_back({QStringLiteral("yes"), QStringLiteral("Open the ports of --all-ports without asking.")});
    if (!hasOption(command, QStringLiteral("json")))
        out.push_back({QStringLiteral("json"), QStringLiteral("With several units: the summary as one JSON array.")});
    return out;
}

std::optional<int> runOnSeveralUnits(const Command &command, const QCommandLineParser &parser,
                                     const QStringList &arguments)
{
    // An empty result tells the caller to run the command the ordinary way; a number is the exit
    // code of a run that is already over.
    if (!takesSeveralPorts(command))
        return std::nullopt;
    // Done before the ports are counted, because the timeout also holds when the command goes on
    // with a single port.
    if (auto error = checkTimeout(parser))
        return reportError(*error);
    const bool all = parser.isSet(QStringLiteral("all-ports"));
    if (parser.isSet(QStringLiteral("match")) && !all)
        return reportError({CliExit::usage, QStringLiteral("--match narrows --all-ports; give --all-ports too")});
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (!all && (demo || parser.positionalArguments().size() < 2))
        return std::nullopt; // one unit, or not a port at all
    // Before --all-ports asks which ports to open.
    if (all) {
        if (auto error = checkFilePatterns(command, parser))
            return reportError(*error);
    }
    QStringList ports;
    {
        // This link is only for listing and describing ports; the block closes it before any
        // unit's thread starts.
        SerialLink serial(qEnvironmentVariable("LIBSERIALPORT_PATH"));
        if (!serial.libraryLoaded())
            return reportError({CliExit::noAnswer, QStringLiteral("the serial port library could not be loaded")});
        if (auto error = chosenPorts(command, parser, serial, ports))
            return reportError(*error);
    }
    // Named ports that come down to fewer than two go the ordinary way. --all-ports stays here
    // even with one match, so the form of its output does not depend on how many ports were found.
    if (ports.size() < 2 && !all)
        return std::nullopt;
    // Named ports are checked only now that there are known to be several: a single port may write
    // to a file with a fixed name.
    if (!all) {
        if (auto error = checkFilePatterns(command, parser))
            return reportError(*error);
    }

    // Where the command's own --json takes a file, it keeps that meaning and the summary stays a
    // table.
    const bool json = parser.isSet(QStringLiteral("json")) && !takesValue(command, QStringLiteral("json"));
    std::vector<UnitRun> runs;
    for (const QString &port : ports)
        runs.push_back({port, oneUnitArguments(command, arguments, ports, port)});
    return runUnitsAtOnce(command, runs, json);
}

int runUnitsAtOnce(const Command &command, const std::vector<UnitRun> &runs, bool json)
{
    // The serial library is loaded here first, before the units' threads: Qt counts a first load
    // made by several threads at once more than once, and then never lets go of its record of the
    // library.
    if (!SerialLink(qEnvironmentVariable("LIBSERIALPORT_PATH")).libraryLoaded())
        return reportError({CliExit::noAnswer, QStringLiteral("the serial port library could not be loaded")});
    // Ctrl+C now stops the units' commands instead of ending the program under them.
    const CtrlCWatch ctrlC;
    // Declared before the threads that refer to it, so it is destroyed after them.
    FinishedQueue finished;
    std::vector<std::unique_ptr<UnitThread>> threads;
    for (const UnitRun &run : runs) {
        // The run is copied into the thread's function; the command and the queue are only
        // referred to, which holds because the threads are joined before this function returns.
        threads.push_back(std::make_unique<UnitThread>(
            [&command, &finished, run] { finished.push(runOne(command, run.arguments, run.port)); }));
    }
    std::vector<UnitOutcome> outcomes;
    std::vector<QJsonValue> outputs;
    std::vector<QStringList> errors;
    // The index only counts results, one pop for each thread; the unit that comes out is the next
    // one finished, not the one started at that position.
    for (std::size_t i = 0; i < threads.size(); ++i) {
        Finished unit = finished.pop();
        // Text can be printed as soon as a unit is done, but the outputs for JSON are collected
        // because they go out as one array at the end.
        if (json)
            outputs.push_back(outputJson(unit.output.out));
        else
            printLines(unitLines(unit.outcome, unit.output.out));
        // Moved only after the printing above has used it. Outcomes, errors and, with JSON,
        // outputs are filled in step, so the same index means the same unit in each.
        outcomes.push_back(std::move(unit.outcome));
        errors.push_back(std::move(unit.output.errors));
    }
    // All results are in by now, so this waits only for the threads to wind down.
    for (const std::unique_ptr<UnitThread> &thread : threads)
        thread->join();
    if (json)
        printLine(summaryJson(outcomes, outputs));
    else
        printLines(summaryTable(outcomes));
    // The table says each unit's result in a few words; what went wrong follows it in full.
    const QStringList details = errorDetails(outcomes, errors);
    if (!details.isEmpty())
        printErrorLines(details);
    return worstExitCode(outcomes);
}
