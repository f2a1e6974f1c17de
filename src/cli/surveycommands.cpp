// survey: the line survey. Lines of a site with their positions, the units placed along them,
// the rounds in which they are read, the limits of a line's values, and the report of a round.

#include "cli/cliconnection.h"
#include "cli/clilogbook.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/blockreads.h"
#include "cli/manyunits.h"
#include "cli/surveytext.h"
#include "logbook/survey.h"
#include "logbook/surveyfiles.h"
#include "report/reportjob.h"
#include "reportpdf/surveyreportpdf.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <mutex>

// Named apart from the log commands, which share this file's unity batch.
namespace surveycli {
namespace {

// Used for a missing action and for an unknown one; a new action needs its word here as well as
// its branch in run.
const QString kUsage = QStringLiteral(
    "give lines, show, line, place, read, round, baseline, limits or report (see survey --help)");

// The indented form ends in a newline, which is trimmed so that printLine alone ends the output.
void printJson(const QJsonDocument &document)
{
    printLine(QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed());
}

// Splits a logbook result into the error to report or the value in out, which stays untouched on
// an error. Where T is itself an optional, "not found" is a success with an empty value, so the
// caller must test for it separately.
template <typename T>
std::optional<CliError> take(LogbookResult<T> result, T &out)
{
    if (auto *error = std::get_if<LogbookError>(&result))
        return CliError{CliExit::refused, error->message};
    out = std::move(std::get<T>(result));
    return std::nullopt;
}

// The counterpart of take for logbook calls that return no value, with the same exit code for a
// refusal.
std::optional<CliError> check(const std::optional<LogbookError> &error)
{
    if (error)
        return CliError{CliExit::refused, error->message};
    return std::nullopt;
}

// The logbook to read; a missing file is an empty logbook (nullptr, no error).
std::optional<CliError> openToRead(const QCommandLineParser &parser, std::unique_ptr<Logbook> &out)
{
    auto opened = Logbook::open(logbookPath(parser), Logbook::Access::existing);
    if (auto *error = std::get_if<LogbookError>(&opened)) {
        // Only a missing file counts as empty. Any other failure has to reach the user, or a
        // logbook that cannot be opened would look like one without lines.
        if (error->kind == LogbookError::Kind::missing)
            return std::nullopt;
        return CliError{CliExit::refused, error->message};
    }
    out = std::move(std::get<std::unique_ptr<Logbook>>(opened));
    return std::nullopt;
}

// The logbook to change: created when missing; one that is not a logbook is refused, untouched.
std::optional<CliError> openToWrite(const QCommandLineParser &parser, std::unique_ptr<Logbook> &out)
{
    auto opened = Logbook::open(logbookPath(parser), Logbook::Access::write);
    if (auto *error = std::get_if<LogbookError>(&opened))
        return CliError{CliExit::refused, error->message};
    out = std::move(std::get<std::unique_ptr<Logbook>>(opened));
    return std::nullopt;
}

// Malformed text is a usage error; a well-formed name that the logbook does not hold is a refusal,
// and findLine reports that one.
std::optional<CliError> parseLine(const QString &text, LineName &out)
{
    const auto name = parseLineName(text);
    if (!name)
        return CliError{CliExit::usage,
                        QStringLiteral("\"%1\" does not name a line: give SITE/LINE (\"Tunnel-A/North\")").arg(text)};
    out = *name;
    return std::nullopt;
}

// The line of that name, which must be in the logbook.
std::optional<CliError> findLine(Logbook *logbook, const QCommandLineParser &parser, const QString &text,
                                 SurveyLine &out)
{
    // Parsed before the logbook is looked at, so a malformed name is a usage error even when there
    // is no logbook.
    LineName name;
    if (auto error = parseLine(text, name))
        return error;
    std::optional<SurveyLine> line;
    // Without a logbook the line stays empty and ends in the same "no line" message. Callers rely
    // on this: once findLine has succeeded, their logbook pointer is not null and they dereference
    // it without a test.
    if (logbook) {
        LineSurvey survey(*logbook);
        if (auto error = take(survey.findLine(name), line))
            return error;
    }
    if (!line)
        return CliError{CliExit::refused, QStringLiteral("no line %1 in the logbook %2 (survey lines lists them)")
                                              .arg(name.text(), QDir::toNativeSeparators(logbookPath(parser)))};
    out = *line;
    return std::nullopt;
}

std::optional<CliError> parseMetres(const QString &text, double &out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    if (!ok || !std::isfinite(out) || out < 0)
        return CliError{
            CliExit::usage,
            QStringLiteral("\"%1\" is not a position: give the metres from the head end, 0 or more").arg(text)};
    return std::nullopt;
}

// A --technician of blanks only counts as not given and falls back to the user's name.
QString technicianOf(const QCommandLineParser &parser)
{
    const QString given = parser.value(QStringLiteral("technician")).trimmed();
    return given.isEmpty() ? logbookUserName() : given;
}

// The report of the line's round (the open one, else the latest; --round names another).
std::optional<CliError> reportOf(Logbook &logbook, const SurveyLine &line, const QCommandLineParser &parser,
                                 SurveyReport &out)
{
    LineSurvey survey(logbook);
    SurveyInput input;
    // Everything the report needs is gathered into input first; buildSurveyReport then works from
    // that alone and does not touch the logbook.
    if (auto error = take(survey.input(line.id, parser.value(QStringLiteral("round"))), input))
        return error;
    out = buildSurveyReport(input);
    return std::nullopt;
}

// The rounds are passed in because the line itself holds none; runLines reads them per line and
// uses the same list for its text table. The keys are what scripts see in survey lines --json, so
// renaming one changes that output.
QJsonObject lineJson(const SurveyLine &line, const std::vector<SurveyRound> &rounds)
{
    QJsonArray list;
    for (const SurveyRound &round : rounds) {
        list.append(QJsonObject{{QStringLiteral("name"), round.name},
                                {QStringLiteral("date"), round.date.toString(Qt::ISODate)},
                                {QStringLiteral("technician"), round.technician},
                                {QStringLiteral("open"), round.isOpen()},
                                {QStringLiteral("baseline"), round.baseline},
                                {QStringLiteral("readings"), round.readings}});
    }
    return QJsonObject{{QStringLiteral("line"), line.lineName().text()},
                       {QStringLiteral("site"), line.site},
                       {QStringLiteral("name"), line.name},
                       {QStringLiteral("headEnd"), line.headEnd},
                       {QStringLiteral("notes"), line.notes},
                       {QStringLiteral("positions"), line.positions},
                       {QStringLiteral("rounds"), list}};
}

// Builds the JSON array and the text table in one pass over the lines and prints one of them. A
// missing logbook is no error here: it gives an empty list.
int runLines(const QCommandLineParser &parser, const QStringList &args)
{
    if (!args.isEmpty())
        return reportError({CliExit::usage, QStringLiteral("survey lines takes no arguments")});
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToRead(parser, logbook))
        return reportError(*error);
    std::vector<SurveyLine> lines;
    if (logbook) {
        LineSurvey survey(*logbook);
        if (auto error = take(survey.lines(), lines))
            return reportError(*error);
    }
    QJsonArray array;
    QStringList text{QStringLiteral("LINE                          POSITIONS  ROUNDS  OPEN ROUND            BASELINE")};
    for (const SurveyLine &line : lines) {
        // Dereferencing is allowed here because lines has entries only when the logbook was opened
        // above.
        LineSurvey survey(*logbook);
        std::vector<SurveyRound> rounds;
        if (auto error = take(survey.rounds(line.id), rounds))
            return reportError(*error);
        array.append(lineJson(line, rounds));
        QString open = QStringLiteral("-");
        QString baseline = QStringLiteral("-");
        // One pass finds both names; a line without an open round or a baseline keeps the "-" in
        // that column.
        for (const SurveyRound &round : rounds) {
            if (round.isOpen())
                open = round.name;
            if (round.baseline)
                baseline = round.name;
        }
        // The widths 29, 10, 7 and 21, each with one blank after it, match the spacing of the
        // heading, so the two must change together. leftJustified does not cut, so a longer name
        // pushes the rest of its row to the right.
        text << line.lineName().text().leftJustified(29) + QLatin1Char(' ')
                    + QString::number(line.positions).leftJustified(10) + QLatin1Char(' ')
                    + QString::number(rounds.size()).leftJustified(7) + QLatin1Char(' ') + open.leftJustified(21)
                    + QLatin1Char(' ') + baseline;
    }
    // Tested before the empty case, so that a script gets an empty array and not the sentence
    // meant for a person.
    if (parser.isSet(QStringLiteral("json"))) {
        printJson(QJsonDocument(array));
        return 0;
    }
    if (lines.empty()) {
        printLine(QStringLiteral("No lines in the logbook %1 (survey place PORT --line SITE/LINE --position METRES "
                                 "makes one).")
                      .arg(QDir::toNativeSeparators(logbookPath(parser))));
        return 0;
    }
    printLines(text);
    return 0;
}

int runShow(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 1)
        return reportError({CliExit::usage, QStringLiteral("survey show takes SITE/LINE (see survey --help)")});
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToRead(parser, logbook))
        return reportError(*error);
    SurveyLine line;
    if (auto error = findLine(logbook.get(), parser, args[0], line))
        return reportError(*error);
    // From here on the logbook is known to be there, since findLine has refused a missing one.
    SurveyReport report;
    if (auto error = reportOf(*logbook, line, parser, report))
        return reportError(*error);
    if (parser.isSet(QStringLiteral("json")))
        printJson(QJsonDocument(surveyJson(report)));
    else
        printLines(surveyReportLines(report));
    return 0;
}

