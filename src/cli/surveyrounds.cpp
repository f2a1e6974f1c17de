// survey round, baseline and limits: a line's rounds opened and closed, the round its changes
// are measured from, and the bounds of its values.

#include "cli/clilogbook.h"
#include "cli/surveycli.h"

#include <cmath>

namespace surveycli {
namespace {

int openRound(const QCommandLineParser &parser, const QString &lineText, const QString &roundName)
{
    std::unique_ptr<Logbook> logbook;
    SurveyLine line;
    if (auto error = openWithMadeLine(parser, lineText, logbook, line))
        return reportError(*error);
    LineSurvey survey(*logbook);
    // Stays a null date when --date is absent, and openRound receives it like that. The date
    // printed at the end is therefore the one in the returned round, not this variable.
    QDate date;
    if (parser.isSet(QStringLiteral("date"))) {
        // A day that does not exist, such as 2027-02-30, also gives an invalid date and is refused
        // like any other misspelt one.
        date = QDate::fromString(parser.value(QStringLiteral("date")), Qt::ISODate);
        if (!date.isValid())
            return reportError({CliExit::usage, QStringLiteral("--date takes a date as YYYY-MM-DD")});
    }
    SurveyRound round;
    if (auto error = take(survey.openRound(line.id, roundName, technicianOf(parser), date), round))
        return reportError(*error);
    printLine(QStringLiteral("Opened round \"%1\" of %2 (%3, technician %4).")
                  .arg(round.name, line.lineName().text(), round.date.toString(Qt::ISODate), round.technician));
    return 0;
}

// The line SITE/LINE and its rounds, with the logbook opened to change them.
std::optional<CliError> openWithRounds(const QCommandLineParser &parser, const QString &text,
                                       std::unique_ptr<Logbook> &logbook, SurveyLine &line,
                                       std::vector<SurveyRound> &rounds)
{
    // The line has to be found first, as its id selects the rounds. On an error the caller gets it
    // back at once and must not use the rounds.
    if (auto error = openWithLine(parser, text, LineAccess::write, logbook, line))
        return error;
    return take(LineSurvey(*logbook).rounds(line.id), rounds);
}

// Closes the first open round in the order the logbook lists them and stops there. When the loop
// runs out without finding one, the command is refused rather than reported as done.
int closeRound(const QCommandLineParser &parser, const QString &lineText)
{
    std::unique_ptr<Logbook> logbook;
    SurveyLine line;
    std::vector<SurveyRound> rounds;
    if (auto error = openWithRounds(parser, lineText, logbook, line, rounds))
        return reportError(*error);
    LineSurvey survey(*logbook);
    for (const SurveyRound &round : rounds) {
        if (!round.isOpen())
            continue;
        if (auto error = check(survey.closeRound(round.id)))
            return reportError(*error);
        // The round in hand was read before the close, so the name and the count of readings are
        // those it had while still open.
        printLine(QStringLiteral("Closed round \"%1\" of %2 (%3 readings).")
                      .arg(round.name, line.lineName().text())
                      .arg(round.readings));
        return 0;
    }
    return reportError({CliExit::refused, QStringLiteral("no round of %1 is open").arg(line.lineName().text())});
}

// "line-voltage=40..56", "temperature=..60", "rf-output=10..", "beacon=none".
std::optional<CliError> parseLimit(const QString &word, SurveyLimit &out)
{
    // Without an equals sign this is -1, and left(-1) below returns the whole word. A bare
    // "line-voltage" would thus pass as a quantity, which is why the position is tested as well; 0
    // means that nothing stands before the sign.
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    QStringList keys;
    for (const SurveyQuantityInfo &info : surveyQuantities())
        keys << QString::fromLatin1(info.key);
    const auto quantity = surveyQuantityByKey(word.left(equals));
    if (equals <= 0 || !quantity)
        return CliError{CliExit::usage, QStringLiteral("\"%1\" is not QUANTITY=LOWER..UPPER; the quantities: %2")
                                            .arg(word, keys.join(QStringLiteral(", ")))};
    // Both bounds start out empty, and "none" returns with them so. The caller then hands on a
    // limit that names its quantity but has no lower and no upper bound.
    out = {*quantity, {}, {}};
    const QString range = word.mid(equals + 1).trimmed();
    if (range == QLatin1String("none"))
        return std::nullopt;
    // "40..56" gives the pieces "40" and "56", "..60" gives an empty one and "60", and "10.."
    // gives "10" and an empty one. A single number gives one piece and "1..2..3" gives three, so
    // the size test below turns both away.
    const QStringList bounds = range.split(QStringLiteral(".."));
    auto bound = [](const QString &text, std::optional<double> &into) {
        if (text.trimmed().isEmpty())
            return true;
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            into = value;
        return ok && std::isfinite(value);
    };
    // The two pieces are read only once the size is known to be 2. The last condition rejects a
    // bare "..", which would otherwise pass as a range with no bounds; that has to be asked for
    // with the word none.
    if (bounds.size() != 2 || !bound(bounds[0], out.lower) || !bound(bounds[1], out.upper)
        || (!out.lower && !out.upper))
        return CliError{CliExit::usage, QStringLiteral("\"%1\": give LOWER..UPPER, ..UPPER, LOWER.. or none (in %2)")
                                            .arg(word, surveyQuantityUnit(*quantity))};
    return std::nullopt;
}

} // namespace

int runRound(const QCommandLineParser &parser, const QStringList &args)
{
    // value(0) gives an empty string when there are no arguments, so a bare "survey round" falls
    // through to the usage message. The counts must match exactly: three words for open, two for
    // close, which also guarantees the elements used below.
    const QString action = args.value(0);
    const bool open = action == QLatin1String("open");
    if (!(open && args.size() == 3) && !(action == QLatin1String("close") && args.size() == 2))
        return reportError({CliExit::usage, QStringLiteral("give survey round open SITE/LINE NAME, or survey round "
                                                           "close SITE/LINE")});
    return open ? openRound(parser, args[1], args[2]) : closeRound(parser, args[1]);
}

// Finds the round by name among those of the line and passes its id on. The search needs the line
// opened first, so an unknown line is reported before an unknown round.
int runBaseline(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.size() != 2)
        return reportError({CliExit::usage, QStringLiteral("survey baseline takes SITE/LINE ROUND")});
    std::unique_ptr<Logbook> logbook;
    SurveyLine line;
    std::vector<SurveyRound> rounds;
    if (auto error = openWithRounds(parser, args[0], logbook, line, rounds))
        return reportError(*error);
    LineSurvey survey(*logbook);
    for (const SurveyRound &round : rounds) {
        // Upper and lower case do not matter, and spaces around the typed name are dropped: "
        // acceptance " finds "Acceptance". The first match in the list is taken.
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

// Sets what was asked for, then prints all the limits of the line. With only SITE/LINE given it
// changes nothing and serves as the listing.
int runLimits(const QCommandLineParser &parser, const QStringList &args)
{
    if (args.isEmpty())
        return reportError(
            {CliExit::usage, QStringLiteral("survey limits takes SITE/LINE [QUANTITY=LOWER..UPPER ...]")});
    // All the words are parsed before the logbook is opened, so a mistake in the third limit
    // leaves the first two unsaved as well.
    std::vector<SurveyLimit> wanted;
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
    // Asks whether a tolerance was given, not whether it differs from zero: a tolerance of 0 is a
    // change too. With nothing to change the logbook is opened for reading only.
    const bool changes = !wanted.empty() || tolerance;
    std::unique_ptr<Logbook> logbook;
    SurveyLine line;
    if (auto error = openWithLine(parser, args[0], changes ? LineAccess::write : LineAccess::read, logbook, line))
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
    // Read back after the changes, so the listing shows what the logbook now holds, including
    // limits set in earlier commands.
    std::vector<SurveyLimit> limits;
    if (auto error = take(survey.limits(line.id), limits))
        return reportError(*error);
    // The line was loaded before the tolerance was set, so its copy can hold the old figure. It is
    // fetched again for the closing sentence, and the earlier copy serves only if the lookup finds
    // no line.
    std::optional<SurveyLine> now;
    if (auto error = take(survey.line(line.id), now))
        return reportError(*error);
    QStringList lines{QStringLiteral("Limits of %1:").arg(line.lineName().text())};
    for (const SurveyLimit &limit : limits) {
        // A side without a bound is printed as "-". The test has to come first, as the optional
        // may be dereferenced only when it holds a value.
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

} // namespace surveycli
