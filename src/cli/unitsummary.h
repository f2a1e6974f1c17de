#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <vector>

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
    // A few words: what ended it ("other family", "connection lost"), or what a command that
    // ended well found ("major alarm"); empty: the exit code says it.
    QString brief = {};
};

// A few words: "done" (or what the command found, "major alarm"), "no unit", "stopped", or what
// ended it ("other family", "refused", "no answer", ...). The message in full is the error's.
QString resultText(const UnitOutcome &unit);
// The units' messages in full, in port order, each "tarnwell-cli: PORT: message": what follows
// the table. errors: each unit's messages, in the order of units.
QStringList errorDetails(const std::vector<UnitOutcome> &units, const std::vector<QStringList> &errors);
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
