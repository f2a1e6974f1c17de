#include "debuglog.h"

#include <QDebug>
#include <mutex>

namespace {

// Sessions on several threads log at once (tarnwell-cli works on many units together): the
// sink is swapped and called under one lock, so a line is whole and a sink never runs twice at once.
std::mutex &sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DebugLogSink &sink()
{
    static DebugLogSink current;
    return current;
}

} // namespace

void debugLog(const QString &line)
{
    const std::lock_guard lock(sinkMutex());
    if (sink())
        sink()(line);
    else
        qDebug().noquote() << line;
}

void setDebugLogSink(DebugLogSink newSink)
{
    const std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}
