/*
 * Appends CSV rows to one file, whose being open is also the recording state. With a controller,
 * the rows are driven by its poll observer; without one, a timer walks through the shown screen's
 * blocks. Both feed blockRead(), which writes through writeLine() and hands a failed write to
 * fail(). stop() closes the file with a last row, fail() without one.
 */
#include "valuerecorder.h"

#include "link/devicelink.h"
#include "session/devicesession.h"
#include "session/screenpolls.h"
#include "report/csvrows.h"

#include <QFileInfo>

QString recordingFailureText(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not write the recording to %1: %2").arg(path, reason);
}

ValueRecorder::ValueRecorder(DeviceSession &session, Scheduler &scheduler, Failed failed)
    : m_session(session), m_scheduler(scheduler), m_failed(std::move(failed))
{
}

ValueRecorder::~ValueRecorder()
{
    stop();
}

std::optional<QString> ValueRecorder::start(const QString &path)
{
    // A recording still running gets its own "stopped" row in the old file before the path and row
    // count are replaced.
    stop();
    m_path = path;
    m_rows = 0;
    m_file.setFileName(path);
    // A device or a pipe (not a regular file) is written as a stream: it has no end to append at.
    const QFileInfo info(path);
    const bool stream = info.exists() && !info.isFile() && !info.isDir();
    // NotOpen is zero, so a stream gets no extra flag. A path that does not exist yet counts as a
    // file and is created by the open.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Text
                                     | (stream ? QIODevice::NotOpen : QIODevice::Append);
    if (!m_file.open(mode))
        return recordingFailureText(path, m_file.errorString());
    // A file that already holds a recording gets its rows appended under the same header.
    const bool fresh = stream || m_file.size() == 0;
    if ((fresh && !writeLine(csvHeader())) || !writeLine(csvEventRow(m_scheduler.nowMs(), QStringLiteral("started")))) {
        // The message is composed before close(), which clears the file's error text.
        const QString message = recordingFailureText(path, m_file.errorString());
        m_file.close();
        return message;
    }
    // The first alarms block is compared with an empty list, not with what an earlier recording
    // last saw.
    m_alarms.clear();
    if (ModelController *controller = m_session.controller()) {
        controller->setPollObserver([this](PolledBlock block) { blockRead(block); });
    } else {
        m_demoTimer = std::make_unique<PollTimer>(m_scheduler, ModelController::kPollMs,
                                                  [this](std::function<void()> finished) {
                                                      demoTick();
                                                      // After a failed write the timer stays unarmed.
                                                      if (m_file.isOpen())
                                                          finished();
                                                  });
        m_demoTimer->start();
    }
    // The link falling ends the recording with a last row that says so.
    m_linkWatch = QObject::connect(&m_session.link(), &Notifier::changed, [this] {
        if (!m_session.link().isConnected())
            stop(QStringLiteral("connection ended"));
    });
    return std::nullopt;
}

void ValueRecorder::stop(const QString &reason)
{
    // The row sources are detached even when no file is open; only the closing row depends on an
    // open file.
    QObject::disconnect(m_linkWatch);
    m_demoTimer.reset();
    if (ModelController *controller = m_session.controller())
        controller->setPollObserver({});
    if (!m_file.isOpen())
        return;
    writeLine(csvEventRow(m_scheduler.nowMs(), QStringLiteral("stopped"), reason));
    m_file.close();
}

void ValueRecorder::blockRead(PolledBlock block)
{
    // One time is taken for the whole call, so alarm rows carry the same time as the block row
    // they came from.
    const qint64 now = m_scheduler.nowMs();
    if (!writeLine(csvBlockRow(now, block, m_session.state())))
        return fail();
    if (block != PolledBlock::alarms)
        return;
    std::vector<ActiveAlarm> alarms = allActiveAlarms(m_session.state());
    for (const AlarmChange &change : alarmChanges(m_alarms, alarms)) {
        if (!writeLine(csvAlarmRow(now, change)))
            return fail();
    }
    m_alarms = std::move(alarms);
}

void ValueRecorder::demoTick()
{
    for (PolledBlock block : screenPolls(m_session.shownScreen())) {
        blockRead(block);
        // blockRead() may have closed the file through fail(). Going on would fail again on the
        // next block and report the same failure twice.
        if (!m_file.isOpen())
            return;
    }
}

bool ValueRecorder::writeLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    // The comparison is in bytes, newline included, since a character such as the degree sign
    // takes two in UTF-8. The flush brings out a write error at this row instead of at a later
    // one.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return false;
    // Header and event rows count too: a new file stands at 2 once start() succeeds.
    ++m_rows;
    return true;
}

void ValueRecorder::fail()
{
    const QString message = recordingFailureText(m_path, m_file.errorString());
    // The demo's timer may be the caller: it is left unarmed here and goes with stop().
    QObject::disconnect(m_linkWatch);
    if (ModelController *controller = m_session.controller())
        controller->setPollObserver({});
    // Closed before the callback runs, so the callback already sees isRecording() as false.
    m_file.close();
    if (m_failed)
        m_failed(message);
}