// Makes the line when it is missing and then sets its details, so the same command serves for a
// new line and for a known one. The name is parsed before openToWrite, because opening to change
// would create a missing logbook even for a mistyped name.
int runLineDetails(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 1)
        return reportError({CliExit::usage, QStringLiteral("survey line takes SITE/LINE (see survey --help)")});
    LineName name;
    if (auto error = parseLine(args[0], name))
        return reportError(*error);
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToWrite(parser, logbook))
        return reportError(*error);
    LineSurvey survey(*logbook);
    bool created = false;
    SurveyLine line;
    if (auto error = take(survey.ensureLine(name, &created), line))
        return reportError(*error);
    // Tells an option that was left out from one given as empty text: the first becomes no value,
    // the second an empty string. setLineDetails can thus tell "not mentioned" from "set to
    // nothing".
    auto valueOf = [&parser](const char *option) -> std::optional<QString> {
        if (!parser.isSet(QString::fromLatin1(option)))
            return std::nullopt;
        return parser.value(QString::fromLatin1(option));
    };
    if (auto error = check(survey.setLineDetails(line.id, valueOf("head-end"), valueOf("notes"))))
        return reportError(*error);
    printLine(QStringLiteral("%1 %2.").arg(
        created ? QStringLiteral("Made the line") : QStringLiteral("Updated the line"), line.lineName().text()));
    return 0;
}

