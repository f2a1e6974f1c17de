#pragma once

// The logbook's entries of the window's writes: a screen's write and a settings file's apply.

#include "logbook/logbookentries.h"
#include "session/modelcontrollererror.h"
#include "settings/settingsapply.h"

#include <QString>
#include <utility>
#include <vector>

class DeviceState;

// How a screen's write ended, as the logbook keeps it, once the session is done with it (for a
// setting, after its block was read back): a restarting unit, a setting the unit holds, or not.
QString screenWriteOutcome(TwModelControllerError error, const QString &key, const QString &newValue,
                           const DeviceState &state);
// The outcome of Reboot and Reload defaults: taken (the unit restarts), refused, no answer.
QString operationOutcome(TwModelControllerError error, const QString &operation);

// What an apply wrote: each setting written, with the unit's value before and the one asked for.
std::vector<LoggedWrite> appliedWrites(const SettingsPlan &plan, const std::vector<SettingsApply::Outcome> &outcomes,
                                       const QString &source);
