#include "core/db/app_database.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/bill_account_sums.h"
#include "core/db/bill_month_sums.h"
#include "core/db/change_stream.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sqlite3.h>

AppDatabase::AppDatabase()
    : changeListener_(std::make_unique<ChangeStream>())
{
}

AppDatabase::~AppDatabase()
{
    close();
}

void AppDatabase::close()
{
    if (closed_)
        return;
    closed_ = true;
    deferredIndexTimer_.reset();
    changeListener_->close();
    if (!database_)
        return;
    // The file alone is then the whole database, whatever copies it next.
    try {
        if (database_->isOpen() && database_->journalMode() == QLatin1String("wal"))
            database_->checkpoint();
    } catch (const std::exception &error) {
        logError(QStringLiteral("checkpoint at close"), error);
    }
    database_->close();
}

namespace {

// Start-up (the first screen, the managers and the first balance pass) is
// over well before this; the indexes then cost one short pause each.
constexpr int kDeferredIndexDelayMs = 5000;
// Between two of them the window paints and takes input.
constexpr int kDeferredIndexGapMs = 50;

bool hasIndexNamed(SqlConnection &connection, const QString &name)
{
    return !connection
                .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1"), {name})
                .isEmpty();
}

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// SQLite gives the log, its index and the rollback journal the file's own
// mode: the file holding the user's books is the owner's alone (earlier
// builds left it as the umask made it), and so is whatever lies beside it.
void keepSidecarsPrivate(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        const QFileDevice::Permissions groupAndOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (QFileInfo::exists(file) && (QFile::permissions(file) & groupAndOthers))
            QFile::setPermissions(file, kOwnerOnly);
    }
}

bool isSharedMemoryFailure(const SqlError &error)
{
    const int primary = error.code() & 0xFF;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_PROTOCOL;
}

