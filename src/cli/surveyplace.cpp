// survey place and read: a unit placed at a position of a line (one, or several at once on the
// bench), and a placed unit read; each keeps a full read of the unit as its reading in the
// line's open round.

#include "cli/blockreads.h"
#include "cli/cliconnection.h"
#include "cli/clilogbook.h"
#include "cli/command.h"
#include "cli/manyunits.h"
#include "cli/surveycli.h"
#include "cli/surveytext.h"
#include "report/reportjob.h"

#include <algorithm>

namespace surveycli {
namespace {

// After a full read of the unit on the connection: keeps the read's snapshot as the unit's
// reading in its line's open round, and prints the unit's row.
int keepReading(const QCommandLineParser &parser, CliConnection &connection, CliLog &log)
{
    Logbook *logbook = log.logbook();
    // This is the snapshot of the latest read, so fullRead must have succeeded on the same log
    // before this is called.
    const std::optional<qint64> snapshot = log.lastSnapshotId();
    if (!logbook || !snapshot)
        return reportError({CliExit::refused, QStringLiteral("the reading could not be kept in the logbook")});
    // The steps lead from the snapshot to its unit, from the unit to its target (line, round and
    // position), and from there to the stored reading. The unit must therefore have its place on a
    // line before this runs.
    LineSurvey survey(*logbook);
    std::optional<qint64> unitId;
    if (auto error = take(survey.unitOfSnapshot(*snapshot), unitId))
        return reportError(*error);
    ReadingTarget target;
    if (auto error = take(survey.readingTarget(*unitId, technicianOf(parser)), target))
        return reportError(*error);
    qint64 reading = 0;
    // The alarms come from the connection's state as the read left it, while the measured data is
    // referred to by the snapshot's id.
    if (auto error = take(
            survey.addReading(target.round.id, target.position.id, *snapshot, surveyAlarms(connection.state())),
            reading))
        return reportError(*error);
    SurveyReport report;
    SurveyInput input;
    // Fetched after addReading, so that the report built from it takes in the reading just stored.
    if (auto error = take(survey.input(target.line.id, target.round.name), input))
        return reportError(*error);
    report = buildSurveyReport(input);
    QStringList lines{
        QStringLiteral("Reading kept in round \"%1\" of %2.").arg(target.round.name, target.line.lineName().text())};
    // The report covers the whole round; only the rows of this unit's position are printed.
    for (const SurveyRow &row : report.rows) {
        if (row.positionId == target.position.id)
            lines << surveyRowLines(row, report);
    }
    printLines(lines);
    return 0;
}

// Reads every block of every screen the unit offers afresh, as the report does, and logs it.
std::optional<CliError> fullRead(CliConnection &connection, CliLog &log)
{
    ReportJob job(connection.session(), connection.scheduler());
    // Stays empty until the job's callback fills it, which is also the condition that ends
    // runUntil below.
    std::optional<ReportJob::Result> result;
    job.start(QString(), [&result](const ReportJob::Result &finished) { result = finished; });
    connection.runUntil([&result] { return result.has_value(); });
    // runUntil may come back without a result, so readsError is given either the job's reads or
    // nullopt and decides from that and the connection whether the read failed.
    if (auto error = readsError(connection, result ? std::optional(result->reads) : std::nullopt))
        return error;
    // Reached only when readsError reports nothing, so a failed read is not logged as a full one.
    // keepReading later picks up the snapshot through lastSnapshotId().
    log.fullRead();
    return std::nullopt;
}

std::optional<CliError> needsLogbook(const QCommandLineParser &parser, const char *action)
{
    // A reading exists only as an entry in the logbook, so --no-log contradicts the command. The
    // callers ask this before any port is opened; action only fills the message, so "read" gives
    // "survey read keeps its reading...".
    if (parser.isSet(noLogOption()))
        return CliError{CliExit::usage, QStringLiteral("survey %1 keeps its reading in the logbook: leave out --no-log")
                                            .arg(QLatin1String(action))};
    return std::nullopt;
}

// Opens the unit (the port, or --demo) and its logbook; an error when nothing can be logged.
std::optional<CliError> openLogged(const QCommandLineParser &parser, const QString &port, CliConnection &connection,
                                   std::unique_ptr<CliLog> &log)
{
    // With --demo the option's own value takes the place of the port, and the flag tells open
    // which of the two it was given.
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (auto error = connection.open(demo ? parser.value(QStringLiteral("demo")) : port, demo))
        return error;
    // Built on the connection, so it has to come after a successful open. The caller owns the log
    // through the reference, and it is set even when the refusal below is returned.
    log = std::make_unique<CliLog>(parser, connection);
    if (!log->logging())
        return CliError{CliExit::refused, QStringLiteral("the logbook cannot be written, so no reading can be kept")};
    return std::nullopt;
}

// "PORT=METRES[:PLACE]" of the bench form.
struct BenchPlace
{
    // Never empty: benchPlace turns away a word that starts with "=".
    QString port;
    // The text as typed; benchPlace does not check that it is a number, parseMetres does that
    // later.
    QString metres;
    // Empty when the word has no colon or nothing after it; both count as no place given.
    QString place;
};

// Splits at the first "=" and then at the first colon after it: "COM3=12.5:north:2" gives port
// COM3, metres 12.5 and place "north:2". runPlace also uses it merely to tell the bench form from
// a plain port.
std::optional<BenchPlace> benchPlace(const QString &word)
{
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    // Covers both a missing "=" (-1) and an empty port before it (0).
    if (equals <= 0)
        return std::nullopt;
    BenchPlace out{word.left(equals), word.mid(equals + 1), {}};
    const qsizetype colon = out.metres.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // The place has to be taken before the next line shortens metres, or the text after the
        // colon would be lost.
        out.place = out.metres.mid(colon + 1);
        out.metres = out.metres.left(colon);
    }
    return out;
}

// A line that has rounds but none open takes no reading: said before any port opens.
std::optional<CliError> checkOpenRound(const QCommandLineParser &parser, const LineName &name)
{
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToRead(parser, logbook))
        return error;
    // No logbook means no line and no rounds, so nothing stands in the way; a line not yet known
    // passes below for the same reason.
    if (!logbook)
        return std::nullopt;
    LineSurvey survey(*logbook);
    std::optional<SurveyLine> line;
    if (auto error = take(survey.findLine(name), line))
        return error;
    if (!line)
        return std::nullopt;
    std::vector<SurveyRound> rounds;
    if (auto error = take(survey.rounds(line->id), rounds))
        return error;
    // A line without any rounds passes too. With rounds A closed and B open the line passes; with
    // A and B both closed it is refused.
    if (rounds.empty() || std::any_of(rounds.begin(), rounds.end(), [](const SurveyRound &r) { return r.isOpen(); }))
        return std::nullopt;
    // "%1" stands twice in the text, and the single arg call fills both.
    return CliError{CliExit::refused, QStringLiteral("no round of %1 is open: open one first (survey round open %1 "
                                                     "NAME); no port was opened")
                                          .arg(line->lineName().text())};
}

