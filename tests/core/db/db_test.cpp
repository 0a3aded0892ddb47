// The database's lifecycle: the shared open, the first-start seeding, the
// opened hook, refused files, migrations selection and the reopen after a
// restore.
#include "support/test_database.h"
#include "support/test_environment.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "app/data_center.h"
#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/migrations.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "core/managers/backup_sync_manager.h"
#include "platform/standard_directories.h"
#include "common/tip_dialog.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Drives the shared DB instance through opening, seeding, refusal, migration and reopening, on
// real files in the test home. The DBTest fixture starts each test closed, with no database file
// and no opened hook, so a test first prepares a file if it needs one and then calls
// ensureInitialized(). Outcomes are read through the instance, through a second SqlConnection on
// the same path, or from the file's raw bytes. The hook, the rebinder and the dialog presenter are
// process-wide and hold lambdas over test locals, so they are cleared before those locals can be
// used again. The migration tests use files of their own and skip the shared instance.
const char *const kNotInitialized = "Database has not been initialized. Call DB.instance.ensureInitialized() first.";

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file at `path` with one table and the given user version.
void writeVersionedFile(const QString &path, int version)
{
    SqlConnection connection(path);
    connection.execute(QStringLiteral("CREATE TABLE keep (x INTEGER)"));
    connection.execute(QStringLiteral("INSERT INTO keep (x) VALUES (7)"));
    // SQLite keeps this number in the file itself, and it is what an open compares with
    // kSchemaVersion.
    connection.setUserVersion(version);
}

class DBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instance outlives the single test, so it is closed before its files are removed;
        // otherwise the old connection would go on using deleted files.
        DB::instance().close();
        DB::configureDesktopDatabasePath();
        removeDatabaseFiles();
        dbInitedCallback = nullptr;
    }
    void TearDown() override
    {
        // The hook may hold references to locals of the test that just ended, so it goes first.
        // Queued events are then delivered while the database is still open, and only after that
        // is it closed.
        dbInitedCallback = nullptr;
        drainEvents();
        DB::instance().close();
    }
    QString path() const { return DB::instance().dbPath(); }
};

} // namespace

TEST_F(DBTest, AccessorsRefuseWhileClosed)
{
    DB &db = DB::instance();
    // Closing an instance that is already closed must be harmless, as the fixture does it around
    // every test.
    EXPECT_NO_THROW(db.close());
    // Only StateError is caught, so an accessor that throws another type fails the test as well.
    const auto expectNotInitialized = [](const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const StateError &error) {
            EXPECT_STREQ(error.what(), kNotInitialized);
        }
    };
    expectNotInitialized([&] { db.database(); });
    expectNotInitialized([&] { db.sql(); });
    expectNotInitialized([&] { db.streamController(); });
    expectNotInitialized([] { dbInstance(); });
    // The path can be asked for while closed, and its folder already exists because SetUp
    // configured it.
    EXPECT_EQ(path(), QDir(applicationFolderPath()).filePath(QStringLiteral("floor_databases/.kelvarin.db")));
    EXPECT_TRUE(QFileInfo(QFileInfo(path()).path()).isDir());
}

TEST_F(DBTest, FirstOpenCreatesAndSeedsBeforeTheHookAndSecondOpenSeedsNothing)
{
    int hookCalls = 0;
    qint64 typesAtHook = -1;
    // The hook reads through DB::instance().sql(), so the accessors must already work while the
    // opening call is still running. Finding 128 types there proves that seeding comes before the
    // hook.
    dbInitedCallback = [&] {
        ++hookCalls;
        typesAtHook
            = *DB::instance().sql().rawQuery(QStringLiteral("SELECT count(*) FROM bill_type")).first().at(0).integer();
    };
    AppDatabase &first = DB::instance().ensureInitialized();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(typesAtHook, 128);
    EXPECT_EQ(&dbInstance(), &first);
    // A repeated call returns the same object and does not run the hook again.
    EXPECT_EQ(&DB::instance().ensureInitialized(), &first);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(DB::instance().gDocumentsPath(), directories().applicationDocumentsPath());
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // Removing one seeded type makes a second seeding visible: the reopened file must show 127
    // types, not 128, while the hook still runs once for this new open.
    DB::instance().sql().execute(QStringLiteral("DELETE FROM bill_type WHERE tid = 1"));
    DB::instance().close();
    DB::instance().ensureInitialized();
    EXPECT_EQ(hookCalls, 2);
    EXPECT_EQ(typesAtHook, 127);
    EXPECT_EQ(DB::instance().sql().rawQuery(QStringLiteral("SELECT * FROM bill_book")).size(), 1);
}

