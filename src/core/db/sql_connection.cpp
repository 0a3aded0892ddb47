#include "core/db/sql_connection.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "platform/standard_directories.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <QDir>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

QString g_databasesPath;

constexpr int kStatementCacheLimit = 128;
// A statement text this long is kept before every shorter one.
constexpr qsizetype kLongStatement = 8192;
constexpr quint64 kLongStatementBonus = quint64(1) << 48;
constexpr int kBusyTimeoutMs = 5000;

} // namespace

SqlError::SqlError(const QString &message, int code)
    : std::runtime_error(message.toStdString())
    , code_(code)
{
}

QString databasesPath()
{
    if (g_databasesPath.isEmpty())
        return QDir(applicationFolderPath()).filePath(QStringLiteral("floor_databases"));
    return g_databasesPath;
}

void setDatabasesPath(const QString &path)
{
    g_databasesPath = path;
}

void removeDatabaseFile(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

QString quotedIdentifier(const QString &name)
{
    const bool valid = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
    if (!valid)
        throw ArgumentError(QStringLiteral("Not a plain SQL name: '%1'").arg(name));
    return u'`' + name + u'`';
}

struct SqlConnection::Statement
{
    struct Finalize
    {
        void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
    };
    std::unique_ptr<sqlite3_stmt, Finalize> handle;
    QString sql;
    std::shared_ptr<const SqlColumns> columns;
    // When the statement was last asked for, by the connection's count.
    quint64 used = 0;
};

namespace {

// A log this long after a commit is moved into the file: SQLite's own
// threshold for its checkpoint at commit.
constexpr int kCheckpointPages = 1000;

// Moves the write-ahead log into the file on a thread and a connection of
// its own, so that the commit that filled the log returns as soon as the log
// is on the disk instead of after the pages were copied into the file and
// synced too (seconds for a write of tens of thousands of pages). A passive
// checkpoint waits for no one: writers go on appending to the log while it
// runs, readers keep their snapshot, and what it could not copy waits for
// the next one.
class BackgroundCheckpoint
{
public:
    explicit BackgroundCheckpoint(std::string path)
        : path_(std::move(path))
    {
    }
    ~BackgroundCheckpoint() { wait(); }

    BackgroundCheckpoint(const BackgroundCheckpoint &) = delete;
    BackgroundCheckpoint &operator=(const BackgroundCheckpoint &) = delete;

    // Starts a checkpoint unless one is running.
    void start()
    {
        if (running_.exchange(true))
            return;
        if (worker_.joinable())
            worker_.join();
        worker_ = std::thread([this] {
            sqlite3 *connection = nullptr;
            if (sqlite3_open_v2(path_.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
                == SQLITE_OK) {
                // A new connection finds the log at its first read.
                int result = sqlite3_exec(connection, "PRAGMA schema_version", nullptr, nullptr, nullptr);
                if (result == SQLITE_OK)
                    result = sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                if (result != SQLITE_OK && result != SQLITE_BUSY)
                    failure_ = sqlite3_errmsg(connection);
            }
            sqlite3_close(connection);
            running_ = false;
        });
    }

    // Waits for a running checkpoint; logs what went wrong in the last one.
    void wait()
    {
        if (worker_.joinable())
            worker_.join();
        if (!failure_.empty())
            logError(QStringLiteral("checkpoint"), QString::fromStdString(std::exchange(failure_, {})));
    }

    static int afterCommit(void *self, sqlite3 *, const char *, int pages)
    {
        if (pages >= kCheckpointPages)
            static_cast<BackgroundCheckpoint *>(self)->start();
        return SQLITE_OK;
    }

private:
    std::string path_;
    std::thread worker_;
    std::atomic<bool> running_ {false};
    // Written by the worker, read after it was joined.
    std::string failure_;
};

} // namespace

struct SqlConnection::Impl
{
    std::unique_ptr<SQLite::Database> database;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements;
    quint64 uses = 0;
    // Queued by afterCommit while a transaction runs, in order.
    std::vector<std::function<void()>> afterCommit;
    // Last, so that a running checkpoint is waited for before the connection
    // closes.
    std::unique_ptr<BackgroundCheckpoint> checkpoints;
};

namespace {

// Leaves a cached statement ready for its next use whatever happens while it runs.
struct ResetOnExit
{
    sqlite3_stmt *statement;
    ~ResetOnExit()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

SqlValue readColumn(sqlite3_stmt *statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(statement, index));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(statement, index)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, index));
        return SqlValue(QByteArray(data, sqlite3_column_bytes(statement, index)));
    }
    default:
        return SqlValue();
    }
}

} // namespace

