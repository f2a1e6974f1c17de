#pragma once

// The settings a unit's firmware takes only within its own bounds: a write that puts a value
// outside them is refused as a whole and changes nothing.

#include "unitprofile.h"

#include <QString>
#include <optional>
#include <span>

// Why the unit refuses to write values at start, or nothing when it takes them.
std::optional<QString> refusedSetting(const UnitProfile &profile, quint32 start, std::span<const quint16> values);
