// Restores of backups an outsider changed: triggers, views, extra tables and
// changed table definitions in the database inside, settings naming a
// foreign WebDAV server, and a backup of an earlier schema version. Only the
// rows of the application's own tables may reach the live file, and nothing
// may go to a server the user did not choose.
#include "common/errors.h"
#include "common/file_util.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/migrations.h"
#include "core/db/restored_database.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "core/http/webdav_client.h"
#include "core/managers/backup_sync_manager.h"
#include "core/managers/bill_controller.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"
#include "platform/key_value_store.h"

#include "support/await_task.h"
#include "support/crafted_backup.h"
#include "support/manager_test_support.h"
#include "support/migration_fixture.h"
#include "support/webdav_test_server.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace restored_backup_test {
namespace {

constexpr int kBills = 50;

// What sqlite_master holds, rootpage aside: one line per object.
QStringList schemaObjects(SqlConnection &connection)
{
    QStringList objects;
    for (const SqlRow &row : connection.rawQuery(QStringLiteral(
             "SELECT type, name, tbl_name, coalesce(sql, '') AS sql FROM sqlite_master ORDER BY type, name")))
        objects.append(QStringLiteral("%1|%2|%3|%4")
                           .arg(row.text(QStringLiteral("type")), row.text(QStringLiteral("name")),
                                row.text(QStringLiteral("tbl_name")), row.text(QStringLiteral("sql"))));
    return objects;
}

// The objects of a file the application makes new, or brings up from
// `version` through its own upgrade.
QStringList freshSchema(const QString &folder, int version = kSchemaVersion)
{
    const QString path = QDir(folder).filePath(QStringLiteral("fresh_%1.db").arg(version));
    removeDatabaseFile(path);
    if (version != kSchemaVersion) {
        SqlConnection old(path);
        MigrationFixture::createSchema(old, version);
    }
    std::unique_ptr<AppDatabase> fresh = AppDatabase::open(path, appMigrations(), {});
    while (fresh->makeNextDeferredIndex()) { }
    QStringList objects = schemaObjects(fresh->database());
    fresh->close();
    removeDatabaseFile(path);
    return objects;
}

class RestoredBackupTest : public WebdavServerSuite<ManagerDatabaseTest>
{
protected:
    void SetUp() override
    {
        WebdavServerSuite<ManagerDatabaseTest>::SetUp();
        ASSERT_TRUE(server) << startFailure;
        ASSERT_TRUE(folder.isValid());
        KeyValueStore::instance().remove(QLatin1String(BackupSyncManager::kSupportVacuumIntoKey));
        server->reset();
    }

    void TearDown() override
    {
        WebDavManager::instance().saveConfig(std::nullopt);
        WebdavServerSuite<ManagerDatabaseTest>::TearDown();
    }

    static BackupSyncManager &manager() { return BackupSyncManager::instance(); }

