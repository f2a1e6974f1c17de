/*
 * Wraps SQLite's C interface so that failures become values and handles are released by
 * destructors. A statement keeps the error of a failed prepare or step; binds after a failed
 * prepare do nothing and next() returns false, so callers can chain binds and look at the error
 * once. A transaction takes the write lock when constructed and rolls back when destroyed unless
 * commit() succeeded. SQLite does not nest BEGIN, so a connection can have one such transaction
 * open at a time.
 */
#include "sqlitedb.h"

#include <sqlite3.h>

namespace {

SqlError errorOf(sqlite3 *db, int code)
{
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // The low byte is the primary code: 2067 (a unique constraint) becomes 19, SQLITE_CONSTRAINT.
    // The message is copied at once, as SQLite may overwrite its buffer on the next call.
    return {code & 0xff, QString::fromUtf8(message)};
}

} // namespace

SqlStatement::SqlStatement(sqlite3 *db, const char *sql) : m_db(db)
{
    const int code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    if (code != SQLITE_OK)
        m_error = errorOf(db, code);
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

SqlStatement &SqlStatement::bind(int index, const QString &text)
{
    if (m_statement) {
        const QByteArray utf8 = text.toUtf8();
        // The UTF-8 buffer dies with this block, so SQLITE_TRANSIENT makes SQLite take its own
        // copy.
        sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

SqlStatement &SqlStatement::bind(int index, const std::optional<QString> &text)
{
    return text ? bind(index, *text) : bindNull(index);
}

SqlStatement &SqlStatement::bind(int index, const QByteArray &bytes)
{
    if (m_statement)
        sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

SqlStatement &SqlStatement::bind(int index, qint64 number)
{
    if (m_statement)
        sqlite3_bind_int64(m_statement, index, number);
    return *this;
}

SqlStatement &SqlStatement::bindNull(int index)
{
    if (m_statement)
        sqlite3_bind_null(m_statement, index);
    return *this;
}

bool SqlStatement::next()
{
    // Stepping again after the end would start the statement over, so callers stop at the first
    // false.
    if (!m_statement || m_error)
        return false;
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
        m_error = errorOf(m_db, code);
    return false;
}

std::optional<SqlError> SqlStatement::run()
{
    while (next()) {
    }
    return m_error;
}

QString SqlStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The text is fetched before its byte count, because fetching may convert the value and change
    // its length. NULL gives a null QString.
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}

std::optional<QString> SqlStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

qint64 SqlStatement::number(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqlStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

SqlStatement &SqlStatement::bindReal(int index, std::optional<double> number)
{
    if (!number)
        return bindNull(index);
    if (m_statement)
        sqlite3_bind_double(m_statement, index, *number);
    return *this;
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::variant<SqlDatabase, SqlError> SqlDatabase::open(const QString &path, bool readOnly, int busyTimeoutMs)
{
    sqlite3 *db = nullptr;
    // NOMUTEX: a connection is used by one thread only. No URI names: the path is a file name.
    // Never created here: the logbook creates its file itself, readable by its owner alone.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        // Read the message before closing: a failed open usually still yields a handle, which
        // holds the message and must be closed.
        SqlError error = errorOf(db, code);
        sqlite3_close(db);
        return error;
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return SqlDatabase(db);
}

SqlDatabase::SqlDatabase(SqlDatabase &&other) noexcept : m_db(other.m_db)
{
    other.m_db = nullptr;
}

SqlDatabase &SqlDatabase::operator=(SqlDatabase &&other) noexcept
{
    // The connection held here until now goes to other and is closed when that is destroyed.
    std::swap(m_db, other.m_db);
    return *this;
}

SqlDatabase::~SqlDatabase()
{
    // Statements are finalised by their owners first; close_v2 would wait for stragglers.
    sqlite3_close_v2(m_db);
}

std::optional<SqlError> SqlDatabase::exec(const char *sql)
{
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return errorOf(m_db, code);
    return std::nullopt;
}

std::variant<qint64, SqlError> SqlDatabase::number(const char *sql)
{
    SqlStatement statement(m_db, sql);
    if (statement.next())
        return statement.number(0);
    if (statement.error())
        return *statement.error();
    // A query without rows counts as 0.
    return qint64(0);
}

qint64 SqlDatabase::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqlDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

SqlError SqlDatabase::lastError() const
{
    return errorOf(m_db, sqlite3_errcode(m_db));
}

SqlTransaction::SqlTransaction(SqlDatabase &db) : m_db(db)
{
    m_error = m_db.exec("BEGIN IMMEDIATE");
    // When BEGIN failed, nothing is open and the destructor must not roll back.
    m_open = !m_error;
}

SqlTransaction::~SqlTransaction()
{
    if (m_open)
        m_db.exec("ROLLBACK");
}

std::optional<SqlError> SqlTransaction::commit()
{
    if (!m_open)
        return m_error;
    auto error = m_db.exec("COMMIT");
    // After a failed COMMIT, m_open stays true, so the destructor still rolls back.
    if (!error)
        m_open = false;
    return error;
}