// After a full read of the unit on the connection: keeps the read's snapshot as the unit's
// reading in its line's open round, and prints the unit's row.
int keepReading(const QCommandLineParser &parser, CliConnection &connection, CliLog &log)
{
    // The log has a snapshot id to give only once a read has been logged, so fullRead must have
    // run on this connection before.
    Logbook *logbook = log.logbook();
    const std::optional<qint64> snapshot = log.lastSnapshotId();
    if (!logbook || !snapshot)
        return reportError({CliExit::refused, QStringLiteral("the reading could not be kept in the logbook")});
    LineSurvey survey(*logbook);
    // The ids are followed step by step: the snapshot leads to its unit, the unit to the line,
    // position and round that take its reading, and the reading ties the snapshot to that round
    // and position.
    std::optional<qint64> unitId;
    if (auto error = take(survey.unitOfSnapshot(*snapshot), unitId))
        return reportError(*error);
    ReadingTarget target;
    if (auto error = take(survey.readingTarget(*unitId, technicianOf(parser)), target))
        return reportError(*error);
    qint64 reading = 0;
    // The alarms are taken from the connection's live state, not from the snapshot, so the
    // connection must still hold the state of the read just made.
    if (auto error = take(
            survey.addReading(target.round.id, target.position.id, *snapshot, surveyAlarms(connection.state())),
            reading))
        return reportError(*error);
    SurveyReport report;
    SurveyInput input;
    // Gathered after addReading, so the report includes the new reading. The round is named by the
    // target, so --round has no say in which one is shown.
    if (auto error = take(survey.input(target.line.id, target.round.name), input))
        return reportError(*error);
    report = buildSurveyReport(input);
    QStringList lines{
        QStringLiteral("Reading kept in round \"%1\" of %2.").arg(target.round.name, target.line.lineName().text())};
    // The report covers the whole round, but only the row of this unit's position is printed. The
    // report goes along because surveyRowLines takes it too.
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
    // The job runs asynchronously: start returns, its callback stores the result, and runUntil
    // keeps the connection going until the result is there. The callback writes to a local by
    // reference, so the wait has to happen in this function.
    ReportJob job(connection.session(), connection.scheduler());
    std::optional<ReportJob::Result> result;
    job.start(QString(), [&result](const ReportJob::Result &finished) { result = finished; });
    connection.runUntil([&result] { return result.has_value(); });
    // The wait can also end without a result; readsError then gets no value in place of the job's
    // reads and decides from the connection.
    if (auto error = readsError(connection, result ? std::optional(result->reads) : std::nullopt))
        return error;
    // Reached only when the reads gave no error, so a failed read is not logged as a full one.
    // keepReading later asks the log for the snapshot.
    log.fullRead();
    return std::nullopt;
}

// runPlace and runRead call this before any port opens, so a contradictory --no-log costs no read
// of the unit. action only fills the message.
std::optional<CliError> needsLogbook(const QCommandLineParser &parser, const char *action)
{
    if (parser.isSet(noLogOption()))
        return CliError{CliExit::usage, QStringLiteral("survey %1 keeps its reading in the logbook: leave out --no-log")
                                            .arg(QLatin1String(action))};
    return std::nullopt;
}

// Opens the unit (the port, or --demo) and its logbook; an error when nothing can be logged.
std::optional<CliError> openLogged(const QCommandLineParser &parser, const QString &port, CliConnection &connection,
                                   std::unique_ptr<CliLog> &log)
{
    // With --demo the option's own value says what to open and port is ignored; the callers then
    // pass an empty one.
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (auto error = connection.open(demo ? parser.value(QStringLiteral("demo")) : port, demo))
        return error;
    // Made only after the connection has opened. A log that cannot write is an error here, because
    // a survey reading exists only in the logbook.
    log = std::make_unique<CliLog>(parser, connection);
    if (!log->logging())
        return CliError{CliExit::refused, QStringLiteral("the logbook cannot be written, so no reading can be kept")};
    return std::nullopt;
}

