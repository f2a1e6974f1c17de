/*
 * Turns a finished survey report into plain text lines, without opening the logbook or working out
 * a measurement. surveyReportLines writes the heading, takes the round's line from surveyRoundLine
 * and adds the lines of each row from surveyRowLines. Changes and limit marks arrive already
 * decided in the cells, so the code here only chooses words and pads columns. Nothing is kept
 * between calls, and a single row can be printed alone as long as its report is at hand, which
 * supplies the name of the baseline.
 */
#include "surveytext.h"

namespace {

// One cell can carry several marks, joined as in "below limit, gain changed". With none the result
// is empty, which the caller uses to leave the column out.
QString marksOf(const SurveyCell &cell)
{
    QStringList marks;
    if (cell.belowLimit)
        marks << QStringLiteral("below limit");
    if (cell.aboveLimit)
        marks << QStringLiteral("above limit");
    if (cell.gainChanged)
        marks << QStringLiteral("gain changed");
    return marks.join(QStringLiteral(", "));
}

QString roundText(const SurveyRound &round)
{
    return QStringLiteral("\"%1\", %2, technician %3%4")
        .arg(round.name, round.date.toString(Qt::ISODate),
             round.technician.isEmpty() ? QStringLiteral("-") : round.technician,
             round.isOpen() ? QStringLiteral(" (open)") : QString());
}

} // namespace

QString surveyRoundLine(const SurveyReport &report)
{
    if (!report.round)
        return QStringLiteral("No round yet: the first unit placed opens \"Acceptance\".");
    QString line = QStringLiteral("Round ") + roundText(*report.round);
    // A baseline held by the report comes first; only without one is the round asked whether it is
    // the baseline itself. If neither holds, the line ends after the round.
    if (report.baseline)
        line += QStringLiteral("; baseline \"%1\"").arg(report.baseline->name);
    else if (report.round->baseline)
        line += QStringLiteral("; the baseline itself");
    return line;
}

QStringList surveyRowLines(const SurveyRow &row, const SurveyReport &report)
{
    // Parts that are missing are left out rather than padded, so these columns do not line up from
    // one position to the next. The family is added only together with a serial number.
    QStringList head{surveyMetresText(row.metres)};
    if (!row.place.isEmpty())
        head << row.place;
    if (!row.serial.isEmpty())
        head << row.serial << row.family;
    if (!row.firmware.isEmpty())
        head << row.firmware;
    // A row in the read state must have its readAt set, as it is dereferenced without a test. The
    // time is shown in the local zone of the computer.
    if (row.state == SurveyRow::State::read)
        head << QStringLiteral("read ") + row.readAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    else
        head << surveyRowStateText(row.state);
    if (!row.earlierSerials.empty())
        head << QStringLiteral("before: ")
                    + QStringList(row.earlierSerials.begin(), row.earlierSerials.end()).join(' ');
    QStringList out{head.join(QStringLiteral("  "))};
    // A position not read in this round ends with its heading line; its cells and alarms are not
    // looked at.
    if (row.state != SurveyRow::State::read)
        return out;
    const QString since = report.baseline ? QStringLiteral(" since ") + report.baseline->name : QString();
    for (const SurveyCell &cell : row.cells) {
        if (!cell.value)
            continue; // a value this unit does not have (a repeater's gain)
        // The label takes 26 characters, the value 12 and the change 28. leftJustified pads but
        // does not cut here, so a longer text pushes the rest of its line to the right instead of
        // losing characters.
        QString line = QStringLiteral("    ") + surveyQuantityLabel(cell.quantity).leftJustified(26)
                       + cell.shown.leftJustified(12);
        if (!cell.changeShown.isEmpty())
            line += (cell.changeShown + since).leftJustified(28);
        const QString marks = marksOf(cell);
        if (!marks.isEmpty())
            line += QStringLiteral("  ") + marks;
        // trimmed drops the padding at the end when no mark follows, but takes the indent in front
        // with it, so the four spaces are put back.
        out << line.trimmed().prepend(QStringLiteral("    "));
    }
    out << QStringLiteral("    ") + QStringLiteral("Alarms").leftJustified(26)
               + (row.alarms.empty() ? QStringLiteral("none")
                                     : QStringList(row.alarms.begin(), row.alarms.end()).join(QStringLiteral("; ")));
    if (row.readingsInRound > 1)
        out << QStringLiteral("    Read %1 times in this round; the latest counts.").arg(row.readingsInRound);
    if (!row.baselineSerial.isEmpty())
        out << QStringLiteral("    The baseline read %1 here.").arg(row.baselineSerial);
    return out;
}

QStringList surveyReportLines(const SurveyReport &report)
{
    QStringList out{
        QStringLiteral("Line %1").arg(report.line.lineName().text())
        + (report.line.headEnd.isEmpty() ? QString() : QStringLiteral(" (head end: %1)").arg(report.line.headEnd))};
    if (!report.line.notes.isEmpty())
        out << QStringLiteral("Notes: ") + report.line.notes;
    out << surveyRoundLine(report);
    QStringList limits;
    for (const SurveyLimit &limit : report.limits) {
        const QString lower = limit.lower ? surveyValueText(limit.quantity, *limit.lower) : QStringLiteral("-");
        const QString upper = limit.upper ? surveyValueText(limit.quantity, *limit.upper) : QStringLiteral("-");
        limits << QStringLiteral("%1 %2 to %3").arg(surveyQuantityLabel(limit.quantity), lower, upper);
    }
    if (!limits.isEmpty())
        out << QStringLiteral("Limits: ") + limits.join(QStringLiteral("; "));
    // The heading and limits are already in the list, so a line without positions still shows
    // them. Returning here also avoids a count of "0 of 0 positions".
    if (report.rows.empty()) {
        out << QStringLiteral("No positions yet: survey place PORT --line %1 --position METRES places a unit.")
                   .arg(report.line.lineName().text());
        return out;
    }
    // The read and marked counts come from the report, and only the total is taken from the rows.
    out << QStringLiteral("%1 of %2 positions read in this round; %3 marked")
               .arg(report.visited)
               .arg(report.rows.size())
               .arg(report.marked);
    for (const SurveyRow &row : report.rows) {
        out << QString();
        out << surveyRowLines(row, report);
    }
    return out;
}
