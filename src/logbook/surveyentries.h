#pragma once

// What the logbook keeps of a line survey, as plain records: sites, their lines, the positions
// along a line, which unit stood at a position when, the survey rounds, the limits a line's
// values are held to, and the readings taken in a round.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// The values a survey follows along a line, each one value of the table of values
// (views/devicevalues.h), which gives its label, unit and decimals.
enum class SurveyQuantity { lineVoltage, rfInput, rfOutput, downlinkGain, uplinkGain, beaconLevel, temperature };

struct SurveyQuantityInfo
{
    SurveyQuantity quantity;
    const char *key;  // the command line's name: "line-voltage", "rf-output", ...
    const char *path; // the value's path in the table of values: "unit.rails.lineVoltage"
    bool gain;        // a gain: marked when it differs from the baseline's
};

// Every quantity, in the order of a row's columns.
const std::vector<SurveyQuantityInfo> &surveyQuantities();
const SurveyQuantityInfo &surveyQuantity(SurveyQuantity quantity);
// By its command-line key; none for a key no quantity has.
std::optional<SurveyQuantity> surveyQuantityByKey(const QString &key);

// "SITE/LINE" as the command line names a line.
struct LineName
{
    QString site;
    QString line;
    QString text() const { return site + QLatin1Char('/') + line; }
};
// None unless text is two non-empty names around one "/" (spaces around each name dropped).
std::optional<LineName> parseLineName(const QString &text);

struct SurveyLine
{
    qint64 id = 0;
    qint64 siteId = 0;
    QString site;
    QString name;
    QString headEnd; // where the line starts: the power inserter, the head end's room
    QString notes;
    std::optional<qint64> baselineRoundId; // none: the line's first round is its baseline
    double gainToleranceDb = 0.5;          // a gain further than this from the baseline's is marked
    QDateTime created;
    int positions = 0; // counted by lines() and findLine()
    int rounds = 0;    // counted by lines() and findLine()
    LineName lineName() const { return {site, name}; }
};

// A place on the line: its distance from the head end in metres, and a name ("Shaft 4, level 2").
struct SurveyPosition
{
    qint64 id = 0;
    qint64 lineId = 0;
    double metres = 0;
    QString place;
};

// A unit standing at a position from placed until removed (none: it is there now). A unit stands
// at one position at a time; a position holds one unit at a time.
struct SurveyPlacement
{
    qint64 id = 0;
    qint64 positionId = 0;
    qint64 unitId = 0;
    QString serial;
    QString family;
    QDateTime placed;
    std::optional<QDateTime> removed;
};

// A survey round of a line ("Acceptance", "Annual 2027"): its date, who made it, and whether it is
// still open. A line has at most one open round.
struct SurveyRound
{
    qint64 id = 0;
    qint64 lineId = 0;
    QString name;
    QDate date;
    QString technician;
    QDateTime opened;
    std::optional<QDateTime> closed;
    bool baseline = false; // the line's baseline round (chosen, or else its first)
    int readings = 0;
    bool isOpen() const { return !closed.has_value(); }
};

// The bounds a quantity's value is held to on one line; an absent bound is not checked.
struct SurveyLimit
{
    SurveyQuantity quantity = SurveyQuantity::lineVoltage;
    std::optional<double> lower;
    std::optional<double> upper;
};

// One reading of a unit at a position in a round: a snapshot of every value (the logbook's
// snapshot, as snapshotValuesText wrote it) and the unit's active alarms as the Alarms screen
// words them.
struct SurveyReading
{
    qint64 id = 0;
    qint64 roundId = 0;
    qint64 positionId = 0;
    qint64 unitId = 0;
    qint64 snapshotId = 0;
    QString serial;
    QString family;
    QString firmware;
    QDateTime taken;
    QByteArray valuesText;
    std::vector<QString> alarms; // "Major: Output power low"; empty: none active
};
