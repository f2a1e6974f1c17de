// survey: the line survey. Lines of a site with their positions, the units placed along them,
// the rounds in which they are read, the limits of a line's values, and the report of a round.
// This file takes the survey's arguments and hands each action to its job's file.

#include "cli/commands.h"
#include "cli/surveycli.h"

namespace surveycli {
namespace {

const QString kUsage = QStringLiteral(
    "give lines, show, line, place, read, round, baseline, limits or report (see survey --help)");

} // namespace

QStringList arguments(const QStringList &arguments)
{
    // "survey report ... --json FILE" writes a file, where "survey show --json" prints: the
    // report's --json takes its value under a name of its own.
    QStringList out = arguments;
    bool report = false;
    for (qsizetype i = 1; i < out.size(); ++i) {
        const QString &word = out[i];
        if (word == QLatin1String("--"))
            break;
        if (!word.startsWith(QLatin1Char('-'))) {
            report = word == QLatin1String("report");
            break;
        }
        if (word == QLatin1String("--logbook") || word == QLatin1String("--round"))
            ++i; // the option's value
    }
    if (!report)
        return out;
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

int run(const QCommandLineParser &parser)
{
    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return reportError({CliExit::usage, kUsage});
    const QString action = args.takeFirst();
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

QStringList surveyArguments(const QStringList &arguments)
{
    return surveycli::arguments(arguments);
}

int runSurvey(const QCommandLineParser &parser)
{
    return surveycli::run(parser);
}
