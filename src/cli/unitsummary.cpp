/*
 * Turns the outcomes of a command run on several units into text lines, a closing table, a JSON
 * summary and one exit code. The text forms share resultText() for the wording of a result, while
 * the JSON keeps to a fixed set of words. Lists that run parallel to the units are matched by
 * index, so sorting by port is done on indices there and on the units themselves in the table.
 * Nothing is kept between calls.
 */
#include "unitsummary.h"

#include "cli/cliexit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Both conditions count: a unit that was identified and then fell silent has the same exit code,
// but it was there.
bool noUnit(const UnitOutcome &unit)
{
    return !unit.identified && unit.exitCode == int(CliExit::noAnswer);
}

QString timeText(double seconds)
{
    return QString::number(seconds, 'f', 1) + QStringLiteral(" s");
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

QString resultText(const UnitOutcome &unit)
{
    // The order of the tests decides: success comes before the stopped flag, and a port where no
    // unit was found reads "no unit" even if Ctrl+C came as well.
    if (unit.exitCode == 0)
        return unit.brief.isEmpty() ? QStringLiteral("done") : unit.brief;
    if (noUnit(unit))
        return QStringLiteral("no unit");
    if (unit.stopped)
        return QStringLiteral("stopped");
    if (!unit.brief.isEmpty())
        return unit.brief;
    // The last resort for a failure without a brief of its own: the exit code's general words,
    // then "failed".
    const QString brief = exitBrief(static_cast<CliExit>(unit.exitCode));
    return brief.isEmpty() ? QStringLiteral("failed") : brief;
}

QStringList errorDetails(const std::vector<UnitOutcome> &units, const std::vector<QStringList> &errors)
{
    // Indices are sorted, not the units, because errors is matched to units by position. Ports
    // compare as text, so "COM10" comes before "COM2".
    std::vector<std::size_t> order(units.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&units](std::size_t a, std::size_t b) { return units[a].port < units[b].port; });
    QStringList out;
    for (const std::size_t i : order) {
        // errors may be shorter than units; a unit without an entry adds no lines.
        if (i >= errors.size())
            continue;
        for (const QString &error : errors[i])
            out << QStringLiteral("tarnwell-cli: %1: %2").arg(units[i].port, error);
    }
    return out;
}

QStringList unitLines(const UnitOutcome &unit, const QStringList &printed)
{
    QStringList out;
    const QString prefix = unit.port + QStringLiteral(": ");
    for (const QString &text : printed) {
        // split() keeps empty parts, so a blank line in the output still appears, as the prefix
        // alone.
        for (const QString &line : text.split(QLatin1Char('\n')))
            out << prefix + line;
    }
    out << prefix + resultText(unit) + QStringLiteral(" (") + timeText(unit.seconds) + QLatin1Char(')');
    return out;
}

QStringList summaryTable(std::vector<UnitOutcome> units)
{
    std::sort(units.begin(), units.end(), [](const UnitOutcome &a, const UnitOutcome &b) { return a.port < b.port; });
    std::vector<QStringList> rows{{QStringLiteral("Port"), QStringLiteral("Family"), QStringLiteral("Serial number"),
                                   QStringLiteral("Result"), QStringLiteral("Time")}};
    for (const UnitOutcome &unit : units)
        rows.push_back({unit.port, orDash(unit.family), orDash(unit.serial), resultText(unit), timeText(unit.seconds)});
    // Each column is as wide as its longest cell, header included: "Serial number" alone makes the
    // third one 13 wide, padded to 15 below for the gap of two.
    std::vector<qsizetype> widths(5, 0);
    for (const QStringList &row : rows) {
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[qsizetype(c)].size());
    }
    // The empty first line sets the table apart from what was printed before it.
    QStringList out{QString()};
    for (const QStringList &row : rows) {
        QString line;
        // Stops before the last column: the times are aligned right so that their decimals line
        // up.
        for (std::size_t c = 0; c + 1 < widths.size(); ++c)
            line += row[qsizetype(c)].leftJustified(widths[c] + 2);
        out << line + row.last().rightJustified(widths.back());
    }
    return out;
}

QJsonValue outputJson(const QStringList &printed)
{
    QJsonParseError error;
    // The lines are joined first because one document may be spread over several. Two documents
    // one after the other do not parse and end up as an array of lines.
    const QJsonDocument document = QJsonDocument::fromJson(printed.join(QLatin1Char('\n')).toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && !printed.isEmpty())
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return QJsonArray::fromStringList(printed);
}

QString summaryJson(const std::vector<UnitOutcome> &units, const std::vector<QJsonValue> &outputs)
{
    std::vector<std::size_t> order(units.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&units](std::size_t a, std::size_t b) { return units[a].port < units[b].port; });
    QJsonArray out;
    for (const std::size_t i : order) {
        const UnitOutcome &unit = units[i];
        // Only these four words appear under "result", so a program can compare them; a unit's
        // brief is left out.
        QJsonObject object{{QStringLiteral("port"), unit.port},
                           {QStringLiteral("result"), unit.exitCode == 0 ? QStringLiteral("done")
                                                      : noUnit(unit)     ? QStringLiteral("no unit")
                                                      : unit.stopped     ? QStringLiteral("stopped")
                                                                         : QStringLiteral("failed")},
                           {QStringLiteral("exitCode"), unit.exitCode},
                           {QStringLiteral("seconds"), unit.seconds}};
        if (unit.identified) {
            object.insert(QStringLiteral("family"), unit.family);
            object.insert(QStringLiteral("serialNumber"), unit.serial);
        }
        if (!unit.error.isEmpty())
            object.insert(QStringLiteral("error"), unit.error);
        // As with the errors, the index is the unit's place before sorting, and a missing output
        // leaves the key out.
        if (i < outputs.size())
            object.insert(QStringLiteral("output"), outputs[i]);
        out.append(object);
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)).trimmed();
}

int worstExitCode(const std::vector<UnitOutcome> &units)
{
    // The largest number counts as the worst, so the numeric order of the CliExit values is the
    // ranking. An empty list gives 0.
    int worst = 0;
    for (const UnitOutcome &unit : units)
        worst = std::max(worst, noUnit(unit) ? int(CliExit::noAnswer) : unit.exitCode);
    return worst;
}