const Command &surveyCommand()
{
    // Iterates by reference so that the entry of commands() itself is returned, not a copy that
    // would end with the loop.
    for (const Command &command : commands()) {
        if (qstrcmp(command.name, "survey") == 0)
            return command;
    }
    // Holds only as long as commands() has an entry named "survey"; renaming that entry means
    // changing the string above as well.
    Q_UNREACHABLE();
}

// survey place --line SITE/LINE PORT=METRES[:PLACE]...: each unit on a thread of its own.
int runBenchPlace(const QCommandLineParser &parser, const QStringList &args)
{
    // Each word is turned into the arguments of a single-unit place command. "COM3=12.5:north"
    // becomes --line SITE/LINE --position 12.5 --place north -- place COM3, so every unit then
    // goes through the one-port path of runPlace.
    std::vector<UnitRun> runs;
    QStringList shared{QStringLiteral("--line"), parser.value(QStringLiteral("line"))};
    // Only the options named here, besides --line, are handed on. A further option of the place
    // command reaches the units' runs only if it is added to this list.
    for (const char *option : {"logbook", "technician"}) {
        if (parser.isSet(QString::fromLatin1(option)))
            shared << QStringLiteral("--") + QLatin1String(option) << parser.value(QString::fromLatin1(option));
    }
    QStringList ports;
    for (const QString &word : args) {
        const auto place = benchPlace(word);
        if (!place)
            return reportError({CliExit::usage, QStringLiteral("\"%1\" is not PORT=METRES[:PLACE]").arg(word)});
        // Parsed only to refuse a bad value early; the run is given the text as typed and parses
        // it again.
        double metres = 0;
        if (auto error = parseMetres(place->metres, metres))
            return reportError(*error);
        if (ports.contains(place->port))
            return reportError({CliExit::usage, QStringLiteral("the port %1 is given twice").arg(place->port)});
        ports << place->port;
        QStringList arguments = shared;
        arguments << QStringLiteral("--position") << place->metres;
        if (!place->place.isEmpty())
            arguments << QStringLiteral("--place") << place->place;
        // The "--" ends the options, so a port name that begins with a dash is still read as a
        // plain argument.
        arguments << QStringLiteral("--") << QStringLiteral("place") << place->port;
        runs.push_back({place->port, arguments});
    }
    // Two units to one position would replace each other: refused before any port opens.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            // Compared as numbers, so 12.5 and 12.50 clash although their texts differ. args[i]
            // belongs to runs[i] because the loop above adds exactly one run per word or returns.
            if (benchPlace(args[qsizetype(i)])->metres.toDouble() == benchPlace(args[qsizetype(j)])->metres.toDouble())
                return reportError(
                    {CliExit::usage,
                     QStringLiteral("%1 and %2 are given the same position").arg(runs[i].port, runs[j].port)});
        }
    }
    if (auto error = needsLogbook(parser, "place"))
        return reportError(*error);
    {
        // Made (with its site) once, before the units' threads meet it.
        std::unique_ptr<Logbook> logbook;
        // The logbook opened here is closed at the end of this block, before the units' runs
        // start.
        SurveyLine line;
        if (auto error = openWithMadeLine(parser, parser.value(QStringLiteral("line")), logbook, line))
            return reportError(*error);
        // Comes after the line is made; a line made just now has no rounds and so passes.
        if (auto error = checkOpenRound(parser, line.lineName()))
            return reportError(*error);
    }
    return runUnitsAtOnce(surveyCommand(), runs, false);
}

} // namespace