SqlConnection::SqlConnection(const QString &path)
    : path_(path)
    , impl_(std::make_unique<Impl>())
{
    // Every write of the application would fail on a file it may only read,
    // long after start-up said all was well: refuse it at open. SQLite opens
    // such a file read-only without a word; the super-user may write any
    // file, so the owner's write bit counts as well.
    const auto readOnly = [&] {
        return SqlError(QStringLiteral("The database file '%1' is read-only: no change could be kept").arg(path),
                        SQLITE_READONLY);
    };
    const QFileInfo info(path);
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        throw readOnly();
    try {
        // A connection belongs to the thread that opened it, so SQLite need
        // not lock it around every call (every column read of a long scan).
        impl_->database = std::make_unique<SQLite::Database>(
            path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        // Another process (a second instance, a backup tool) may hold the
        // lock for a moment; waiting a few seconds beats failing at once.
        impl_->database->setBusyTimeout(kBusyTimeoutMs);
    } catch (const SQLite::Exception &error) {
        throw SqlError(
            QStringLiteral("Cannot open the database file '%1': %2").arg(path, QString::fromUtf8(error.what())),
            error.getErrorCode());
    }
    if (sqlite3_db_readonly(impl_->database->getHandle(), "main") == 1) {
        impl_->database.reset();
        throw readOnly();
    }
}

SqlConnection::~SqlConnection() = default;

bool SqlConnection::isOpen() const
{
    return impl_->database != nullptr;
}

void SqlConnection::close()
{
    if (impl_->checkpoints)
        impl_->checkpoints->wait();
    impl_->statements.clear();
    impl_->database.reset();
}

void SqlConnection::fail(const QString &sql, int code)
{
    const char *message = impl_->database ? sqlite3_errmsg(impl_->database->getHandle()) : "connection closed";
    throw SqlError(QStringLiteral("%1 (while running: %2)").arg(QString::fromUtf8(message), sql), code);
}

SqlConnection::Statement &SqlConnection::prepare(const QString &sql)
{
    if (!impl_->database)
        throw StateError(QStringLiteral("The database connection is closed"));
    const std::string key = sql.toStdString();
    auto found = impl_->statements.find(key);
    if (found != impl_->statements.end()) {
        found->second->used = ++impl_->uses;
        return *found->second;
    }
    if (impl_->statements.size() >= kStatementCacheLimit) {
        // Half of the statements go: the short ones asked for longest ago
        // first, the long ones only after every short one. Preparing costs
        // with the text's length (a batch's hundred-row insert takes
        // milliseconds), and a long text is a writer's statement run over
        // and over, where the short ones around it are often one-off texts
        // naming their values.
        const auto keptFor = [](const Statement &statement) {
            return statement.used + (statement.sql.size() >= kLongStatement ? kLongStatementBonus : 0);
        };
        std::vector<quint64> stamps;
        stamps.reserve(impl_->statements.size());
        for (const auto &[text, statement] : impl_->statements)
            stamps.push_back(keptFor(*statement));
        const auto middle = stamps.begin() + qsizetype(stamps.size() / 2);
        std::nth_element(stamps.begin(), middle, stamps.end());
        const quint64 oldest = *middle;
        std::erase_if(impl_->statements,
                      [&keptFor, oldest](const auto &entry) { return keptFor(*entry.second) < oldest; });
    }
    auto prepared = std::make_unique<Statement>();
    sqlite3_stmt *handle = nullptr;
    const int result = sqlite3_prepare_v2(impl_->database->getHandle(), key.c_str(), int(key.size()), &handle, nullptr);
    prepared->handle.reset(handle);
    if (result != SQLITE_OK)
        throw SqlError(QStringLiteral("%1 (while preparing: %2)")
                           .arg(QString::fromUtf8(sqlite3_errmsg(impl_->database->getHandle())), sql),
                       result);
    if (!handle)
        throw SqlError(QStringLiteral("No statement in: %1").arg(sql), SQLITE_MISUSE);
    prepared->sql = sql;
    auto columns = std::make_shared<SqlColumns>();
    const int count = sqlite3_column_count(handle);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(handle, i));
        columns->names.append(name);
        columns->indexOf.insert(name, i);
    }
    prepared->columns = std::move(columns);
    prepared->used = ++impl_->uses;
    return *impl_->statements.emplace(key, std::move(prepared)).first->second;
}

