#pragma once

// The rows of the value recorder's CSV file. Every row has the same columns, so a spreadsheet
// opens the file with one header: "time_utc", "event", "block", three alarm columns, then one
// column per value of the unit. A block's row fills the values that block reads and leaves the
// others empty; an alarm row fills the alarm columns.

#include "views/activealarms.h"
#include "session/modelcontroller.h"

#include <QString>
#include <vector>

class DeviceState;

// The header line (no line end).
QString csvHeader();

// "time_utc" text of a wall-clock time in ms since the epoch: "2027-01-15 08:00:01.000".
QString csvTime(qint64 epochMs);

// The row of one completed block read.
QString csvBlockRow(qint64 epochMs, PolledBlock block, const DeviceState &state);

// One alarm that appeared or went away between two reads of the alarm block.
struct AlarmChange
{
    bool raised = true;
    ActiveAlarm alarm;
};
std::vector<AlarmChange> alarmChanges(const std::vector<ActiveAlarm> &before, const std::vector<ActiveAlarm> &after);
QString csvAlarmRow(qint64 epochMs, const AlarmChange &change);

// A row that marks the start or the end of a recording ("started", "stopped").
QString csvEventRow(qint64 epochMs, const QString &event, const QString &detail = {});

// The block's name in the "block" column ("alarms", "rfPower").
QString blockName(PolledBlock block);

// One field made safe for a spreadsheet: quoted when it holds a comma, a quote or a line
// break, quotes doubled. Text that came from the unit and starts like a formula (=, +, -, @)
// gets a leading apostrophe, so a spreadsheet shows it rather than running it.
QString csvField(const QString &value);
QString csvTextField(const QString &value);
