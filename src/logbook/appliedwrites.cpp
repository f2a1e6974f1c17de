/*
 * Turns the outcomes of a settings apply into logbook entries, one for each setting that was not
 * left unchanged. The outcome says what became of the write, while the old and new texts come from
 * the plan's row for the same setting. The connection id and the time are not filled in here, so
 * the caller sets them before storing an entry.
 */
#include "appliedwrites.h"

#include <algorithm>

std::vector<LoggedWrite> appliedWrites(const SettingsPlan &plan, const std::vector<SettingsApply::Outcome> &outcomes,
                                       const QString &source)
{
    std::vector<LoggedWrite> out;
    for (const SettingsApply::Outcome &outcome : outcomes) {
        if (outcome.result == SettingResult::unchanged)
            continue;
        LoggedWrite write;
        write.setting = QString::fromLatin1(outcome.setting->name);
        // Matches on the identity of the setting, not its name. Without a plan row the entry is
        // still made, with both values left at their defaults.
        const auto row = std::find_if(plan.rows.begin(), plan.rows.end(),
                                      [&outcome](const PlanRow &r) { return r.setting == outcome.setting; });
        if (row != plan.rows.end()) {
            write.oldValue = row->unitText;
            write.newValue = row->fileText;
        }
        switch (outcome.result) {
        case SettingResult::readBack:
            write.outcome = WriteOutcome::readBack;
            break;
        case SettingResult::refused:
            write.outcome = WriteOutcome::refused;
            break;
        case SettingResult::restarting:
            write.outcome = WriteOutcome::restarting;
            break;
        case SettingResult::notReadBack:
        // Never reached with unchanged, which the loop has already skipped; the case keeps the
        // switch complete.
        case SettingResult::unchanged:
            write.outcome = WriteOutcome::notReadBack;
            break;
        }
        write.source = source;
        out.push_back(std::move(write));
    }
    return out;
}