// "PORT=METRES[:PLACE]" of the bench form.
struct BenchPlace
{
    QString port;
    QString metres;
    QString place;
};

// Splits at the first "=" and then at the first ":" after it. "COM3=120:Niche 4" has its "=" at
// index 4, giving the port "COM3" and the rest "120:Niche 4"; the ":" at index 3 of that rest
// gives the metres "120" and the place "Niche 4". Later "=" and ":" stay in the place. The metres
// are not checked here, so "COM3=" comes back with empty metres, which parseMetres refuses.
std::optional<BenchPlace> benchPlace(const QString &word)
{
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    // -1 means no "=" at all and 0 an empty port; neither is the bench form. runPlace uses this
    // answer to tell the two forms apart.
    if (equals <= 0)
        return std::nullopt;
    BenchPlace out{word.left(equals), word.mid(equals + 1), {}};
    const qsizetype colon = out.metres.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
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
    // No logbook, no such line and a line without rounds all pass, so that the first unit of a new
    // line can be placed without opening a round by hand.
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
    // With one round closed and another open the line passes; with only closed ones it is refused,
    // since a reading would have no round to go to.
    if (rounds.empty() || std::any_of(rounds.begin(), rounds.end(), [](const SurveyRound &r) { return r.isOpen(); }))
        return std::nullopt;
    return CliError{CliExit::refused, QStringLiteral("no round of %1 is open: open one first (survey round open %1 "
                                                     "NAME); no port was opened")
                                          .arg(line->lineName().text())};
}

// runUnitsAtOnce wants the table's own entry, so it is looked up by name. The end of the function
// must not be reached: renaming the command in the table means renaming it here too.
const Command &surveyCommand()
{
    for (const Command &command : commands()) {
        if (qstrcmp(command.name, "survey") == 0)
            return command;
    }
    Q_UNREACHABLE();
}

// survey place --line SITE/LINE PORT=METRES[:PLACE]...: each unit on a thread of its own.
int runBenchPlace(const QCommandLineParser &parser, const QStringList &args)
{
    // Rewrites each word as the arguments of a survey place for one unit. With --line
    // Tunnel-A/North, the word "COM3=120:Niche" becomes --line Tunnel-A/North --position 120
    // --place Niche -- place COM3. The whole list is checked before any run starts, so one bad
    // word stops them all.
    std::vector<UnitRun> runs;
    QStringList shared{QStringLiteral("--line"), parser.value(QStringLiteral("line"))};
    // Only these options, besides --line, are handed on to the runs. Another option that should
    // apply to each unit has to be added here, or the bench form drops it without a word.
    for (const char *option : {"logbook", "technician"}) {
        if (parser.isSet(QString::fromLatin1(option)))
            shared << QStringLiteral("--") + QLatin1String(option) << parser.value(QString::fromLatin1(option));
    }
    QStringList ports;
    for (const QString &word : args) {
        const auto place = benchPlace(word);
        if (!place)
            return reportError({CliExit::usage, QStringLiteral("\"%1\" is not PORT=METRES[:PLACE]").arg(word)});
        double metres = 0;
        // The number is parsed only to refuse bad text early; the run gets the text as typed and
        // parses it again.
        if (auto error = parseMetres(place->metres, metres))
            return reportError(*error);
        // Each run opens its own port, so two runs on one port would compete for it.
        if (ports.contains(place->port))
            return reportError({CliExit::usage, QStringLiteral("the port %1 is given twice").arg(place->port)});
        ports << place->port;
        QStringList arguments = shared;
        arguments << QStringLiteral("--position") << place->metres;
        if (!place->place.isEmpty())
            arguments << QStringLiteral("--place") << place->place;
        // The "--" ends the options, so a port that begins with "-" is still taken as a port.
        arguments << QStringLiteral("--") << QStringLiteral("place") << place->port;
        runs.push_back({place->port, arguments});
    }
    // Two units to one position would replace each other: refused before any port opens.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            // Compared as numbers, so "12" and "12.0" count as the same position. Index i means
            // the same unit in args and in runs, because the loop above adds one run for each word
            // or returns.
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
        LineName name;
        // The single-unit form parses --line in each run; here it is done once, so a bad name
        // gives one message and not one per unit.
        if (auto error = parseLine(parser.value(QStringLiteral("line")), name))
            return reportError(*error);
        // Lives only in this block, so this handle is closed before the runs start and open the
        // logbook themselves.
        std::unique_ptr<Logbook> logbook;
        if (auto error = openToWrite(parser, logbook))
            return reportError(*error);
        LineSurvey survey(*logbook);
        SurveyLine line;
        // The runs call ensureLine as well and then find the line already there, instead of
        // several threads trying to make it.
        if (auto error = take(survey.ensureLine(name), line))
            return reportError(*error);
        if (auto error = checkOpenRound(parser, name))
            return reportError(*error);
    }
    return runUnitsAtOnce(surveyCommand(), runs, false);
}

