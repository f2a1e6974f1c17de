#include "debuglog.h"

#include <QDebug>

namespace {
DebugLogSink &sink()
{
    static DebugLogSink current;
    return current;
}
} // namespace

void debugLog(const QString &line)
{
    if (sink())
        sink()(line);
    else
        qDebug().noquote() << line;
}

void setDebugLogSink(DebugLogSink newSink)
{
    sink() = std::move(newSink);
}
