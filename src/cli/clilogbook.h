#pragma once

// The logbook of tarnwell-cli: which file (--logbook FILE, TW_LOGBOOK, the user's data folder),
// --no-log, and the recorder a command that changes or reports on a unit attaches to its
// connection. Each command opens the file on its own thread (several units: one each).

#include "logbook/logbookrecorder.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <memory>

class CliConnection;
struct Command;

QCommandLineOption logbookOption();
QCommandLineOption noLogOption();
// The commands whose work is logged: they take --logbook and --no-log.
bool logsItsWork(const Command &command);
// --logbook, or the default file.
QString logbookPath(const QCommandLineParser &parser);

// Says a notice of the logbook on standard error, once per run for the same text (several
// units' threads meet the same unwritable file).
void sayLogbookNotice(const QString &message);

// The logbook of one command's connection, from after the unit is identified until the command
// ends; does nothing with --no-log or when no logbook can be written (said once). Made after
// the connection and so gone before it.
class CliLog
{
public:
    CliLog(const QCommandLineParser &parser, CliConnection &connection);
    ~CliLog();
    CliLog(const CliLog &) = delete;
    CliLog &operator=(const CliLog &) = delete;

    bool logging() const { return m_recorder && !m_recorder->failed(); }
    // The logbook the connection is kept in, while logging; and the snapshot taken last (after
    // fullRead(), the full read's), which a survey reading keeps.
    Logbook *logbook() const { return logging() ? m_logbook.get() : nullptr; }
    std::optional<qint64> lastSnapshotId() const { return logging() ? m_recorder->lastSnapshotId() : std::nullopt; }

    void beforeWrite();
    void written(const std::vector<LoggedWrite> &writes);
    void fullRead();
    void transfer(const LoggedTransfer &transfer);
    void report(const QString &path);
    // Ends the connection's entry (the destructor ends it as "done" otherwise).
    void end(const QString &reason);

private:
    std::unique_ptr<Logbook> m_logbook;
    std::unique_ptr<LogbookRecorder> m_recorder;
};
