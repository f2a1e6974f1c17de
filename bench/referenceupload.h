#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

// The same upload as the program's, sent by the simplest client there can be: one thread that
// writes each message and blocks until its answer has come, with no event loop, timers, logs or
// notifications. It frames the messages with the unit's own wire codecs, not the program's.
// Its time is what the line and the simulated unit allow; none when it fails.
std::optional<double> referenceUploadSeconds(const QString &serialLibrary, const QString &port,
                                             std::span<const std::uint8_t> image);
