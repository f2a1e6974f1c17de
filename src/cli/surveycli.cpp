/*
 * Turns the arguments that survey commands share into values, and opens the logbook together with
 * the line a command names. Errors are returned for the caller to report; results come through the
 * out parameters and count only when no error came back. openWithLine wants the line to exist,
 * openWithMadeLine makes it when missing, and lineReport builds on the first to gather a round and
 * compute its report.
 */
#include "surveycli.h"

#include "cli/clilogbook.h"

#include <cmath>

namespace surveycli {

std::optional<CliError> parseLine(const QString &text, LineName &out)
{
    const auto name = parseLineName(text);
    if (!name)
        return CliError{CliExit::usage,
                        QStringLiteral("\"%1\" does not name a line: give SITE/LINE (\"Tunnel-A/North\")").arg(text)};
    out = *name;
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

QString technicianOf(const QCommandLineParser &parser)
{
    const QString given = parser.value(QStringLiteral("technician")).trimmed();
    return given.isEmpty() ? logbookUserName() : given;
}

std::optional<CliError> openWithLine(const QCommandLineParser &parser, const QString &text, LineAccess access,
                                     std::unique_ptr<Logbook> &logbook, SurveyLine &line)
{
    if (auto error = openToRead(parser, logbook))
        return error;
    LineName name;
    if (auto error = parseLine(text, name))
        return error;
    if (auto error = findInLogbook(
            parser, logbook.get(), [&name](Logbook &book) { return LineSurvey(book).findLine(name); },
            QStringLiteral("line ") + name.text(), QStringLiteral(" (survey lines lists them)"), line))
        return error;
    if (access == LineAccess::read)
        return std::nullopt;
    // The reading handle is closed before the logbook is opened again to change; line is a copy
    // and keeps its id across the two.
    logbook.reset();
    return openToWrite(parser, logbook);
}

std::optional<CliError> openWithMadeLine(const QCommandLineParser &parser, const QString &text,
                                         std::unique_ptr<Logbook> &logbook, SurveyLine &line, bool *created)
{
    // A malformed name is refused before the logbook is opened to change.
    LineName name;
    if (auto error = parseLine(text, name))
        return error;
    if (auto error = openToWrite(parser, logbook))
        return error;
    return take(LineSurvey(*logbook).ensureLine(name, created), line);
}

std::optional<CliError> lineReport(const QCommandLineParser &parser, const QString &text, SurveyReport &out)
{
    std::unique_ptr<Logbook> logbook;
    SurveyLine line;
    if (auto error = openWithLine(parser, text, LineAccess::read, logbook, line))
        return error;
    LineSurvey survey(*logbook);
    SurveyInput input;
    if (auto error = take(survey.input(line.id, parser.value(QStringLiteral("round"))), input))
        return error;
    out = buildSurveyReport(input);
    return std::nullopt;
}

} // namespace surveycli
