// Commits go through the write-ahead log: synced at each commit, the log and
// its index the owner's alone, emptied into the file at close and before a
// copy, recovered after a kill, and given up for the rollback journal where
// the file system has no shared memory.
#include "support/test_database.h"

#include "common/file_logger.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/migrations.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

namespace {

class WriteAheadLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DB::instance().close();
        DB::configureDesktopDatabasePath();
        removeDatabaseFiles();
        path_ = DB::instance().dbPath();
        copy_ = QFileInfo(path_).dir().filePath(QStringLiteral("copy.db"));
        removeDatabaseFile(copy_);
    }
    void TearDown() override
    {
        DB::instance().close();
        removeDatabaseFile(copy_);
        removeDatabaseFiles();
    }

    std::unique_ptr<AppDatabase> open(const QString &path) const { return AppDatabase::open(path, appMigrations(), {}); }

    QString path_;
    QString copy_;
};

void addTags(SqlConnection &connection, int count)
{
    connection.transaction([&] {
        for (int i = 0; i < count; ++i)
            connection.execute(QStringLiteral("INSERT INTO tag (type, name) VALUES (1, ?1)"),
                               {QStringLiteral("tag %1").arg(i)});
    });
}

// The tags in a file, read by a plain SQLite connection of its own.
qint64 tagsIn(const QString &path)
{
    SqlConnection reader(path);
    const QList<SqlRow> rows = reader.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM tag"));
    return rows.isEmpty() ? -1 : rows.first().integer(QStringLiteral("n"));
}

bool integrityOk(const QString &path)
{
    SqlConnection reader(path);
    return reader.rawQuery(QStringLiteral("PRAGMA integrity_check")).first().at(0) == SqlValue(QStringLiteral("ok"));
}

int modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

// The files a killed process leaves: the database file and its log, as they
// lie on the disk at that moment.
void snapshotFiles(const QString &from, const QString &to)
{
    removeDatabaseFile(to);
    for (const char *suffix : {"", "-wal"})
        ASSERT_TRUE(QFile::copy(from + QLatin1String(suffix), to + QLatin1String(suffix))) << suffix;
}

QString loggedText()
{
    FileLogger::instance().flushLogs();
    QFile file(FileLogger::instance().getLogFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes the given SQLite file layer the one every open uses, until the end
// of the scope.
class DefaultVfs
{
public:
    explicit DefaultVfs(const char *name)
        : previous_(sqlite3_vfs_find(nullptr))
    {
        sqlite3_vfs *vfs = sqlite3_vfs_find(name);
        EXPECT_NE(vfs, nullptr) << name;
        if (vfs)
            sqlite3_vfs_register(vfs, 1);
    }
    ~DefaultVfs() { sqlite3_vfs_register(previous_, 1); }

private:
    sqlite3_vfs *previous_;
};

} // namespace

TEST_F(WriteAheadLogTest, CommitsGoThroughTheLogSyncedInFull)
{
    AppDatabase &database = DB::instance().ensureInitialized();
    SqlConnection &connection = database.database();
    EXPECT_EQ(connection.journalMode(), QStringLiteral("wal"));
    EXPECT_EQ(connection.rawQuery(QStringLiteral("PRAGMA synchronous")).first().at(0), SqlValue(qint64(2)));
    addTags(connection, 3);
    EXPECT_TRUE(QFileInfo::exists(path_ + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-journal")));
}

TEST_F(WriteAheadLogTest, TheFileTheLogAndItsIndexAreTheOwnersAloneWhateverTheUmask)
{
    const mode_t umaskBefore = ::umask(022);
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> prepare;
    };
    const Case cases[] = {
        {"a new file", [](const QString &) {}},
        {"a file an earlier build left readable to all",
         [](const QString &path) {
             { SqlConnection(path).execute(QStringLiteral("CREATE TABLE earlier (x INTEGER)")); }
             ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));
             ASSERT_EQ(modeOf(path), 0644);
         }},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        removeDatabaseFile(path_);
        testCase.prepare(path_);
        std::unique_ptr<AppDatabase> database = open(path_);
        addTags(database->database(), 1);
        for (const char *suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            const QString file = path_ + QLatin1String(suffix);
            ASSERT_TRUE(QFileInfo::exists(file));
            EXPECT_EQ(modeOf(file), 0600);
        }
        database->close();
    }
    ::umask(umaskBefore);
}

TEST_F(WriteAheadLogTest, CloseLeavesTheFileWholeEvenWhileAnotherConnectionKeepsTheLog)
{
    std::unique_ptr<AppDatabase> database = open(path_);
    addTags(database->database(), 50);
    // A second connection that has read keeps SQLite from emptying and
    // removing the log at close by itself.
    SqlConnection other(path_);
    EXPECT_EQ(other.userVersion(), kSchemaVersion);
    database->close();
    ASSERT_TRUE(QFileInfo::exists(path_ + QStringLiteral("-wal")));
    EXPECT_EQ(QFileInfo(path_ + QStringLiteral("-wal")).size(), 0);
    ASSERT_TRUE(QFile::copy(path_, copy_));
    EXPECT_EQ(tagsIn(copy_), 50);
}

