#pragma once

// What the survey commands share: the line a command names, a unit's position, the technician,
// and the report of a line's round. Each job's commands are in a file of their own.

#include "cli/cliexit.h"
#include "logbook/survey.h"

#include <QCommandLineParser>
#include <QStringList>
#include <memory>
#include <optional>

class Logbook;

// Named apart from the log commands, which share the survey files' unity batches.
namespace surveycli {

std::optional<CliError> parseLine(const QString &text, LineName &out);
// Metres from the head end, 0 or more.
std::optional<CliError> parseMetres(const QString &text, double &out);
// --technician, else the user's name.
QString technicianOf(const QCommandLineParser &parser);

enum class LineAccess {
    read, // a missing logbook holds no line
    write // the line is found in the logbook as it is, then the logbook is opened to change
};
// The logbook and the line SITE/LINE in it, which must be there ("no line ... in the logbook").
std::optional<CliError> openWithLine(const QCommandLineParser &parser, const QString &text, LineAccess access,
                                     std::unique_ptr<Logbook> &logbook, SurveyLine &line);
// The logbook opened to change and the line SITE/LINE in it, made (with its site) when missing.
std::optional<CliError> openWithMadeLine(const QCommandLineParser &parser, const QString &text,
                                         std::unique_ptr<Logbook> &logbook, SurveyLine &line, bool *created = nullptr);
// The report of the round of SITE/LINE (the open one, else the latest; --round names another).
std::optional<CliError> lineReport(const QCommandLineParser &parser, const QString &text, SurveyReport &out);

// lines, show, line
int runLines(const QCommandLineParser &parser, const QStringList &args);
int runShow(const QCommandLineParser &parser, const QStringList &args);
int runLineDetails(const QCommandLineParser &parser, const QStringList &args);
// round, baseline, limits
int runRound(const QCommandLineParser &parser, const QStringList &args);
int runBaseline(const QCommandLineParser &parser, const QStringList &args);
int runLimits(const QCommandLineParser &parser, const QStringList &args);
// place (one unit, or the bench form), read
int runPlace(const QCommandLineParser &parser, const QStringList &args);
int runRead(const QCommandLineParser &parser, const QStringList &args);
// report
int runSurveyReport(const QCommandLineParser &parser, const QStringList &args);

} // namespace surveycli
