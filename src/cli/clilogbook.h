#pragma once

// The logbook of tarnwell-cli: which file (--logbook FILE, TW_LOGBOOK, the user's data folder),
// --no-log, and the recorder a command that changes or reports on a unit attaches to its
// connection. Each command opens the file on its own thread (several units: one each).

#include "cli/cliexit.h"
#include "logbook/logbookrecorder.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <memory>
#include <optional>

class CliConnection;
struct Command;

QCommandLineOption logbookOption();
QCommandLineOption noLogOption();
// The commands whose work is logged: they take --logbook and --no-log.
bool logsItsWork(const Command &command);
// --logbook, or the default file.
QString logbookPath(const QCommandLineParser &parser);

// The commands that read or change the logbook by hand (log, survey): a logbook's error is the
// command's refusal.
template <typename T>
std::optional<CliError> take(LogbookResult<T> result, T &out)
{
    if (auto *error = std::get_if<LogbookError>(&result))
        return CliError{CliExit::refused, error->message};
    out = std::move(std::get<T>(result));
    return std::nullopt;
}
std::optional<CliError> check(const std::optional<LogbookError> &error);
// The logbook to read; a missing file is an empty logbook (nullptr, no error).
std::optional<CliError> openToRead(const QCommandLineParser &parser, std::unique_ptr<Logbook> &out);
// The logbook to change: created when missing; one that is not a logbook is refused, untouched.
std::optional<CliError> openToWrite(const QCommandLineParser &parser, std::unique_ptr<Logbook> &out);
// What find(*logbook) finds; a missing logbook (nullptr) holds nothing. Nothing found: "no WHAT
// in the logbook FILE", then the hint.
template <typename T, typename Find>
std::optional<CliError> findInLogbook(const QCommandLineParser &parser, Logbook *logbook, Find find,
                                      const QString &what, const QString &hint, T &out)
{
    std::optional<T> found;
    if (logbook) {
        if (auto error = take(find(*logbook), found))
            return error;
    }
    if (!found)
        return CliError{
            CliExit::refused,
            QStringLiteral("no %1 in the logbook %2%3").arg(what, QDir::toNativeSeparators(logbookPath(parser)), hint)};
    out = std::move(*found);
    return std::nullopt;
}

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
