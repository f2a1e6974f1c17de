#pragma once

// The logbook's entries of a settings file's apply (or a snapshot's restore), in the window and
// the command line alike.

#include "logbook/logbookentries.h"
#include "settings/settingsapply.h"

#include <QString>
#include <vector>

// What an apply wrote: each setting written, with the unit's value before and the one asked for.
std::vector<LoggedWrite> appliedWrites(const SettingsPlan &plan, const std::vector<SettingsApply::Outcome> &outcomes,
                                       const QString &source);
