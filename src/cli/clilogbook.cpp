/*
 * Links the command line's logbook options to the logbook itself: it finds the file, opens it for
 * reading or writing, and lets CliLog attach a recorder to one connection. CliLog's calls are
 * passed on only when a recorder exists, so commands can make them without asking whether the run
 * is logged. A CliLog needs a connection whose session already exists, because its constructor
 * hands that session to the recorder.
 */
#include "clilogbook.h"

#include "cli/cliconnection.h"
#include "cli/cliexit.h"
#include "cli/command.h"

#include <QSet>
#include <mutex>

QCommandLineOption logbookOption()
{
    return {QStringLiteral("logbook"),
            QStringLiteral("The logbook file (default: TW_LOGBOOK, else logbook.sqlite in the user's data folder)."),
            QStringLiteral("FILE")};
}

QCommandLineOption noLogOption()
{
    return {QStringLiteral("no-log"), QStringLiteral("Leave this run out of the logbook.")};
}

bool logsItsWork(const Command &command)
{
    // "log" and "survey" are not named here because their rows in the command table list the
    // logbook options themselves; naming them would register the same options twice.
    for (const char *name : {"set", "reboot", "upgrade", "report", "settings"}) {
        if (qstrcmp(command.name, name) == 0)
            return true;
    }
    return false;
}

QString logbookPath(const QCommandLineParser &parser)
{
    const QString given = parser.value(QStringLiteral("logbook"));
    // An empty --logbook value counts as none given.
    return given.isEmpty() ? Logbook::defaultPath() : given;
}

std::optional<CliError> check(const std::optional<LogbookError> &error)
{
    if (error)
        return CliError{CliExit::refused, error->message};
    return std::nullopt;
}

std::optional<CliError> openToRead(const QCommandLineParser &parser, std::unique_ptr<Logbook> &out)
{
    auto opened = Logbook::open(logbookPath(parser), Logbook::Access::existing);
    if (auto *error = std::get_if<LogbookError>(&opened)) {
        // A missing file is no error when reading, but out is left untouched, so the caller must
        // check it for null before use.
        if (error->kind == LogbookError::Kind::missing)
            return std::nullopt;
        return CliError{CliExit::refused, error->message};
    }
    out = std::move(std::get<std::unique_ptr<Logbook>>(opened));
    return std::nullopt;
}

std::optional<CliError> openToWrite(const QCommandLineParser &parser, std::unique_ptr<Logbook> &out)
{
    auto opened = Logbook::open(logbookPath(parser), Logbook::Access::write);
    // Unlike in openToRead, a missing file is an error here too, so a return without error means
    // out holds an open logbook.
    if (auto *error = std::get_if<LogbookError>(&opened))
        return CliError{CliExit::refused, error->message};
    out = std::move(std::get<std::unique_ptr<Logbook>>(opened));
    return std::nullopt;
}

void sayLogbookNotice(const QString &message)
{
    static std::mutex mutex;
    static QSet<QString> said;
    // The set is shared by the threads, and the lock covers both the look-up and the insert, so
    // two threads with the same message cannot both print it.
    const std::lock_guard lock(mutex);
    if (said.contains(message))
        return;
    said.insert(message);
    // Goes to standard error even while this thread's output is captured, so a notice is not held
    // back for the summary.
    printErrorLines({QStringLiteral("tarnwell-cli: ") + message});
}

CliLog::CliLog(const QCommandLineParser &parser, CliConnection &connection)
{
    if (parser.isSet(noLogOption()))
        return;
    m_logbook = openLogbookToRecord(logbookPath(parser), sayLogbookNotice);
    if (!m_logbook)
        return;
    // The recorder is given the logbook by reference. It is declared after m_logbook and so
    // destroyed before it; keep that order of the members.
    m_recorder = std::make_unique<LogbookRecorder>(*m_logbook, connection.session(), connection.targetName(),
                                                   QStringLiteral("tarnwell-cli"), sayLogbookNotice);
}

CliLog::~CliLog()
{
    // Runs before the members are destroyed, while the recorder and its logbook are still there.
    end(QStringLiteral("done"));
}

void CliLog::beforeWrite()
{
    if (m_recorder)
        m_recorder->beforeWrite();
}

void CliLog::written(const std::vector<LoggedWrite> &writes)
{
    if (m_recorder)
        m_recorder->written(writes);
}

void CliLog::fullRead()
{
    if (m_recorder)
        m_recorder->fullRead();
}

void CliLog::transfer(const LoggedTransfer &transfer)
{
    if (m_recorder)
        m_recorder->transfer(transfer);
}

void CliLog::report(const QString &path)
{
    if (m_recorder)
        m_recorder->report(path);
}

void CliLog::end(const QString &reason)
{
    if (m_recorder)
        m_recorder->end(reason);
}