// Takes one unit with --position, or hands a list of PORT=METRES words to runBenchPlace. For one
// unit the order matters: first the arguments and the round are checked, then the unit is opened
// and read in full, then line, position and placement are stored, and last the reading is kept.
// Whatever fails before the read is complete leaves the survey as it was.
int runPlace(const QCommandLineParser &parser, const QStringList &args)
{
    if (!parser.isSet(QStringLiteral("line")))
        return reportError({CliExit::usage, QStringLiteral("survey place needs --line SITE/LINE (see survey --help)")});
    const bool demo = parser.isSet(QStringLiteral("demo"));
    // The first word decides the form. With --demo there is no port to name, so the bench form
    // does not apply.
    if (!demo && !args.isEmpty() && benchPlace(args.first())) {
        if (parser.isSet(QStringLiteral("position")) || parser.isSet(QStringLiteral("place")))
            return reportError({CliExit::usage, QStringLiteral("give PORT=METRES[:PLACE] or one PORT with --position, "
                                                               "not both")});
        return runBenchPlace(parser, args);
    }
    // --demo stands in for the PORT, so it must come without one.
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
    // Asked before the port opens, so that a full read is not spent on a line that cannot take it.
    if (auto error = checkOpenRound(parser, name))
        return reportError(*error);

    // Declared before log, which is built on it: locals are destroyed in reverse order, so the log
    // goes while the connection still exists.
    CliConnection connection;
    std::unique_ptr<CliLog> log;
    if (auto error = openLogged(parser, args.value(0), connection, log))
        return reportError(*error);
    // Comes before any change to the survey, because the unit to place is found through the
    // snapshot this read leaves in the logbook.
    if (auto error = fullRead(connection, *log))
        return reportError(*error);
    LineSurvey survey(*log->logbook());
    bool created = false;
    SurveyLine line;
    if (auto error = take(survey.ensureLine(name, &created), line))
        return reportError(*error);
    SurveyPosition position;
    if (auto error = take(survey.ensurePosition(line.id, metres, parser.value(QStringLiteral("place"))), position))
        return reportError(*error);
    std::optional<qint64> unitId;
    // Without a snapshot the id 0 is asked for; an empty unitId is refused below, before placeUnit
    // would need it.
    if (auto error = take(survey.unitOfSnapshot(log->lastSnapshotId().value_or(0)), unitId))
        return reportError(*error);
    if (!unitId)
        return reportError({CliExit::refused, QStringLiteral("the reading could not be kept in the logbook")});
    PlaceOutcome outcome;
    // The outcome tells three things apart for the messages below: the unit was there already, it
    // came from another position, or it took the place of another unit.
    if (auto error = take(survey.placeUnit(*unitId, position.id), outcome))
        return reportError(*error);
    QStringList lines;
    if (created)
        lines << QStringLiteral("Made the line %1.").arg(line.lineName().text());
    QString placed = outcome.alreadyThere ? QStringLiteral("%1 stands at %2 on %3 already.")
                                          : QStringLiteral("%1 placed at %2 on %3.");
    lines << placed.arg(outcome.placement.serial,
                        surveyMetresText(position.metres)
                            + (position.place.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(position.place)),
                        line.lineName().text());
    if (outcome.movedFrom) {
        QString from = surveyMetresText(outcome.movedFrom->metres);
        // The other line is named only when the unit changed lines; a move along the same line
        // shows just the old metres.
        if (outcome.movedFrom->lineId != line.id) {
            std::optional<SurveyLine> other;
            // take returns an error or nothing, so the "!" means the lookup worked. When it fails
            // only the line's name is left out of the message, since the placement is already
            // stored.
            if (!take(survey.line(outcome.movedFrom->lineId), other) && other)
                from += QStringLiteral(" of ") + other->lineName().text();
        }
        lines << QStringLiteral("It was moved from %1; that position keeps its readings.").arg(from);
    }
    if (outcome.replaced)
        lines << QStringLiteral("It replaces %1, whose readings the position keeps.").arg(outcome.replaced->serial);
    // Printed before the reading is kept, so the user learns of the placement even if keepReading
    // then reports an error.
    printLines(lines);
    return keepReading(parser, connection, *log);
}

