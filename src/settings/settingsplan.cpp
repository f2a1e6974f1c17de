/*
 * Compares a settings file with a target unit and turns the differences into writes. planSettings
 * makes a row for each known setting of the file and picks its action; plannedWrites then groups
 * the differing rows by the write that carries them. One refusal, of the family or of a single
 * value, leaves the plan without writes but keeps its rows. When the plan is applied, setPending
 * puts a write's values into the device state, and holdsValue, which also decided what differs,
 * checks the result.
 */
#include "settingsplan.h"

#include "base/enuminfo.h"
#include "model/devicestate.h"
#include "model/visiblescreens.h"

#include <algorithm>
#include <cmath>

namespace {

// A setting counts as present only if its screen is visible and the unit's record holds a value
// for it.
bool targetHas(const SettingWrite &setting, const DeviceState &target, const std::vector<int> &tabs)
{
    return std::find(tabs.begin(), tabs.end(), setting.tab) != tabs.end() && setting.current(target).has_value();
}

// Real numbers as the unit keeps them: to a ten-thousandth (a tenth of a dB, 12.5 kHz in MHz).
bool sameReal(double a, double b)
{
    // 12.5 and 12.50004 both round to 125000 and are equal; 12.5001 gives 125001 and differs.
    return std::llround(a * 10000.0) == std::llround(b * 10000.0);
}

std::optional<double> realOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The settings file's family against the target's.
QString familyRefusal(const SettingsFile &file, const QString &fileName, const DeviceState &target,
                      const PlanOptions &options)
{
    const QString family = enumName(target.family);
    if (file.family == family || options.allowOtherFamily)
        return QString();
    return QStringLiteral("%1: saved from a unit of the family %2; this unit is of the family %3")
        .arg(fileName, file.family, family);
}

// The writes: each write once, with every setting it carries, when one of them changes.
std::vector<PlannedWrite> plannedWrites(const std::vector<PlanRow> &rows, std::vector<PlanRow> &marked)
{
    std::vector<PlannedWrite> writes;
    for (const PlanRow &row : rows) {
        // Only a differing row starts a write; rows that agree join one solely as partners.
        if (!row.differs)
            continue;
        const auto write = row.setting->write;
        if (std::any_of(writes.begin(), writes.end(), [write](const PlannedWrite &w) { return w.write == write; }))
            continue;
        PlannedWrite planned{write, {}, row.setting->restartsUnit()};
        for (PlanRow &partner : marked) {
            if (partner.setting->write != write)
                continue;
            // A partner the file leaves out keeps the unit's own value.
            const bool fromFile = partner.action == PlanAction::write || partner.action == PlanAction::unchanged;
            planned.values.emplace_back(partner.setting, fromFile ? partner.fileText : partner.unitText);
            // The partner may have been unchanged. It now counts as written while differs stays
            // false, which is how rowActionText tells it from a real change.
            if (fromFile)
                partner.action = PlanAction::write;
        }
        writes.push_back(std::move(planned));
    }
    // Writes that restart the unit go last, with the order otherwise kept, since an apply that
    // does not await the restart ends at the first of them.
    std::stable_partition(writes.begin(), writes.end(), [](const PlannedWrite &w) { return !w.restartsUnit; });
    return writes;
}

} // namespace

bool holdsValue(const SettingWrite &setting, const DeviceState &state, const QString &text)
{
    const QString held = currentText(setting, state);
    if (setting.kind != SettingKind::real)
        return held == text;
    const auto a = realOf(held);
    const auto b = realOf(text);
    // If either text is not a number, the value counts as not held.
    return a && b && sameReal(*a, *b);
}

SettingsPlan planSettings(const SettingsFile &file, const QString &fileName, const DeviceState &target,
                          const PlanOptions &options)
{
    SettingsPlan plan;
    plan.refusal = familyRefusal(file, fileName, target, options);
    plan.otherFamily = !plan.refusal.isEmpty();
    const std::vector<int> tabs = visibleTabs(target);
    // A unit without a serial number is compared as an empty text, so it matches a file whose
    // serial number is empty.
    const bool sameUnit = target.unit.identity.serialNumber.value_or(QString()) == file.serialNumber;
    QStringList refused;
    for (const auto &[name, value] : file.values) {
        const SettingWrite *setting = findSetting(name);
        if (!setting)
            continue; // the reader lets none through
        PlanRow row;
        row.setting = setting;
        row.unitText = currentText(*setting, target);
        row.fileText = settingText(setting->kind, value);
        // The order matters: a setting that is left out, as not on the unit or unit-specific, is
        // never checked, so its value cannot refuse the plan.
        if (!targetHas(*setting, target, tabs)) {
            row.action = PlanAction::notOnUnit;
        } else if (setting->unitSpecific && !sameUnit && !options.includeUnitSpecific) {
            row.action = PlanAction::unitSpecific;
        } else if (auto message = setting->check(target, row.fileText)) {
            row.action = PlanAction::refused;
            row.refusal = *message;
            refused << QStringLiteral("%1 = %2 is refused for this unit (%3)").arg(name, row.fileText, *message);
        } else {
            row.differs = !holdsValue(*setting, target, row.fileText);
            row.action = row.differs ? PlanAction::write : PlanAction::unchanged;
        }
        plan.rows.push_back(row);
    }
    // A family refusal stands alone; otherwise all refused values are joined into one message.
    if (plan.refusal.isEmpty() && !refused.isEmpty())
        plan.refusal = fileName + QStringLiteral(": ") + refused.join(QStringLiteral("; "));
    if (plan.refusal.isEmpty()) {
        // The copy is what plannedWrites walks through while it changes actions in the plan's own
        // rows.
        const std::vector<PlanRow> rows = plan.rows;
        plan.writes = plannedWrites(rows, plan.rows);
    }
    return plan;
}

QString actionText(PlanAction action)
{
    switch (action) {
    case PlanAction::unchanged:
        return QStringLiteral("unchanged");
    case PlanAction::write:
        return QStringLiteral("change");
    case PlanAction::unitSpecific:
        return QStringLiteral("left out: unit-specific");
    case PlanAction::notOnUnit:
        return QStringLiteral("left out: not on this unit");
    case PlanAction::refused:
        return QStringLiteral("refused");
    }
    return QString();
}

QString rowActionText(const PlanRow &row)
{
    if (row.action == PlanAction::write && !row.differs)
        return QStringLiteral("written with the setting it goes with");
    if (row.action == PlanAction::refused)
        return QStringLiteral("refused: ") + row.refusal;
    return actionText(row.action);
}

void setPending(DeviceState &state, const PlannedWrite &write)
{
    // Goes through the whole table, not just the planned values, because a write may carry
    // settings the file does not mention; these are made pending with the unit's current text.
    // Planned values are found by the setting's address.
    for (const SettingWrite &setting : settingWrites()) {
        if (setting.write != write.write)
            continue;
        const auto planned = std::find_if(write.values.begin(), write.values.end(),
                                          [&setting](const auto &value) { return value.first == &setting; });
        const QString text = planned != write.values.end() ? planned->second : currentText(setting, state);
        if (text != QLatin1String("-"))
            setting.makePending(state, text);
    }
}

QString resultText(SettingResult result)
{
    switch (result) {
    case SettingResult::unchanged:
        return QStringLiteral("unchanged");
    case SettingResult::readBack:
        return QStringLiteral("written and read back");
    case SettingResult::refused:
        return QStringLiteral("refused by the unit");
    case SettingResult::notReadBack:
        return QStringLiteral("not read back");
    case SettingResult::restarting:
        return QStringLiteral("written; the unit restarts");
    }
    return QString();
}
