#pragma once

#include <QString>
#include <optional>

// Days, hours, minutes and seconds of a duration in whole seconds: "7d, 14h 02m 30s",
// "1h 02m 05s", " 1m 05s", "  42s". Both inner spaces are always there.
QString durationText(qint64 seconds);

// A unit's uptime in whole seconds as a duration text; "-" while it has not been read.
QString uptimeText(const std::optional<qint64> &seconds);