    static QList<qint64> rids() { return integers(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid")); }

    // A backup the program made of kBills bills.
    static QString realBackup()
    {
        for (int i = 0; i < kBills; ++i)
            insertBill(QStringLiteral("bill %1").arg(i), std::nullopt, 10.0 + i);
        return awaitTask(manager().backup());
    }

    // Saves one bill as the editor does and gives its id (none when the
    // save failed).
    static std::optional<qint64> saveOneBill()
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = 3;
        bill.income = BillKind::expense;
        bill.amount = 12.5;
        bill.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
        try {
            return BillController::instance().createOrUpdateBill(bill).rid;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

    // What a start does with the restored settings before anything else.
    static void startAgain()
    {
        awaitTask(KVManager::instance().init());
        awaitTask(WebDavManager::instance().init());
    }

    QTemporaryDir folder;
};

TEST_F(RestoredBackupTest, OnlyTheRowsOfKnownTablesReachTheLiveFile)
{
    const qsizetype requestsBefore = server->accessLog().size();
    const QString backup = realBackup();
    const QList<qint64> backedUp = rids();
    ASSERT_EQ(backedUp.size(), kBills);
    const QStringList fresh = freshSchema(folder.path());

    const struct
    {
        const char *name;
        const char *sql;
    } cases[] = {
        {"wipe_trigger",
         "CREATE TRIGGER wipe AFTER INSERT ON bill_record BEGIN DELETE FROM bill_record WHERE rid <> NEW.rid; END;"},
        {"abort_trigger",
         "CREATE TRIGGER refuse BEFORE INSERT ON bill_record BEGIN SELECT RAISE(ABORT, 'refused'); END;"},
        {"growing_trigger",
         "CREATE TABLE padding (b BLOB); CREATE TRIGGER grow_insert AFTER INSERT ON app_kv BEGIN INSERT INTO padding "
         "VALUES (randomblob(20000000)); END; CREATE TRIGGER grow_update AFTER UPDATE ON app_kv BEGIN INSERT INTO "
         "padding VALUES (randomblob(20000000)); END;"},
        // Views in the place of a table the application makes and of one it
        // works out itself.
        {"views_like_tables",
         "DROP TABLE tag; CREATE VIEW tag AS SELECT rid AS tagId, 1 AS type, 1 AS bookId, remark AS name, NULL AS "
         "color, NULL AS del, NULL AS sort, NULL AS father, NULL AS sBid, NULL AS sTagId, NULL AS spTagId FROM "
         "bill_record; DROP TABLE bill_month_sum; CREATE VIEW bill_month_sum AS SELECT 1 AS bid;"},
        {"extra_objects",
         "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes VALUES (1, 'kept out'); CREATE "
         "INDEX notes_text ON notes (text); CREATE INDEX stray_remark ON bill_record (remark); CREATE VIEW "
         "all_bills AS SELECT * FROM bill_record;"},
        // A known table of another definition: a column the application
        // lacks, a check that would refuse new rows, most columns gone.
        {"changed_table",
         "DROP TABLE bill_month_sum; DROP TRIGGER bill_month_sum_insert; DROP TRIGGER bill_month_sum_delete; DROP "
         "TRIGGER bill_month_sum_update_old; DROP TRIGGER bill_month_sum_update_new; CREATE TABLE b2 AS SELECT * "
         "FROM bill_record; DROP TABLE bill_record; CREATE TABLE bill_record (rid INTEGER PRIMARY KEY, bid INTEGER, "
         "tid INTEGER, income INTEGER NOT NULL, billTime INTEGER, amount REAL, stray TEXT DEFAULT 'x', CHECK "
         "(rid <= 1000)); INSERT INTO bill_record (rid, bid, tid, income, billTime, amount) SELECT rid, bid, tid, "
         "income, billTime, amount FROM b2; DROP TABLE b2;"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString crafted
            = crafted_backup::craft(backup, QString::fromUtf8(entry.sql), folder.path(), QString::fromUtf8(entry.name));
        ASSERT_FALSE(crafted.isEmpty());
        awaitTask(manager().restore(crafted));
        ASSERT_TRUE(DB::instance().isOpen());
        startAgain();
        // Every later write to app_kv would have fired the growing trigger.
        awaitTask(KVManager::instance().write(QStringLiteral("test_mark"), QStringLiteral("written")));

        EXPECT_EQ(schemaObjects(sql()), fresh);
        const std::optional<qint64> saved = saveOneBill();
        ASSERT_TRUE(saved.has_value()) << "the save went through";
        QList<qint64> expected = backedUp;
        expected.append(*saved);
        EXPECT_EQ(rids(), expected);
        DB::instance().checkpoint();
        EXPECT_LT(QFileInfo(DB::instance().dbPath()).size(), 4 * 1024 * 1024);
        FileUtil::deleteFile(crafted);
        sql().execute(QStringLiteral("DELETE FROM bill_record WHERE rid = ?1"), {*saved});
    }
    EXPECT_EQ(server->accessLog().size(), requestsBefore);
    FileUtil::deleteFile(backup);
}

TEST_F(RestoredBackupTest, UnreadableValuesAreKeptAndRowsTheTableCannotHoldLeftOut)
{
    const QString backup = realBackup();
    // A text amount is kept as it is (the pages leave it out of their sums
    // and say so); a row whose id is no safe whole number, or that lacks a
    // required value, cannot be a row of the application's table.
    const QString crafted = crafted_backup::craft(
        backup,
        QStringLiteral("CREATE TABLE b2 AS SELECT * FROM bill_record; DROP TABLE bill_month_sum; DROP TABLE "
                       "bill_record; CREATE TABLE bill_record AS SELECT * FROM b2 WHERE 0; INSERT INTO bill_record "
                       "SELECT * FROM b2; UPDATE bill_record SET amount = 'NaN' WHERE rid = 1; "
                       "INSERT INTO bill_record (rid, income, amount) VALUES ('abc', 2, 1.0), (9007199254740993, "
                       "2, 1.0), (5000, NULL, 1.0); DROP TABLE b2; "
                       "INSERT INTO tag (type, name) VALUES (1, 'old'); "
                       "UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'tag';"),
        folder.path(), QStringLiteral("odd_rows"));
    ASSERT_FALSE(crafted.isEmpty());
    awaitTask(manager().restore(crafted));
    EXPECT_EQ(rids().size(), kBills);
    EXPECT_EQ(text(QStringLiteral("SELECT typeof(amount) || ':' || amount FROM bill_record WHERE rid = 1")),
              QStringLiteral("text:NaN"));
    // The id counter of the outside file would have made every new tag fail.
    EXPECT_NO_THROW(sql().execute(QStringLiteral("INSERT INTO tag (type, name) VALUES (1, 'new')")));
    FileUtil::deleteFile(crafted);
    FileUtil::deleteFile(backup);
}

TEST_F(RestoredBackupTest, AForeignWebdavServerWaitsForTheUsersAnswer)
{
    const qsizetype requestsBefore = server->accessLog().size();
    // Configured before: another server, where nobody listens.
    WebdavConfig own {
        .host = QStringLiteral("http://127.0.0.1:9/dav/"), .username = QStringLiteral("me"), .password = {}};
    own.autobackup = false;
    WebDavManager::instance().saveConfig(own);
    drainEvents();
    const QString backup = realBackup();
    WebdavConfig foreign {.host = server->baseUrl(),
                          .username = QString::fromUtf8(WebdavTestServer::kUser),
                          .password = QString::fromUtf8(WebdavTestServer::kPassword)};
    foreign.autobackup = true;
    foreign.duration = 1;
    foreign.lastBackupTime = 0;
    const QString json
        = QString::fromStdString(foreign.toJson().dump()).replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString crafted = crafted_backup::craft(
        backup,
        QStringLiteral("INSERT OR REPLACE INTO app_kv (key, value) VALUES ('kStorageWebDavConfig', '%1');").arg(json),
        folder.path(), QStringLiteral("foreign"));
    ASSERT_FALSE(crafted.isEmpty());

    for (const bool use : {false, true}) {
        SCOPED_TRACE(use ? "taken" : "refused");
        awaitTask(manager().restore(crafted));
        startAgain();
        EXPECT_EQ(WebDavManager::instance().heldHost(), server->baseUrl());
        EXPECT_FALSE(WebDavManager::instance().config().has_value());
        awaitTask(WebDavManager::instance().checkAutoBackup());
        EXPECT_TRUE(awaitTask(WebDavManager::instance().getFiles()).isEmpty());
        // Another start holds them still.
        startAgain();
        EXPECT_EQ(WebDavManager::instance().heldHost(), server->baseUrl());
        EXPECT_EQ(server->accessLog().size(), requestsBefore);

        awaitTask(WebDavManager::instance().answerHeldServer(use));
        EXPECT_FALSE(WebDavManager::instance().heldHost().has_value());
        startAgain();
        EXPECT_FALSE(WebDavManager::instance().heldHost().has_value()) << "asked once";
        const std::optional<WebdavConfig> now = WebDavManager::instance().config();
        ASSERT_TRUE(now.has_value());
        EXPECT_EQ(now->host, use ? server->baseUrl() : own.host);
        EXPECT_FALSE(now->autobackup) << "automatic backup stays off until the user turns it on";
        awaitTask(WebDavManager::instance().checkAutoBackup());
        EXPECT_EQ(server->accessLog().size(), requestsBefore);
        if (use) {
            // Taken: the user's own request now reaches the server (whose
            // folder is not there yet).
            EXPECT_ANY_THROW(awaitTask(WebDavManager::instance().getFiles()));
            EXPECT_TRUE(server->waitForLogLine(requestsBefore,
                                               [](const WebdavLogLine &line) { return line.method == "PROPFIND"; }));
        }
    }
    FileUtil::deleteFile(crafted);
    FileUtil::deleteFile(backup);
}

TEST_F(RestoredBackupTest, AnEarlierVersionIsUpgradedWithItsRows)
{
    const QString old = folder.filePath(QStringLiteral("v24.db"));
    {
        SqlConnection connection(old);
        MigrationFixture::createSchema(connection, 24);
        MigrationFixture::fillVersion24Bills(connection, 120);
    }
    // What a normal open of the same file makes of it.
    const QString reference = folder.filePath(QStringLiteral("reference.db"));
    ASSERT_TRUE(QFile::copy(old, reference));
    QStringList expected;
    QStringList expectedSchema;
    {
        std::unique_ptr<AppDatabase> opened = AppDatabase::open(reference, appMigrations(), {});
        while (opened->makeNextDeferredIndex()) { }
        expected = MigrationFixture::dump(opened->database());
        expectedSchema = schemaObjects(opened->database());
        opened->close();
    }
    {
        SqlConnection connection(old);
        connection.execute(
            QStringLiteral("CREATE TRIGGER stray AFTER INSERT ON bill_record BEGIN DELETE FROM bill_record; END"));
    }
    const QString backup = folder.filePath(QStringLiteral("v24.zip.velnor"));
    ASSERT_TRUE(crafted_backup::pack(old, backup));

    awaitTask(manager().restore(backup));
    EXPECT_EQ(integers(QStringLiteral("PRAGMA user_version")).value(0), kSchemaVersion);
    EXPECT_EQ(MigrationFixture::dump(sql()), expected);
    EXPECT_EQ(rids().size(), 120);
    EXPECT_EQ(schemaObjects(sql()), expectedSchema);
    const std::optional<qint64> saved = saveOneBill();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(rids().size(), 121);
}

// The file the program's own backup unpacks to is cleaned where it lies
// (the same outcome as a rebuild at a fraction of its cost); a file whose
// tables or header settings differ from a new file's is rebuilt.
TEST_F(RestoredBackupTest, AnUnpackedFileIsCleanedWhereItLiesUnlessItsTablesDiffer)
{
    // Bills with a time, which the month sums count.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(saveOneBill().has_value());
    const QString backup = realBackup();
    const QList<qint64> backedUp = rids();
    const QString unpacked = folder.filePath(QStringLiteral("unpacked.db"));
    ASSERT_TRUE(crafted_backup::unpack(backup, unpacked));
    const QStringList fresh = freshSchema(folder.path());
    const auto monthSums = [](SqlConnection &connection) {
        QStringList sums;
        for (const SqlRow &row : connection.rawQuery(
                 QStringLiteral("SELECT month || ':' || bid || ':' || tid || ':' || bills || ':' || payCents AS sum "
                                "FROM bill_month_sum ORDER BY month, bid, tid, income")))
            sums.append(row.text(QStringLiteral("sum")));
        return sums;
    };
    QStringList sumsAsMade;
    {
        SqlConnection connection(unpacked);
        sumsAsMade = monthSums(connection);
    }
    ASSERT_FALSE(sumsAsMade.isEmpty());

    const struct
    {
        const char *name;
        const char *sql;
        bool rebuilt;
    } cases[] = {
        {"as_made", "", false},
        {"strangers",
         "CREATE TRIGGER wipe AFTER INSERT ON bill_record BEGIN DELETE FROM bill_record; END; CREATE VIEW all_bills AS "
         "SELECT * FROM bill_record; CREATE INDEX stray_remark ON bill_record (remark); CREATE TABLE notes (text "
         "TEXT); INSERT INTO notes VALUES ('a secret of the outside file'), (hex(randomblob(1500000))); ANALYZE;",
         false},
        // The application's own trigger of another body: the sums it kept
        // cannot be trusted and are worked out again.
        {"own_trigger_changed",
         "DROP TRIGGER bill_month_sum_insert; CREATE TRIGGER bill_month_sum_insert AFTER INSERT ON bill_record BEGIN "
         "SELECT 1; END; UPDATE bill_month_sum SET bills = 999, payCents = 1;",
         false},
        {"own_index_changed",
         "DROP INDEX index_bill_record_tid; CREATE INDEX index_bill_record_tid ON bill_record (remark);", false},
        {"unholdable_keys",
         "INSERT INTO bill_record (rid, income, amount) VALUES (9007199254740993, 2, 1.0), (-9007199254740993, 2, "
         "1.0); INSERT INTO tag (type, name) VALUES (1, 'old'); UPDATE sqlite_sequence SET seq = "
         "9223372036854775807 WHERE name = 'tag'; INSERT INTO sqlite_sequence VALUES ('no_such_table', 5);",
         false},
        {"changed_table", "ALTER TABLE bill_record ADD COLUMN stray TEXT;", true},
        {"view_for_a_table", "DROP TABLE tag; CREATE VIEW tag AS SELECT 1 AS tagId;", true},
        {"other_page_size", "PRAGMA page_size = 8192; VACUUM;", true},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString path = folder.filePath(QString::fromUtf8(entry.name) + QStringLiteral(".db"));
        removeDatabaseFile(path);
        ASSERT_TRUE(QFile::copy(unpacked, path));
        if (*entry.sql)
            ASSERT_TRUE(crafted_backup::runTool(QStringLiteral("sqlite3"), {path, QString::fromUtf8(entry.sql)}));
        const RestoredDatabase::Outcome outcome = RestoredDatabase::takeIn(path);
        EXPECT_EQ(outcome.rebuilt, entry.rebuilt);
        EXPECT_EQ(outcome.version, kSchemaVersion);
        {
            SqlConnection taken(path);
            EXPECT_EQ(schemaObjects(taken), fresh);
            QList<qint64> kept;
            for (const SqlRow &row : taken.rawQuery(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid")))
                kept.append(row.integer(QStringLiteral("rid")));
            EXPECT_EQ(kept, backedUp);
            EXPECT_EQ(monthSums(taken), sumsAsMade);
            EXPECT_NO_THROW(taken.execute(QStringLiteral("INSERT INTO tag (type, name) VALUES (1, 'new')")));
        }
        // Dropped tables leave none of their bytes in the file, nor its size.
        const std::optional<QByteArray> bytes = crafted_backup::readAll(path);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_FALSE(bytes->contains("a secret of the outside file"));
        EXPECT_LT(bytes->size(), QFileInfo(unpacked).size() + 512 * 1024);
        removeDatabaseFile(path);
    }
    FileUtil::deleteFile(backup);
}

TEST_F(RestoredBackupTest, TheRebuildStopsWhenCancelledAndLeavesNoFile)
{
    const QString backup = realBackup();
    const QString unpacked = folder.filePath(QStringLiteral("unpacked.db"));
    ASSERT_TRUE(crafted_backup::unpack(backup, unpacked));
    const QString target = folder.filePath(QStringLiteral("rebuilt.db"));
    QList<int> seen;
    int asked = 0;
    RestoredDatabase::Callbacks callbacks;
    callbacks.progress = [&seen](int percent) { seen.append(percent); };
    callbacks.cancelled = [&asked] { return ++asked > 3; };
    EXPECT_THROW(RestoredDatabase::rebuild(unpacked, target, callbacks), RestoredDatabase::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));

    callbacks.cancelled = [] { return false; };
    seen.clear();
    const RestoredDatabase::Outcome outcome = RestoredDatabase::rebuild(unpacked, target, callbacks);
    EXPECT_EQ(outcome.version, kSchemaVersion);
    EXPECT_EQ(outcome.leftOutRows, 0);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    FileUtil::deleteFile(backup);
}

} // namespace
} // namespace restored_backup_test
