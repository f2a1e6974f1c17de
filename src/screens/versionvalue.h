#pragma once

// Firmware version texts ("2.3.4", "v2.10.0-rc1") read as comparable numbers.

#include <QString>
#include <optional>

// major × 1000000 + minor × 1000 + patch of the last "<major>.<minor>?<patch>" in the text,
// or none when the text holds no such match, a group is empty or the number does not fit.
std::optional<qint64> versionValue(const QString &text);

// True only when both texts can be read and `version` is not below `reference`.
bool versionAtLeast(const QString &version, const QString &reference);
