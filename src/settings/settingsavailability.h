#pragma once

// Whether a unit's settings can go to a settings file or come from one: not while the unit
// offers only the screens that stay safe to use (its firmware too old for this tool, or an mx2
// not on line power), which hold none of its settings or only its name. Saving then would give
// a file without the settings a replacement unit needs, and applying would change nothing.

#include <QString>
#include <optional>

class DeviceState;

// Why the unit's settings can be neither saved nor applied, as one clause a person reads
// ("the unit's firmware is too old for this tool; ..."); none when they can. The window shows
// it beside its disabled entries, tarnwell-cli as the message of its refusal.
std::optional<QString> settingsUnavailableReason(const DeviceState &state);
