/*
 * Builds the lines of the recording. Every data row goes through row(), which puts the fixed
 * fields first and then one field for each recorded value; the header walks the same column list,
 * so names and fields stay aligned. Block, alarm and event rows differ in the alarm fields they
 * pass and in whether they supply a function for the values. alarmChanges compares two alarm lists
 * and yields the changes that csvAlarmRow writes.
 */
#include "csvrows.h"

#include "model/devicestate.h"
#include "views/devicevalues.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <functional>

namespace {

using P = PolledBlock;

// The recorded values, in the order of the columns.
const std::vector<const DeviceValue *> &columns()
{
    // Built once, on the first call, so the column order cannot shift during a run. The list holds
    // addresses, so the list behind deviceValues() must stay in place for as long as these are
    // used.
    static const std::vector<const DeviceValue *> kColumns = [] {
        std::vector<const DeviceValue *> out;
        for (const DeviceValue &value : deviceValues()) {
            // A value with an empty column name is not recorded.
            if (!value.column.isEmpty())
                out.push_back(&value);
        }
        return out;
    }();
    return kColumns;
}

// A value's field: text that came from the unit is kept from reading as a formula.
QString field(const DeviceValue &value, const DeviceState &state)
{
    const QString text = recordedText(value, state);
    // Only values held as text get the formula guard. A number such as -10.0 also starts with "-",
    // and an apostrophe would turn it into text in the spreadsheet.
    return std::holds_alternative<QString>(value.get(state)) ? csvTextField(text) : text;
}

constexpr int kFixedColumns = 6; // time_utc, event, block, alarm_slot, alarm_severity, alarm_text

// The alarm list must be empty or hold exactly three texts (slot, severity, text), or the fields
// after it move out of their columns. An empty value function leaves all value columns blank.
QString row(qint64 epochMs, const QString &event, const QString &block, const QStringList &alarm,
            const std::function<QString(const DeviceValue &)> &value)
{
    QStringList fields{csvTime(epochMs), event, block};
    fields << (alarm.isEmpty() ? QStringList{QString(), QString(), QString()} : alarm);
    for (const DeviceValue *column : columns())
        fields << (value ? value(*column) : QString());
    Q_ASSERT(fields.size() == kFixedColumns + static_cast<qsizetype>(columns().size()));
    QStringList quoted;
    // Quoting comes last, so an apostrophe added by csvTextField ends up inside the quotes.
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(QLatin1Char(','));
}

} // namespace

QString csvField(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString out = value;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: 5" pipe becomes "5"" pipe".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csvTextField(const QString &value)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    // front() needs at least one character, hence the test for empty text first. "-10" held as
    // text becomes "'-10"; a leading tab or carriage return is treated the same way.
    if (!value.isEmpty() && kFormulaStarts.contains(value.front()))
        return QLatin1Char('\'') + value;
    return value;
}

QString csvHeader()
{
    QStringList names{QStringLiteral("time_utc"),   QStringLiteral("event"),          QStringLiteral("block"),
                      QStringLiteral("alarm_slot"), QStringLiteral("alarm_severity"), QStringLiteral("alarm_text")};
    for (const DeviceValue *column : columns())
        names << column->column;
    // The names are joined without quoting, so a column name must hold no comma, quote or line
    // break.
    return names.join(QLatin1Char(','));
}

QString csvTime(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString blockName(PolledBlock block)
{
    switch (block) {
    case P::alarms:
        return QStringLiteral("alarms");
    case P::identity:
        return QStringLiteral("identity");
    case P::identityTail:
        return QStringLiteral("identityTail");
    case P::rails:
        return QStringLiteral("rails");
    case P::deviceName:
        return QStringLiteral("deviceName");
    case P::vhfFrequencies:
        return QStringLiteral("vhfFrequencies");
    case P::vhfStatus:
        return QStringLiteral("vhfStatus");
    case P::vhfSettings:
        return QStringLiteral("vhfSettings");
    case P::eocInterface1:
        return QStringLiteral("eocInterface1");
    case P::eocInterface2:
        return QStringLiteral("eocInterface2");
    case P::switchPorts:
        return QStringLiteral("switchPorts");
    case P::beaconSettings:
        return QStringLiteral("beaconSettings");
    case P::gainStatus:
        return QStringLiteral("gainStatus");
    case P::rfPower:
        return QStringLiteral("rfPower");
    case P::gainSettings:
        return QStringLiteral("gainSettings");
    case P::rfThresholds:
        return QStringLiteral("rfThresholds");
    }
    // Reached only by a value that has no case above; its block column is then empty.
    return {};
}

QString csvBlockRow(qint64 epochMs, PolledBlock block, const DeviceState &state)
{
    return row(epochMs, QStringLiteral("read"), blockName(block), {}, [&](const DeviceValue &value) {
        // The state still holds earlier readings of other blocks. Leaving those fields empty keeps
        // a row from presenting them as read at this time. A value that lists several blocks is
        // filled in the row of each.
        return std::find(value.blocks.begin(), value.blocks.end(), block) != value.blocks.end() ? field(value, state)
                                                                                                : QString();
    });
}

std::vector<AlarmChange> alarmChanges(const std::vector<ActiveAlarm> &before, const std::vector<ActiveAlarm> &after)
{
    // The same alarm: same slot, severity and diagnostic; its age moves on by itself.
    auto same = [](const ActiveAlarm &a, const ActiveAlarm &b) {
        return a.slot == b.slot && a.severity == b.severity && a.diagnostic == b.diagnostic;
    };
    auto in = [&same](const std::vector<ActiveAlarm> &list, const ActiveAlarm &alarm) {
        return std::any_of(list.begin(), list.end(), [&](const ActiveAlarm &a) { return same(a, alarm); });
    };
    std::vector<AlarmChange> changes;
    // Cleared alarms come before raised ones. An alarm that stays in slot 3 but changes severity
    // matches nothing on the other side, so it gives a cleared entry with the old severity and
    // then a raised one with the new.
    for (const ActiveAlarm &alarm : before) {
        if (!in(after, alarm))
            changes.push_back({false, alarm});
    }
    for (const ActiveAlarm &alarm : after) {
        if (!in(before, alarm))
            changes.push_back({true, alarm});
    }
    return changes;
}

QString csvAlarmRow(qint64 epochMs, const AlarmChange &change)
{
    const ActiveAlarm &a = change.alarm;
    return row(epochMs, change.raised ? QStringLiteral("alarm raised") : QStringLiteral("alarm cleared"),
               QStringLiteral("alarms"), {QString::number(a.slot), enumName(a.severity), a.diagnostic}, {});
}

QString csvEventRow(qint64 epochMs, const QString &event, const QString &detail)
{
    // The detail goes into the alarm text column, with slot and severity left empty.
    return row(epochMs, event, QString(), detail.isEmpty() ? QStringList{} : QStringList{QString(), QString(), detail},
               {});
}