TEST_F(WriteAheadLogTest, ACopyOfTheFileAloneLacksTheLogUnlessCheckpointedOrCopiedThroughSqlite)
{
    AppDatabase &database = DB::instance().ensureInitialized();
    addTags(database.database(), 40);

    // The fault: the commits are in the log, not yet in the file.
    ASSERT_TRUE(QFile::copy(path_, copy_));
    EXPECT_EQ(tagsIn(copy_), 0);
    removeDatabaseFile(copy_);

    DB::instance().checkpoint();
    ASSERT_TRUE(QFile::copy(path_, copy_));
    EXPECT_EQ(tagsIn(copy_), 40);
    removeDatabaseFile(copy_);

    addTags(database.database(), 2);
    DB::instance().copyDatabaseTo(copy_);
    EXPECT_FALSE(QFileInfo::exists(copy_ + QStringLiteral("-wal")));
    EXPECT_EQ(modeOf(copy_), 0600);
    EXPECT_TRUE(integrityOk(copy_));
    EXPECT_EQ(tagsIn(copy_), 42);
}

// A commit that leaves the log long returns without copying its pages into
// the file: a thread of the connection's own does that afterwards, with a
// connection of its own, and the commits after it go on through the log.
TEST_F(WriteAheadLogTest, ALongLogIsMovedIntoTheFileOffTheCommittingThread)
{
    AppDatabase &database = DB::instance().ensureInitialized();
    SqlConnection &connection = database.database();
    // About 3,000 pages, three times the length that starts the copy.
    connection.transaction([&] {
        for (int i = 0; i < 3000; ++i)
            connection.execute(QStringLiteral("INSERT INTO tag (type, name) VALUES (1, ?1)"),
                               {QStringLiteral("tag %1 ").arg(i).repeated(400)});
    });
    const qint64 before = QFileInfo(path_).size();
    // The copy waits for no one, so it ends however the test is scheduled.
    const qint64 grown = before + 8 * 1024 * 1024;
    for (int turn = 0; turn < 2000 && QFileInfo(path_).size() <= grown; ++turn)
        QThread::msleep(5);
    EXPECT_GT(QFileInfo(path_).size(), grown) << "the pages reached the file";
    addTags(connection, 2);
    DB::instance().close();
    EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-wal")));
    EXPECT_TRUE(integrityOk(path_));
    EXPECT_EQ(tagsIn(path_), 3002);
}

TEST_F(WriteAheadLogTest, TheRepairAndClearPathsLeaveTheFileWhole)
{
    AppDatabase &database = DB::instance().ensureInitialized();
    addTags(database.database(), 5);
    DB::instance().cleanDB();
    ASSERT_TRUE(QFile::copy(path_, copy_));
    EXPECT_EQ(tagsIn(copy_), 0) << "the cleared rows are gone from the file itself";
    removeDatabaseFile(copy_);

    addTags(database.database(), 5);
    EXPECT_EQ(DB::instance().fixDB(), std::nullopt);
    ASSERT_TRUE(QFile::copy(path_, copy_));
    EXPECT_EQ(tagsIn(copy_), 5);
}

TEST_F(WriteAheadLogTest, AFileLeftWithItsLogByAKilledProcessOpensWithEveryCommit)
{
    std::unique_ptr<AppDatabase> database = open(path_);
    addTags(database->database(), 30);
    snapshotFiles(path_, copy_);
    database->close();

    std::unique_ptr<AppDatabase> reopened = open(copy_);
    EXPECT_EQ(reopened->database().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM tag")).first().integer(
                  QStringLiteral("n")),
              30);
    reopened->close();
    EXPECT_FALSE(QFileInfo::exists(copy_ + QStringLiteral("-wal")));
    EXPECT_TRUE(integrityOk(copy_));
    EXPECT_EQ(tagsIn(copy_), 30);
}

TEST_F(WriteAheadLogTest, WithoutSharedMemoryTheRollbackJournalStaysAndTheLogSaysSo)
{
    // A file already in the log's mode, left with its log by a killed
    // process, then reached where there is no shared memory.
    {
        std::unique_ptr<AppDatabase> database = open(path_);
        addTags(database->database(), 12);
        snapshotFiles(path_, copy_);
    }
    // SQLite's file layer without locks has no shared memory, as a network
    // mount has none.
    const DefaultVfs withoutSharedMemory("unix-none");
    for (const QString &file : {copy_, path_ + QStringLiteral(".new")}) {
        SCOPED_TRACE(file.toStdString());
        const bool isNew = file != copy_;
        std::unique_ptr<AppDatabase> database = open(file);
        SqlConnection &connection = database->database();
        EXPECT_EQ(connection.journalMode(), QStringLiteral("truncate"));
        addTags(connection, 1);
        EXPECT_EQ(connection.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM tag")).first().integer(
                      QStringLiteral("n")),
                  isNew ? 1 : 13);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
        database->close();
        EXPECT_TRUE(loggedText().contains(QStringLiteral("The database '%1' keeps the rollback journal").arg(file)));
        removeDatabaseFile(file);
    }
}
