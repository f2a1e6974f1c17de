/*
 * The sink captures this, so the destructor clears it before m_lines goes.
 */
#include "logcapture.h"

#include "base/debuglog.h"

LogCapture::LogCapture()
{
    setDebugLogSink([this](const QString &line) { m_lines << line; });
}

LogCapture::~LogCapture()
{
    setDebugLogSink({});
}
