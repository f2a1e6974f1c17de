#pragma once

// A thin owner of one SQLite connection and its prepared statements: text only ever reaches SQL
// as a bound value. One connection belongs to one thread.

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// What SQLite said: its primary result code (SQLITE_BUSY, SQLITE_FULL, ...) and its message.
struct SqlError
{
    int code = 0;
    QString message;
};

class SqlStatement
{
public:
    SqlStatement(sqlite3 *db, const char *sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Binding is by position, from 1. An absent optional binds NULL.
    SqlStatement &bind(int index, const QString &text);
    SqlStatement &bind(int index, const std::optional<QString> &text);
    SqlStatement &bind(int index, const QByteArray &bytes);
    SqlStatement &bind(int index, qint64 number);
    SqlStatement &bindNull(int index);
    // A real number; an absent one binds NULL.
    SqlStatement &bindReal(int index, std::optional<double> number);

    // True with a row to read, false at the end; an error is kept (error()).
    bool next();
    // Runs to the end; the error, if any.
    std::optional<SqlError> run();
    const std::optional<SqlError> &error() const { return m_error; }

    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    qint64 number(int column) const;
    double real(int column) const;
    bool isNull(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    std::optional<SqlError> m_error;
};

class SqlDatabase
{
public:
    // Opens an existing file, to write or (readOnly) only to read; never creates one.
    // The connection waits up to busyTimeoutMs for another writer's lock.
    static std::variant<SqlDatabase, SqlError> open(const QString &path, bool readOnly, int busyTimeoutMs);
    SqlDatabase(SqlDatabase &&other) noexcept;
    SqlDatabase &operator=(SqlDatabase &&other) noexcept;
    ~SqlDatabase();

    sqlite3 *handle() const { return m_db; }
    // Runs statements without bound values (the schema, pragmas).
    std::optional<SqlError> exec(const char *sql);
    // The single number a query such as "PRAGMA user_version" yields.
    std::variant<qint64, SqlError> number(const char *sql);
    qint64 lastInsertId() const;
    // The rows the last INSERT, UPDATE or DELETE changed.
    int changes() const;
    SqlError lastError() const;

private:
    explicit SqlDatabase(sqlite3 *db) : m_db(db) {}
    sqlite3 *m_db = nullptr;
};

// A write transaction that begins as a writer (BEGIN IMMEDIATE), so that two processes never
// both hold a read lock and then deadlock on their upgrade; rolled back unless committed.
class SqlTransaction
{
public:
    explicit SqlTransaction(SqlDatabase &db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    const std::optional<SqlError> &beginError() const { return m_error; }
    std::optional<SqlError> commit();

private:
    SqlDatabase &m_db;
    std::optional<SqlError> m_error;
    bool m_open = false;
};
