/*
 * Turns the state of a unit into titled sections of rows, and these into lines for the console.
 * recordText, identityText and alarmsText build the same kind of list, textLines lays it out, and
 * changedLines compares two such lists. Rows are matched by their key, so a key must stay the same
 * from one reading to the next. The keys of alarm rows also matter by their beginnings, "alarms"
 * and "alarm slot", which changedLines tests; they have to be changed together. No state is kept
 * here, so the caller holds the earlier listing.
 */
#include "textoutput.h"

#include "model/devicestate.h"
#include "views/activealarms.h"
#include "views/devicevalues.h"
#include "views/valuetext.h"

#include <QHash>
#include <algorithm>

namespace {

// One shared block is enough, even if the value is made from several. A value that names no block
// is never counted as read.
bool readFrom(const DeviceValue &value, std::span<const PolledBlock> blocks)
{
    return std::any_of(value.blocks.begin(), value.blocks.end(), [blocks](PolledBlock block) {
        return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
    });
}

bool present(const DeviceValue &value, const DeviceState &state)
{
    return !std::holds_alternative<std::monostate>(value.get(state));
}

TextRow valueRow(const DeviceValue &value, const DeviceState &state)
{
    return {value.path, value.label, shownText(value, state), QString()};
}

// Sections keep the order in which their first value turns up. The reference points into the
// vector and is invalid once another section is added, so it should be used at once, as recordText
// does.
TextSection &sectionFor(std::vector<TextSection> &sections, const QString &title)
{
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&title](const TextSection &section) { return section.title == title; });
    if (found != sections.end())
        return *found;
    sections.push_back({title, {}});
    return sections.back();
}

// The order here is the order of output, the gravest first, for both alarm listings.
const TwAlarmSeverity kSeverities[] = {TwAlarmSeverity::critical, TwAlarmSeverity::major, TwAlarmSeverity::minor};

// A flag the unit has not reported counts as not set.
bool flagSet(const AlarmSummary &alarms, TwAlarmSeverity severity)
{
    const std::optional<bool> &flag = severity == TwAlarmSeverity::critical ? alarms.criticalPresent
                                      : severity == TwAlarmSeverity::major  ? alarms.majorPresent
                                                                            : alarms.minorPresent;
    return flag.value_or(false);
}

TextRow noAlarmsRow()
{
    return {QStringLiteral("alarms"), QString(), noAlarmsText(), QString()};
}

// The slot is the identity, not the diagnostic. If slot 3 passes from one alarm to another between
// two readings, its row counts as changed rather than as one cleared and one new.
QString alarmKey(const ActiveAlarm &alarm)
{
    return QStringLiteral("alarm slot %1").arg(alarm.slot);
}

// The alarms in one section, as status lists them beside the other values: severity,
// diagnostic and age of each active alarm.
std::vector<TextRow> alarmRows(const DeviceState &state)
{
    std::vector<TextRow> rows;
    bool anyFlag = false;
    for (TwAlarmSeverity severity : kSeverities) {
        if (!flagSet(state.unit.alarms, severity))
            continue;
        anyFlag = true;
        const std::vector<ActiveAlarm> alarms = activeAlarms(state.unit.alarms, severity);
        // The unit's flag says there is one, but no slot holds it: as the screen's empty section.
        if (alarms.empty())
            rows.push_back(
                {QStringLiteral("alarms ") + enumName(severity), enumText(severity), QStringLiteral("-"), QString()});
        // The diagnostic is the value and the age only a detail, so an alarm that merely grows
        // older gives no line in changedLines.
        for (const ActiveAlarm &alarm : alarms)
            rows.push_back({alarmKey(alarm), enumText(severity), alarm.diagnostic, alarm.age});
    }
    if (!anyFlag)
        rows.push_back(noAlarmsRow());
    return rows;
}

// The pointer leads into the listing handed to byKey, so that listing must outlive the hash and
// stay unmodified while it is used.
struct Keyed
{
    QString section;
    const TextRow *row;
};

QHash<QString, Keyed> byKey(const std::vector<TextSection> &sections)
{
    QHash<QString, Keyed> out;
    for (const TextSection &section : sections) {
        // insert replaces an earlier entry, so if a key occurs twice in a listing its last row is
        // the one compared.
        for (const TextRow &row : section.rows)
            out.insert(row.key, {section.title, &row});
    }
    return out;
}

// Names a row on a line of its own, where no title stands above it: "Supply rails" and "Line
// voltage" become "Supply rails / Line voltage". A row without a label takes the section's title,
// and a label equal to the title is not written twice.
QString changeName(const Keyed &keyed)
{
    const QString label = keyed.row->label.isEmpty() ? keyed.section : keyed.row->label;
    if (keyed.section.isEmpty() || label == keyed.section)
        return label;
    return keyed.section + QStringLiteral(" / ") + label;
}

} // namespace

