/*
 * Keeps a history of units in an SQLite file: connections, snapshots, setting writes, firmware
 * transfers, reports and notes. Opening first identifies the file by reads alone, then switches on
 * WAL and brings an older schema up to date before handing out the object. Each kind of entry has
 * its own table, but all take a seq from the one row in entry_counter, raised in the same
 * transaction as the insert, and the timeline merges the tables by it. Entries tied to a
 * connection find their unit through the connection's row, so beginConnection comes before them.
 * SQLite failures pass through errorOf, which turns the code into a kind and a sentence for the
 * user.
 */
#include "logbook.h"

#include "logbook/logbookschema.h"
#include "logbook/snapshotvalues.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Reads back what logbookTime wrote. Setting the spec to UTC relabels the clock digits without
// shifting them, so a text with no zone mark is also taken as UTC. Empty or unreadable text gives
// an invalid time.
QDateTime timeOf(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// Creates the file readable and writable by its owner alone; an existing file is left as it is.
std::optional<QString> createOwnerOnly(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("its folder %1 cannot be made").arg(QDir::toNativeSeparators(info.absolutePath()));
    // The mode is given at creation, so there is no moment at which others could read the file.
    // The empty file left behind is a valid, empty database to SQLite. O_EXCL makes the call fail
    // instead of opening a file that is already there.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Another process may have created the file after the caller looked for it; that counts as
        // success, as the file is now there to be opened.
        if (errno == EEXIST)
            return std::nullopt;
        return qt_error_string(errno); // strerror's text, as several threads may ask at once
    }
    ::close(fd);
    return std::nullopt;
}

// The text a query's single column yields ("wal" of PRAGMA journal_mode).
std::variant<QString, SqlError> textOf(SqlDatabase &db, const char *sql)
{
    // next() is false both at the end of the rows and on a failure, so the error is asked for
    // afterwards. A query without rows gives an empty text, not an error.
    SqlStatement statement(db.handle(), sql);
    if (statement.next())
        return statement.text(0);
    if (statement.error())
        return *statement.error();
    return QString();
}

// What tells a new file, a logbook and a foreign database apart. All three are zero in a database
// nobody has set up yet.
struct FileVersion
{
    qint64 objects = 0;
    qint64 applicationId = 0;
    qint64 version = 0;
};

std::variant<FileVersion, SqlError> versionOf(SqlDatabase &db)
{
    FileVersion out;
    // Each query is paired with the field it fills. The first failing query ends the loop, so a
    // half-filled version is never returned.
    for (auto [sql, field] :
         {std::pair{"SELECT count(*) FROM sqlite_master", &out.objects},
          std::pair{"PRAGMA application_id", &out.applicationId}, std::pair{"PRAGMA user_version", &out.version}}) {
        auto number = db.number(sql);
        if (auto *error = std::get_if<SqlError>(&number))
            return *error;
        *field = std::get<qint64>(number);
    }
    return out;
}

// Reads nine columns in a fixed order, starting at first: id, port, started, ended, end_reason,
// firmware, program, program_version, user_name. A query that feeds it must select them in this
// order. A NULL ended leaves the field unset, which marks a connection whose end was not recorded.
LoggedConnection connectionFrom(const SqlStatement &row, int first)
{
    LoggedConnection c;
    c.id = row.number(first);
    c.port = row.text(first + 1);
    c.started = timeOf(row.text(first + 2));
    if (!row.isNull(first + 3))
        c.ended = timeOf(row.text(first + 3));
    c.endReason = row.text(first + 4);
    c.firmware = row.text(first + 5);
    c.program = row.text(first + 6);
    c.programVersion = row.text(first + 7);
    c.userName = row.text(first + 8);
    return c;
}

// The indexes follow the column order of kUnitColumns; a column added or moved there must be
// changed here too.
LoggedUnit unitFrom(const SqlStatement &row)
{
    LoggedUnit u;
    u.id = row.number(0);
    u.serial = row.text(1);
    u.demo = row.number(2) != 0;
    u.family = row.text(3);
    u.partNumber = row.text(4);
    u.name = row.text(5);
    u.uniqueId = row.text(6);
    u.firstSeen = timeOf(row.text(7));
    u.lastSeen = timeOf(row.text(8));
    u.connections = int(row.number(9));
    return u;
}