TEST_F(DBTest, AnOpenRequestedFromTheHookSharesTheOneOpen)
{
    int hookCalls = 0;
    AppDatabase *fromHook = nullptr;
    dbInitedCallback = [&] {
        ++hookCalls;
        // This call comes from inside the open that is still in progress. It must return the
        // object being opened; starting another open would run the hook again and recurse.
        fromHook = &DB::instance().ensureInitialized();
    };
    AppDatabase &opened = DB::instance().ensureInitialized();
    EXPECT_EQ(fromHook, &opened);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(DB::instance().sql().rawQuery(QStringLiteral("SELECT * FROM bill_book")).size(), 1);
}

// The hook's exception reaches the caller and the half-finished open is dropped. The next call
// must start afresh instead of returning the failed attempt or its error.
TEST_F(DBTest, AFailingHookLeavesTheDatabaseClosedAndTheNextCallStartsAgain)
{
    dbInitedCallback = [] { throw StateError(QStringLiteral("hook failed")); };
    EXPECT_THROW(DB::instance().ensureInitialized(), StateError);
    EXPECT_FALSE(DB::instance().isOpen());
    dbInitedCallback = nullptr;
    EXPECT_NO_THROW(DB::instance().ensureInitialized());
}

TEST_F(DBTest, BadFilesAreRefusedWithAClearErrorAndLeftAsTheyWere)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        const char *messagePart;
    };
    // Three kinds of unusable file: one that is no database, one written by a later schema, and
    // one so old that steps would be needed. Each names a part of the expected message, so a
    // refusal for the wrong reason does not pass.
    const Case cases[] = {
        {"not an SQLite file",
         [&] {
             QFile file(path());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray("these are not the bytes of a database, only plain text that is long enough"));
         },
         "file is not a database"},
        {"a newer version", [&] { writeVersionedFile(path(), kSchemaVersion + 1); }, "newer than version"},
        {"version 30 without steps", [&] { writeVersionedFile(path(), 30); }, "There is no migration supplied"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        removeDatabaseFiles();
        testCase.prepare();
        // Taken after the preparation and before the open, so any byte the refused open writes
        // shows up as a difference.
        const QByteArray before = fileBytes(path());
        try {
            // The version-30 case must fail for want of steps whatever steps
            // are registered, so the open is given none.
            AppDatabase::open(path(), {}, {});
            ADD_FAILURE() << "opened";
        } catch (const std::exception &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(testCase.messagePart))) << error.what();
        }
        EXPECT_EQ(fileBytes(path()), before);
        // A leftover journal would mean that a write had been started on the refused file.
        EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
    }
    removeDatabaseFiles();
    // The same refusal once more through the shared instance, which must stay closed and then open
    // normally as soon as the bad file is gone.
    writeVersionedFile(path(), kSchemaVersion + 1);
    EXPECT_THROW(DB::instance().ensureInitialized(), StateError);
    EXPECT_FALSE(DB::instance().isOpen());
    removeDatabaseFiles();
    EXPECT_NO_THROW(DB::instance().ensureInitialized());
}

