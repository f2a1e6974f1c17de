#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <vector>

// How long a port's device has to identify as a unit when several are worked on.
constexpr int kSeveralUnitsIdentifyMs = 15'000;

// How one unit's command ended.
struct UnitOutcome
{
    QString port;
    bool identified = false;
    QString family;
    QString serial;
    int exitCode = 0;
    QString error;        // the first message the command gave, if any
    bool stopped = false; // Ctrl+C came while it ran
    double seconds = 0.0;
};

// "done", "no unit", "stopped" or "failed: <message>".
QString resultText(const UnitOutcome &unit);
// The unit's lines as it finishes: what the command printed, then its result, each with the port first.
QStringList unitLines(const UnitOutcome &unit, const QStringList &printed);
// The table at the end: port, family, serial number, result and time of each unit, in port order.
QStringList summaryTable(std::vector<UnitOutcome> units);
// What a unit's command printed, for the JSON summary: its JSON when it printed one document,
// else its lines.
QJsonValue outputJson(const QStringList &printed);
// The JSON summary: one array, an object per unit in port order.
QString summaryJson(const std::vector<UnitOutcome> &units, const std::vector<QJsonValue> &outputs);
// The worst of the units' exit codes: a unit not found counts as no answer.
int worstExitCode(const std::vector<UnitOutcome> &units);
