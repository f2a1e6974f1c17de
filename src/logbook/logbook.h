#pragma once

// The logbook: one SQLite file that remembers every unit the tool has seen, shared by the window
// and any number of tarnwell-cli processes (WAL, write transactions that begin as writers, a busy
// timeout). A Logbook is one connection to the file and belongs to the thread that opened it;
// another thread opens its own.
//
// Reads, for the window's pages and the command line:
//   units()        units newest first, with a search by serial number, name or family
//   findUnit()     one unit by its serial number
//   timeline()     a unit's connections, snapshots, writes, transfers, reports and notes
//   snapshot()     every value of one snapshot, and the settings the unit held
//   compareSnapshots() (snapshotcompare.h): two snapshots side by side
//   addNote()      a technician's note on a unit
// Writes, for the recorder (logbookrecorder.h): beginConnection() ... endConnection().
//
// A file that is not a logbook, is damaged or was written by a newer version of the tool is
// never written to: open() says why, naming the file.

#include "logbook/logbookentries.h"
#include "logbook/sqlitedb.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct LogbookError
{
    enum class Kind { other, busy, full, readOnly, notLogbook, corrupt, newerSchema, missing };
    Kind kind = Kind::other;
    QString message; // one sentence that names the file
};

template <typename T>
using LogbookResult = std::variant<T, LogbookError>;

// The unit as identified at the start of a connection (or as it is at its end).
struct UnitSeen
{
    QString serial;
    bool demo = false;
    QString family;
    QString partNumber;
    QString name;
    QString uniqueId;
};

struct UnitFilter
{
    QString search;          // a part of the serial number, the name or the family; empty: all
    bool includeDemo = true; // false hides demo units
};

class Logbook
{
public:
    // The schema this build writes; PRAGMA user_version of the file.
    static constexpr int kSchemaVersion = 2;
    // PRAGMA application_id: marks a SQLite file as a logbook ("TwLb").
    static constexpr qint64 kApplicationId = 0x54774c62;
    // How long a write waits for another process's write before it gives up.
    static constexpr int kBusyTimeoutMs = 10'000;

    // The file both programs use: TW_LOGBOOK when set, else logbook.sqlite in the user's data
    // folder (~/.local/share/tarnwell-connect on Linux).
    static QString defaultPath();
    // The file a recording goes to when path cannot be used as a logbook: beside it, named after it.
    static QString besidePath(const QString &path);

    enum class Access {
        write,   // created when missing (readable by its owner alone), brought to this schema
        existing // never created; a missing file is LogbookError::Kind::missing
    };
    static LogbookResult<std::unique_ptr<Logbook>> open(const QString &path, Access access);

    ~Logbook();
    Logbook(const Logbook &) = delete;
    Logbook &operator=(const Logbook &) = delete;

    const QString &path() const { return m_path; }

    // --- reads ---
    LogbookResult<std::vector<LoggedUnit>> units(const UnitFilter &filter = {});
    // A real unit before a demo unit of the same serial number; none when not in the logbook.
    LogbookResult<std::optional<LoggedUnit>> findUnit(const QString &serial);
    LogbookResult<std::vector<TimelineEntry>> timeline(qint64 unitId);
    // None when there is no such snapshot.
    LogbookResult<std::optional<Snapshot>> snapshot(qint64 snapshotId);
    // The unit's snapshots, oldest first.
    LogbookResult<std::vector<LoggedSnapshot>> snapshots(qint64 unitId);
    std::optional<LogbookError> addNote(qint64 unitId, const QString &author, const QString &text);

    // --- writes of a connection, each committed on its own ---
    LogbookResult<qint64> beginConnection(const UnitSeen &unit, const LoggedConnection &connection);
    std::optional<LogbookError> endConnection(qint64 connectionId, const UnitSeen &unit, const QString &reason);
    // values: the snapshot's values as snapshotValuesText writes them; settingsText: empty when
    // no settings were read.
    LogbookResult<qint64> addSnapshot(qint64 connectionId, const QString &reason, const QByteArray &valuesText,
                                      const QByteArray &settingsText);
    std::optional<LogbookError> addWrite(const LoggedWrite &write);
    std::optional<LogbookError> addTransfer(const LoggedTransfer &transfer);
    std::optional<LogbookError> addReport(const LoggedReport &report);

    // The file grows no further than this many bytes: a full disk, as SQLite reports one. For
    // the tests of what a full disk does.
    void limitSize(qint64 bytes);

    // The connection, for the stores that keep their tables in the same file (LineSurvey).
    SqlDatabase &database() { return m_db; }
    // SQLite's error as the logbook's, naming the file.
    LogbookError errorOf(const SqlError &error) const;

private:
    Logbook(QString path, SqlDatabase db);
    // One entry in a write transaction of its own, numbered by the entry counter so that entries
    // committed in the same millisecond keep their order; bind fills the insert's parameters.
    // The new row's id.
    LogbookResult<qint64> insertEntry(const char *sql, const std::function<void(SqlStatement &)> &bind);

    QString m_path;
    SqlDatabase m_db;
};

// The text of a time as the logbook keeps it: UTC, ISO 8601 with milliseconds, which sorts.
QString logbookTime(const QDateTime &time);
