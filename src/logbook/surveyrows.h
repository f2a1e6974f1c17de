#pragma once

// The rows of a line survey, built from stored readings alone (pure): one per position in cable
// order, each value with its change since the baseline round, values outside the line's limits
// and gains that moved from the baseline's marked, positions not visited in the round shown as
// such. The window's Line page, the report and tarnwell-cli survey all show these rows.

#include "logbook/surveyentries.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the rows are built from (LineSurvey::input gathers it from the logbook).
struct SurveyInput
{
    SurveyLine line;
    std::vector<SurveyPosition> positions;
    std::vector<SurveyPlacement> placements; // current and past
    std::vector<SurveyLimit> limits;
    std::optional<SurveyRound> round;    // none: the line has no round yet
    std::vector<SurveyReading> readings; // of round
    std::optional<SurveyRound> baseline; // none: no baseline, or it is round itself
    std::vector<SurveyReading> baselineReadings;
};

// One value of a row.
struct SurveyCell
{
    SurveyQuantity quantity = SurveyQuantity::lineVoltage;
    std::optional<double> value;    // none: not read (not visited, or the unit has no such value)
    QString shown;                  // "48.17 V", "-" when none: as the screens write it
    std::optional<double> baseline; // the position's value in the baseline round
    std::optional<double> change;   // value - baseline, when both are there
    QString changeShown;            // "+0.40 V", "-1.2 dB", "0.0 dB"; empty without a change
    bool belowLimit = false;
    bool aboveLimit = false;
    bool gainChanged = false; // a gain further from the baseline's than the line's tolerance
    bool outOfLimits() const { return belowLimit || aboveLimit; }
};

struct SurveyRow
{
    enum class State {
        read,       // read in this round (the latest reading counts)
        notVisited, // a unit stands there, not read in this round yet
        empty       // no unit stands there and none was read there in this round
    };
    qint64 positionId = 0;
    double metres = 0;
    QString place;
    State state = State::notVisited;
    // The unit read (or, not visited, the unit standing there now).
    QString serial;
    QString family;
    QString firmware;
    // Units that stood at the position before (replaced), oldest first; and the one the baseline
    // read there when it is not serial.
    std::vector<QString> earlierSerials;
    QString baselineSerial;
    std::vector<SurveyCell> cells; // one per surveyQuantities(), in that order
    std::vector<QString> alarms;   // active alarms of the reading
    std::optional<QDateTime> readAt;
    int readingsInRound = 0; // more than 1: visited again, the latest counts
    bool anyOutOfLimits() const;
    bool anyGainChanged() const;
    const SurveyCell &cell(SurveyQuantity quantity) const;
};

// A line survey as a report shows it.
struct SurveyReport
{
    SurveyLine line;
    std::optional<SurveyRound> round;
    std::optional<SurveyRound> baseline;
    std::vector<SurveyLimit> limits;
    std::vector<SurveyRow> rows; // cable order: nearest the head end first
    // What the report's plot draws against the distance (default: line voltage and RF output).
    std::vector<SurveyQuantity> plotted{SurveyQuantity::lineVoltage, SurveyQuantity::rfOutput};
    QString notes;   // the report's notes (the line's own notes are in line.notes)
    QDateTime made;  // when the report was made
    int visited = 0; // rows read in this round
    int marked = 0;  // rows with a value out of limits or a gain changed
    std::optional<SurveyLimit> limitOf(SurveyQuantity quantity) const;
};

SurveyReport buildSurveyReport(const SurveyInput &input);

// The label, unit and decimals of a quantity, from the table of values.
QString surveyQuantityLabel(SurveyQuantity quantity); // "Line voltage"
QString surveyQuantityUnit(SurveyQuantity quantity);  // "V"
int surveyQuantityDecimals(SurveyQuantity quantity);  // 2
// A value with the quantity's decimals and unit ("48.17 V"); a change with its sign ("+0.40 V").
QString surveyValueText(SurveyQuantity quantity, double value);
QString surveyChangeText(SurveyQuantity quantity, double change);
// A distance as a row shows it: "1250 m", "12.5 m".
QString surveyMetresText(double metres);
// The row's state as a person reads it: "read", "not visited", "no unit".
QString surveyRowStateText(SurveyRow::State state);
// The cell's marks as a person reads them: "below limit", "above limit", "gain changed".
QStringList surveyCellMarks(const SurveyCell &cell);
