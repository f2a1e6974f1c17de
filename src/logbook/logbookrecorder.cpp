/*
 * Follows one device session and turns its changes into logbook entries. The first state with a
 * serial number and a part number opens the connection's entry, and a fallen link or a call to
 * end() closes it. In between, the program hands over writes, reads, transfers and reports, which
 * are filed under that entry's id. Errors from these logbook calls go through check(), whose
 * failed flag is never cleared.
 */
#include "logbookrecorder.h"

#include "base/enuminfo.h"
#include "link/devicelink.h"
#include "logbook/snapshotvalues.h"
#include "model/devicestate.h"
#include "session/devicesession.h"
#include "views/devicevalues.h"

#include <QCoreApplication>
#include <QDir>
#include <pwd.h>
#include <unistd.h>

// Takes the first environment variable that is not empty, then the account of the effective user
// id, and a dash when neither gives a name.
QString logbookUserName()
{
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    // The reentrant form: several units' threads each begin a connection.
    passwd entry{};
    passwd *found = nullptr;
    char buffer[4096];
    // A lookup that finds no account also returns 0 and leaves found null, so both are tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("-");
}

LogbookRecorder::LogbookRecorder(Logbook &logbook, DeviceSession &session, QString port, QString program, Notice notice)
    : m_logbook(logbook), m_state(session.state()), m_link(session.link()), m_port(std::move(port)),
      m_program(std::move(program)), m_notice(std::move(notice))
{
    connect(&m_state, &Notifier::changed, this, [this] { stateChanged(); });
    connect(&m_link, &Notifier::changed, this, [this] { linkChanged(); });
    // The session may have been identified, or its link lost, before the signals were connected,
    // so both are checked once here. The start comes first: end() sets m_ended, after which no
    // entry would be begun.
    startWhenIdentified();
    if (!m_link.isConnected())
        linkChanged();
}

LogbookRecorder::~LogbookRecorder() = default;

UnitSeen LogbookRecorder::unitSeen() const
{
    const DeviceIdentity &id = m_state.unit.identity;
    UnitSeen unit;
    unit.serial = id.serialNumber.value_or(QString());
    unit.demo = m_state.demo;
    unit.family = m_state.family == TwProductFamilyEnum::unknown ? QString() : enumName(m_state.family);
    unit.partNumber = id.partNumber.value_or(QString());
    unit.name = id.deviceName.value_or(QString());
    unit.uniqueId = recordedText(deviceValue(QStringLiteral("unit.identity.uniqueId")), m_state);
    return unit;
}

void LogbookRecorder::stateChanged()
{
    startWhenIdentified();
}

void LogbookRecorder::linkChanged()
{
    if (!m_link.isConnected())
        end(linkLostReason());
}

void LogbookRecorder::startWhenIdentified()
{
    // Runs on every state change, so these flags keep it to one entry per recorder and stop a
    // retry after a failure or an end.
    if (m_connectionId || m_failed || m_ended)
        return;
    const DeviceIdentity &id = m_state.unit.identity;
    // The part number must have been read but may be empty; the serial number may not, since the
    // logbook knows a unit by it.
    if (!id.serialNumber || id.serialNumber->isEmpty() || !id.partNumber)
        return;
    LoggedConnection connection;
    connection.port = m_port;
    connection.started = QDateTime::currentDateTimeUtc();
    connection.firmware = id.firmwareVersion.value_or(QString());
    connection.program = m_program;
    connection.programVersion = QStringLiteral(TW_VERSION);
    connection.userName = logbookUserName();
    auto begun = m_logbook.beginConnection(unitSeen(), connection);
    if (auto *error = std::get_if<LogbookError>(&begun)) {
        check(*error);
        return;
    }
    m_connectionId = std::get<qint64>(begun);
    snapshot(SnapshotReason::identified);
}

void LogbookRecorder::snapshot(const QString &reason)
{
    // m_ended is not tested here; fullRead() and written() test it themselves.
    if (!m_connectionId || m_failed)
        return;
    auto added = m_logbook.addSnapshot(*m_connectionId, reason, snapshotValuesText(m_state),
                                       snapshotSettingsText(m_state));
    if (auto *error = std::get_if<LogbookError>(&added))
        check(*error);
    else
        m_lastSnapshotId = std::get<qint64>(added);
}

