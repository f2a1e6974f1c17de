// survey lines, show and line: the lines of the logbook, a line's round, a line's details.

#include "cli/clilogbook.h"
#include "cli/surveycli.h"
#include "cli/surveytext.h"
#include "logbook/surveyfiles.h"

#include <QDir>
#include <QJsonArray>

namespace surveycli {
namespace {

// Makes one element of the array that runLines prints with --json. The "line" value is the text of
// lineName(), given beside the separate site and name, and the rounds keep the order in which the
// caller passes them.
QJsonObject lineJson(const SurveyLine &line, const std::vector<SurveyRound> &rounds)
{
    QJsonArray list;
    for (const SurveyRound &round : rounds)
        list.append(surveyRoundJson(round));
    return QJsonObject{{QStringLiteral("line"), line.lineName().text()},
                       {QStringLiteral("site"), line.site},
                       {QStringLiteral("name"), line.name},
                       {QStringLiteral("headEnd"), line.headEnd},
                       {QStringLiteral("notes"), line.notes},
                       {QStringLiteral("positions"), line.positions},
                       {QStringLiteral("rounds"), list}};
}

} // namespace

int runLines(const QCommandLineParser &parser, const QStringList &args)
{
    if (!args.isEmpty())
        return reportError({CliExit::usage, QStringLiteral("survey lines takes no arguments")});
    std::unique_ptr<Logbook> logbook;
    if (auto error = openToRead(parser, logbook))
        return reportError(*error);
    std::vector<SurveyLine> lines;
    // openToRead can succeed and still leave logbook null. Then lines stays empty, so the loop
    // below, which dereferences logbook, never runs.
    if (logbook) {
        LineSurvey survey(*logbook);
        if (auto error = take(survey.lines(), lines))
            return reportError(*error);
    }
    QJsonArray array;
    QStringList text{QStringLiteral("LINE                          POSITIONS  ROUNDS  OPEN ROUND            BASELINE")};
    for (const SurveyLine &line : lines) {
        LineSurvey survey(*logbook);
        std::vector<SurveyRound> rounds;
        if (auto error = take(survey.rounds(line.id), rounds))
            return reportError(*error);
        // JSON and text are both filled in the same pass; which of them is printed is decided
        // after the loop.
        array.append(lineJson(line, rounds));
        QString open = QStringLiteral("-");
        QString baseline = QStringLiteral("-");
        // There is no break, so one round can fill both columns, and if several rounds matched,
        // the last would be shown.
        for (const SurveyRound &round : rounds) {
            if (round.isOpen())
                open = round.name;
            if (round.baseline)
                baseline = round.name;
        }
        // Each width plus its space equals the heading's column step: 29 + 1 puts the positions at
        // column 30, 10 + 1 the rounds at 41. leftJustified pads but does not cut, so a longer
        // name pushes the rest of its row to the right.
        text << line.lineName().text().leftJustified(29) + QLatin1Char(' ')
                    + QString::number(line.positions).leftJustified(10) + QLatin1Char(' ')
                    + QString::number(rounds.size()).leftJustified(7) + QLatin1Char(' ') + open.leftJustified(21)
                    + QLatin1Char(' ') + baseline;
    }
    // Tested before the empty case, so that a logbook without lines prints an empty JSON array and
    // not the sentence below.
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
    SurveyReport report;
    if (auto error = lineReport(parser, args[0], report))
        return reportError(*error);
    // Both forms are made from the one report filled above, so they show the same data.
    if (parser.isSet(QStringLiteral("json")))
        printJson(QJsonDocument(surveyJson(report)));
    else
        printLines(surveyReportLines(report));
    return 0;
}

int runLineDetails(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 1)
        return reportError({CliExit::usage, QStringLiteral("survey line takes SITE/LINE (see survey --help)")});
    std::unique_ptr<Logbook> logbook;
    bool created = false;
    SurveyLine line;
    if (auto error = openWithMadeLine(parser, args[0], logbook, line, &created))
        return reportError(*error);
    LineSurvey survey(*logbook);
    // Keeps "not given" apart from "given as empty": without --notes the result is nullopt, while
    // --notes "" gives an optional that holds an empty string. setLineDetails receives that
    // difference.
    auto valueOf = [&parser](const char *option) -> std::optional<QString> {
        if (!parser.isSet(QString::fromLatin1(option)))
            return std::nullopt;
        return parser.value(QString::fromLatin1(option));
    };
    if (auto error = check(survey.setLineDetails(line.id, valueOf("head-end"), valueOf("notes"))))
        return reportError(*error);
    // The two texts go in through one arg call, so a "%1" inside a line name is not taken for a
    // placeholder.
    printLine(QStringLiteral("%1 %2.").arg(
        created ? QStringLiteral("Made the line") : QStringLiteral("Updated the line"), line.lineName().text()));
    return 0;
}

} // namespace surveycli
