#pragma once

// What the logbook keeps, as plain records: what its reads yield and its writes take.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

// A unit as last seen, known by its serial number (a demo unit apart from a real one).
struct LoggedUnit
{
    qint64 id = 0;
    QString serial;
    bool demo = false;
    QString family; // "bda", "tk2Sv2", "mx2"
    QString partNumber;
    QString name;
    QString uniqueId; // as the record's JSON writes it
    QDateTime firstSeen;
    QDateTime lastSeen;
    int connections = 0;
};

// Who looked at the unit, through what, when.
struct LoggedConnection
{
    qint64 id = 0;
    QString port; // the port's name, or the demo model's
    QDateTime started;
    std::optional<QDateTime> ended; // none: still open, or the program was stopped
    QString endReason;
    QString firmware;
    QString program; // "tarnwell-cli", "tarnwell-connect"
    QString programVersion;
    QString userName;
};

// Why a snapshot was taken.
namespace SnapshotReason {
inline const QString identified = QStringLiteral("identified");
inline const QString beforeWrite = QStringLiteral("before write");
inline const QString afterWrite = QStringLiteral("after write");
inline const QString fullRead = QStringLiteral("full read");
inline const QString end = QStringLiteral("end");
} // namespace SnapshotReason

struct LoggedSnapshot
{
    qint64 id = 0;
    qint64 connectionId = 0;
    QDateTime taken;
    QString reason;             // SnapshotReason
    bool holdsSettings = false; // the unit's settings had been read: it can be restored
};

// How a write ended.
namespace WriteOutcome {
inline const QString readBack = QStringLiteral("read back");
inline const QString refused = QStringLiteral("refused");
inline const QString noAnswer = QStringLiteral("no answer");
inline const QString notReadBack = QStringLiteral("not read back");
inline const QString restarting = QStringLiteral("restarting"); // taken; the unit restarts before a read-back
inline const QString sent = QStringLiteral("sent");             // an operation with nothing to read back (reboot)
} // namespace WriteOutcome

// One write the user made: a setting (its key, "gain-floor"), or an operation ("reboot",
// "reload-defaults") whose old and new values are empty.
struct LoggedWrite
{
    qint64 connectionId = 0;
    QDateTime at;
    QString setting;
    QString oldValue;
    QString newValue;
    QString outcome; // WriteOutcome
    QString source;  // "set", "settings file", "restore", a screen's name
};

struct LoggedTransfer
{
    qint64 connectionId = 0;
    QDateTime at;
    QString fileName;
    QString sha256; // hexadecimal
    QString imageVersion;
    QString imageTarget;
    QString fromVersion;
    QString toVersion; // empty: not applied
    QString outcome;   // "applied", "sent, not applied", "stopped", "failed: ..."
    qint64 durationMs = 0;
    qint64 resends = 0;
};

struct LoggedReport
{
    qint64 connectionId = 0;
    QDateTime at;
    QString path;
};

struct LoggedNote
{
    QDateTime at;
    QString author;
    QString text;
};

// One line of a unit's timeline, oldest first.
struct TimelineEntry
{
    QDateTime at;
    std::variant<LoggedConnection, LoggedSnapshot, LoggedWrite, LoggedTransfer, LoggedReport, LoggedNote> entry;
};

// One value of a snapshot, from the table of values (views/devicevalues.h).
struct SnapshotValue
{
    QString path;
    QString label;
    bool read = false; // false: not read yet at that moment
    QString recorded;  // the recorder's form ("12.35", "1", "mbps100")
    QString shown;     // as a person reads it, with its unit ("12.35 V")
};

struct Snapshot
{
    LoggedSnapshot entry;
    QString serial;
    bool demo = false;
    std::vector<SnapshotValue> values;
    // The settings the unit held, as a settings file writes them; empty: none were read.
    QByteArray settingsText;
};
