#pragma once

#include <QString>
#include <functional>

// Writes one of the tool's diagnostic lines to the debug output.
void debugLog(const QString &line);

// Replaces where debug lines go (tests capture them); an empty sink restores the debug output.
using DebugLogSink = std::function<void(const QString &)>;
void setDebugLogSink(DebugLogSink sink);
