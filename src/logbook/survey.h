#pragma once

// The line survey's store in the logbook: sites and their lines, positions along a line, which
// unit stands where, survey rounds, a line's limits and the readings of each round. One
// LineSurvey works on one open Logbook (the same connection and thread); it keeps nothing of its
// own, so several may be made and dropped as needed.
//
// Each write is one transaction of its own. A refusal (a second open round, a round name the line
// already has, a bound below its lower one) is a LogbookError of Kind::other whose message says
// what to do instead.

#include "logbook/logbook.h"
#include "logbook/surveyentries.h"
#include "logbook/surveyrows.h"

#include <QStringList>

class DeviceState;

// What placing a unit did.
struct PlaceOutcome
{
    SurveyPlacement placement;
    bool alreadyThere = false;               // the unit stood at that position already: nothing changed
    std::optional<SurveyPosition> movedFrom; // the unit stood at another position (of any line) until now
    std::optional<SurveyPlacement> replaced; // the unit that stood at the position until now
};

// Where a reading of a unit goes: its position now and its line's open round.
struct ReadingTarget
{
    SurveyLine line;
    SurveyPosition position;
    SurveyRound round;
};

class LineSurvey
{
public:
    explicit LineSurvey(Logbook &logbook);

    // --- sites and lines ---
    // Every line of every site, by site then line name.
    LogbookResult<std::vector<SurveyLine>> lines();
    // None when the logbook has no such line.
    LogbookResult<std::optional<SurveyLine>> findLine(const LineName &name);
    LogbookResult<std::optional<SurveyLine>> line(qint64 lineId);
    // The line, created (with its site) when the logbook has none of that name; created tells.
    LogbookResult<SurveyLine> ensureLine(const LineName &name, bool *created = nullptr);
    // Head end and notes; an absent one stays as it is.
    std::optional<LogbookError> setLineDetails(qint64 lineId, const std::optional<QString> &headEnd,
                                               const std::optional<QString> &notes);
    std::optional<LogbookError> setGainTolerance(qint64 lineId, double decibels);

    // --- positions and placements ---
    // The line's positions, nearest the head end first.
    LogbookResult<std::vector<SurveyPosition>> positions(qint64 lineId);
    // The position at that distance, created when the line has none; a non-empty place names it
    // (again). Refused: a negative or non-finite distance.
    LogbookResult<SurveyPosition> ensurePosition(qint64 lineId, double metres, const QString &place);
    // Puts the unit at the position: it leaves any position it stood at before, and the unit that
    // stood there leaves it (replaced); both keep their history.
    LogbookResult<PlaceOutcome> placeUnit(qint64 unitId, qint64 positionId);
    // Where the unit stands now; none when it was never placed, or was replaced and not placed again.
    LogbookResult<std::optional<SurveyPlacement>> placementOf(qint64 unitId);
    // Every placement on the line's positions, current and past, oldest first.
    LogbookResult<std::vector<SurveyPlacement>> placements(qint64 lineId);
    LogbookResult<std::optional<SurveyPosition>> position(qint64 positionId);

    // --- rounds ---
    // The line's rounds, oldest first, with the baseline marked and their readings counted.
    LogbookResult<std::vector<SurveyRound>> rounds(qint64 lineId);
    // Opens a round; refused while another round of the line is open, and for a name the line's
    // rounds already have (case apart). An invalid date: today (UTC).
    LogbookResult<SurveyRound> openRound(qint64 lineId, const QString &name, const QString &technician,
                                         const QDate &date);
    std::optional<LogbookError> closeRound(qint64 roundId);
    // The baseline round of the line; refused for a round of another line.
    std::optional<LogbookError> setBaseline(qint64 lineId, qint64 roundId);

    // --- limits ---
    LogbookResult<std::vector<SurveyLimit>> limits(qint64 lineId);
    // Sets (or, with neither bound, clears) the quantity's limits; refused: lower above upper.
    std::optional<LogbookError> setLimit(qint64 lineId, const SurveyLimit &limit);

    // --- readings ---
    // Where a reading of the unit goes now. Refused, with what to do, when the unit stands at no
    // position or its line has no open round. When the line has no round at all, the first round,
    // "Acceptance", is opened by technician.
    LogbookResult<ReadingTarget> readingTarget(qint64 unitId, const QString &technician);
    // Keeps a reading: the snapshot (Logbook::addSnapshot's id) of the unit at the position in the
    // round. Refused: a closed round, a snapshot of no unit.
    LogbookResult<qint64> addReading(qint64 roundId, qint64 positionId, qint64 snapshotId,
                                     const std::vector<QString> &alarms);
    // The unit a snapshot is of; none when there is no such snapshot.
    LogbookResult<std::optional<qint64>> unitOfSnapshot(qint64 snapshotId);
    // The round's readings, oldest first.
    LogbookResult<std::vector<SurveyReading>> readings(qint64 roundId);

    // --- what the rows are built from ---
    // The line with its positions, placements, limits, the chosen round (by name, case apart;
    // empty: the open round, else the latest) and the baseline round, each with its readings.
    // Refused: a round name the line does not have; a line with no rounds yields an input with
    // no round (every position "not visited").
    LogbookResult<SurveyInput> input(qint64 lineId, const QString &roundName = {});

private:
    Logbook &m_logbook;
};

// The unit's active alarms as a reading keeps them ("Major: Output power low"), the most
// severe first, as the Alarms screen lists them.
std::vector<QString> surveyAlarms(const DeviceState &state);
