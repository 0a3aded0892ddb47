#pragma once

#include "core/db/sql_value.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class SqlBatch;

// A failure reported by SQLite: opening, preparing or running a statement.
// The message names the statement text (never its bound values).
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, int code);

    QString message() const { return QString::fromUtf8(what()); }
    // The SQLite result code (SQLITE_CONSTRAINT, SQLITE_NOTADB, ...).
    int code() const { return code_; }

private:
    int code_;
};

// The folder database files are opened in. Until it is configured it is the
// "floor_databases" folder of the application folder, the same place start-up
// configures.
QString databasesPath();
void setDatabasesPath(const QString &path);

// Removes a database file together with the journal files SQLite keeps
// beside it; the file must not be open.
void removeDatabaseFile(const QString &path);

// One SQLite connection. Every statement runs synchronously on the calling
// thread; values are always bound, never spliced into the text. Statements
// are prepared once and kept for reuse.
// The row a statement of numbers stands on, read column by column straight
// from SQLite. NULL reads 0.
class SqlNumericRow
{
public:
    qint64 integer(int column) const;
    double real(int column) const;
    // The value as text (a number as SQLite writes it); none for NULL. For
    // the few text columns a pass over numbers needs beside them.
    std::optional<QString> optText(int column) const;

private:
    friend class SqlConnection;
    explicit SqlNumericRow(void *statement)
        : statement_(statement)
    {
    }
    void *statement_;
};

class SqlConnection
{
public:
    enum class TransactionKind { deferred, immediate, exclusive };

    // Opens the file, creating it when missing; raises SqlError when the file
    // cannot be opened or created, and SqlError SQLITE_READONLY when it can
    // only be read. A lock held elsewhere is waited on for a few seconds.
    explicit SqlConnection(const QString &path);
    ~SqlConnection();

    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    const QString &path() const { return path_; }
    bool isOpen() const;
    void close();

    // Runs any statement; returns the number of rows it changed.
    qint64 execute(const QString &sql, const SqlArgs &args = {});
    QList<SqlRow> rawQuery(const QString &sql, const SqlArgs &args = {});
    // Hands every row of a statement of numbers to `visit` as it is read,
    // without building rows: for reads that go through a whole table.
    using NumericRowVisitor = std::function<void(const SqlNumericRow &row)>;
    void rawQueryNumbers(const QString &sql, const SqlArgs &args, const NumericRowVisitor &visit);
    // Hands every row to `visit` as it is read, one row held at a time: for
    // reads too long to hold whole. `visit` must run no statement on this
    // connection, since preparing one may drop the statement being read.
    using RowVisitor = std::function<void(const SqlRow &row)>;
    void rawQueryEach(const QString &sql, const SqlArgs &args, const RowVisitor &visit);
    // Runs an INSERT; returns the new row id, or 0 when no row was inserted.
    qint64 rawInsert(const QString &sql, const SqlArgs &args = {});
    qint64 rawUpdate(const QString &sql, const SqlArgs &args = {}) { return execute(sql, args); }
    qint64 rawDelete(const QString &sql, const SqlArgs &args = {}) { return execute(sql, args); }

    // Table and column names come from code; `where` is fixed text whose
    // values arrive through `whereArgs`. An empty `where` matches every row.
    qint64 insert(const QString &table, const SqlRecord &values);
    qint64 update(const QString &table, const SqlRecord &values, const QString &where = {},
                  const SqlArgs &whereArgs = {});
    qint64 remove(const QString &table, const QString &where = {}, const SqlArgs &whereArgs = {});

    int userVersion();
    void setUserVersion(int version);

    // The journal the connection writes through: "wal", "truncate", ...
    QString journalMode();
    // Moves every page the write-ahead log holds into the file and empties
    // the log, so that the file alone is the whole database; nothing to do
    // with a rollback journal. False (and logged) when another connection's
    // read kept the log from being emptied.
    bool checkpoint();
    // From now on a commit that leaves the write-ahead log long moves it into
    // the file on a thread of its own instead of within the commit; a close
    // and checkpoint() wait for it.
    void checkpointInBackground();
    // Writes a complete, consistent copy of the database to `target` (made
    // owner-only) through SQLite's backup, whatever the log still holds: the
    // one way to copy the file while it is open.
    void backupTo(const QString &target);

    bool isInTransaction() const;
    // Runs `work` in a transaction: committed when it returns, rolled back
    // when it throws. Inside a running transaction it becomes a savepoint, so
    // a failing inner part undoes only itself before the error goes on.
    void transaction(const std::function<void()> &work, TransactionKind kind = TransactionKind::deferred);
    // Runs `work` once the running transaction has committed, or at once when
    // none runs; it is dropped when that transaction, or the savepoint it was
    // queued in, rolls back. Whatever tells others of a write goes through
    // here, so that nobody hears of rows that were never committed.
    void afterCommit(std::function<void()> work);

    // Runs `work` with the triggers of the file switched off, for a write
    // whose caller does itself what they would have done (each trigger a
    // statement fires makes it copy every page it changes for its own undo).
    // They are on again when `work` returns or throws; the connection's
    // prepared statements are made again at their next use either way.
    void withoutTriggers(const std::function<void()> &work);

    // Statements collected now and run in order, in one transaction, by
    // SqlBatch::commit.
    SqlBatch batch();

private:
    struct Statement;
    Statement &prepare(const QString &sql);
    void bindAll(Statement &statement, const SqlArgs &args);
    [[noreturn]] void fail(const QString &sql, int code);

    QString path_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int savepointDepth_ = 0;
};

// A list of writes that runs as one unit. Outside a transaction the batch is
// its own transaction; inside one it runs within it, and the first failing
// statement stops it and raises.
class SqlBatch
{
public:
    explicit SqlBatch(SqlConnection &connection);

    void execute(const QString &sql, const SqlArgs &args = {});
    void rawInsert(const QString &sql, const SqlArgs &args = {});
    void insert(const QString &table, const SqlRecord &values);
    void update(const QString &table, const SqlRecord &values, const QString &where = {},
                const SqlArgs &whereArgs = {});
    void remove(const QString &table, const QString &where = {}, const SqlArgs &whereArgs = {});

    bool isEmpty() const { return operations_.isEmpty(); }
    // Runs every operation in the order added; returns each one's result (the
    // changed-row count, or the row id of an insert).
    QList<qint64> commit();

private:
    SqlConnection &connection_;
    QList<std::function<qint64()>> operations_;
};

// "<command> `table` (`a`, `b`) VALUES (?, ?)" for the columns of `values`
// (command "INSERT INTO", "INSERT OR ABORT INTO", ...), and
// "<command> `table` SET `a` = ?, `b` = ?" (command "UPDATE", ...); the values
// go in as arguments, in the same order (recordValues).
QString insertStatement(const QString &command, const QString &table, const SqlRecord &values);
QString updateStatement(const QString &command, const QString &table, const SqlRecord &values);
SqlArgs recordValues(const SqlRecord &values);

// "`name`": quotes a fixed identifier from code; raises an ArgumentError
// for anything but letters, digits and underscores, so that no outside text
// can reach the statement this way.
QString quotedIdentifier(const QString &name);