std::vector<TextSection> recordText(const DeviceState &state, std::span<const PolledBlock> blocks)
{
    std::vector<TextSection> sections;
    bool alarmsListed = false;
    for (const DeviceValue &value : deviceValues()) {
        // The table can hold several alarm values, but they share one section built by alarmRows.
        // The first one read from the given blocks adds it at that point of the listing, and the
        // flag keeps the others from adding it again.
        if (value.group == ValueGroup::alarms) {
            if (!alarmsListed && readFrom(value, blocks))
                sections.push_back({valueGroupTitle(ValueGroup::alarms), alarmRows(state)});
            alarmsListed = alarmsListed || readFrom(value, blocks);
            continue;
        }
        if (!listedFor(value, state))
            continue;
        // A value the blocks hold is listed even when the unit did not report it; the unit's own
        // values (its identity) whenever they are known.
        if (!readFrom(value, blocks) && !(value.group == ValueGroup::unit && present(value, state)))
            continue;
        // Values of one group need not stand together in the table, as each is added to the
        // section that already bears its title.
        sectionFor(sections, valueGroupTitle(value.group)).rows.push_back(valueRow(value, state));
    }
    return sections;
}

std::vector<TextSection> identityText(const DeviceState &state)
{
    TextSection section;
    // The order of the paths is the order of the rows. None is skipped when its value is unknown,
    // and the section has no title, so textLines prints the rows without an indent.
    for (const char *path : {"productType", "unit.identity.deviceName", "family", "unit.identity.partNumber",
                             "unit.identity.serialNumber", "unit.identity.firmwareVersion", "firmwareUpdateRequired"})
        section.rows.push_back(valueRow(deviceValue(QString::fromLatin1(path)), state));
    return {section};
}

std::vector<TextSection> alarmsText(const DeviceState &state)
{
    std::vector<TextSection> sections;
    for (TwAlarmSeverity severity : kSeverities) {
        if (!flagSet(state.unit.alarms, severity))
            continue;
        // A severity whose flag is set but which has no active alarm in a slot still gets its
        // section, with the title alone.
        TextSection section{enumText(severity), {}};
        // The diagnostic stands in the label column here and the age is the value, unlike in
        // alarmRows. Compared by changedLines, such rows would count as changed whenever the age
        // text differs.
        for (const ActiveAlarm &alarm : activeAlarms(state.unit.alarms, severity))
            section.rows.push_back({alarmKey(alarm), alarm.diagnostic, alarm.age, QString()});
        sections.push_back(std::move(section));
    }
    // Empty only when no severity flag is set, since each set flag has added a section above.
    if (sections.empty())
        sections.push_back({QString(), {noAlarmsRow()}});
    return sections;
}

QStringList textLines(const std::vector<TextSection> &sections)
{
    // Measured over all sections before any line is written, so the values line up through the
    // whole listing. With a longest label of 12 characters they start 14 characters after the
    // indent.
    qsizetype width = 0;
    for (const TextSection &section : sections) {
        for (const TextRow &row : section.rows)
            width = std::max(width, row.label.size());
    }
    QStringList lines;
    for (const TextSection &section : sections) {
        if (!lines.isEmpty())
            lines << QString();
        const QString indent = section.title.isEmpty() ? QString() : QStringLiteral("  ");
        if (!section.title.isEmpty())
            lines << section.title;
        for (const TextRow &row : section.rows) {
            QString line = indent;
            // A row without a label is not padded, so its text starts right at the indent.
            if (!row.label.isEmpty())
                line += row.label.leftJustified(width + 2);
            line += row.value;
            if (!row.detail.isEmpty())
                line += QStringLiteral("  ") + row.detail;
            lines << line;
        }
    }
    return lines;
}

// Works in two passes: the later listing gives the new and changed rows in its own order, then the
// earlier one gives the rows that are gone. Two equal listings give no lines.
QStringList changedLines(const std::vector<TextSection> &before, const std::vector<TextSection> &after,
                         const QString &time)
{
    const QHash<QString, Keyed> old = byKey(before);
    const QHash<QString, Keyed> now = byKey(after);
    QStringList lines;
    for (const TextSection &section : after) {
        for (const TextRow &row : section.rows) {
            const auto was = old.constFind(row.key);
            // Only the value is compared. "48.17 V" becoming "48.21 V" gives a line, a different
            // detail alone does not, and a key not found before counts as new.
            if (was != old.constEnd() && was->row->value == row.value)
                continue;
            QString line = time + QStringLiteral("  ") + changeName({section.title, &row}) + QStringLiteral(": ")
                           + row.value;
            if (!row.detail.isEmpty())
                line += QStringLiteral("  ") + row.detail;
            lines << line;
        }
    }
    for (const TextSection &section : before) {
        for (const TextRow &row : section.rows) {
            // The prefix "alarms" covers the summary rows but not "alarm slot 3", which has a
            // space where they have an "s". When the last alarm goes, the first pass prints the
            // row saying that none is active, and this one adds the line for the cleared slot.
            if (now.contains(row.key) || row.key.startsWith(QLatin1String("alarms")))
                continue; // the alarms' own summary rows say what replaced them
            const bool alarm = row.key.startsWith(QLatin1String("alarm slot"));
            // For an alarm the old value is its diagnostic, so the line tells which one cleared.
            // Any other missing row is shown with a dash, as it has no new value.
            lines << time + QStringLiteral("  ") + changeName({section.title, &row}) + QStringLiteral(": ")
                         + (alarm ? row.value + QStringLiteral(" cleared") : absentDash());
        }
    }
    return lines;
}