// The first read of the file. A file left in the log's mode on a file
// system without shared memory (a network mount) cannot be read that way;
// one connection holding the file alone keeps the log's index in its own
// memory, reads what the log holds and turns the file back to a rollback
// journal.
int readVersion(std::unique_ptr<SqlConnection> &connection, const QString &path)
{
    keepSidecarsPrivate(path);
    try {
        return connection->userVersion();
    } catch (const SqlError &error) {
        if (!isSharedMemoryFailure(error))
            throw;
        connection = std::make_unique<SqlConnection>(path);
        connection->execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        const int version = connection->userVersion();
        connection->rawQuery(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
        connection->rawQuery(QStringLiteral("PRAGMA locking_mode = NORMAL"));
        logInfo(QStringLiteral("The write-ahead log of '%1' could not be read with shared memory (%2); it was read "
                               "alone and the file went back to the rollback journal")
                    .arg(path, error.message()),
                QStringLiteral("database"));
        return version;
    }
}

// Commits through the write-ahead log: one sequential write and one sync of
// the log per commit instead of the journal, the file and their syncs, and
// readers never wait for a writer. Where SQLite cannot keep the log (a file
// system without shared memory) the rollback journal stays, and the log says
// so.
void useWriteAheadLog(SqlConnection &connection)
{
    QString mode;
    QString reason;
    try {
        const QList<SqlRow> rows = connection.rawQuery(QStringLiteral("PRAGMA journal_mode = WAL"));
        const QString *text = rows.isEmpty() ? nullptr : rows.first().at(0).text();
        mode = text ? text->toLower() : QString();
        // The log and its index are made at the first read in the new mode.
        connection.userVersion();
    } catch (const SqlError &error) {
        reason = error.message();
    }
    if (mode == QLatin1String("wal") && reason.isEmpty()) {
        // A long write's commit waits for its log only, not for the pages
        // to be copied into the file as well.
        connection.checkpointInBackground();
        return;
    }
    if (mode != QLatin1String("truncate"))
        connection.rawQuery(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
    logInfo(QStringLiteral("The database '%1' keeps the rollback journal: SQLite could not use the write-ahead log "
                           "there (%2)")
                .arg(connection.path(), reason.isEmpty() ? QStringLiteral("no shared memory") : reason),
            QStringLiteral("database"));
}

// True when the file holds an index of this name made by another statement
// (an earlier version's columns or condition). SQLite keeps the statement as
// written, less "IF NOT EXISTS".
bool storedIndexDiffers(SqlConnection &connection, const QString &createSql)
{
    const QString name = createSql.section(QLatin1Char('`'), 1, 1);
    const QList<SqlRow> stored = connection.rawQuery(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1"), {name});
    if (stored.isEmpty())
        return false;
    const QString *text = stored.first().at(0).text();
    QString expected = createSql;
    expected.replace(QStringLiteral(" IF NOT EXISTS"), QString());
    return text && *text != expected;
}

// An index of an earlier version under the same name is dropped, so that
// the definition of this version is made in its place.
void dropChangedIndex(SqlConnection &connection, const QString &createSql)
{
    if (storedIndexDiffers(connection, createSql))
        connection.execute(
            QStringLiteral("DROP INDEX %1").arg(quotedIdentifier(createSql.section(QLatin1Char('`'), 1, 1))));
}

void writeSchema(SqlConnection &connection, int version, const QList<Migration> &migrations,
                 const AppDatabase::CreateCallback &onCreate)
{
    if (version == 0) {
        for (const TableDefinition &table : tableDefinitions())
            connection.execute(table.createSql);
        if (onCreate)
            onCreate(connection, kSchemaVersion);
    } else {
        runMigrations(connection, version, kSchemaVersion, migrations);
    }
    connection.setUserVersion(kSchemaVersion);
}

} // namespace

bool AppDatabase::makeNextDeferredIndex()
{
    if (closed_ || !database_ || !database_->isOpen() || deferredIndexes_.isEmpty())
        return false;
    // Never inside a transaction another caller holds open.
    if (database_->isInTransaction())
        return true;
    const QString createSql = deferredIndexes_.takeFirst();
    try {
        // The earlier form of a changed index goes in the same transaction:
        // a kill leaves the one or the other, never neither.
        database_->transaction([&] {
            if (createSql == QLatin1String(BillAccountSums::kDaysFillStep)) {
                // One account a step, the window's thread free in between.
                if (BillAccountSums::fillNextDays(*database_, BillAccountSums::kDaysFillStepBills))
                    deferredIndexes_.append(createSql);
                return;
            }
            if (createSql.startsWith(QLatin1String("CREATE INDEX")))
                dropChangedIndex(*database_, createSql);
            database_->execute(createSql);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("making an index after start-up"), error);
    }
    return !deferredIndexes_.isEmpty();
}

std::unique_ptr<AppDatabase> AppDatabase::open(const QString &path, const QList<Migration> &migrations,
                                               const CreateCallback &onCreate)
{
    const bool existed = QFileInfo::exists(path);
    std::unique_ptr<AppDatabase> opened(new AppDatabase());
    const auto discard = [&] {
        opened->close();
        opened.reset();
        if (!existed)
            removeDatabaseFile(path);
    };
    try {
        opened->database_ = std::make_unique<SqlConnection>(path);
        const int version = readVersion(opened->database_, path);
        SqlConnection &connection = *opened->database_;
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        // The balance pass reads every bill's terms through two indexes; with
        // SQLite's default 2 MiB page cache each pass fetched the pages from
        // the system again. A per-connection setting: the file is unchanged.
        connection.execute(QStringLiteral("PRAGMA cache_size = -32768"));
        // A commit returns only once it is on the disk: no saved bill is lost
        // to a power cut, in the log as in the rollback journal.
        connection.execute(QStringLiteral("PRAGMA synchronous = FULL"));
        if (version > kSchemaVersion)
            throw StateError(QStringLiteral("The database file '%1' has schema version %2, newer than version %3 "
                                            "that this application reads; it was left unchanged.")
                                 .arg(path)
                                 .arg(version)
                                 .arg(kSchemaVersion));
        // Until the log is taken up below, a file in a rollback journal has
        // it cut to nothing at each commit instead of made and deleted each
        // time. Not kept whole (PERSIST): it would hold the old pages, secrets
        // that were just removed among them. A per-connection setting, so a
        // refused file stays byte for byte as it was.
        if (connection.journalMode() != QLatin1String("wal"))
            connection.rawQuery(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
        if (version != kSchemaVersion)
            connection.transaction([&] { writeSchema(connection, version, migrations, onCreate); },
                                   SqlConnection::TransactionKind::exclusive);
        // A file without one of the tables (damaged, or written by a test)
        // opens as before, without that table's indexes.
        connection.transaction([&] {
            for (const IndexDefinition &index : indexDefinitions()) {
                if (connection
                        .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"),
                                  {index.table})
                        .isEmpty())
                    continue;
                const bool changed = storedIndexDiffers(connection, index.createSql);
                // Building it would read the whole table before the first
                // screen; a new file's tables are empty. An earlier form of
                // it serves the reads until then: SQLite finds the same bills
                // through it, only with more pages to keep up on each save.
                if (index.afterStartUp && version != 0
                    && (changed || !hasIndexNamed(connection, index.createSql.section(QLatin1Char('`'), 1, 1)))) {
                    opened->deferredIndexes_.append(index.createSql);
                    continue;
                }
                if (changed)
                    dropChangedIndex(connection, index.createSql);
                connection.execute(index.createSql);
            }
            for (const QString &retired : retiredIndexNames())
                connection.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quotedIdentifier(retired)));
            BillMonthSums::ensure(connection, version != 0 ? &opened->deferredIndexes_ : nullptr);
        });
        useWriteAheadLog(connection);
        keepSidecarsPrivate(path);
        if (!opened->deferredIndexes_.isEmpty() && QCoreApplication::instance()) {
            opened->deferredIndexTimer_ = std::make_unique<QTimer>();
            QTimer *timer = opened->deferredIndexTimer_.get();
            timer->setSingleShot(true);
            AppDatabase *database = opened.get();
            QObject::connect(timer, &QTimer::timeout, timer, [database, timer] {
                if (database->makeNextDeferredIndex())
                    timer->start(kDeferredIndexGapMs);
            });
            timer->start(kDeferredIndexDelayMs);
        }
    } catch (const SqlError &error) {
        // A file that could not be opened at all already says so by name.
        const bool connected = opened->database_ != nullptr;
        discard();
        if (!connected)
            throw;
        throw SqlError(QStringLiteral("Cannot open the database file '%1': %2").arg(path, error.message()),
                       error.code());
    } catch (...) {
        discard();
        throw;
    }
    return opened;
}

AppDatabaseBuilder::AppDatabaseBuilder(QString name)
    : name_(std::move(name))
{
}

AppDatabaseBuilder &AppDatabaseBuilder::addMigrations(const QList<Migration> &migrations)
{
    migrations_.append(migrations);
    return *this;
}

AppDatabaseBuilder &AppDatabaseBuilder::addCallback(AppDatabase::CreateCallback onCreate)
{
    onCreate_ = std::move(onCreate);
    return *this;
}

QString AppDatabaseBuilder::path() const
{
    return QDir(databasesPath()).filePath(name_);
}

std::unique_ptr<AppDatabase> AppDatabaseBuilder::build() const
{
    return AppDatabase::open(path(), migrations_, onCreate_);
}

AppDatabaseBuilder databaseBuilder(const QString &name)
{
    return AppDatabaseBuilder(name);
}