int runPlace(const QCommandLineParser &parser, const QStringList &args)
{
    if (!parser.isSet(QStringLiteral("line")))
        return reportError({CliExit::usage, QStringLiteral("survey place needs --line SITE/LINE (see survey --help)")});
    const bool demo = parser.isSet(QStringLiteral("demo"));
    // The first word alone chooses the form. A later word that does not fit is refused in
    // runBenchPlace, and with --demo the bench form is not considered.
    if (!demo && !args.isEmpty() && benchPlace(args.first())) {
        if (parser.isSet(QStringLiteral("position")) || parser.isSet(QStringLiteral("place")))
            return reportError({CliExit::usage, QStringLiteral("give PORT=METRES[:PLACE] or one PORT with --position, "
                                                               "not both")});
        return runBenchPlace(parser, args);
    }
    // The demo unit needs no port, so any argument beside --demo is refused.
    if (args.size() != (demo ? 0 : 1))
        return reportError({CliExit::usage, QStringLiteral("survey place takes one PORT and --position METRES, or "
                                                           "PORT=METRES[:PLACE]... (see survey --help)")});
    if (!parser.isSet(QStringLiteral("position")))
        return reportError({CliExit::usage, QStringLiteral("survey place needs --position METRES")});
    double metres = 0;
    if (auto error = parseMetres(parser.value(QStringLiteral("position")), metres))
        return reportError(*error);
    LineName name;
    if (auto error = parseLine(parser.value(QStringLiteral("line")), name))
        return reportError(*error);
    if (auto error = needsLogbook(parser, "place"))
        return reportError(*error);
    // The last check that can be made without the unit. From here on a port is opened and a full
    // read is spent.
    if (auto error = checkOpenRound(parser, name))
        return reportError(*error);

    // Declared before log so that it is destroyed after it, since the log is built on this
    // connection.
    CliConnection connection;
    std::unique_ptr<CliLog> log;
    if (auto error = openLogged(parser, args.value(0), connection, log))
        return reportError(*error);
    // Read before the line, the position and the placement are touched: a read that fails leaves
    // none of them made or changed.
    if (auto error = fullRead(connection, *log))
        return reportError(*error);
    LineSurvey survey(*log->logbook());
    bool created = false;
    SurveyLine line;
    if (auto error = take(survey.ensureLine(name, &created), line))
        return reportError(*error);
    SurveyPosition position;
    // Without --place the value is an empty string, and ensurePosition is still called with it.
    if (auto error = take(survey.ensurePosition(line.id, metres, parser.value(QStringLiteral("place"))), position))
        return reportError(*error);
    std::optional<qint64> unitId;
    // The unit is found through the snapshot the read has just logged, so the placement and the
    // reading concern the same unit.
    if (auto error = take(survey.unitOfSnapshot(log->lastSnapshotId().value_or(0)), unitId))
        return reportError(*error);
    if (!unitId)
        return reportError({CliExit::refused, QStringLiteral("the reading could not be kept in the logbook")});
    PlaceOutcome outcome;
    // Must come before keepReading, which asks for the unit's reading target and so depends on
    // where the unit now stands.
    if (auto error = take(survey.placeUnit(*unitId, position.id), outcome))
        return reportError(*error);
    QStringList lines;
    if (created)
        lines << QStringLiteral("Made the line %1.").arg(line.lineName().text());
    // Both sentences take the same three values in the same order: serial, position, line. A
    // change to one has to keep that order for the arg call below.
    QString placed = outcome.alreadyThere ? QStringLiteral("%1 stands at %2 on %3 already.")
                                          : QStringLiteral("%1 placed at %2 on %3.");
    lines << placed.arg(outcome.placement.serial,
                        surveyMetresText(position.metres)
                            + (position.place.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(position.place)),
                        line.lineName().text());
    // Independent of the replaced case below: a unit moved onto an occupied position prints both
    // sentences.
    if (outcome.movedFrom) {
        QString from = surveyMetresText(outcome.movedFrom->metres);
        // The old line is named only when it differs from the new one; a move along the same line
        // gives just the metres.
        if (outcome.movedFrom->lineId != line.id) {
            std::optional<SurveyLine> other;
            // take returns an error or nothing, so "!take" means success. A failure here only
            // leaves the line's name out of the message, because the unit has already been placed.
            if (!take(survey.line(outcome.movedFrom->lineId), other) && other)
                from += QStringLiteral(" of ") + other->lineName().text();
        }
        lines << QStringLiteral("It was moved from %1; that position keeps its readings.").arg(from);
    }
    if (outcome.replaced)
        lines << QStringLiteral("It replaces %1, whose readings the position keeps.").arg(outcome.replaced->serial);
    printLines(lines);
    // The connection is still needed here for the alarms. The exit code is that of keeping the
    // reading, so it can report an error although the placement is done and printed.
    return keepReading(parser, connection, *log);
}

