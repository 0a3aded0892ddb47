#include "core/db/app_database.h"

#include "common/errors.h"
#include "core/db/change_stream.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    changeListener_->close();
    if (database_)
        database_->close();
}

namespace {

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
        SqlConnection &connection = *opened->database_;
        // The file holds the user's books; SQLite gives its sidecars the same mode.
        if (!existed)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        // The balance pass reads every bill's terms through two indexes; with
        // SQLite's default 2 MiB page cache each pass fetched the pages from
        // the system again. A per-connection setting: the file is unchanged.
        connection.execute(QStringLiteral("PRAGMA cache_size = -32768"));
        // The rollback journal is cut to nothing at each commit instead of
        // being made and deleted for every saved bill (a change of the
        // folder and its sync each time). Not kept whole (PERSIST): it would
        // hold the old pages, secrets that were just removed among them.
        // Also a per-connection setting: the file alone is the whole database.
        connection.rawQuery(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
        const int version = connection.userVersion();
        if (version > kSchemaVersion)
            throw StateError(QStringLiteral("The database file '%1' has schema version %2, newer than version %3 "
                                            "that this application reads; it was left unchanged.")
                                 .arg(path)
                                 .arg(version)
                                 .arg(kSchemaVersion));
        if (version != kSchemaVersion)
            connection.transaction([&] { writeSchema(connection, version, migrations, onCreate); },
                                   SqlConnection::TransactionKind::exclusive);
        // A file without one of the tables (damaged, or written by a test)
        // opens as before, without that table's indexes.
        connection.transaction([&] {
            for (const IndexDefinition &index : indexDefinitions()) {
                if (!connection
                         .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"),
                                   {index.table})
                         .isEmpty())
                    connection.execute(index.createSql);
            }
            for (const QString &retired : retiredIndexNames())
                connection.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quotedIdentifier(retired)));
        });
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
