#pragma once

#include "base/scheduler.h"
#include "views/activealarms.h"
#include "session/modelcontroller.h"
#include "session/polltimer.h"

#include <QFile>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DeviceSession;

// Records the unit's values to a CSV file while a connection runs: a row for each poll that
// completes (the blocks of the screen being shown) and a row for each alarm raised or cleared
// (see csvrows.h for the columns). Every row is flushed as it is written, so a crash or a
// pulled cable loses nothing already recorded. A demo unit has no reads: its record is
// written once a second for the blocks the shown screen would poll.
class ValueRecorder
{
public:
    // Told when a write fails; recording has stopped by then.
    using Failed = std::function<void(const QString &message)>;

    ValueRecorder(DeviceSession &session, Scheduler &scheduler, Failed failed = {});
    ~ValueRecorder();
    ValueRecorder(const ValueRecorder &) = delete;
    ValueRecorder &operator=(const ValueRecorder &) = delete;

    // Opens path for appending (the header goes first into an empty file) and starts
    // recording. The message for the technician when the file cannot be opened or written.
    std::optional<QString> start(const QString &path);
    // Writes the "stopped" row (with the reason, if any) and closes the file.
    void stop(const QString &reason = {});

    bool isRecording() const { return m_file.isOpen(); }
    QString path() const { return m_path; }
    qint64 rowsWritten() const { return m_rows; }

private:
    void blockRead(PolledBlock block);
    void demoTick();
    bool writeLine(const QString &line);
    void fail();

    DeviceSession &m_session;
    Scheduler &m_scheduler;
    Failed m_failed;
    QFile m_file;
    QString m_path;
    qint64 m_rows = 0;
    std::vector<ActiveAlarm> m_alarms;
    std::unique_ptr<PollTimer> m_demoTimer;
    QMetaObject::Connection m_linkWatch;
};

// "Could not write the recording to /x/y.csv: No space left on device".
QString recordingFailureText(const QString &path, const QString &reason);
