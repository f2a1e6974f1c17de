/*
 * Turns the unit's alarm slots into finished rows of text. allActiveAlarms() calls activeAlarms()
 * once for each severity, which filters the slots and has the two text functions word the
 * diagnostic and the age. Flags may be absent, and an absent flag counts as not active.
 */
#include "activealarms.h"

#include "views/durationtext.h"

QString alarmDiagnosticText(std::optional<int> code)
{
    if (!code)
        return QStringLiteral("Unknown diagnostic");
    if (auto diagnostic = findEnumByCode<TwAlarmDiagnostic>(*code))
        return enumText(*diagnostic);
    return QStringLiteral("Unknown diagnostic [code %1]").arg(*code);
}

QString alarmAgeText(const AlarmEntry &entry)
{
    if (!entry.ageSaturated)
        return QStringLiteral("-");
    if (*entry.ageSaturated)
        return QStringLiteral("Age: > 7 day(s) 14h 2m 30s");
    // An absent age beside a known saturation flag is worded as a duration of 0.
    return QStringLiteral("Age: ") + durationText(entry.age.value_or(0));
}

std::vector<ActiveAlarm> activeAlarms(const AlarmSummary &alarms, TwAlarmSeverity severity)
{
    // A severity that is neither critical nor major falls to the minor flag.
    const std::optional<bool> &flag = severity == TwAlarmSeverity::critical ? alarms.criticalPresent
                                      : severity == TwAlarmSeverity::major  ? alarms.majorPresent
                                                                            : alarms.minorPresent;
    std::vector<ActiveAlarm> out;
    if (!flag.value_or(false))
        return out;
    for (int slot = 0; slot < static_cast<int>(alarms.entries.size()); ++slot) {
        const AlarmEntry &entry = alarms.entries[static_cast<std::size_t>(slot)];
        const bool active = alarms.active[static_cast<std::size_t>(slot)].value_or(false);
        // An absent diagnostic code is not equal to 0, so such a slot is still listed, as "Unknown
        // diagnostic".
        if (!active || entry.severity != severity || entry.type == TwAlarmType::unknown || entry.diagnosticCode == 0)
            continue;
        out.push_back({slot, severity, alarmDiagnosticText(entry.diagnosticCode), alarmAgeText(entry)});
    }
    return out;
}

std::vector<ActiveAlarm> allActiveAlarms(const DeviceState &state)
{
    std::vector<ActiveAlarm> out;
    for (TwAlarmSeverity severity : {TwAlarmSeverity::critical, TwAlarmSeverity::major, TwAlarmSeverity::minor}) {
        for (const ActiveAlarm &alarm : activeAlarms(state.unit.alarms, severity))
            out.push_back(alarm);
    }
    return out;
}