TEST_F(DBTest, AReadOnlyFolderGivesAClearErrorAndNoFile)
{
    // Folder permissions do not bind the super-user; a procfs folder refuses
    // new files to everyone.
    const bool isRoot = geteuid() == 0;
    const QString folder = isRoot ? QStringLiteral("/proc/self") : QFileInfo(path()).path();
    if (isRoot)
        setDatabasesPath(folder);
    else
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Read after the folder has been switched, because for the super-user the path now lies under
    // /proc/self.
    const QString target = DB::instance().dbPath();
    try {
        DB::instance().ensureInitialized();
        ADD_FAILURE() << "opened";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.message().contains(target)) << error.what();
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(DB::instance().isOpen());
    // Puts back whichever of the two was changed, the configured folder or its permissions, so
    // that later tests can create files again.
    if (isRoot)
        DB::configureDesktopDatabasePath();
    else
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A file without write permission has to fail when it is opened, not at the first edit. The error
// carries SQLite's read-only code and names the path, and the bytes stay equal. Once the owner may
// write again the same instance opens, so the refusal leaves no lasting state.
TEST_F(DBTest, AReadOnlyFileIsRefusedAtOpenAndLeftAsItWas)
{
    DB::instance().ensureInitialized();
    DB::instance().close();
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = fileBytes(path());
    try {
        DB::instance().ensureInitialized();
        ADD_FAILURE() << "opened as if edits would be kept";
    } catch (const SqlError &error) {
        EXPECT_EQ(error.code(), SQLITE_READONLY);
        EXPECT_TRUE(error.message().contains(path())) << error.what();
        EXPECT_TRUE(error.message().contains(QLatin1String("read-only"))) << error.what();
    }
    EXPECT_FALSE(DB::instance().isOpen());
    EXPECT_EQ(fileBytes(path()), before);
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_NO_THROW(DB::instance().ensureInitialized());
}

TEST_F(DBTest, AWriterElsewhereNeitherBlocksTheOpenNorLosesToTheFirstWrite)
{
    DB::instance().ensureInitialized();
    DB::instance().close();
    SqlConnection other(path());
    // In write-ahead mode this keeps out other writers but not readers. The update below stays
    // uncommitted, so the open that follows still reads the seeded name.
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    other.execute(QStringLiteral("UPDATE bill_book SET name = 'other'"));
    // Through the write-ahead log the open reads past the other writer.
    EXPECT_NO_THROW(DB::instance().ensureInitialized());
    EXPECT_EQ(DB::instance().sql().rawQuery(QStringLiteral("SELECT name FROM bill_book")).first().at(0),
              SqlValue(QStringLiteral("日常生活")));
    std::atomic<bool> writing = false;
    std::atomic<bool> committing = false;
    // The lock goes a moment after the write began, well inside the write's
    // patience; the moment only makes the write meet the lock.
    std::thread holder([&] {
        while (!writing)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Set before the COMMIT, not after it. The waiting write can finish as soon as the lock is
        // released, and a flag set later might still be false when the main thread checks it.
        committing = true;
        other.execute(QStringLiteral("COMMIT"));
    });
    writing = true;
    // The other connection commits first and this write is applied on top, which gives 'other
    // mine'. A non-fatal check is used because returning early would destroy a thread that is
    // still joinable and end the whole program.
    EXPECT_NO_THROW(DB::instance().sql().execute(QStringLiteral("UPDATE bill_book SET name = name || ' mine'")));
    EXPECT_TRUE(committing) << "the write finished while the other connection held its lock";
    holder.join();
    EXPECT_EQ(DB::instance().sql().rawQuery(QStringLiteral("SELECT name FROM bill_book")).first().at(0),
              SqlValue(QStringLiteral("other mine")));
}

TEST_F(DBTest, TheDatabasesFolderIsTheUsersAlone)
{
    const QString folder = QFileInfo(path()).path();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // Qt keeps separate hex digits for owner, user, group and other, so 0755 is written 0x7755.
    // The mask 0x0FFF drops the owner digit: 0x755 before the call has to become 0x700, which is
    // ownerOnly.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755))); // 0755
    DB::configureDesktopDatabasePath();
    EXPECT_EQ(QFile::permissions(folder) & 0x0FFF, ownerOnly) << "an earlier 0755 folder is narrowed";

    // The second half covers a folder that does not exist yet: configuring must create it, with
    // the same narrow permissions.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    DB::configureDesktopDatabasePath();
    EXPECT_EQ(QFile::permissions(folder) & 0x0FFF, ownerOnly) << "a new folder";
}

// The file starts at version 0 with only the first table and a book 1 in it. The seed brings its
// own book 1, so it fails after the other tables were created. Schema and seed must be undone
// together: version still 0, no bill_type, and the old book unchanged.
TEST_F(DBTest, AFailedSeedUndoesTheSchemaOfTheSameOpen)
{
    {
        SqlConnection connection(path());
        connection.execute(tableDefinitions().first().createSql);
        connection.execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (1, 'mine')"));
    }
    EXPECT_THROW(DB::instance().ensureInitialized(), SqlError);
    SqlConnection connection(path());
    EXPECT_EQ(connection.userVersion(), 0);
    EXPECT_TRUE(
        connection.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'bill_type'")).isEmpty());
    EXPECT_EQ(connection.rawQuery(QStringLiteral("SELECT name FROM bill_book")).first().text(QStringLiteral("name")),
              QStringLiteral("mine"));
}

// Version 0 counts as a first start even when the tables are there. Creating the schema must
// accept existing tables, the kept tag row must survive, and the seed and the version number are
// added on top.
TEST_F(DBTest, AVersionZeroFileWithItsTablesKeepsThemAndIsSeeded)
{
    {
        SqlConnection connection(path());
        for (const TableDefinition &table : tableDefinitions())
            connection.execute(table.createSql);
        connection.execute(QStringLiteral("INSERT INTO tag (type, name) VALUES (1, 'kept')"));
    }
    DB::instance().ensureInitialized();
    EXPECT_EQ(DB::instance().sql().rawQuery(QStringLiteral("SELECT * FROM tag")).size(), 1);
    EXPECT_EQ(DB::instance().sql().rawQuery(QStringLiteral("SELECT * FROM bill_type")).size(), 128);
    EXPECT_EQ(DB::instance().sql().userVersion(), kSchemaVersion);
}

TEST(MigrationsTest, StepsFromTheFileVersionRunInOrderOfStartVersion)
{
    QStringList ran;
    // Each step only notes its start version, so the list shows which steps ran and in what order.
    // The number is captured by value, since the step outlives this call.
    const auto step = [&](int from) {
        return Migration {from, from + 1, [&ran, from](SqlConnection &) { ran.append(QString::number(from)); }};
    };
    SqlConnection connection(testHomePath() + QStringLiteral("/migrations.db"));
    // Going from 2 to 5 skips step 1, which lies before the file's version, and sorts the rest
    // into 2, 3, 4 whatever their order in the list.
    runMigrations(connection, 2, 5, {step(4), step(1), step(2), step(3)});
    EXPECT_EQ(ran, QStringList({"2", "3", "4"}));

    ran.clear();
    // No step starts at 4, yet 3 and 5 run: a gap in the middle is accepted as long as the last
    // step ends at the target, 6.
    runMigrations(connection, 3, 6, {step(5), step(3)});
    EXPECT_EQ(ran, QStringList({"3", "5"}));

    // Both lists miss the target of 51: one is empty and the other ends at 4.
    for (const QList<Migration> &steps : {QList<Migration> {}, QList<Migration> {step(2), step(3)}}) {
        try {
            runMigrations(connection, 2, 51, steps);
            ADD_FAILURE() << "ran";
        } catch (const StateError &error) {
            EXPECT_STREQ(error.what(),
                         "There is no migration supplied to update the database to the current "
                         "version. Aborting the migration.");
        }
    }
}

// The step creates a table and then throws. Both the table and the version change must be rolled
// back, so the file can be migrated again later.
TEST(MigrationsTest, AFailingStepLeavesTheFileAtItsVersion)
{
    const QString path = testHomePath() + QStringLiteral("/failing.db");
    writeVersionedFile(path, kSchemaVersion - 1);
    const Migration failing {kSchemaVersion - 1, kSchemaVersion, [](SqlConnection &connection) {
                                 connection.execute(QStringLiteral("CREATE TABLE added (x INTEGER)"));
                                 throw StateError(QStringLiteral("step failed"));
                             }};
    EXPECT_THROW(AppDatabase::open(path, {failing}, {}), StateError);
    SqlConnection connection(path);
    EXPECT_EQ(connection.userVersion(), kSchemaVersion - 1);
    EXPECT_TRUE(connection.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'added'")).isEmpty());

    // Creates the same table as the failed step, which would itself fail if the first attempt had
    // left the table behind.
    const Migration working {kSchemaVersion - 1, kSchemaVersion, [](SqlConnection &connection) {
                                 connection.execute(QStringLiteral("CREATE TABLE added (x INTEGER)"));
                             }};
    // The inspecting connection is closed first, so it cannot hold on to the file while the
    // migration writes.
    connection.close();
    auto opened = AppDatabase::open(path, {working}, {});
    EXPECT_EQ(opened->database().userVersion(), kSchemaVersion);
}

TEST_F(DBTest, ReopenRefreshesTheBookRebindsAndFiresBothEvents)
{
    DB::instance().ensureInitialized();
    QObject context;
    QList<BillChange> billKinds;
    int reopenedEvents = 0;
    int bookRefreshes = 0;
    int rebinds = 0;
    AppEventBus::instance().listen<EventBill>(&context, [&](const EventBill &event) { billKinds.append(event.kind); });
    AppEventBus::instance().listen<EventDBReopened>(&context, [&](const EventDBReopened &) { ++reopenedEvents; });
    DataCenter::instance().currentBookId().listen(&context, [&](qint64) { ++bookRefreshes; });
    // The rebinder is a coroutine that reopenDB() runs as part of the reopen; the counter shows
    // that it runs exactly once.
    DB::instance().setManagersRebinder([&]() -> QCoro::Task<> {
        ++rebinds;
        co_return;
    });

    EXPECT_TRUE(QCoro::waitFor(DB::instance().reopenDB()));
    // The events are waited for by running the event loop, as they need not have arrived when the
    // task completes.
    EXPECT_TRUE(processEventsUntil([&] { return reopenedEvents == 1; }));
    EXPECT_EQ(billKinds, QList<BillChange>({BillChange::broad}));
    EXPECT_EQ(bookRefreshes, 1);
    EXPECT_EQ(rebinds, 1);
    // The stored lambda refers to a local counter, so it must not outlive this test.
    DB::instance().setManagersRebinder({});
}

// With 200 bytes of plain text in place of a database the reopen cannot succeed. The failure comes
// back as false, not as an exception, and the user sees one dialog with this title and message.
TEST_F(DBTest, AFailedReopenIsLoggedShownAndReported)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200, 'x'));
    // Closing flushes the bytes to disk, so the reopen really finds them.
    file.close();
    QStringList shown;
    setTipDialogPresenter([&](const QString &title, const QString &message) -> QCoro::Task<> {
        shown << title << message;
        co_return;
    });
    EXPECT_FALSE(QCoro::waitFor(DB::instance().reopenDB()));
    EXPECT_EQ(shown, QStringList({QStringLiteral("提示"), QStringLiteral("初始化数据库失败，请重新打开App")}));
    setTipDialogPresenter({});
}

TEST_F(DBTest, TheBackupManagerFollowsTheOpenDatabase)
{
    // The hook runs on each open, so the manager is told about the second database too. Announcing
    // a change on that one shows whether it still listens to the stream of the first, closed one.
    dbInitedCallback = [] { BackupSyncManager::instance().onDBInited(); };
    DB::instance().ensureInitialized();
    DB::instance().close();
    DB::instance().ensureInitialized();
    QStringList queued;
    const QMetaObject::Connection listening
        = QObject::connect(&BackupSyncManager::instance(), &BackupSyncManager::dataHashResetQueued,
                           [&queued](const QString &table) { queued.append(table); });
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    drainEvents();
    // The connection has no receiver object that would end it, and its lambda writes to a local
    // list. It is cut before the fatal check below, which may leave the test early.
    QObject::disconnect(listening);
    ASSERT_FALSE(queued.isEmpty());
    EXPECT_EQ(queued.first(), QStringLiteral("bill_record"));
}
