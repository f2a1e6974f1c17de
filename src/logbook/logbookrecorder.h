#pragma once

// Writes one connection into the logbook as it happens. Attached to the session that both the
// window and tarnwell-cli run, it logs the unit and the start of the connection once the unit is
// identified (with a snapshot), and the connection's end (with a snapshot) when the link falls or
// end() is called. What only the program knows, it is told: writes, full reads, firmware
// transfers, reports.
//
// The recorder makes no reads of its own: a snapshot holds what the record holds at that moment.
// A write that fails (a full disk, a read-only folder, a lock held too long) never stops the
// connection: the notice is called once with the logbook's message, and the recorder logs
// nothing more of this connection.

#include "logbook/logbook.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

class DeviceLink;
class DeviceSession;
class DeviceState;

class LogbookRecorder : public QObject
{
public:
    using Notice = std::function<void(const QString &message)>;

    // program: "tarnwell-cli" or "tarnwell-connect"; port: the port's name or the demo model's.
    // The logbook and the session outlive the recorder.
    LogbookRecorder(Logbook &logbook, DeviceSession &session, QString port, QString program, Notice notice);
    ~LogbookRecorder() override;
    LogbookRecorder(const LogbookRecorder &) = delete;
    LogbookRecorder &operator=(const LogbookRecorder &) = delete;

    // The connection's entry, once the unit is identified; none before, or after a failure.
    std::optional<qint64> connectionId() const { return m_connectionId; }
    bool failed() const { return m_failed; }
    // The snapshot taken last (after fullRead(), the full read's: what a survey reading keeps);
    // none before the first, or after a failure.
    std::optional<qint64> lastSnapshotId() const { return m_failed ? std::nullopt : m_lastSnapshotId; }

    // Before a write (a setting, Reboot, Reload defaults, a settings file, a restore).
    void beforeWrite();
    // The writes' outcomes, then a snapshot of the record as read back.
    void written(const std::vector<LoggedWrite> &writes);
    // Every block was read afresh (a report's read, "Take a reading").
    void fullRead();
    void transfer(const LoggedTransfer &transfer);
    void report(const QString &path);
    // Ends the connection's entry with its reason, after a last snapshot; later calls and a
    // falling link add nothing.
    void end(const QString &reason);

    // The reason logged when the link falls before end().
    static QString linkLostReason() { return QStringLiteral("connection lost"); }

private:
    void stateChanged();
    void linkChanged();
    void startWhenIdentified();
    void snapshot(const QString &reason);
    // Logs the failure once; true when the recorder goes on.
    bool check(const std::optional<LogbookError> &error);
    UnitSeen unitSeen() const;

    Logbook &m_logbook;
    DeviceState &m_state;
    const DeviceLink &m_link;
    const QString m_port;
    const QString m_program;
    const Notice m_notice;
    std::optional<qint64> m_connectionId;
    std::optional<qint64> m_lastSnapshotId;
    bool m_failed = false;
    bool m_ended = false;
};

// The account's user name, as a connection's entry keeps it.
QString logbookUserName();

// The logbook a program records into: the file at path, opened to write; when it is not a
// logbook, is damaged or was written by a newer version, it is left untouched and a new logbook
// beside it (Logbook::besidePath) takes the entries. notice gets one message for each problem,
// naming the files and saying where this run is logged, if anywhere; none when nothing can be.
std::unique_ptr<Logbook> openLogbookToRecord(const QString &path, const LogbookRecorder::Notice &notice);
