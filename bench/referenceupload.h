#pragma once

#include "base/bytes.h"

#include <QString>
#include <optional>

// The same upload as the program's, sent by the simplest client there can be: one thread that
// writes each message and blocks until its answer has come, with no event loop, timers, logs or
// notifications. Its time is what the line and the simulated unit allow; none when it fails.
std::optional<double> referenceUploadSeconds(const QString &serialLibrary, const QString &port, const Bytes &image);
