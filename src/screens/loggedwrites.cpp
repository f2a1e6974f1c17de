/*
 * Words the end of a write for the logbook: the error is judged first, and only a write without
 * one is looked at further, by its key and the device's state.
 */
#include "loggedwrites.h"

#include "settings/settingsplan.h"
#include "settings/settingwrites.h"

namespace {

// A write that failed: the unit said no, or said nothing.
QString failureOutcome(TwModelControllerError error)
{
    // Expects a real error: noError would come out as refused.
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
    // Decided before the comparison, so the state is not consulted for a setting that restarts the
    // unit.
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
