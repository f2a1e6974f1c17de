#pragma once

// The unit's active alarms as the Alarms screen and the command-line tool list them.

#include "model/devicestate.h"

#include <QString>
#include <vector>

// What the alarm list says when no alarm is active.
inline QString noAlarmsText()
{
    return QStringLiteral("No alarms active.");
}

struct ActiveAlarm
{
    int slot;
    TwAlarmSeverity severity;
    QString diagnostic;
    QString age;
};

// "Unknown diagnostic" for an absent code, the diagnostic's text, or
// "Unknown diagnostic [code N]" for a code no diagnostic has.
QString alarmDiagnosticText(std::optional<int> code);
// "-" while saturation is unknown, "Age: " and the duration, or the longest age the unit reports.
QString alarmAgeText(const AlarmEntry &entry);
// The active alarms of one severity, in slot order: an active slot of that severity with a
// known type and a diagnostic code other than 0. Nothing while the severity's summary flag
// is unset or unknown.
std::vector<ActiveAlarm> activeAlarms(const AlarmSummary &alarms, TwAlarmSeverity severity);

// Every active alarm: the critical ones, then the major, then the minor.
std::vector<ActiveAlarm> allActiveAlarms(const DeviceState &state);
