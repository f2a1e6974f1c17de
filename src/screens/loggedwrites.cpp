#include "loggedwrites.h"

#include "settings/settingwrites.h"

#include <algorithm>

namespace {

// A write that failed: the unit said no, or said nothing.
QString failureOutcome(TwModelControllerError error)
{
    return error == TwModelControllerError::timeout || error == TwModelControllerError::commsChError
               ? WriteOutcome::noAnswer
               : WriteOutcome::refused;
}

} // namespace

QString screenWriteOutcome(TwModelControllerError error, const QString &key, const QString &newValue,
                           const DeviceState &state)
{
    if (error != TwModelControllerError::noError)
        return failureOutcome(error);
    const SettingWrite *setting = findSetting(key);
    if (!setting)
        return WriteOutcome::notReadBack;
    if (setting->restartsUnit())
        return WriteOutcome::restarting;
    return holdsValue(*setting, state, newValue) ? WriteOutcome::readBack : WriteOutcome::notReadBack;
}

QString operationOutcome(TwModelControllerError error, const QString &operation)
{
    if (error != TwModelControllerError::noError)
        return failureOutcome(error);
    return operation == QLatin1String("reboot") ? WriteOutcome::sent : WriteOutcome::restarting;
}

std::vector<LoggedWrite> appliedWrites(const SettingsPlan &plan, const std::vector<SettingsApply::Outcome> &outcomes,
                                       const QString &source)
{
    std::vector<LoggedWrite> out;
    for (const SettingsApply::Outcome &outcome : outcomes) {
        if (outcome.result == SettingResult::unchanged)
            continue;
        LoggedWrite write;
        write.setting = QString::fromLatin1(outcome.setting->name);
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
        case SettingResult::unchanged:
            write.outcome = WriteOutcome::notReadBack;
            break;
        }
        write.source = source;
        out.push_back(std::move(write));
    }
    return out;
}