// The common head of the unit queries. It ends in a space so that a WHERE clause can be appended
// directly. The subquery counts the connections per unit, so a unit without one still appears,
// with 0.
constexpr char kUnitColumns[] = "SELECT u.id, u.serial, u.demo, u.family, u.part_number, u.name, u.unique_id, "
                                "u.first_seen, u.last_seen, "
                                "(SELECT count(*) FROM connection c WHERE c.unit_id = u.id) FROM unit u ";

// A search text as a LIKE pattern that matches it anywhere, its own wildcards taken literally.
QString likePattern(const QString &search)
{
    QString escaped = search;
    // The backslash goes first: done last, it would double the backslashes just added for % and _.
    // For example, 50%_a becomes %50\%\_a%. The pattern works only in a LIKE with ESCAPE '\'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

// The one text form of times in the file: UTC, milliseconds, fixed width. Because of that, sorting
// the text sorts by time, which the ORDER BY on last_seen relies on. A local 14:05:09.007 at UTC+2
// is stored as 12:05:09.007Z on the same date.
QString logbookTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString Logbook::defaultPath()
{
    // The environment variable wins over the standard place; set but empty, it counts as not set.
    const QString chosen = qEnvironmentVariable("TW_LOGBOOK");
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/tarnwell-connect/logbook.sqlite");
}

// Names a second file in the same folder: /data/logbook.sqlite gives
// /data/logbook-continued.sqlite. Just the last suffix is split off, so a.b.sqlite becomes
// a.b-continued.sqlite, and a name without a suffix gets none.
QString Logbook::besidePath(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-continued") + suffix;
}

Logbook::Logbook(QString path, SqlDatabase db) : m_path(std::move(path)), m_db(std::move(db)) {}

Logbook::~Logbook() = default;

// Opens or creates a logbook. The checks run from the most general to the most specific: does the
// file exist, can it be opened, is it a logbook, is its version understood. A refusal at any of
// them comes before the journal mode or the schema is touched.
LogbookResult<std::unique_ptr<Logbook>> Logbook::open(const QString &path, Access access)
{
    const QString shown = shownPath(path);
    if (!QFileInfo::exists(path)) {
        if (access == Access::existing)
            return LogbookError{LogbookError::Kind::missing,
                                QStringLiteral("The logbook %1 does not exist yet.").arg(shown)};
        if (auto problem = createOwnerOnly(path))
            return LogbookError{LogbookError::Kind::readOnly,
                                QStringLiteral("The logbook %1 cannot be created: %2.").arg(shown, *problem)};
    }
    auto opened = SqlDatabase::open(path, false, kBusyTimeoutMs);
    if (auto *error = std::get_if<SqlError>(&opened))
        return LogbookError{LogbookError::Kind::readOnly,
                            QStringLiteral("The logbook %1 cannot be opened: %2.").arg(shown, error->message)};
    // The object is made before the checks so that errorOf can name the path. When a check fails,
    // the pointer goes out of scope and takes the database with it.
    std::unique_ptr<Logbook> logbook(new Logbook(path, std::get<SqlDatabase>(std::move(opened))));
    SqlDatabase &db = logbook->m_db;

    // Only reads until the file is known to be a logbook of a version this build understands.
    auto version = versionOf(db);
    if (auto *error = std::get_if<SqlError>(&version))
        return logbook->errorOf(*error);
    const FileVersion found = std::get<FileVersion>(version);
    // All three must be zero. A database with tables but no application id is somebody else's and
    // is refused below, rather than filled with logbook tables.
    const bool empty = found.objects == 0 && found.applicationId == 0 && found.version == 0;
    if (!empty && found.applicationId != kApplicationId)
        return LogbookError{LogbookError::Kind::notLogbook,
                            QStringLiteral("%1 is not a logbook (it is a database of another kind).").arg(shown)};
    // Asked after the application id, because the version number of a foreign database says
    // nothing about this schema.
    if (found.version > kSchemaVersion)
        return LogbookError{LogbookError::Kind::newerSchema,
                            QStringLiteral("The logbook %1 was written by a newer version of this tool (logbook "
                                           "version %2; this version reads up to %3).")
                                .arg(shown)
                                .arg(found.version)
                                .arg(kSchemaVersion)};
    if (!empty && found.version < 1)
        return LogbookError{LogbookError::Kind::corrupt,
                            QStringLiteral("The logbook %1 is damaged (it has no version).").arg(shown)};
    if (access == Access::existing && found.version == kSchemaVersion)
        return logbook;

    auto mode = textOf(db, "PRAGMA journal_mode = WAL");
    if (auto *error = std::get_if<SqlError>(&mode))
        return logbook->errorOf(*error);
    if (std::get<QString>(mode).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return LogbookError{
            LogbookError::Kind::readOnly,
            QStringLiteral("The logbook %1 cannot be written (journal mode %2).").arg(shown, std::get<QString>(mode))};
    // A killed program loses nothing committed in WAL mode with NORMAL; only a power cut could.
    // The page cache stays small (512 kB, a quarter of SQLite's default): the window keeps its
    // connection open for days, and a unit's pages are read once per page opened.
    if (auto error = db.exec("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; PRAGMA cache_size = -512"))
        return logbook->errorOf(*error);
    if (found.version < kSchemaVersion) {
        SqlTransaction transaction(db);
        if (transaction.beginError())
            return logbook->errorOf(*transaction.beginError());
        // Another process may have set the file up since it was read above.
        auto again = versionOf(db);
        if (auto *error = std::get_if<SqlError>(&again))
            return logbook->errorOf(*error);
        // The migration starts from the version read inside the transaction, not from the one
        // found earlier. If two programs both saw version 0 and the other one finished first, this
        // one now reads kSchemaVersion, skips the migration and commits without changes.
        const qint64 current = std::get<FileVersion>(again).version;
        if (current < kSchemaVersion) {
            if (auto error = migrateLogbook(db, int(current), kSchemaVersion))
                return logbook->errorOf(*error);
        }
        if (auto error = transaction.commit())
            return logbook->errorOf(*error);
    }
    return logbook;
}

// Sorts SQLite's result codes into the kinds a caller can act on, such as waiting for a lock,
// freeing disk space or choosing another file. Codes not listed become other, with SQLite's own
// message.
LogbookError Logbook::errorOf(const SqlError &error) const
{
    const QString shown = shownPath(m_path);
    switch (error.code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {LogbookError::Kind::busy,
                QStringLiteral("The logbook %1 stayed locked by another program for more than %2 s.")
                    .arg(shown)
                    .arg(kBusyTimeoutMs / 1000)};
    case SQLITE_FULL:
        return {LogbookError::Kind::full, QStringLiteral("The logbook %1 cannot grow: the disk is full.").arg(shown)};
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return {LogbookError::Kind::readOnly,
                QStringLiteral("The logbook %1 cannot be written (%2).").arg(shown, error.message)};
    case SQLITE_NOTADB:
        return {LogbookError::Kind::notLogbook, QStringLiteral("%1 is not a logbook (%2).").arg(shown, error.message)};
    case SQLITE_CORRUPT:
        return {LogbookError::Kind::corrupt,
                QStringLiteral("The logbook %1 is damaged (%2).").arg(shown, error.message)};
    default:
        return {LogbookError::Kind::other, QStringLiteral("The logbook %1: %2.").arg(shown, error.message)};
    }
}

// Caps the file's size in whole pages, rounded down but at least one: 10000 bytes with pages of
// 4096 gives 2 pages. The cap belongs to this connection and is not stored in the file, and SQLite
// does not set it below the current size. A write that needs more pages fails with SQLITE_FULL,
// which errorOf reports as full.
void Logbook::limitSize(qint64 bytes)
{
    auto pageSize = m_db.number("PRAGMA page_size");
    const qint64 page = std::holds_alternative<qint64>(pageSize) ? std::get<qint64>(pageSize) : 4096;
    const QByteArray sql = "PRAGMA max_page_count = " + QByteArray::number(std::max<qint64>(1, bytes / page));
    m_db.number(sql.constData());
}

// --- reads ---

LogbookResult<std::vector<LoggedUnit>> Logbook::units(const UnitFilter &filter)
{
    // The raw search text is ?1, tested for emptiness, and its pattern is ?2, shared by serial,
    // name and family. When ?3 is 0, demo units are left out. The id settles the order of units
    // last seen in the same millisecond.
    const QByteArray sql = QByteArray(kUnitColumns)
                           + "WHERE (?1 = '' OR u.serial LIKE ?2 ESCAPE '\\' OR u.name LIKE ?2 ESCAPE '\\' "
                             "OR u.family LIKE ?2 ESCAPE '\\') AND (?3 OR u.demo = 0) "
                             "ORDER BY u.last_seen DESC, u.id DESC";
    SqlStatement query(m_db.handle(), sql.constData());
    query.bind(1, filter.search).bind(2, likePattern(filter.search)).bind(3, qint64(filter.includeDemo));
    std::vector<LoggedUnit> out;
    while (query.next())
        out.push_back(unitFrom(query));
    // The loop also ends on a failure, so the units gathered up to then are discarded in favour of
    // the error.
    if (query.error())
        return errorOf(*query.error());
    return out;
}

// A serial can belong to both a real and a demo unit. Sorting by demo puts the real one (0) first,
// so the demo unit is returned only when there is no real one. An unknown serial is an empty
// optional, not an error.
LogbookResult<std::optional<LoggedUnit>> Logbook::findUnit(const QString &serial)
{
    const QByteArray sql = QByteArray(kUnitColumns) + "WHERE u.serial = ?1 ORDER BY u.demo LIMIT 1";
    SqlStatement query(m_db.handle(), sql.constData());
    query.bind(1, serial);
    if (query.next())
        return std::optional<LoggedUnit>(unitFrom(query));
    if (query.error())
        return errorOf(*query.error());
    return std::optional<LoggedUnit>();
}

// Runs one query per table and merges the results in memory. The entries are ordered by seq and
// not by their times, so a clock that was set back does not reorder the history.
LogbookResult<std::vector<TimelineEntry>> Logbook::timeline(qint64 unitId)
{
    // Each entry with its seq, the order of its commit.
    std::vector<std::pair<qint64, TimelineEntry>> found;
    std::optional<SqlError> failed;
    // sql selects the entry's columns, then seq.
    auto each = [&](const char *sql, int seqColumn, auto make) {
        SqlStatement query(m_db.handle(), sql);
        query.bind(1, unitId);
        while (query.next())
            found.emplace_back(query.number(seqColumn), make(query));
        if (query.error() && !failed)
            failed = query.error();
    };
    each("SELECT id, port, started, ended, end_reason, firmware, program, program_version, user_name, seq "
         "FROM connection WHERE unit_id = ?1",
         9, [](const SqlStatement &row) {
             LoggedConnection c = connectionFrom(row, 0);
             return TimelineEntry{c.started, c};
         });
    // Selects whether settings are present, not the text itself, so listing does not load the
    // stored settings. snapshot() fetches them for a single entry.
    each("SELECT id, connection_id, taken, reason, settings IS NOT NULL, seq FROM snapshot WHERE unit_id = ?1", 5,
         [](const SqlStatement &row) {
             LoggedSnapshot s{row.number(0), row.number(1), timeOf(row.text(2)), row.text(3), row.number(4) != 0};
             return TimelineEntry{s.taken, s};
         });
    each("SELECT connection_id, at, setting, old_value, new_value, outcome, source, seq FROM setting_write "
         "WHERE unit_id = ?1",
         7, [](const SqlStatement &row) {
             LoggedWrite w{row.number(0), timeOf(row.text(1)), row.text(2), row.text(3),
                           row.text(4),   row.text(5),         row.text(6)};
             return TimelineEntry{w.at, w};
         });
    each("SELECT connection_id, at, file_name, sha256, image_version, image_target, from_version, to_version, "
         "outcome, duration_ms, resends, seq FROM firmware_transfer WHERE unit_id = ?1",
         11, [](const SqlStatement &row) {
             LoggedTransfer t{row.number(0), timeOf(row.text(1)), row.text(2),   row.text(3),
                              row.text(4),   row.text(5),         row.text(6),   row.text(7),
                              row.text(8),   row.number(9),       row.number(10)};
             return TimelineEntry{t.at, t};
         });
    each("SELECT connection_id, at, path, seq FROM report WHERE unit_id = ?1", 3, [](const SqlStatement &row) {
        LoggedReport r{row.number(0), timeOf(row.text(1)), row.text(2)};
        return TimelineEntry{r.at, r};
    });
    each("SELECT at, author, text, seq FROM note WHERE unit_id = ?1", 3, [](const SqlStatement &row) {
        LoggedNote n{timeOf(row.text(0)), row.text(1), row.text(2)};
        return TimelineEntry{n.at, n};
    });
    if (failed)
        return errorOf(*failed);
    // Seq numbers come from one counter across the tables, so they can be compared between kinds
    // of entry. A connection stands where it began, since ending it does not change its seq.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<TimelineEntry> out;
    out.reserve(found.size());
    for (auto &entry : found)
        out.push_back(std::move(entry.second));
    return out;
}

// Loads one snapshot in full, with the serial and demo flag of its unit through the join. An
// unknown id gives an empty optional.
LogbookResult<std::optional<Snapshot>> Logbook::snapshot(qint64 snapshotId)
{
    SqlStatement query(m_db.handle(), "SELECT s.id, s.connection_id, s.taken, s.reason, s.value_list, s.settings, "
                                      "u.serial, u.demo FROM snapshot s JOIN unit u ON u.id = s.unit_id "
                                      "WHERE s.id = ?1");
    query.bind(1, snapshotId);
    if (!query.next()) {
        if (query.error())
            return errorOf(*query.error());
        return std::optional<Snapshot>();
    }
    Snapshot out;
    // The last field records whether settings were stored at all, from the column being NULL or
    // not.
    out.entry = {query.number(0), query.number(1), timeOf(query.text(2)), query.text(3), !query.isNull(5)};
    out.values = snapshotValues(query.text(4).toUtf8());
    out.settingsText = query.text(5).toUtf8();
    out.serial = query.text(6);
    out.demo = query.number(7) != 0;
    return std::optional<Snapshot>(std::move(out));
}

// The same listing as in the timeline, for snapshots alone, in the order they were committed.
LogbookResult<std::vector<LoggedSnapshot>> Logbook::snapshots(qint64 unitId)
{
    SqlStatement query(m_db.handle(), "SELECT id, connection_id, taken, reason, settings IS NOT NULL FROM snapshot "
                                      "WHERE unit_id = ?1 ORDER BY seq");
    query.bind(1, unitId);
    std::vector<LoggedSnapshot> out;
    while (query.next())
        out.push_back({query.number(0), query.number(1), timeOf(query.text(2)), query.text(3), query.number(4) != 0});
    if (query.error())
        return errorOf(*query.error());
    return out;
}

namespace {

// Drops the new row's id for callers that need to know only whether the insert worked.
std::optional<LogbookError> errorIn(const LogbookResult<qint64> &result)
{
    if (const auto *error = std::get_if<LogbookError>(&result))
        return *error;
    return std::nullopt;
}

} // namespace

// A note belongs to the unit itself, so it takes the unit's id directly and can be added with no
// connection. Its time is the moment of the call.
std::optional<LogbookError> Logbook::addNote(qint64 unitId, const QString &author, const QString &text)
{
    return errorIn(insertEntry(
        "INSERT INTO note (seq, unit_id, at, author, text) VALUES ((SELECT n FROM entry_counter), ?1, ?2, ?3, ?4)",
        [&](SqlStatement &insert) {
            insert.bind(1, unitId).bind(2, logbookTime(QDateTime::currentDateTimeUtc())).bind(3, author).bind(4, text);
        }));
}

// --- writes ---

LogbookResult<qint64> Logbook::beginConnection(const UnitSeen &unit, const LoggedConnection &connection)
{
    SqlTransaction transaction(m_db);
    if (transaction.beginError())
        return errorOf(*transaction.beginError());
    if (auto error = m_db.exec("UPDATE entry_counter SET n = n + 1"))
        return errorOf(*error);
    // One time serves as the connection's start and the unit's last_seen, and for a new unit also
    // as first_seen. A known unit keeps its first_seen, which the update part does not mention.
    const QString now = logbookTime(connection.started);
    // What the unit says now replaces what it said before; what it has not said yet does not.
    SqlStatement upsert(m_db.handle(),
                        "INSERT INTO unit (serial, demo, family, part_number, name, unique_id, first_seen, last_seen) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7) ON CONFLICT (serial, demo) DO UPDATE SET "
                        "family = CASE WHEN excluded.family <> '' THEN excluded.family ELSE family END, "
                        "part_number = CASE WHEN excluded.part_number <> '' THEN excluded.part_number "
                        "ELSE part_number END, "
                        "name = CASE WHEN excluded.name <> '' THEN excluded.name ELSE name END, "
                        "unique_id = CASE WHEN excluded.unique_id <> '' THEN excluded.unique_id ELSE unique_id END, "
                        "last_seen = excluded.last_seen");
    upsert.bind(1, unit.serial)
        .bind(2, qint64(unit.demo))
        .bind(3, unit.family)
        .bind(4, unit.partNumber)
        .bind(5, unit.name)
        .bind(6, unit.uniqueId)
        .bind(7, now);
    if (auto error = upsert.run())
        return errorOf(*error);
    // The unit's id is looked up by serial and demo. The last insert id would not do, as SQLite
    // leaves it alone when the upsert updates an existing row.
    SqlStatement insert(
        m_db.handle(),
        "INSERT INTO connection (seq, unit_id, port, started, firmware, program, program_version, "
        "user_name) SELECT (SELECT n FROM entry_counter), id, ?3, ?4, ?5, ?6, ?7, ?8 FROM unit WHERE serial = ?1 AND demo = ?2");
    insert.bind(1, unit.serial)
        .bind(2, qint64(unit.demo))
        .bind(3, connection.port)
        .bind(4, now)
        .bind(5, connection.firmware)
        .bind(6, connection.program)
        .bind(7, connection.programVersion)
        .bind(8, connection.userName);
    if (auto error = insert.run())
        return errorOf(*error);
    // Taken right after the insert, before another statement on this connection can change it.
    const qint64 id = m_db.lastInsertId();
    if (auto error = transaction.commit())
        return errorOf(*error);
    return id;
}

// Closes the connection's row and moves its unit's last_seen in one transaction. Of the unit
// given, just the name is used, and an empty name leaves the stored one.
std::optional<LogbookError> Logbook::endConnection(qint64 connectionId, const UnitSeen &unit, const QString &reason)
{
    SqlTransaction transaction(m_db);
    if (transaction.beginError())
        return errorOf(*transaction.beginError());
    // The counter moves although no row takes the number, so gaps in seq are normal and must not
    // be read as lost entries.
    if (auto error = m_db.exec("UPDATE entry_counter SET n = n + 1"))
        return errorOf(*error);
    const QString now = logbookTime(QDateTime::currentDateTimeUtc());
    SqlStatement end(m_db.handle(), "UPDATE connection SET ended = ?2, end_reason = ?3 WHERE id = ?1");
    end.bind(1, connectionId).bind(2, now).bind(3, reason);
    if (auto error = end.run())
        return errorOf(*error);
    SqlStatement seen(m_db.handle(), "UPDATE unit SET last_seen = ?2, name = CASE WHEN ?3 <> '' THEN ?3 ELSE name END "
                                     "WHERE id = (SELECT unit_id FROM connection WHERE id = ?1)");
    seen.bind(1, connectionId).bind(2, now).bind(3, unit.name);
    if (auto error = seen.run())
        return errorOf(*error);
    if (auto error = transaction.commit())
        return errorOf(*error);
    return std::nullopt;
}

// The unit's id is copied from the connection's row rather than passed in, so the two cannot
// disagree.
LogbookResult<qint64> Logbook::addSnapshot(qint64 connectionId, const QString &reason, const QByteArray &valuesText,
                                           const QByteArray &settingsText)
{
    return insertEntry(
        "INSERT INTO snapshot (seq, connection_id, unit_id, taken, reason, value_list, settings) "
        "SELECT (SELECT n FROM entry_counter), id, unit_id, ?2, ?3, ?4, ?5 FROM connection WHERE id = ?1",
        [&](SqlStatement &insert) {
            insert.bind(1, connectionId)
                .bind(2, logbookTime(QDateTime::currentDateTimeUtc()))
                .bind(3, reason)
                .bind(4, valuesText);
            // Empty settings are stored as NULL, because the reads tell a snapshot with settings
            // by settings IS NOT NULL.
            if (settingsText.isEmpty())
                insert.bindNull(5);
            else
                insert.bind(5, settingsText);
        });
}

// Stores the time carried by the write, not the moment of the call, so an entry may be added some
// time after the write it describes.
std::optional<LogbookError> Logbook::addWrite(const LoggedWrite &write)
{
    return errorIn(insertEntry(
        "INSERT INTO setting_write (seq, connection_id, unit_id, at, setting, old_value, new_value, "
        "outcome, source) SELECT (SELECT n FROM entry_counter), id, unit_id, ?2, ?3, ?4, ?5, ?6, ?7 FROM connection WHERE id = ?1",
        [&](SqlStatement &insert) {
            insert.bind(1, write.connectionId)
                .bind(2, logbookTime(write.at))
                .bind(3, write.setting)
                .bind(4, write.oldValue)
                .bind(5, write.newValue)
                .bind(6, write.outcome)
                .bind(7, write.source);
        }));
}

// Placeholders ?2 to ?11 fill the columns from at to resends in order, while ?1 finds the
// connection. A new column needs its place in the column list, the SELECT and the binds alike.
std::optional<LogbookError> Logbook::addTransfer(const LoggedTransfer &t)
{
    return errorIn(insertEntry(
        "INSERT INTO firmware_transfer (seq, connection_id, unit_id, at, file_name, sha256, image_version, "
        "image_target, from_version, to_version, outcome, duration_ms, resends) "
        "SELECT (SELECT n FROM entry_counter), id, unit_id, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11 FROM connection WHERE id = ?1",
        [&](SqlStatement &insert) {
            insert.bind(1, t.connectionId)
                .bind(2, logbookTime(t.at))
                .bind(3, t.fileName)
                .bind(4, t.sha256)
                .bind(5, t.imageVersion)
                .bind(6, t.imageTarget)
                .bind(7, t.fromVersion)
                .bind(8, t.toVersion)
                .bind(9, t.outcome)
                .bind(10, t.durationMs)
                .bind(11, t.resends);
        }));
}

// Records where the report was saved; the report's content is not kept in the logbook.
std::optional<LogbookError> Logbook::addReport(const LoggedReport &report)
{
    return errorIn(
        insertEntry("INSERT INTO report (seq, connection_id, unit_id, at, path) "
                    "SELECT (SELECT n FROM entry_counter), id, unit_id, ?2, ?3 FROM connection WHERE id = ?1",
                    [&](SqlStatement &insert) {
                        insert.bind(1, report.connectionId).bind(2, logbookTime(report.at)).bind(3, report.path);
                    }));
}

// The shared path for entries made by a single INSERT. The counter is raised before the statement
// runs, and sql must read its seq from entry_counter: with the counter at 41, the entry gets 42.
// Both changes are committed together, so a number and its entry appear at once to other readers
// of the file. Returns the new row's id in its own table, not its seq.
LogbookResult<qint64> Logbook::insertEntry(const char *sql, const std::function<void(SqlStatement &)> &bind)
{
    SqlTransaction transaction(m_db);
    if (transaction.beginError())
        return errorOf(*transaction.beginError());
    if (auto error = m_db.exec("UPDATE entry_counter SET n = n + 1"))
        return errorOf(*error);
    SqlStatement insert(m_db.handle(), sql);
    bind(insert);
    if (auto error = insert.run())
        return errorOf(*error);
    const qint64 id = m_db.lastInsertId();
    if (auto error = transaction.commit())
        return errorOf(*error);
    return id;
}
