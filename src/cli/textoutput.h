#pragma once

// The command line's text: the unit's values as the screens write them (the labels, units and
// decimals of the table of values, views/devicevalues.h), grouped by the part of the unit they
// tell of, without the parts the unit lacks; the active alarms as the Alarms screen lists them.

#include "session/modelcontroller.h"

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

class DeviceState;

struct TextRow
{
    QString key;    // what the row is about, from one reading to the next ("unit.rails.lineVoltage")
    QString label;  // empty: the value stands alone ("No alarms active.")
    QString value;  // "48.17 V"
    QString detail; // printed after the value, never a change of its own (an alarm's age)
};

struct TextSection
{
    QString title; // empty: no title line
    std::vector<TextRow> rows;
};

// What status and watch print after reading `blocks`: each value those blocks hold ("-" when
// the unit did not report it), and the unit's identity as far as it is known.
std::vector<TextSection> recordText(const DeviceState &state, std::span<const PolledBlock> blocks);
// What identify prints: product type, device name, family, part and serial numbers, firmware.
std::vector<TextSection> identityText(const DeviceState &state);
// What alarms prints: a section per severity whose summary flag is set, holding each active
// alarm's diagnostic and age; "No alarms active." when no flag is set.
std::vector<TextSection> alarmsText(const DeviceState &state);

// The sections as lines: each title, then its rows indented with the labels in one column, a
// blank line between sections.
QStringList textLines(const std::vector<TextSection> &sections);

// One line per row that is new, changed or gone between two listings, each beginning with
// `time`: "08:00:03  Supply rails / Line voltage: 48.21 V"; an alarm that went: "... cleared".
QStringList changedLines(const std::vector<TextSection> &before, const std::vector<TextSection> &after,
                         const QString &time);