int runRead(const QCommandLineParser &parser, const QStringList &args)
{
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (args.size() != (demo ? 0 : 1))
        return reportError({CliExit::usage, QStringLiteral("survey read takes PORT (see survey --help)")});
    if (auto error = needsLogbook(parser, "read"))
        return reportError(*error);
    // As in runPlace, the connection comes first so that it outlives the log.
    CliConnection connection;
    std::unique_ptr<CliLog> log;
    if (auto error = openLogged(parser, args.value(0), connection, log))
        return reportError(*error);
    {
        // Refused before the read when the unit has no place: nothing to keep it in.
        LineSurvey survey(*log->logbook());
        std::optional<LoggedUnit> unit;
        // No full read has run yet, so the unit is looked up by the serial number from the
        // connection, not by a snapshot as in runPlace.
        const QString serial = connection.state().unit.identity.serialNumber.value_or(QString());
        if (auto error = take(log->logbook()->findUnit(serial), unit))
            return reportError(*error);
        std::optional<SurveyPlacement> placement;
        // A unit the logbook does not know leaves placement empty and meets the same refusal as a
        // known unit without a place.
        if (unit) {
            if (auto error = take(survey.placementOf(unit->id), placement))
                return reportError(*error);
        }
        if (!placement)
            return reportError(
                {CliExit::refused, QStringLiteral("%1 has no place on a line yet: place it first (survey place PORT "
                                                  "--line SITE/LINE --position METRES)")
                                       .arg(serial)});
    }
    if (auto error = fullRead(connection, *log))
        return reportError(*error);
    // Nothing is placed or moved by this command; the reading goes to the position where the unit
    // already stands.
    return keepReading(parser, connection, *log);
}

} // namespace surveycli
