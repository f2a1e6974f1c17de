#pragma once

#include <QString>

// Days, hours, minutes and seconds of a duration in whole seconds: "7d, 14h 02m 30s",
// "1h 02m 05s", " 1m 05s", "  42s". Both inner spaces are always there.
QString durationText(qint64 seconds);