// Reads a unit that already has a place, so it takes no line or position: both follow from the
// unit's placement. The placement is looked up by serial number right after opening, ahead of the
// much longer full read.
int runRead(const QCommandLineParser &parser, const QStringList &args)
{
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (args.size() != (demo ? 0 : 1))
        return reportError({CliExit::usage, QStringLiteral("survey read takes PORT (see survey --help)")});
    if (auto error = needsLogbook(parser, "read"))
        return reportError(*error);
    CliConnection connection;
    std::unique_ptr<CliLog> log;
    if (auto error = openLogged(parser, args.value(0), connection, log))
        return reportError(*error);
    {
        // Refused before the read when the unit has no place: nothing to keep it in.
        LineSurvey survey(*log->logbook());
        std::optional<LoggedUnit> unit;
        const QString serial = connection.state().unit.identity.serialNumber.value_or(QString());
        if (auto error = take(log->logbook()->findUnit(serial), unit))
            return reportError(*error);
        std::optional<SurveyPlacement> placement;
        // A unit the logbook does not know has no id to ask with; its placement stays empty and it
        // gets the same refusal as a known unit without a place.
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
    return keepReading(parser, connection, *log);
}

// Opening makes a missing line, while closing wants the line to be there and looks for its open
// round itself.
int runRound(const QCommandLineParser &parser, const QStringList &args)
{
    const QString action = args.value(0);
    const bool open = action == QLatin1String("open");
    // The counts include the action word: open, line and name make 3, close and line make 2.
    // Without arguments action is empty and the usage message follows.
    if (!(open && args.size() == 3) && !(action == QLatin1String("close") && args.size() == 2))
        return reportError({CliExit::usage, QStringLiteral("give survey round open SITE/LINE NAME, or survey round "
                                                           "close SITE/LINE")});
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToWrite(parser, logbook))
        return reportError(*error);
    LineSurvey survey(*logbook);
    SurveyLine line;
    if (open) {
        LineName name;
        if (auto error = parseLine(args[1], name))
            return reportError(*error);
        if (auto error = take(survey.ensureLine(name), line))
            return reportError(*error);
        // Without --date this stays a null date and goes to openRound as such; the message prints
        // the date of the round that comes back.
        QDate date;
        if (parser.isSet(QStringLiteral("date"))) {
            date = QDate::fromString(parser.value(QStringLiteral("date")), Qt::ISODate);
            if (!date.isValid())
                return reportError({CliExit::usage, QStringLiteral("--date takes a date as YYYY-MM-DD")});
        }
        SurveyRound round;
        if (auto error = take(survey.openRound(line.id, args[2], technicianOf(parser), date), round))
            return reportError(*error);
        printLine(QStringLiteral("Opened round \"%1\" of %2 (%3, technician %4).")
                      .arg(round.name, line.lineName().text(), round.date.toString(Qt::ISODate), round.technician));
        return 0;
    }
    if (auto error = findLine(logbook.get(), parser, args[1], line))
        return reportError(*error);
    std::vector<SurveyRound> rounds;
    if (auto error = take(survey.rounds(line.id), rounds))
        return reportError(*error);
    // The user does not name the round to close: the first open one is closed and the command
    // ends. Falling out of the loop means that none was open.
    for (const SurveyRound &round : rounds) {
        if (!round.isOpen())
            continue;
        if (auto error = check(survey.closeRound(round.id)))
            return reportError(*error);
        printLine(QStringLiteral("Closed round \"%1\" of %2 (%3 readings).")
                      .arg(round.name, line.lineName().text())
                      .arg(round.readings));
        return 0;
    }
    return reportError({CliExit::refused, QStringLiteral("no round of %1 is open").arg(line.lineName().text())});
}

