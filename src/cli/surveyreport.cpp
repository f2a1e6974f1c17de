// survey report: a line's round as a PDF, with its rows as CSV and JSON files if asked.

#include "cli/clilogbook.h"
#include "cli/surveycli.h"
#include "reportpdf/surveyreportpdf.h"

namespace surveycli {

// Each check of the options returns before lineReport is called, so a mistyped command ends with a
// usage error and no file is written.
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
        // Keys may have spaces around the commas, as each is trimmed before the lookup. Splitting
        // gives at least one piece even for an empty text, so an empty --plot still goes through
        // the lookup.
        for (const QString &key : parser.value(QStringLiteral("plot")).split(QLatin1Char(','))) {
            const auto quantity = surveyQuantityByKey(key.trimmed());
            if (!quantity)
                return reportError({CliExit::usage, QStringLiteral("--plot: no quantity \"%1\"").arg(key)});
            plotted.push_back(*quantity);
        }
    }
    SurveyReport report;
    if (auto error = lineReport(parser, args[0], report))
        return reportError(*error);
    report.notes = parser.value(QStringLiteral("note"));
    // An empty list here means that --plot was not given, because an unknown key has already
    // returned. The report then keeps the choice of plots that lineReport left in it.
    if (!plotted.empty())
        report.plotted = plotted;
    // An option that was not given yields an empty path. The same emptiness decides below whether
    // its "Rows written" line is printed.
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

} // namespace surveycli