void SqlConnection::bindAll(Statement &statement, const SqlArgs &args)
{
    sqlite3_stmt *handle = statement.handle.get();
    for (int i = 0; i < args.size(); ++i) {
        const SqlValue &value = args.at(i);
        int result = SQLITE_OK;
        switch (value.kind()) {
        case SqlValue::Kind::null:
            result = sqlite3_bind_null(handle, i + 1);
            break;
        case SqlValue::Kind::integer:
            result = sqlite3_bind_int64(handle, i + 1, *value.integer());
            break;
        case SqlValue::Kind::real:
            result = sqlite3_bind_double(handle, i + 1, *value.real());
            break;
        case SqlValue::Kind::text: {
            const QByteArray utf8 = value.text()->toUtf8();
            result = sqlite3_bind_text(handle, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case SqlValue::Kind::blob:
            result = sqlite3_bind_blob(handle, i + 1, value.blob()->constData(), int(value.blob()->size()),
                                       SQLITE_TRANSIENT);
            break;
        }
        if (result != SQLITE_OK)
            fail(statement.sql, result);
    }
}

qint64 SqlConnection::execute(const QString &sql, const SqlArgs &args)
{
    Statement &statement = prepare(sql);
    ResetOnExit reset {statement.handle.get()};
    bindAll(statement, args);
    sqlite3 *database = impl_->database->getHandle();
    const qint64 before = sqlite3_total_changes64(database);
    int result;
    while ((result = sqlite3_step(statement.handle.get())) == SQLITE_ROW) { }
    if (result != SQLITE_DONE)
        fail(sql, result);
    return sqlite3_total_changes64(database) - before;
}

QList<SqlRow> SqlConnection::rawQuery(const QString &sql, const SqlArgs &args)
{
    QList<SqlRow> rows;
    rawQueryEach(sql, args, [&rows](const SqlRow &row) { rows.append(row); });
    return rows;
}

void SqlConnection::rawQueryEach(const QString &sql, const SqlArgs &args, const RowVisitor &visit)
{
    Statement &statement = prepare(sql);
    ResetOnExit reset {statement.handle.get()};
    bindAll(statement, args);
    sqlite3_stmt *handle = statement.handle.get();
    const int count = int(statement.columns->names.size());
    int result;
    while ((result = sqlite3_step(handle)) == SQLITE_ROW) {
        QList<SqlValue> values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(readColumn(handle, i));
        visit(SqlRow(statement.columns, std::move(values)));
    }
    if (result != SQLITE_DONE)
        fail(sql, result);
}

qint64 SqlNumericRow::integer(int column) const
{
    return qint64(sqlite3_column_int64(static_cast<sqlite3_stmt *>(statement_), column));
}

double SqlNumericRow::real(int column) const
{
    return sqlite3_column_double(static_cast<sqlite3_stmt *>(statement_), column);
}

std::optional<QString> SqlNumericRow::optText(int column) const
{
    auto *statement = static_cast<sqlite3_stmt *>(statement_);
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

void SqlConnection::rawQueryNumbers(const QString &sql, const SqlArgs &args, const NumericRowVisitor &visit)
{
    Statement &statement = prepare(sql);
    ResetOnExit reset {statement.handle.get()};
    bindAll(statement, args);
    sqlite3_stmt *handle = statement.handle.get();
    const SqlNumericRow row(handle);
    int result;
    while ((result = sqlite3_step(handle)) == SQLITE_ROW)
        visit(row);
    if (result != SQLITE_DONE)
        fail(sql, result);
}

qint64 SqlConnection::rawInsert(const QString &sql, const SqlArgs &args)
{
    if (execute(sql, args) == 0)
        return 0;
    return sqlite3_last_insert_rowid(impl_->database->getHandle());
}

QString insertStatement(const QString &command, const QString &table, const SqlRecord &values)
{
    QStringList columns;
    QStringList marks;
    for (const SqlField &field : values) {
        columns.append(quotedIdentifier(field.column));
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("%1 %2 (%3) VALUES (%4)")
        .arg(command, quotedIdentifier(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString updateStatement(const QString &command, const QString &table, const SqlRecord &values)
{
    QStringList assignments;
    for (const SqlField &field : values)
        assignments.append(quotedIdentifier(field.column) + QStringLiteral(" = ?"));
    return QStringLiteral("%1 %2 SET %3").arg(command, quotedIdentifier(table), assignments.join(QStringLiteral(", ")));
}

SqlArgs recordValues(const SqlRecord &values)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const SqlField &field : values)
        args.append(field.value);
    return args;
}

qint64 SqlConnection::insert(const QString &table, const SqlRecord &values)
{
    return rawInsert(insertStatement(QStringLiteral("INSERT INTO"), table, values), recordValues(values));
}

qint64 SqlConnection::update(const QString &table, const SqlRecord &values, const QString &where,
                             const SqlArgs &whereArgs)
{
    QString sql = updateStatement(QStringLiteral("UPDATE"), table, values);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return execute(sql, recordValues(values) + whereArgs);
}

qint64 SqlConnection::remove(const QString &table, const QString &where, const SqlArgs &whereArgs)
{
    QString sql = QStringLiteral("DELETE FROM ") + quotedIdentifier(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return execute(sql, whereArgs);
}

int SqlConnection::userVersion()
{
    const QList<SqlRow> rows = rawQuery(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : int(*rows.first().at(0).integer());
}

void SqlConnection::setUserVersion(int version)
{
    // PRAGMA takes no bound parameters; the text is built from an integer only.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

QString SqlConnection::journalMode()
{
    const QList<SqlRow> rows = rawQuery(QStringLiteral("PRAGMA journal_mode"));
    const QString *mode = rows.isEmpty() ? nullptr : rows.first().at(0).text();
    return mode ? mode->toLower() : QString();
}

void SqlConnection::checkpointInBackground()
{
    if (!impl_->database)
        throw StateError(QStringLiteral("The database connection is closed"));
    if (!impl_->checkpoints)
        impl_->checkpoints = std::make_unique<BackgroundCheckpoint>(impl_->database->getFilename());
    // Takes the place of SQLite's checkpoint at commit.
    sqlite3_wal_hook(impl_->database->getHandle(), &BackgroundCheckpoint::afterCommit, impl_->checkpoints.get());
}

bool SqlConnection::checkpoint()
{
    if (impl_->checkpoints)
        impl_->checkpoints->wait();
    // TRUNCATE waits for the writers (the busy timeout) and leaves the log
    // empty; its first column says whether a reader kept it from finishing.
    const QList<SqlRow> rows = rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 *busy = rows.isEmpty() ? nullptr : rows.first().at(0).integer();
    const bool blocked = busy && *busy != 0;
    if (blocked)
        logError(QStringLiteral("checkpoint"),
                 QStringLiteral("another connection kept the write-ahead log of '%1' from being emptied").arg(path_));
    return !blocked;
}

void SqlConnection::backupTo(const QString &target)
{
    if (!impl_->database)
        throw StateError(QStringLiteral("The database connection is closed"));
    removeDatabaseFile(target);
    {
        // Made owner-only before SQLite writes a page into it.
        QFile made(target);
        if (!made.open(QIODevice::WriteOnly) || !made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw SqlError(QStringLiteral("Cannot create the copy '%1': %2").arg(target, made.errorString()),
                           SQLITE_CANTOPEN);
    }
    sqlite3 *copy = nullptr;
    const QByteArray targetPath = target.toUtf8();
    int result = sqlite3_open_v2(targetPath.constData(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", impl_->database->getHandle(), "main");
        if (backup) {
            do {
                result = sqlite3_backup_step(backup, -1);
                if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
                    sqlite3_sleep(20);
            } while (result == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED);
            sqlite3_backup_finish(backup);
            result = result == SQLITE_DONE ? sqlite3_errcode(copy) : result;
        } else {
            result = sqlite3_errcode(copy);
        }
    }
    const QString message = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QStringLiteral("out of memory");
    sqlite3_close(copy);
    if (result != SQLITE_OK) {
        removeDatabaseFile(target);
        throw SqlError(QStringLiteral("Cannot copy the database to '%1': %2").arg(target, message), result);
    }
}

bool SqlConnection::isInTransaction() const
{
    return impl_->database && sqlite3_get_autocommit(impl_->database->getHandle()) == 0;
}

void SqlConnection::transaction(const std::function<void()> &work, TransactionKind kind)
{
    std::vector<std::function<void()>> &queued = impl_->afterCommit;
    if (isInTransaction()) {
        const QString name = QStringLiteral("nested_%1").arg(++savepointDepth_);
        execute(QStringLiteral("SAVEPOINT ") + name);
        const std::size_t queuedBefore = queued.size();
        try {
            work();
        } catch (...) {
            queued.resize(std::min(queuedBefore, queued.size()));
            try {
                execute(QStringLiteral("ROLLBACK TO ") + name);
                execute(QStringLiteral("RELEASE ") + name);
            } catch (const std::exception &) {
                // The original failure is the one worth reporting.
            }
            --savepointDepth_;
            throw;
        }
        execute(QStringLiteral("RELEASE ") + name);
        --savepointDepth_;
        return;
    }
    switch (kind) {
    case TransactionKind::deferred:
        execute(QStringLiteral("BEGIN DEFERRED"));
        break;
    case TransactionKind::immediate:
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        break;
    case TransactionKind::exclusive:
        execute(QStringLiteral("BEGIN EXCLUSIVE"));
        break;
    }
    try {
        work();
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        queued.clear();
        if (isInTransaction()) {
            try {
                execute(QStringLiteral("ROLLBACK"));
            } catch (const std::exception &) {
                // The original failure is the one worth reporting.
            }
        }
        throw;
    }
    // The rows are committed now: a failing listener must not make the
    // caller believe they were not.
    for (const std::function<void()> &committed : std::exchange(queued, {})) {
        try {
            committed();
        } catch (const std::exception &error) {
            logError(QStringLiteral("after commit"), error);
        }
    }
}

void SqlConnection::withoutTriggers(const std::function<void()> &work)
{
    if (!impl_->database)
        throw StateError(QStringLiteral("The database connection is closed"));
    sqlite3 *database = impl_->database->getHandle();
    // -1 reads the setting without changing it.
    int enabled = 1;
    sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
    sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    try {
        work();
    } catch (...) {
        sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
        throw;
    }
    sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled, nullptr);
}

void SqlConnection::afterCommit(std::function<void()> work)
{
    if (isInTransaction())
        impl_->afterCommit.push_back(std::move(work));
    else
        work();
}

SqlBatch SqlConnection::batch()
{
    return SqlBatch(*this);
}

SqlBatch::SqlBatch(SqlConnection &connection)
    : connection_(connection)
{
}

void SqlBatch::execute(const QString &sql, const SqlArgs &args)
{
    operations_.append([this, sql, args] { return connection_.execute(sql, args); });
}

void SqlBatch::rawInsert(const QString &sql, const SqlArgs &args)
{
    operations_.append([this, sql, args] { return connection_.rawInsert(sql, args); });
}

void SqlBatch::insert(const QString &table, const SqlRecord &values)
{
    operations_.append([this, table, values] { return connection_.insert(table, values); });
}

void SqlBatch::update(const QString &table, const SqlRecord &values, const QString &where, const SqlArgs &whereArgs)
{
    operations_.append([=, this] { return connection_.update(table, values, where, whereArgs); });
}

void SqlBatch::remove(const QString &table, const QString &where, const SqlArgs &whereArgs)
{
    operations_.append([=, this] { return connection_.remove(table, where, whereArgs); });
}

QList<qint64> SqlBatch::commit()
{
    QList<qint64> results;
    const auto runAll = [&] {
        for (const auto &operation : std::as_const(operations_))
            results.append(operation());
    };
    if (connection_.isInTransaction())
        runAll();
    else
        connection_.transaction(runAll);
    operations_.clear();
    return results;
}