// Looks the line up with the logbook opened for reading and only then opens it to change, so a
// missing logbook or line is refused without creating a file.
int runBaseline(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 2)
        return reportError({CliExit::usage, QStringLiteral("survey baseline takes SITE/LINE ROUND")});
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToRead(parser, logbook))
        return reportError(*error);
    SurveyLine line;
    if (auto error = findLine(logbook.get(), parser, args[0], line))
        return reportError(*error);
    // Releases the reading handle first; line is a copy, and its id is all that is needed from
    // here on.
    logbook.reset();
    if (auto error = openToWrite(parser, logbook))
        return reportError(*error);
    LineSurvey survey(*logbook);
    std::vector<SurveyRound> rounds;
    if (auto error = take(survey.rounds(line.id), rounds))
        return reportError(*error);
    for (const SurveyRound &round : rounds) {
        // Case and outer blanks do not matter: " spring " finds the round "Spring", and the
        // message then shows the name as the logbook has it.
        if (round.name.compare(args[1].trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        if (auto error = check(survey.setBaseline(line.id, round.id)))
            return reportError(*error);
        printLine(QStringLiteral("The baseline of %1 is round \"%2\".").arg(line.lineName().text(), round.name));
        return 0;
    }
    return reportError({CliExit::refused, QStringLiteral("%1 has no round named \"%2\" (survey lines lists its rounds)")
                                              .arg(line.lineName().text(), args[1])});
}

// "line-voltage=40..56", "temperature=..60", "rf-output=10..", "beacon=none".
std::optional<CliError> parseLimit(const QString &word, SurveyLimit &out)
{
    // Without "=" this is -1 and left(-1) gives the whole word, so a bare quantity name would be
    // found below; the test on equals still refuses it.
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    QStringList keys;
    for (const SurveyQuantityInfo &info : surveyQuantities())
        keys << QString::fromLatin1(info.key);
    const auto quantity = surveyQuantityByKey(word.left(equals));
    if (equals <= 0 || !quantity)
        return CliError{CliExit::usage, QStringLiteral("\"%1\" is not QUANTITY=LOWER..UPPER; the quantities: %2")
                                            .arg(word, keys.join(QStringLiteral(", ")))};
    // Starts with neither bound set. "none" returns just that, and setLimit receives the quantity
    // without bounds.
    out = {*quantity, {}, {}};
    const QString range = word.mid(equals + 1).trimmed();
    if (range == QLatin1String("none"))
        return std::nullopt;
    const QStringList bounds = range.split(QStringLiteral(".."));
    // Blank text succeeds and leaves its side unset, meaning no limit there. It fails only for
    // text that is not a finite number.
    auto bound = [](const QString &text, std::optional<double> &into) {
        if (text.trimmed().isEmpty())
            return true;
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            into = value;
        return ok && std::isfinite(value);
    };
    // "40..56" sets both bounds and "..60" only the upper. A single "40" has no "..", giving one
    // part, and is refused, as is "..", where both sides are blank: clearing has to be said with
    // "none".
    if (bounds.size() != 2 || !bound(bounds[0], out.lower) || !bound(bounds[1], out.upper)
        || (!out.lower && !out.upper))
        return CliError{CliExit::usage, QStringLiteral("\"%1\": give LOWER..UPPER, ..UPPER, LOWER.. or none (in %2)")
                                            .arg(word, surveyQuantityUnit(*quantity))};
    return std::nullopt;
}

// Sets what is given and then prints the line's limits; with only SITE/LINE it just prints them.
int runLimits(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.isEmpty())
        return reportError(
            {CliExit::usage, QStringLiteral("survey limits takes SITE/LINE [QUANTITY=LOWER..UPPER ...]")});
    std::vector<SurveyLimit> wanted;
    // All words are parsed before the logbook is opened, so a mistake in the last one leaves the
    // earlier limits unset too.
    for (const QString &word : args.mid(1)) {
        SurveyLimit limit;
        if (auto error = parseLimit(word, limit))
            return reportError(*error);
        wanted.push_back(limit);
    }
    std::optional<double> tolerance;
    if (parser.isSet(QStringLiteral("gain-tolerance"))) {
        bool ok = false;
        tolerance = parser.value(QStringLiteral("gain-tolerance")).toDouble(&ok);
        if (!ok || !std::isfinite(*tolerance) || *tolerance < 0)
            return reportError({CliExit::usage, QStringLiteral("--gain-tolerance takes a number of dB, 0 or more")});
    }
    std::unique_ptr<Logbook> logbook;
    // Tests whether a tolerance was given, not its value, so --gain-tolerance 0 counts as a
    // change.
    const bool changes = !wanted.empty() || tolerance;
    // Merely showing the limits opens the logbook for reading and so does not create a missing
    // one.
    if (auto error = changes ? openToWrite(parser, logbook) : openToRead(parser, logbook))
        return reportError(*error);
    SurveyLine line;
    if (auto error = findLine(logbook.get(), parser, args[0], line))
        return reportError(*error);
    LineSurvey survey(*logbook);
    for (const SurveyLimit &limit : wanted) {
        if (auto error = check(survey.setLimit(line.id, limit)))
            return reportError(*error);
    }
    if (tolerance) {
        if (auto error = check(survey.setGainTolerance(line.id, *tolerance)))
            return reportError(*error);
    }
    // Read back after the writes, so the list shows what the logbook now holds, including limits
    // set earlier.
    std::vector<SurveyLimit> limits;
    if (auto error = take(survey.limits(line.id), limits))
        return reportError(*error);
    // line was copied before setGainTolerance and still has the old tolerance, so it is read
    // again; the copy serves only if the line is no longer found.
    std::optional<SurveyLine> now;
    if (auto error = take(survey.line(line.id), now))
        return reportError(*error);
    QStringList lines{QStringLiteral("Limits of %1:").arg(line.lineName().text())};
    for (const SurveyLimit &limit : limits) {
        lines << QStringLiteral("  %1  %2 to %3")
                     .arg(surveyQuantityLabel(limit.quantity).leftJustified(24),
                          limit.lower ? surveyValueText(limit.quantity, *limit.lower) : QStringLiteral("-"),
                          limit.upper ? surveyValueText(limit.quantity, *limit.upper) : QStringLiteral("-"));
    }
    if (limits.empty())
        lines << QStringLiteral("  none");
    lines << QStringLiteral("Gains further than %1 dB from the baseline's are marked.")
                 .arg(QString::number(now ? now->gainToleranceDb : line.gainToleranceDb));
    printLines(lines);
    return 0;
}

