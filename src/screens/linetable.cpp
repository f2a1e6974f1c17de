/*
 * Turns a survey report into the Line page's table: column titles and widths, one map of ready
 * texts for each row, and a summary line. lineRows() does the main work, giving each cell a short
 * mark to show and a longer phrase to be spoken, then joining the cells' phrases into one for the
 * row. The functions keep no state and only read the report, whose flags already say what is out
 * of limits or changed. Missing texts are shown as a dash.
 */
#include "linetable.h"

#include "screens/logbooktext.h"

#include <QStringList>
#include <QVariantMap>

namespace {

QString joined(const std::vector<QString> &texts, const QString &separator)
{
    QStringList list;
    for (const QString &t : texts)
        list.append(t);
    return list.join(separator);
}

QString stateKey(SurveyRow::State state)
{
    switch (state) {
    case SurveyRow::State::read:
        return QStringLiteral("read");
    case SurveyRow::State::notVisited:
        return QStringLiteral("notVisited");
    case SurveyRow::State::empty:
        return QStringLiteral("empty");
    }
    // Reached only by a value that is none of the named states.
    return QString();
}

QString quantityTitle(SurveyQuantity quantity)
{
    const QString unit = surveyQuantityUnit(quantity);
    const QString label = surveyQuantityLabel(quantity);
    return unit.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, unit);
}

// What else the unit column says: the units that stood there before, the baseline's unit.
QString unitDetail(const SurveyRow &row)
{
    QStringList parts;
    // With earlier units A1 and A2 and a baseline unit A0 the result is "before: A1, A2; baseline:
    // A0". With neither part it is empty.
    if (!row.earlierSerials.empty())
        parts.append(QStringLiteral("before: %1").arg(joined(row.earlierSerials, QStringLiteral(", "))));
    // The baseline's unit is named only when it differs from the present one, as otherwise it
    // would just repeat the unit column.
    if (!row.baselineSerial.isEmpty() && row.baselineSerial != row.serial)
        parts.append(QStringLiteral("baseline: %1").arg(row.baselineSerial));
    return parts.join(QStringLiteral("; "));
}

QString readText(const SurveyRow &row)
{
    // A row marked as read but without a time falls back to the state's text, so the time below is
    // never taken from an empty optional.
    if (row.state != SurveyRow::State::read || !row.readAt)
        return surveyRowStateText(row.state);
    QString text = logbookShownTime(*row.readAt);
    if (row.readingsInRound > 1)
        text += QStringLiteral(" (read %1 times, the latest counts)").arg(row.readingsInRound);
    return text;
}

} // namespace

std::vector<LineColumn> lineColumns()
{
    std::vector<LineColumn> columns{{QStringLiteral("Position"), 80},
                                    {QStringLiteral("Place"), 140},
                                    {QStringLiteral("Unit"), 130},
                                    {QStringLiteral("Family"), 70},
                                    {QStringLiteral("Firmware"), 90}};
    // The quantities stand between the firmware and the alarms, in surveyQuantities() order.
    // lineRows() lists the values in the order of row.cells, so the two orders must agree for a
    // value to stand under its own title.
    for (const SurveyQuantityInfo &info : surveyQuantities())
        columns.push_back({quantityTitle(info.quantity), 125});
    columns.push_back({QStringLiteral("Active alarms"), 200});
    columns.push_back({QStringLiteral("Read"), 170});
    return columns;
}

QString lineCellMark(const SurveyCell &cell)
{
    // The order of the tests is a ranking: a cell both outside a limit and with a changed gain
    // shows only the limit mark. lineCellMarkSpoken() tests in the same order, so the mark and the
    // phrase agree; change both together.
    if (cell.belowLimit)
        return QStringLiteral("LOW");
    if (cell.aboveLimit)
        return QStringLiteral("HIGH");
    if (cell.gainChanged)
        return QStringLiteral("CHANGED");
    return QString();
}

QString lineCellMarkSpoken(const SurveyCell &cell, const SurveyReport &report)
{
    const auto limit = report.limitOf(cell.quantity);
    // The cell's flag decides whether there is a phrase, and the report's limit only supplies the
    // number. If that limit is absent, the shorter wording avoids reading an empty optional.
    if (cell.belowLimit)
        return limit && limit->lower
                   ? QStringLiteral("below the lower limit of %1").arg(surveyValueText(cell.quantity, *limit->lower))
                   : QStringLiteral("below the lower limit");
    if (cell.aboveLimit)
        return limit && limit->upper
                   ? QStringLiteral("above the upper limit of %1").arg(surveyValueText(cell.quantity, *limit->upper))
                   : QStringLiteral("above the upper limit");
    if (cell.gainChanged)
        return cell.baseline ? QStringLiteral("differs from the baseline's %1")
                                   .arg(surveyValueText(cell.quantity, *cell.baseline))
                             : QStringLiteral("differs from the baseline");
    return QString();
}