bool LogbookRecorder::check(const std::optional<LogbookError> &error)
{
    if (!error)
        return true;
    if (!m_failed) {
        // Set before the notice is called, so that a notice which leads back into the recorder
        // finds it already stopped.
        m_failed = true;
        if (m_notice)
            m_notice(error->message + QStringLiteral(" This connection is not logged from here on."));
    }
    return false;
}

void LogbookRecorder::beforeWrite()
{
    snapshot(SnapshotReason::beforeWrite);
}

void LogbookRecorder::written(const std::vector<LoggedWrite> &writes)
{
    if (!m_connectionId || m_failed || m_ended)
        return;
    // Works on a copy, because the connection's id and a missing time are filled in here; a valid
    // time from the caller is kept.
    for (LoggedWrite write : writes) {
        write.connectionId = *m_connectionId;
        if (!write.at.isValid())
            write.at = QDateTime::currentDateTimeUtc();
        // Each write is committed on its own, so those before a failed one stay in the logbook,
        // while the rest and the closing snapshot are skipped.
        if (!check(m_logbook.addWrite(write)))
            return;
    }
    snapshot(SnapshotReason::afterWrite);
}

void LogbookRecorder::fullRead()
{
    if (!m_ended)
        snapshot(SnapshotReason::fullRead);
}

void LogbookRecorder::transfer(const LoggedTransfer &transfer)
{
    if (!m_connectionId || m_failed || m_ended)
        return;
    LoggedTransfer entry = transfer;
    entry.connectionId = *m_connectionId;
    if (!entry.at.isValid())
        entry.at = QDateTime::currentDateTimeUtc();
    check(m_logbook.addTransfer(entry));
}

void LogbookRecorder::report(const QString &path)
{
    if (!m_connectionId || m_failed || m_ended)
        return;
    check(m_logbook.addReport({*m_connectionId, QDateTime::currentDateTimeUtc(), path}));
}

void LogbookRecorder::end(const QString &reason)
{
    if (m_ended)
        return;
    // The snapshot may itself fail and set m_failed, in which case endConnection() below is
    // skipped and the entry gets no end from here.
    snapshot(SnapshotReason::end);
    // Set even when no unit was identified, so that a late identification cannot begin an entry
    // after the end.
    m_ended = true;
    if (m_connectionId && !m_failed)
        check(m_logbook.endConnection(*m_connectionId, unitSeen(), reason));
}

std::unique_ptr<Logbook> openLogbookToRecord(const QString &path, const LogbookRecorder::Notice &notice)
{
    auto say = [&notice](const QString &message) {
        if (notice)
            notice(message);
    };
    auto opened = Logbook::open(path, Logbook::Access::write);
    if (auto *logbook = std::get_if<std::unique_ptr<Logbook>>(&opened))
        return std::move(*logbook);
    const LogbookError error = std::get<LogbookError>(opened);
    using Kind = LogbookError::Kind;
    // Only a file that is itself unusable as a logbook is replaced by one beside it. With other
    // errors, such as a busy file or a full disk, the run goes unlogged.
    if (error.kind != Kind::notLogbook && error.kind != Kind::corrupt && error.kind != Kind::newerSchema) {
        say(error.message + QStringLiteral(" This run is not logged."));
        return nullptr;
    }
    const QString beside = Logbook::besidePath(path);
    auto besideOpened = Logbook::open(beside, Logbook::Access::write);
    if (auto *logbook = std::get_if<std::unique_ptr<Logbook>>(&besideOpened)) {
        say(error.message
            + QStringLiteral(" It is left untouched; this run is logged in %1.").arg(QDir::toNativeSeparators(beside)));
        return std::move(*logbook);
    }
    say(error.message + QStringLiteral(" It is left untouched. ") + std::get<LogbookError>(besideOpened).message
        + QStringLiteral(" This run is not logged."));
    return nullptr;
}