// Checks all its options before it opens the logbook, then builds the same report as survey show
// and writes it to files instead of printing it.
int runSurveyReport(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 1)
        return reportError({CliExit::usage, QStringLiteral("survey report takes SITE/LINE and --pdf FILE")});
    const QString pdf = parser.value(QStringLiteral("pdf"));
    if (pdf.isEmpty())
        return reportError({CliExit::usage, QStringLiteral("survey report needs --pdf FILE (see survey --help)")});
    // --json without its file would leave the JSON unwritten without a word.
    if (parser.isSet(QStringLiteral("json")))
        return reportError({CliExit::usage, QStringLiteral("survey report writes JSON with --json FILE")});
    std::vector<SurveyQuantity> plotted;
    if (parser.isSet(QStringLiteral("plot"))) {
        // The quantities keep the order in which they are typed, and one unknown key refuses the
        // whole command.
        for (const QString &key : parser.value(QStringLiteral("plot")).split(QLatin1Char(','))) {
            const auto quantity = surveyQuantityByKey(key.trimmed());
            if (!quantity)
                return reportError({CliExit::usage, QStringLiteral("--plot: no quantity \"%1\"").arg(key)});
            plotted.push_back(*quantity);
        }
    }
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToRead(parser, logbook))
        return reportError(*error);
    SurveyLine line;
    if (auto error = findLine(logbook.get(), parser, args[0], line))
        return reportError(*error);
    SurveyReport report;
    if (auto error = reportOf(*logbook, line, parser, report))
        return reportError(*error);
    report.notes = parser.value(QStringLiteral("note"));
    // Without --plot the choice made by buildSurveyReport stands.
    if (!plotted.empty())
        report.plotted = plotted;
    // Both are empty when not asked for and go to saveSurveyReport that way. The name json-file is
    // not what the user types: the arguments function below puts it in place of --json.
    const QString csv = parser.value(QStringLiteral("csv"));
    const QString json = parser.value(QStringLiteral("json-file"));
    if (auto error = saveSurveyReport(report, pdf, csv, json))
        return reportError({CliExit::refused, *error});
    printLine(QStringLiteral("Survey report written to ") + pdf);
    if (!csv.isEmpty())
        printLine(QStringLiteral("Rows written to ") + csv);
    if (!json.isEmpty())
        printLine(QStringLiteral("Rows written to ") + json);
    return 0;
}

} // namespace

// Works on the raw words, before a parser sees them. For a report, "--json rows.json" becomes
// "--json-file rows.json" and "--json=rows.json" becomes "--json-file=rows.json"; for other
// actions the words come back unchanged.
QStringList arguments(const QStringList &arguments)
{
    // "survey report ... --json FILE" writes a file, where "survey show --json" prints: the
    // report's --json takes its value under a name of its own.
    QStringList out = arguments;
    bool report = false;
    // Looks for the first word that is not an option, which is the action. The entry at index 0 is
    // not examined.
    for (qsizetype i = 1; i < out.size(); ++i) {
        const QString &word = out[i];
        if (word == QLatin1String("--"))
            break;
        if (!word.startsWith(QLatin1Char('-'))) {
            report = word == QLatin1String("report");
            break;
        }
        // Without this step, in "--logbook report show" the file name would be taken for the
        // action. The form "--logbook=F" is one word and needs no step.
        if (word == QLatin1String("--logbook") || word == QLatin1String("--round"))
            ++i; // the option's value
    }
    if (!report)
        return out;
    // A --json with no file after it is left as it is, and runSurveyReport then refuses it with a
    // message. In the "=" form, mid(7) drops the seven characters of "--json=" and keeps the file
    // name.
    for (qsizetype i = 1; i < out.size(); ++i) {
        if (out[i] == QLatin1String("--"))
            break;
        // "--json --logbook F": an option follows, not the file.
        if (out[i] == QLatin1String("--json") && i + 1 < out.size() && !out[i + 1].startsWith(QLatin1Char('-')))
            out[i] = QStringLiteral("--json-file");
        else if (out[i].startsWith(QLatin1String("--json=")))
            out[i] = QStringLiteral("--json-file=") + out[i].mid(7);
    }
    return out;
}

// Takes the action off the front and passes the remaining words on, so args[0] in a handler is the
// word after the action. The handler's return value is the exit code.
int run(const QCommandLineParser &parser)
{
    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return reportError({CliExit::usage, kUsage});
    const QString action = args.takeFirst();
    // Refused here once for all other actions, which open no port and would otherwise ignore the
    // option silently.
    if (action != QLatin1String("place") && action != QLatin1String("read") && parser.isSet(QStringLiteral("demo")))
        return reportError({CliExit::usage, QStringLiteral("--demo stands for a port: only place and read take it")});
    if (action == QLatin1String("lines"))
        return runLines(parser, args);
    if (action == QLatin1String("show"))
        return runShow(parser, args);
    if (action == QLatin1String("line"))
        return runLineDetails(parser, args);
    if (action == QLatin1String("place"))
        return runPlace(parser, args);
    if (action == QLatin1String("read"))
        return runRead(parser, args);
    if (action == QLatin1String("round"))
        return runRound(parser, args);
    if (action == QLatin1String("baseline"))
        return runBaseline(parser, args);
    if (action == QLatin1String("limits"))
        return runLimits(parser, args);
    if (action == QLatin1String("report"))
        return runSurveyReport(parser, args);
    return reportError({CliExit::usage, QStringLiteral("no survey action \"%1\"; %2").arg(action, kUsage)});
}

} // namespace surveycli

// Has to be applied to the command line before it is parsed: runSurvey reads the report's JSON
// file under the name that only this rewriting provides.
QStringList surveyArguments(const QStringList &arguments)
{
    return surveycli::arguments(arguments);
}

int runSurvey(const QCommandLineParser &parser)
{
    return surveycli::run(parser);
}