QVariantList lineRows(const SurveyReport &report)
{
    QVariantList rows;
    for (const SurveyRow &row : report.rows) {
        const QString position = surveyMetresText(row.metres);
        QVariantList cells;
        QStringList spokenCells;
        for (const SurveyCell &cell : row.cells) {
            const QString mark = lineCellMark(cell);
            const QString markSpoken = lineCellMarkSpoken(cell, report);
            // Builds the cell's phrase in steps. A cell shown as "61 V" with the change "+3 V" and
            // an upper limit of 60 V gives "Line voltage 61 V, +3 V since the baseline, above the
            // upper limit of 60 V". The change and the mark are left out when empty.
            QString spoken = QStringLiteral("%1 %2").arg(surveyQuantityLabel(cell.quantity), cell.shown);
            if (!cell.changeShown.isEmpty())
                spoken += QStringLiteral(", %1 since the baseline").arg(cell.changeShown);
            if (!markSpoken.isEmpty())
                spoken += QStringLiteral(", %1").arg(markSpoken);
            spokenCells.append(spoken);
            // The kind ranks the limit over the gain, just as the mark does, so the two describe
            // the same finding.
            cells.append(QVariantMap{{QStringLiteral("text"), cell.shown},
                                     {QStringLiteral("change"), cell.changeShown},
                                     {QStringLiteral("mark"), mark},
                                     {QStringLiteral("markKind"), cell.outOfLimits() ? QStringLiteral("limit")
                                                                  : cell.gainChanged ? QStringLiteral("gain")
                                                                                     : QString()},
                                     {QStringLiteral("spoken"), spoken}});
        }
        // "None" is claimed only for a row that was read. In the other states the alarms are
        // unknown, which the dash says. Active alarms take a line each.
        const QString alarms = row.alarms.empty() ? (row.state == SurveyRow::State::read ? QStringLiteral("None")
                                                                                         : QStringLiteral("-"))
                                                  : joined(row.alarms, QStringLiteral("\n"));
        const QString unit = row.serial.isEmpty() ? QStringLiteral("-") : row.serial;
        const QString place = row.place.isEmpty() ? QStringLiteral("-") : row.place;
        QString spoken =
            QStringLiteral("%1, %2, unit %3, %4").arg(position, place, unit, surveyRowStateText(row.state));
        // Only a row that was read speaks its values and alarms; the others end with their state,
        // which spares the listener a series of empty cells.
        if (row.state == SurveyRow::State::read)
            spoken += QStringLiteral(": ") + spokenCells.join(QStringLiteral("; "))
                      + QStringLiteral("; alarms: %1")
                            .arg(joined(row.alarms, QStringLiteral(", ")).isEmpty()
                                     ? QStringLiteral("none")
                                     : joined(row.alarms, QStringLiteral(", ")));
        // The flag alarmsActive is kept apart from the alarms text, because "None" and the dash
        // are texts too and would look like alarms to a test for emptiness. In the same way,
        // marked tells whether any cell of the row is out of limits or has a changed gain.
        rows.append(
            QVariantMap{{QStringLiteral("positionId"), row.positionId},
                        {QStringLiteral("position"), position},
                        {QStringLiteral("place"), place},
                        {QStringLiteral("unit"), unit},
                        {QStringLiteral("unitDetail"), unitDetail(row)},
                        {QStringLiteral("family"), row.family.isEmpty() ? QStringLiteral("-") : row.family},
                        {QStringLiteral("firmware"), row.firmware.isEmpty() ? QStringLiteral("-") : row.firmware},
                        {QStringLiteral("state"), stateKey(row.state)},
                        {QStringLiteral("stateText"), surveyRowStateText(row.state)},
                        {QStringLiteral("marked"), row.anyOutOfLimits() || row.anyGainChanged()},
                        {QStringLiteral("alarms"), alarms},
                        {QStringLiteral("alarmsActive"), !row.alarms.empty()},
                        {QStringLiteral("read"), readText(row)},
                        {QStringLiteral("spoken"), spoken},
                        {QStringLiteral("cells"), cells}});
    }
    return rows;
}

QString lineSummary(const SurveyReport &report)
{
    if (!report.round)
        return QStringLiteral("No round yet: place a unit on this line and take a reading to open the first one.");
    // Gives for example "12 of 15 positions read in Annual; 2 marked". The round's name is filled
    // in last, so a percent sign with a digit in it is not taken for a placeholder by a later
    // arg().
    QString text = QStringLiteral("%1 of %2 positions read in %3")
                       .arg(report.visited)
                       .arg(report.rows.size())
                       .arg(report.round->name);
    // With nothing marked the count is left out rather than shown as zero.
    if (report.marked > 0)
        text += QStringLiteral("; %1 marked").arg(report.marked);
    return text;
}
