// Backup files made from a real database and read back by other readers (the
// reference AES Crypt reader, unzip and the sqlite3 shell), and restores that
// either replace the data whole or leave the old data in place.
#include "common/aes_crypt_file.h"
#include "common/app_settings.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "common/pin_code_prompt.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "common/zip_archive.h"
#include "core/db/db.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "core/managers/backup_file_check.h"
#include "core/managers/backup_sync_manager.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/reference_aes_crypt.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace backup_sync_test {
namespace {

// Two refusals that the tests tell apart by their exact text: this one is expected when the chosen
// file itself does not pass as a database of this program, kRestoreFailed when a step of the
// exchange with the live data goes wrong.
const QString kCheckFailed = QStringLiteral("数据库校验失败");
const QString kRestoreFailed = QStringLiteral("恢复数据失败");

// Every row of every table, as text, in a fixed order: equal dumps mean
// equal data. The month sums' write counts say how many writes this file saw,
// which a restored file starts again from nothing.
QStringList dumpTables(SqlConnection &connection)
{
    QStringList lines;
    // The LIKE pattern leaves out SQLite's own tables such as sqlite_sequence, so counters kept
    // there are not part of the comparison. Tables come in name order, because their order in the
    // schema may change when a database is rebuilt.
    const QList<SqlRow> tables = connection.rawQuery(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name != "
                       "'bill_month_sum_stamp' ORDER BY name"));
    for (const SqlRow &table : tables) {
        const QString name = table.text(QStringLiteral("name"));
        // Sorting by the first column makes the dump follow the values instead of the place a row
        // has in the file, which a vacuum or a rebuild is free to change.
        for (const SqlRow &row : connection.rawQuery(QStringLiteral("SELECT * FROM `%1` ORDER BY 1").arg(name))) {
            QStringList values;
            for (int i = 0; i < row.columnCount(); ++i) {
                // The first of text, integer and real that the value answers to is printed, and a
                // value that answers to none of them prints as NULL. Seventeen digits are enough
                // to tell any two different doubles apart: 0.1 becomes 0.10000000000000001.
                const SqlValue &value = row.at(i);
                values.append(value.text()          ? *value.text()
                                  : value.integer() ? QString::number(*value.integer())
                                  : value.real()    ? QString::number(*value.real(), 'g', 17)
                                                    : QStringLiteral("NULL"));
            }
            // The table's name starts every line, so equal rows in two tables still give different
            // lines, and a failed comparison shows which table differs.
            lines.append(name + QStringLiteral(": ") + values.join(QLatin1Char('|')));
        }
    }
    return lines;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file and an empty one both come back as no bytes, so a test that
    // depends on the content has to check for that itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves this function only; the calling test is marked as failed but runs on.
    // Truncating matters where a loop writes the same path twice: a shorter second file would
    // otherwise keep the tail of the first.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs a program and gives its standard output; fails the test on an exit
// code other than 0.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A program
    // that is not installed fails here, as does one still running after 60 seconds.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Fixture that puts recorders in place of the manager's delays, step reports and messages. The
// manager is a singleton that outlives each test, and its hooks point into the fixture, so
// everything set in SetUp or in a test body has to be taken back in TearDown.
class BackupRestoreTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // A stored answer about VACUUM INTO decides the copy method before any version is looked
        // at, so one left by an earlier test would make useVersion() have no effect.
        KeyValueStore::instance().remove(QLatin1String(BackupSyncManager::kSupportVacuumIntoKey));
        // Notes the delay in milliseconds and returns at once, so retries cost no time. Since it
        // does not suspend, nothing else gets a turn during such a wait; a test that needs that
        // sets a sleeper of its own.
        manager().setSleeper([this](std::chrono::milliseconds delay) -> QCoro::Task<> {
            waits.append(int(delay.count()));
            co_return;
        });
        // The step is noted before the throw, so steps also holds the ones that failed. An empty
        // failAt matches no named step and lets everything pass.
        manager().setStepProbe([this](const QString &step) {
            steps.append(step);
            if (step == failAt)
                throw StateError(QStringLiteral("step failed on purpose: ") + step);
        });
        setToastPresenter(&toasts);
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        // The presenters and hooks hold pointers to this fixture or to locals of a test that has
        // ended. Empty ones replace them before the base class takes the database down.
        setToastPresenter(nullptr);
        setPinCodeConfirmPresenter({});
        setTipDialogPresenter({});
        setSizedTipDialogPresenter({});
        manager().setSleeper({});
        manager().setStepProbe({});
        manager().setSQLiteVersionReader({});
        manager().setSyncSwitchesReader({});
        ManagerDatabaseTest::TearDown();
    }

    static BackupSyncManager &manager() { return BackupSyncManager::instance(); }

    static void useVersion(const QString &version)
    {
        // Counts only while no answer is stored under kSupportVacuumIntoKey. With none stored,
        // "3.26.0" leads to the plain file copy and "3.40.0" to VACUUM INTO; a test that switches
        // from one to the other removes the key in between.
        manager().setSQLiteVersionReader([version] { return version; });
    }

    // Rows that every backup in these tests carries, in several tables.
    static void addData(const QString &mark, int bills = 3)
    {
        // Bills and tags add up over several calls, while test_mark is replaced and holds the mark
        // of the last call. Two calls with the default count leave six more bills and one
        // test_mark row.
        for (int i = 0; i < bills; ++i)
            insertBill(mark);
        sql().execute(QStringLiteral("INSERT OR REPLACE INTO app_kv (`key`, value) VALUES (?1, ?2)"),
                      {QStringLiteral("test_mark"), mark});
        sql().execute(QStringLiteral("INSERT INTO tag (type, name) VALUES (1, ?1)"), {mark});
    }

    static qint64 billCount() { return integers(QStringLiteral("SELECT count(*) FROM bill_record")).value(0); }

    // A plain copy of the live database as it is now, through the sqlite3
    // shell (a reader of its own).
    QString plainCopy(const QString &name)
    {
        const QString path = folder.filePath(name);
        // The checkpoint brings committed rows from the log into the main file and empties the
        // log. The shell then opens the database by its path in a process of its own and writes a
        // single file that needs no log beside it.
        sql().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        run(QStringLiteral("sqlite3"), {DB::instance().dbPath(), QStringLiteral(".backup '%1'").arg(path)});
        return path;
    }

    // The restore's own files in the temporary folder, with the log and
    // index SQLite keeps beside a database it opened.
    static QStringList leftovers()
    {
        // The patterns with a dash catch names such as x.db-wal and x.db-shm. Finished backups and
        // bare archives match none of the patterns, so a test may call this while its own backup
        // still lies in the folder.
        QStringList found;
        const QDir temporary(directories().temporaryPath());
        for (const QString &name : temporary.entryList(
                 {QStringLiteral("*.tmp"), QStringLiteral("*.db"), QStringLiteral("*.tmp-*"), QStringLiteral("*.db-*")},
                 QDir::Files | QDir::Hidden))
            found.append(name);
        // These two lie beside the live database and not in the temporary folder, so they are
        // looked up by name. The one ending in .replaced holds the previous data while a restore
        // is under way.
        for (const QString &suffix : {QStringLiteral(".restoring"), QStringLiteral(".replaced")}) {
            if (QFileInfo::exists(DB::instance().dbPath() + suffix))
                found.append(suffix);
        }
        return found;
    }

    // The restore's failure text, or none when it worked.
    static std::optional<QString> restoreFailure(QCoro::Task<> restore)
    {
        // Only AppException is turned into text. Any other exception passes through and fails the
        // test, so an error that the manager did not translate for the user cannot be mistaken for
        // an expected refusal.
        try {
            awaitTask(std::move(restore));
            return std::nullopt;
        } catch (const AppException &error) {
            return error.message();
        }
    }
    static std::optional<QString> restoreFailure(const QString &path)
    {
        return restoreFailure(manager().restore(path));
    }

    // Holds the files a test makes for itself. It is a directory of its own, removed together with
    // the fixture, so these files do not count as leftovers of a backup or restore.
    QTemporaryDir folder;
    // Delays the manager asked for, in milliseconds and in order, written by the sleeper. Tests
    // that compare several rounds clear it between them.
    QList<int> waits;
    // Steps the manager reported, in order and with repeats. A test proves that something was not
    // reached by its absence here, which is why loops clear the list before each round.
    QStringList steps;
    // Name of the step at which the fixture's probe throws. A test that installs another probe
    // loses this, because it is the probe that looks at it.
    QString failAt;
    RecordingToasts toasts;
};

// The limit is 3.27.0, where SQLite gained VACUUM INTO. "3.100.0" shows that parts compare as
// numbers, since as text it would sort before "3.27.0". Missing parts count as zero, so "3.27" is
// enough, a fourth part changes nothing, and "3.x.0" or an empty text is too old.
TEST(BackupVersionTest, ComparesThreePartsAsNumbers)
{
    const struct
    {
        const char *version;
        bool atLeast;
    } cases[] = {
        {"3.27.0", true}, {"3.27", true},   {"3.27.0.1", true}, {"3.26.9", false}, {"3.100.0", true},
        {"4", true},      {"3.x.0", false}, {"2.99.99", false}, {"3.26", false},   {"", false},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(BackupSyncManager::isSQLiteVersionAtLeast(QString::fromLatin1(entry.version)), entry.atLeast)
            << entry.version;
}

// Walks through what is stored and what the version query says. A fresh answer is stored and used,
// a stored one wins over the version, and a failed query falls back to the file copy without
// storing anything, so that a later backup can ask again.
TEST_F(BackupRestoreTest, CapabilityAnswerIsCachedAndDecidesTheCopyMethod)
{
    const struct
    {
        std::optional<bool> stored;
        QString version; // empty: the version query fails
        bool vacuumInto;
        std::optional<bool> storedAfter;
    } cases[] = {
        {std::nullopt, QStringLiteral("3.27.0"), true, true},
        {std::nullopt, QStringLiteral("3.26.0"), false, false},
        // A stored false outlives a library upgrade.
        {false, QStringLiteral("3.45.0"), false, false},
        {std::nullopt, QString(), false, std::nullopt},
    };
    const QString key = QLatin1String(BackupSyncManager::kSupportVacuumIntoKey);
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.version.toStdString());
        KeyValueStore::instance().remove(key);
        if (entry.stored)
            KeyValueStore::instance().write(key, *entry.stored);
        // The query that throws must not fail the backup: awaitTask below would pass the exception
        // on, so reaching the checks already shows that the backup went through.
        if (entry.version.isEmpty())
            manager().setSQLiteVersionReader([]() -> QString { throw StateError(QStringLiteral("no version")); });
        else
            useVersion(entry.version);
        steps.clear();
        const QString file = awaitTask(manager().backup());
        // Together the two checks say that exactly one method was used. The list was cleared
        // before the backup, because the steps of the previous case would otherwise answer for
        // this one.
        EXPECT_EQ(steps.contains(QStringLiteral("vacuum_into")), entry.vacuumInto);
        EXPECT_EQ(steps.contains(QStringLiteral("file_copy")), !entry.vacuumInto);
        // Looking for the key itself tells "nothing stored" from a stored false. The two lead to
        // the same copy method now but to different ones after a later query that succeeds.
        if (entry.storedAfter)
            EXPECT_EQ(KeyValueStore::instance().read(key), KeyValueStore::Json(*entry.storedAfter));
        else
            EXPECT_FALSE(KeyValueStore::instance().hasData(key));
        FileUtil::deleteFile(file);
    }
    // The real library answers for itself.
    KeyValueStore::instance().remove(key);
    manager().setSQLiteVersionReader({});
    FileUtil::deleteFile(awaitTask(manager().backup()));
    // Holds when the tests are linked with SQLite 3.27.0 or later; with an older library the
    // stored answer would be false.
    EXPECT_EQ(KeyValueStore::instance().read(key), KeyValueStore::Json(true));
}

// Takes a backup apart with tools that share no code with the writer, from the outside in:
// encryption, then the archive, then the database. An error made alike in the program's own writer
// and reader would pass a round trip but not this.
TEST_F(BackupRestoreTest, BackupFileIsReadByTheReferenceReaderUnzipAndSqlite)
{
    addData(QStringLiteral("second readers"), 5);
    // One round for each copy method: the first goes through VACUUM INTO, the second through the
    // file copy. The key is removed each time, or the answer stored in the first round would
    // decide the second as well.
    for (const QString &version : {QStringLiteral("3.40.0"), QStringLiteral("3.26.0")}) {
        SCOPED_TRACE(version.toStdString());
        KeyValueStore::instance().remove(QLatin1String(BackupSyncManager::kSupportVacuumIntoKey));
        useVersion(version);
        const QString path = awaitTask(manager().backup());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[_\\-0-9a-zA-Z]{10}\\.zip\\.velnor$"))
                        .match(QFileInfo(path).fileName())
                        .hasMatch())
            << path.toStdString();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(directories().temporaryPath()).absolutePath());

        const std::optional<QByteArray> archive
            = reference_aes::referenceDecrypt(readFile(path), AppSettings::instance().backupFilePassword());
        // Stops here when the reference reader refuses the file, since the next lines use the
        // value inside the optional.
        ASSERT_TRUE(archive);
        const QString zip = folder.filePath(QStringLiteral("backup.zip"));
        writeFile(zip, *archive);
        // With -1, zipinfo prints bare entry names, one to a line, so the number of non-empty
        // lines is the number of entries.
        const QStringList entries = QString::fromUtf8(run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), zip}))
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[_\\-0-9a-zA-Z]{10}\\.db$")).match(entries[0]).hasMatch());
        const QString database = folder.filePath(QStringLiteral("unzipped.db"));
        // With -p, unzip sends the entry's bytes to standard output and adds no messages, so what
        // is captured is the database file byte for byte. It replaces the one from the previous
        // round.
        writeFile(database, run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip}));

        // integrity_check answers with the single word ok, or with a list of the damage found, so
        // comparing the whole output is enough.
        EXPECT_EQ(run(QStringLiteral("sqlite3"), {database, QStringLiteral("PRAGMA integrity_check")}).trimmed(), "ok");
        EXPECT_EQ(run(QStringLiteral("sqlite3"), {database, QStringLiteral("SELECT count(*) FROM bill_record")})
                      .trimmed()
                      .toLongLong(),
                  billCount());
        EXPECT_EQ(run(QStringLiteral("sqlite3"),
                      {database, QStringLiteral("SELECT value FROM app_kv WHERE key = 'test_mark'")})
                      .trimmed(),
                  "second readers");
        // Only the finished file is left behind.
        EXPECT_EQ(leftovers(), QStringList());
        FileUtil::deleteFile(path);
    }
}

// Both copy methods have to give back data that a full restore turns into the same dump as before.
TEST_F(BackupRestoreTest, RoundTripGivesBackEveryTable)
{
    for (const QString &version : {QStringLiteral("3.40.0"), QStringLiteral("3.26.0")}) {
        SCOPED_TRACE(version.toStdString());
        KeyValueStore::instance().remove(QLatin1String(BackupSyncManager::kSupportVacuumIntoKey));
        useVersion(version);
        addData(QStringLiteral("before ") + version);
        const QStringList before = dumpTables(sql());
        const QString path = awaitTask(manager().backup());
        // The live data change in both directions after the backup: rows are added here and
        // removed in the next line. A restore that merged instead of replacing would bring back
        // the removed rows but keep the added ones.
        addData(QStringLiteral("after"), 2);
        sql().execute(QStringLiteral("DELETE FROM bill_type WHERE tid IN (SELECT tid FROM bill_type LIMIT 3)"));
        // Guards the test itself: if the changes had no effect, the equal dumps further down would
        // prove nothing.
        ASSERT_NE(dumpTables(sql()), before);

        EXPECT_EQ(restoreFailure(path), std::nullopt);
        ASSERT_TRUE(DB::instance().isOpen());
        EXPECT_EQ(dumpTables(sql()), before);
        // The caller's file stays; nothing of the restore does.
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(leftovers(), QStringList());
        FileUtil::deleteFile(path);
    }
}

// Feeds the same data in with different wrappings. The file name tells the restore what to undo:
// .zip.velnor is decrypted and unpacked, .velnor alone is only decrypted, .db is taken as it is,
// and a bare .zip is refused by the database check.
TEST_F(BackupRestoreTest, FileNamesDecideTheLayersThatAreTakenOff)
{
    addData(QStringLiteral("named"));
    const QStringList before = dumpTables(sql());
    const QString plain = plainCopy(QStringLiteral("x.db"));
    const QString encrypted = folder.filePath(QStringLiteral("x"));
    QFile::copy(plain, encrypted);
    const QString velnor = FileUtil::encryptFile(encrypted); // x.velnor: the database itself, encrypted
    const QString zipSource = folder.filePath(QStringLiteral("y.db"));
    QFile::copy(plain, zipSource);
    const QString zip = FileUtil::zipFile(zipSource); // a bare archive
    // All four files are made before the data change for the first time, so one dump in `before`
    // is the expected result for each that can be restored.
    const QString full = awaitTask(manager().backup());

    const struct
    {
        QString path;
        std::optional<QString> failure;
    } cases[] = {
        {full, std::nullopt},
        {velnor, std::nullopt},
        {plain, std::nullopt},
        {zip, kCheckFailed},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(QFileInfo(entry.path).fileName().toStdString());
        // Gives every round something to undo. Without it a restore that did nothing would leave
        // the dump equal to `before` and pass.
        addData(QStringLiteral("changed"), 1);
        EXPECT_EQ(restoreFailure(entry.path), entry.failure);
        if (!entry.failure)
            EXPECT_EQ(dumpTables(sql()), before);
        EXPECT_TRUE(QFileInfo::exists(entry.path)) << "a file the caller passed in stays";
        EXPECT_EQ(leftovers(), QStringList());
    }
    FileUtil::deleteFile(full);
    FileUtil::deleteFile(zip);
}

// Each file is spoiled in a different way, and all must be turned down while the live database is
// still open and untouched. Apart from the last, which fails at decryption, they share the text of
// the database check.
TEST_F(BackupRestoreTest, BrokenForeignOrNewerFilesAreRefusedBeforeTheDataAreTouched)
{
    addData(QStringLiteral("kept"));
    const QString good = plainCopy(QStringLiteral("good.db"));
    const QByteArray goodBytes = readFile(good);

    const QString newer = plainCopy(QStringLiteral("newer.db"));
    // One above the schema this build knows, taken from the constant so that the case stays
    // "newer" when the schema moves on.
    run(QStringLiteral("sqlite3"), {newer, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion + 1)});
    const QString unversioned = plainCopy(QStringLiteral("unversioned.db"));
    // Zero is what SQLite reports for a database whose version was not set, so such a file says
    // nothing about the schema it holds.
    run(QStringLiteral("sqlite3"), {unversioned, QStringLiteral("PRAGMA user_version = 0")});
    const QString foreign = folder.filePath(QStringLiteral("foreign.db"));
    // A sound SQLite file with a version set, so it differs from the unversioned case: what it
    // lacks is the program's own tables.
    run(QStringLiteral("sqlite3"),
        {foreign, QStringLiteral("CREATE TABLE notes (id INTEGER); PRAGMA user_version = 5")});
    const QString truncated = folder.filePath(QStringLiteral("truncated.db"));
    // The first half keeps an intact header, so the file looks like a database at its start and
    // the missing pages have to be noticed further on.
    writeFile(truncated, goodBytes.left(goodBytes.size() / 2));
    const QString header = folder.filePath(QStringLiteral("header.db"));
    // The signature is 16 bytes with a zero at its end. That zero is appended separately because a
    // QByteArray made from a C string stops before it. What follows is no valid header.
    writeFile(header, QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(4096, 'x'));
    const QString text = folder.filePath(QStringLiteral("text.db"));
    writeFile(text, QByteArray("not a database at all, only some text"));
    const QString empty = folder.filePath(QStringLiteral("empty.db"));
    // SQLite opens a file of no length as a new, empty database without an error, so a successful
    // open alone is no proof that there is a backup in it.
    writeFile(empty, QByteArray());
    const QString garbageVelnor = folder.filePath(QStringLiteral("g.zip.velnor"));
    writeFile(garbageVelnor, QByteArray("AES") + QByteArray(200, '\x01'));

    const QStringList before = dumpTables(sql());
    const struct
    {
        QString path;
        QString failure;
    } cases[] = {
        {newer, kCheckFailed},
        {unversioned, kCheckFailed},
        {foreign, kCheckFailed},
        {truncated, kCheckFailed},
        {header, kCheckFailed},
        {text, kCheckFailed},
        {empty, kCheckFailed},
        {folder.filePath(QStringLiteral("missing.db")), kCheckFailed},
        {garbageVelnor, QStringLiteral("解密文件失败")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(QFileInfo(entry.path).fileName().toStdString());
        steps.clear();
        EXPECT_EQ(restoreFailure(entry.path), entry.failure);
        // "snapshot" is the step at which a restore begins to deal with the live database. Its
        // absence shows a refusal during the checks, not a change that was undone afterwards.
        EXPECT_FALSE(steps.contains(QStringLiteral("snapshot"))) << "the database was not touched";
        ASSERT_TRUE(DB::instance().isOpen());
        EXPECT_EQ(dumpTables(sql()), before);
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// Throws at each of four steps in turn, with a file whose data differ from the live ones, and
// expects the old data, an open database and no leftovers each time. The later the step, the more
// has to be put back.
TEST_F(BackupRestoreTest, AFailedStepPutsTheOldDataBack)
{
    addData(QStringLiteral("old"));
    const QStringList before = dumpTables(sql());
    const QString other = plainCopy(QStringLiteral("other.db"));
    {
        // The file to restore differs from the live data in every table touched.
        run(QStringLiteral("sqlite3"),
            {other,
             QStringLiteral("DELETE FROM bill_record; DELETE FROM tag; "
                            "UPDATE app_kv SET value = 'other' WHERE key = 'test_mark'")});
    }
    for (const QString &step :
         {QStringLiteral("snapshot"), QStringLiteral("close"), QStringLiteral("copy"), QStringLiteral("open")}) {
        SCOPED_TRACE(step.toStdString());
        failAt = step;
        EXPECT_EQ(restoreFailure(other), kRestoreFailed);
        // Checked before the dump, because reading tables needs an open database: a failure at
        // "close" or later has to end with the database opened again.
        ASSERT_TRUE(DB::instance().isOpen());
        EXPECT_EQ(dumpTables(sql()), before);
        EXPECT_EQ(text(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
        EXPECT_EQ(leftovers(), QStringList()) << "the snapshot is gone too";
    }
    // The same file goes in once nothing throws, so the refusals above came from the steps and not
    // from the file. Its bills were deleted, hence the count of 0.
    failAt.clear();
    EXPECT_EQ(restoreFailure(other), std::nullopt);
    EXPECT_EQ(billCount(), 0);
}

// Another connection that wrote after the checkpoint and still reads keeps
// the log full past the close: the new file must not meet that log, nor the
// old file lose it, so nothing is replaced.
TEST_F(BackupRestoreTest, ALogOfAnotherConnectionMakesTheRestoreGiveUp)
{
    addData(QStringLiteral("live"));
    const QString other = plainCopy(QStringLiteral("other.db"));
    // In this mode another connection can write and read beside the live one, and its changes go
    // to the log first.
    sql().rawQuery(QStringLiteral("PRAGMA journal_mode = WAL"));
    std::optional<SqlConnection> writer;
    writer.emplace(DB::instance().dbPath());
    // Keeps this connection from moving its pages into the main file by itself once the log has
    // grown, so the late change stays in the log.
    writer->rawQuery(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    // Replaces the fixture's probe, so it has to note the steps itself; failAt has no effect in
    // this test.
    manager().setStepProbe([&](const QString &step) {
        steps.append(step);
        if (step == QStringLiteral("close")) {
            // Written after the checkpoint, and read on: the log cannot be
            // emptied at the close.
            writer->execute(QStringLiteral("UPDATE app_kv SET value = 'late' WHERE key = 'test_mark'"));
            // BEGIN alone takes no lock. It is the SELECT after it that starts reading from the
            // log, and the open transaction keeps that read alive, so the log cannot be reset
            // while the restore closes its own connection.
            writer->execute(QStringLiteral("BEGIN"));
            writer->rawQuery(QStringLiteral("SELECT count(*) FROM app_kv"));
        }
    });
    EXPECT_EQ(restoreFailure(other), kRestoreFailed);
    EXPECT_FALSE(steps.contains(QStringLiteral("copy")));
    // Ends the read and then closes the second connection, so that the checks below look at the
    // database without anyone else holding its log.
    writer->execute(QStringLiteral("COMMIT"));
    writer.reset();
    // This value tells the two databases apart: the file to restore was copied earlier and says
    // "live". Finding "late" shows both that nothing was replaced and that the change kept in the
    // log was not lost.
    EXPECT_EQ(text(QStringLiteral("SELECT value FROM app_kv WHERE key = 'test_mark'")), QStringLiteral("late"));
    EXPECT_EQ(billCount(), 3);
    EXPECT_EQ(text(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
    EXPECT_EQ(leftovers(), QStringList());
}

// A restore cut short between keeping the live file and the new one's open:
// the next start finds the previous data and puts them back, whole, whether
// the swap had happened or both names were still the one file.
TEST_F(BackupRestoreTest, TheNextStartPutsThePreviousDataBack)
{
    addData(QStringLiteral("old"), 2);
    // The counts tell the copies apart later: this one holds 2 bills, the next one 2 + 3 = 5.
    const QString old = plainCopy(QStringLiteral("old.db"));
    addData(QStringLiteral("new"), 3);
    const QString fresh = plainCopy(QStringLiteral("new.db"));
    const QString databasePath = DB::instance().dbPath();
    const QString previous = databasePath + QStringLiteral(".replaced");
    for (const bool swapped : {true, false}) {
        SCOPED_TRACE(swapped);
        DB::instance().close();
        QFile::remove(databasePath);
        ASSERT_TRUE(QFile::copy(old, databasePath));
        // A hard link gives the same file a second name, which is the state just after a restore
        // has kept the live file. In the second round it also needs the first round's .replaced
        // file to be gone, as link() fails when the name exists.
        ASSERT_EQ(::link(QFile::encodeName(databasePath).constData(), QFile::encodeName(previous).constData()), 0);
        // Removing the database's name leaves the data reachable under the other name, and a
        // different file takes its place. Without the swap both names still lead to one file, and
        // putting the previous data back must not lose it.
        if (swapped) {
            QFile::remove(databasePath);
            ASSERT_TRUE(QFile::copy(fresh, databasePath));
            // The log of the new file that had begun to open.
            QFile log(databasePath + QStringLiteral("-wal"));
            ASSERT_TRUE(log.open(QIODevice::WriteOnly));
            log.write(QByteArray(4096, 'x'));
        }
        // Has to come before the database is opened: once a connection holds the file, exchanging
        // it or removing its log would pull them away from under that connection.
        manager().removeInterruptedRestoreFiles();
        EXPECT_FALSE(QFileInfo::exists(previous));
        EXPECT_FALSE(QFileInfo::exists(databasePath + QStringLiteral("-wal")));
        DB::instance().ensureInitialized();
        // Two bills are the old data; five would mean that the half-finished restore had been
        // kept.
        EXPECT_EQ(billCount(), 2);
        EXPECT_EQ(text(QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
    }
}

// A database file the user chose is taken in through a copy: rows still in
// its write-ahead log come along, and the file itself is never written.
TEST_F(BackupRestoreTest, AChosenDatabaseFileIsTakenWithItsLogAndLeftAsItWas)
{
    addData(QStringLiteral("chosen"), 2);
    const QString chosen = plainCopy(QStringLiteral("chosen.db"));
    // Stays open for the whole test. When the last connection closes, SQLite moves the log into
    // the main file and removes it, and the case of rows still in the log would be gone.
    SqlConnection writer(chosen);
    writer.rawQuery(QStringLiteral("PRAGMA journal_mode = WAL"));
    writer.rawQuery(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    writer.execute(QStringLiteral("UPDATE app_kv SET value = 'in the log' WHERE key = 'test_mark'"));
    // Both files are remembered byte for byte, because merely opening and checkpointing the chosen
    // database would rewrite the one and empty the other.
    const QByteArray file = readFile(chosen);
    const QByteArray log = readFile(chosen + QStringLiteral("-wal"));
    // Without rows in the log the test would pass for a restore that ignores it.
    ASSERT_FALSE(log.isEmpty());
    addData(QStringLiteral("later"), 1);

    EXPECT_EQ(restoreFailure(chosen), std::nullopt);
    // The main file still says "chosen" and the live data say "later", so this text can have come
    // from nowhere but the log.
    EXPECT_EQ(text(QStringLiteral("SELECT value FROM app_kv WHERE key = 'test_mark'")), QStringLiteral("in the log"));
    EXPECT_EQ(readFile(chosen), file);
    EXPECT_EQ(readFile(chosen + QStringLiteral("-wal")), log);
    EXPECT_EQ(leftovers(), QStringList());
}

// A copy of the main file alone would miss rows that are committed but still in the log. The low
// version forces the file copy, and the two journal modes cover a database without such a log and
// one with it.
TEST_F(BackupRestoreTest, FileCopyCarriesRowsStillInTheWriteAheadLog)
{
    useVersion(QStringLiteral("3.26.0"));
    for (const QString &mode : {QStringLiteral("DELETE"), QStringLiteral("WAL")}) {
        SCOPED_TRACE(mode.toStdString());
        sql().rawQuery(QStringLiteral("PRAGMA journal_mode = %1").arg(mode));
        addData(QStringLiteral("mode ") + mode, 4);
        const QStringList before = dumpTables(sql());
        waits.clear();
        const QString path = awaitTask(manager().backup());
        // Nothing holds the log open, so the checkpoint completes at once.
        EXPECT_EQ(waits, QList<int>());
        addData(QStringLiteral("later"), 1);
        EXPECT_EQ(restoreFailure(path), std::nullopt);
        EXPECT_EQ(dumpTables(sql()), before);
        FileUtil::deleteFile(path);
    }
}

// Starts a restore while a backup is still retrying. Both meet the same failing checkpoint, so the
// order of the recorded steps and waits shows that they ran one after the other and that each gave
// up by itself.
TEST_F(BackupRestoreTest, BackupAndRestoreTakeTurnsAndABusyCheckpointGivesUp)
{
    useVersion(QStringLiteral("3.26.0"));
    addData(QStringLiteral("turns"));
    const QString other = plainCopy(QStringLiteral("turns.db"));
    // Every checkpoint attempt fails, so the backup waits between attempts.
    failAt = QStringLiteral("checkpoint");
    // Unlike the fixture's sleeper, this one goes back to the event loop at each wait, even if for
    // 0 ms. That gives the waiting restore a chance to run in between, which is just what must not
    // happen.
    manager().setSleeper([this](std::chrono::milliseconds delay) -> QCoro::Task<> {
        waits.append(int(delay.count()));
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    });
    // The coroutine runs at the call up to its first wait, so the manager is busy before anything
    // is awaited, and the restore started next finds it so.
    QCoro::Task<QString> backup = manager().backup();
    ASSERT_TRUE(manager().isBusy());
    QCoro::Task<> restore = manager().restore(other);
    EXPECT_FALSE(steps.contains(QStringLiteral("snapshot")));

    // The inner catch looks at the text and throws again, so the outer macro still sees the
    // exception: both the type and the message are checked.
    EXPECT_THROW(
        {
            try {
                awaitTask(std::move(backup));
            } catch (const AppException &error) {
                EXPECT_EQ(error.message(), QStringLiteral("备份失败，请重试"));
                throw;
            }
        },
        AppException);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("wal_checkpoint 未完整完成")));

    // The restore ran only after the backup had let go: its snapshot comes
    // after the backup's last checkpoint attempt, and since it goes through
    // the same failing checkpoint, nothing is replaced. Neither leaves a file
    // behind (the restore's rebuilt copy is there while it waits).
    EXPECT_EQ(restoreFailure(std::move(restore)), kRestoreFailed);
    EXPECT_EQ(leftovers(), QStringList());
    // Steps through the list from one "checkpoint" to the next and ends on the index of the fifth,
    // the last attempt of the backup.
    qsizetype fifthCheckpoint = -1;
    for (int seen = 0; seen < 5; ++seen)
        fifthCheckpoint = steps.indexOf(QStringLiteral("checkpoint"), fifthCheckpoint + 1);
    // A snapshot that was not reported gives the index -1 and fails here too, so this also proves
    // that the restore got its turn.
    EXPECT_GT(steps.indexOf(QStringLiteral("snapshot")), fifthCheckpoint);
    EXPECT_FALSE(steps.contains(QStringLiteral("close")));
    // Five attempts each, with a wait after each of the first four only.
    EXPECT_EQ(waits, (QList<int> {100, 200, 400, 800, 100, 200, 400, 800}));
    EXPECT_EQ(steps.count(QStringLiteral("checkpoint")), 10);
    EXPECT_EQ(billCount(), 3);
    EXPECT_FALSE(manager().isBusy());
}

// Follows the restore that asks first: refused, accepted with the sync switches off and on, and
// given a bad file. Accepting removes the three sync keys, because they describe data that have
// just been replaced.
TEST_F(BackupRestoreTest, ConfirmedRestoreForgetsTheCloudSyncState)
{
    addData(QStringLiteral("confirm"));
    const QString file = plainCopy(QStringLiteral("confirm.db"));
    const QStringList before = dumpTables(sql());
    addData(QStringLiteral("more"));
    KeyValueStore &store = KeyValueStore::instance();
    const QStringList keys = {QStringLiteral("key_last_sync_backup_time"), QStringLiteral("key_last_sync_local_time"),
                              QStringLiteral("key_last_sync_hash")};

    QStringList asked;
    std::optional<bool> answer = false;
    setPinCodeConfirmPresenter([&](const QString &title, const QString &content, const std::optional<QString> &tip) {
        asked = {title, content, tip.value_or(QString())};
        // The inner lambda captures nothing and takes the answer as a parameter. A coroutine keeps
        // its parameters in its own frame, whereas captures live in the lambda object, which here
        // is a temporary that is gone when the call returns.
        return [](std::optional<bool> value) -> QCoro::Task<std::optional<bool>> { co_return value; }(answer);
    });
    QStringList tips;
    setTipDialogPresenter([&](const QString &title, const QString &) -> QCoro::Task<> {
        tips.append(title);
        co_return;
    });
    // The notice is longer than the standard box holds: it asks for a larger one.
    QList<QSizeF> tipSizes;
    setSizedTipDialogPresenter([&](const QString &title, const QString &, TipDialogSize size) -> QCoro::Task<> {
        tips.append(title);
        tipSizes.append(QSizeF(size.maxWidth, size.maxHeight));
        co_return;
    });
    bool switchesOn = false;
    // Reads the variable by reference, so changing switchesOn between rounds is enough and the
    // reader stays installed.
    manager().setSyncSwitchesReader([&] { return switchesOn; });

    // A plain no and a dialog that gives no answer both count as a refusal: the same message, the
    // sync keys kept and the data left alone.
    for (const std::optional<bool> refused : {std::optional<bool>(false), std::optional<bool>()}) {
        answer = refused;
        // Written before each refusal so that there is something to lose; the first accepted
        // restore below then finds them present.
        for (const QString &key : keys)
            store.write(key, 1);
        toasts.messages.clear();
        awaitTask(manager().restoreWithConfirm(file));
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("操作已取消")});
        EXPECT_TRUE(store.hasData(keys[0]));
        EXPECT_NE(dumpTables(sql()), before);
    }
    // Holds what the last question showed. The text names the file without its folder, and the tip
    // warns that the local data will be replaced.
    EXPECT_EQ(asked,
              (QStringList {QStringLiteral("数据恢复"), QStringLiteral("确定要恢复备份文件 (confirm.db) 的数据吗？"),
                            QStringLiteral("恢复后本地记账数据将被替换为该备份文件数据")}));

    answer = true;
    for (const bool switches : {false, true}) {
        switchesOn = switches;
        tips.clear();
        toasts.messages.clear();
        addData(QStringLiteral("again"));
        awaitTask(manager().restoreWithConfirm(file));
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("数据已恢复")});
        EXPECT_EQ(dumpTables(sql()), before);
        for (const QString &key : keys)
            EXPECT_FALSE(store.hasData(key)) << key.toStdString();
        // With the switches off there is no notice; with them on, exactly one. Both presenters add
        // to this list, so a notice shown twice would be seen here.
        EXPECT_EQ(tips, switches ? QStringList {QStringLiteral("温馨提示")} : QStringList());
    }
    // One size over all rounds shows that the single notice came through the presenter that takes
    // a size, and that nothing else used it.
    EXPECT_EQ(tipSizes, QList<QSizeF> {QSizeF(400, 300)});

    // A failure reaches the user as its text.
    toasts.messages.clear();
    // Here the refusal does not reach the caller as an exception: restoreWithConfirm() shows it as
    // a message and returns normally, unlike restore().
    const QString text = folder.filePath(QStringLiteral("text.db"));
    writeFile(text, "text");
    awaitTask(manager().restoreWithConfirm(text));
    EXPECT_EQ(toasts.messages, QStringList {kCheckFailed});
}

// The file layer throws its Chinese source texts; the restore that shows
// them must show them in the user's language.
TEST_F(BackupRestoreTest, AFileErrorOfARestoreIsShownInTheUsersLanguage)
{
    addData(QStringLiteral("kept"));
    // Agrees to every question, so each file gets as far as its own error.
    setPinCodeConfirmPresenter([](const QString &, const QString &, const std::optional<QString> &) {
        return []() -> QCoro::Task<std::optional<bool>> { co_return true; }();
    });
    const AppLocale english = AppLocale::fromLanguage(QStringLiteral("en_US"));
    TranslationService::instance().installTranslations(english);
    applyLocale(english);
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"garbage.zip.velnor", QByteArray("AES") + QByteArray(200, '\x01'),
         QStringLiteral("Failed to decrypt the backup file")},
        // Decrypts, but holds no archive.
        {"broken.zip.velnor",
         AesCryptFile::encrypt(QByteArray("PK") + QByteArray(200, '\x02'),
                               AppSettings::instance().backupFilePassword()),
         QStringLiteral("Failed to extract the backup file")},
    };
    const QStringList before = dumpTables(sql());
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString path = folder.filePath(QString::fromLatin1(entry.name));
        writeFile(path, entry.bytes);
        toasts.messages.clear();
        awaitTask(manager().restoreWithConfirm(path));
        EXPECT_EQ(toasts.messages, QStringList {entry.shown});
        EXPECT_EQ(dumpTables(sql()), before);
    }
}

// Checks which addresses are asked at all, what a failed or bad download leads to, and that
// neither success nor failure leaves the downloaded file behind.
TEST_F(BackupRestoreTest, RestoreFromAnAddressTakesOnlySafeAddressesAndAlwaysDeletesTheDownload)
{
    addData(QStringLiteral("download"));
    const QStringList before = dumpTables(sql());
    const QString backup = awaitTask(manager().backup());
    addData(QStringLiteral("local"));
    // Two states to compare with: `before` is what the backup holds, `changed` is what must still
    // be there after any refusal.
    const QStringList changed = dumpTables(sql());

    FakeServer server;
    server.reply(QStringLiteral("GET"), QStringLiteral("/files/b.zip.velnor"),
                 FakeResponse {200, readFile(backup), "application/octet-stream"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/files/text.db"),
                 FakeResponse {200, QByteArray("not a database"), "application/octet-stream"});
    const QString base = server.baseUrl();
    const auto downloads = [] {
        return QDir(directories().temporaryPath())
            .entryList({QStringLiteral("*.velnor"), QStringLiteral("*.db")}, QDir::Files);
    };
    // Taken while the test's own backup lies in the same folder, so the comparisons below allow
    // for it and notice just what a restore adds.
    const QStringList existing = downloads();

    const struct
    {
        QString url;
        std::optional<QString> failure;
        bool requested;
    } cases[] = {
        {QStringLiteral("http://example.com/b.zip.velnor"), QStringLiteral("下载备份文件失败"), false},
        {QStringLiteral("file:///etc/passwd.db"), QStringLiteral("下载备份文件失败"), false},
        {base + QStringLiteral("/files/b.zip"), QStringLiteral("下载备份文件失败"), false},
        {base + QStringLiteral("/files/b.exe?x=.db"), QStringLiteral("下载备份文件失败"), false},
        {base + QStringLiteral("/files/missing.db"), QStringLiteral("下载备份文件失败"), true},
        {base + QStringLiteral("/files/text.db"), kCheckFailed, true},
        {base + QStringLiteral("/files/b.zip.velnor?sig=1#part"), std::nullopt, true},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.url.toStdString());
        const qsizetype requests = server.requests().size();
        std::optional<QString> failure;
        try {
            awaitTask(manager().restoreWithUrl(entry.url));
        } catch (const AppException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, entry.failure);
        // A refused address must not cause any request to the server, so the count has to stay the
        // same; the other cases must raise it.
        EXPECT_EQ(server.requests().size() > requests, entry.requested);
        // The order of the cases matters. The one that succeeds comes last, because it sets the
        // data back to `before`, and a refusal after it would no longer find `changed`.
        EXPECT_EQ(dumpTables(sql()), entry.failure ? changed : before);
        EXPECT_EQ(downloads(), existing);
    }
    FileUtil::deleteFile(backup);
}

} // namespace
} // namespace backup_sync_test

namespace backup_sync_test {
namespace {

// Cancels twice during a backup and twice during a restore, each at a named step, and expects the
// same message, unchanged data and no new file. A request made while idle must have no effect on
// later work.
TEST_F(BackupRestoreTest, ACancelStopsAtTheNextCleanStepAndLeavesNothingBehind)
{
    addData(QStringLiteral("kept"));
    const QString file = awaitTask(manager().backup());
    addData(QStringLiteral("later"));
    const QStringList before = dumpTables(sql());
    // Files present before any cancel, listed by kind; finished backups are compared apart from
    // these, in each round.
    const QStringList leftBefore
        = QDir(directories().temporaryPath())
              .entryList({QStringLiteral("*.zip"), QStringLiteral("*.db"), QStringLiteral("*.tmp")}, QDir::Files);

    // Idle, a cancel is nothing: it never reaches the next piece of work.
    manager().requestCancel();
    const QString fresh = awaitTask(manager().backup());
    EXPECT_TRUE(QFileInfo::exists(fresh));
    FileUtil::deleteFile(fresh);

    // "rebuild 50": halfway through the rebuild of the unpacked database.
    for (const QString &step :
         {QStringLiteral("zip"), QStringLiteral("encrypt"), QStringLiteral("decrypt"), QStringLiteral("rebuild 50")}) {
        SCOPED_TRACE(step.toStdString());
        // Takes the step by value, since the probe is kept by the manager beyond this expression.
        // It replaces the fixture's probe, so no steps are recorded here.
        manager().setStepProbe([step](const QString &reached) {
            if (reached != step)
                return;
            // The rebuild reports its steps on the restore's worker; the
            // cancel comes from the window's thread, as the overlay's
            // button sends it.
            if (QThread::currentThread() == qApp->thread())
                BackupSyncManager::instance().requestCancel();
            else
                QMetaObject::invokeMethod(
                    qApp, [] { BackupSyncManager::instance().requestCancel(); }, Qt::BlockingQueuedConnection);
        });
        const QStringList velnorBefore
            = QDir(directories().temporaryPath()).entryList({QStringLiteral("*.velnor")}, QDir::Files);
        std::optional<QString> failure;
        try {
            // "decrypt" and "rebuild 50" belong to a restore, "zip" and "encrypt" to a backup, so
            // the step decides which of them has to run to meet it.
            if (step == QStringLiteral("decrypt") || step.startsWith(QStringLiteral("rebuild")))
                awaitTask(manager().restore(file));
            else
                awaitTask(manager().backup());
        } catch (const AppException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, QStringLiteral("操作已取消"));
        EXPECT_EQ(dumpTables(sql()), before);
        EXPECT_EQ(QDir(directories().temporaryPath()).entryList({QStringLiteral("*.velnor")}, QDir::Files),
                  velnorBefore);
        EXPECT_EQ(
            QDir(directories().temporaryPath())
                .entryList({QStringLiteral("*.zip"), QStringLiteral("*.db"), QStringLiteral("*.tmp")}, QDir::Files),
            leftBefore);
    }
    // The cancel was used up: the restore goes through now.
    manager().setStepProbe({});
    awaitTask(manager().restore(file));
    // `before` includes the rows marked "later", which the file does not have, so a difference
    // shows that the restore really replaced the data.
    EXPECT_NE(dumpTables(sql()), before);
    FileUtil::deleteFile(file);
}

// Cancels while a request is open and unanswered, a point at which no next step would ever be
// reached: the download itself has to be broken off.
TEST_F(BackupRestoreTest, ACancelAbortsARunningDownloadAndTheDataStay)
{
    addData(QStringLiteral("kept"));
    const QStringList before = dumpTables(sql());
    FakeServer server;
    // The server never answers: without the abort the download would wait on.
    server.holdAnswers(QStringLiteral("GET"), QStringLiteral("/files/slow.zip.velnor"), [](const FakeRequest &) {
        return FakeResponse {404, QByteArray(), "text/plain"};
    });
    // What lies in the temporary folder beside the log.
    const auto files = [] {
        QStringList names = QDir(directories().temporaryPath()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("velnor.log"));
        return names;
    };
    const QStringList existing = files();

    std::optional<QString> failure;
    bool done = false;
    // The lambda has a name and lives to the end of the test, because its coroutine uses the
    // captured references after each wait and captures belong to the lambda object. `done` is set
    // on success and on failure alike, so the wait below ends either way.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await manager().restoreWithUrl(server.baseUrl() + QStringLiteral("/files/slow.zip.velnor"));
        } catch (const AppException &error) {
            failure = error.message();
        }
        done = true;
    };
    QCoro::Task<> restoring = run();
    // Goes on only when the server holds the request, so the cancel meets a running download and
    // not one that has yet to start.
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    manager().requestCancel();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(failure, QStringLiteral("操作已取消"));
    EXPECT_EQ(dumpTables(sql()), before);
    EXPECT_EQ(files(), existing);
    // The held answer is let go after all checks, so it cannot have been what ended the download.
    server.releaseHeld();
}

} // namespace
} // namespace backup_sync_test

namespace backup_sync_test {
namespace {

// Expected when the size an archive declares or turns out to have is more than a restore accepts,
// as opposed to content that fails the database check.
const QString kTooLarge = QStringLiteral("文件过大，解压后会超出可用空间或上限");

// Keeps the files this process may write below `bytes` while it lives, as a
// full disk would: a write past it fails (EFBIG) instead of ending the
// process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process when a write passes the limit; ignored, it
        // leaves the write to fail with an error. The destructor puts back the limit but not this
        // setting.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        // Lowers the soft limit and keeps the hard one, because an ordinary process may raise the
        // soft limit again only up to the hard one, and the destructor depends on that. The limit
        // concerns the size of each file, not the sum of all writes, and holds for every thread.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before_); }
    // A copy would put the old limit back when it ends, while the first object is still meant to
    // hold the lower one.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit before_ {};
};

// Every file below the cache folder (the temporary folder lies in it) and
// beside the database, with its size, except the log.
QStringList cacheAndDatabaseFiles()
{
    QStringList found;
    for (const QString &root : {QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                                QFileInfo(DB::instance().dbPath()).absolutePath()}) {
        QDirIterator walk(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            walk.next();
            if (walk.fileName() == QStringLiteral("velnor.log"))
                continue;
            // Each entry is a path relative to its root, so two equal lists mean the same set of
            // names in both places.
            found.append(QDir(root).relativeFilePath(walk.filePath()));
        }
    }
    // The iterator promises no order, and the lists are compared element by element.
    found.sort();
    return found;
}

// Adds archives made by hand to the restore fixture: sizes that do not match the content and small
// files that unpack to very large ones.
class BackupStreamTest : public BackupRestoreTest
{
protected:
    // The archive inside a backup, through the reference reader.
    static QByteArray archiveOf(const QString &backup)
    {
        // Decrypts with the reference reader, so the tests that alter an archive start from bytes
        // that the program's own reader had no part in.
        const std::optional<QByteArray> archive
            = reference_aes::referenceDecrypt(readFile(backup), AppSettings::instance().backupFilePassword());
        EXPECT_TRUE(archive);
        return archive.value_or(QByteArray());
    }

    // A backup file holding `archive`, encrypted as every installation does.
    QString backupOf(const QString &name, const QByteArray &archive)
    {
        const QString path = folder.filePath(name + QStringLiteral(".zip.velnor"));
        // Uses the real password and the double ending, so decryption succeeds and whatever is
        // wrong with the archive is left for the unpacking to find.
        writeFile(path, AesCryptFile::encrypt(archive, AppSettings::instance().backupFilePassword()));
        return path;
    }

    // Sets the sizes the central directory declares for the first entry.
    static void declareSize(QByteArray &archive, quint32 uncompressed)
    {
        // The search starts at 4 to step past the signature of the local header at the front. In a
        // central directory record the uncompressed size is the four-byte little-endian number at
        // offset 24; the compressed size and the local header are left as they were.
        const qsizetype central = archive.indexOf(QByteArray("PK\x01\x02", 4));
        ASSERT_GT(central, 0);
        qToLittleEndian(uncompressed, archive.data() + central + 24);
    }

    // An archive whose one entry is `head` and then `zeros` zero bytes,
    // deflated as it is written: a few MB that expand a thousandfold.
    static QByteArray bombArchive(const QByteArray &head, qint64 zeros)
    {
        QByteArray archive;
        ZipArchive::Writer writer(QStringLiteral("bomb.db"),
                                  [&archive](const char *data, qint64 size) { archive.append(data, size); });
        writer.write(head.constData(), head.size());
        // One block of 1 MiB is written again and again, so 1500 MiB of zeros take 1500 writes and
        // little memory: just the compressed output is kept. The std::min cuts the last write when
        // the total is no multiple of the block.
        const QByteArray piece(1 << 20, '\0');
        for (qint64 left = zeros; left > 0; left -= piece.size())
            writer.write(piece.constData(), std::min<qint64>(left, piece.size()));
        // The archive is complete only after this, since the directory at its end can be written
        // once the sizes are known.
        writer.finish();
        return archive;
    }

    // Runs a backup; its failure text, or none when it made a file (which
    // is deleted).
    static std::optional<QString> backupFailure()
    {
        try {
            FileUtil::deleteFile(awaitTask(manager().backup()));
            return std::nullopt;
        } catch (const AppException &error) {
            return error.message();
        }
    }
};

// Tries the check that looks at the first bytes of a database and the size it is said to have,
// before the rest is unpacked. All numbers in the header are big-endian.
TEST(BackupDatabaseStartTest, TheHeaderMustAgreeWithTheDeclaredSize)
{
    // A header of `pageSize` (as stored) counting `pages`, current or not.
    const auto header = [](quint16 pageSize, quint32 pages, bool current) {
        // The length 16 is given so that the zero at the end of the signature is kept; 84 more
        // bytes make the 100 of a full header. SQLite counts the pages at offset 28 as current
        // only when the numbers at 24 and 92 are equal, so 7 and 7 makes the count valid and 7 and
        // 6 does not.
        QByteArray head = QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0');
        qToBigEndian(pageSize, head.data() + 16);
        qToBigEndian(quint32(7), head.data() + 24);
        qToBigEndian(pages, head.data() + 28);
        qToBigEndian(quint32(current ? 7 : 6), head.data() + 92);
        return head;
    };
    const struct
    {
        const char *name;
        QByteArray head;
        quint64 size;
        bool agrees;
    } cases[] = {
        {"as many pages as counted", header(4096, 10, true), 40960, true},
        {"fewer pages than counted", header(4096, 10, true), 8192, true},
        {"more pages than counted", header(4096, 10, true), quint64(1500) << 20, false},
        {"a count that is not current", header(4096, 10, false), quint64(1500) << 20, true},
        {"not whole pages", header(4096, 10, true), 40961, false},
        {"65536-byte pages stored as 1", header(1, 2, true), 131072, true},
        {"no power of two", header(3000, 10, true), 30000, false},
        {"too short to hold a header", header(4096, 10, true).left(40), 40960, false},
        {"no header at all", QByteArray(100, '\0'), 40960, false},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(backupDatabaseStartAgrees(entry.head, entry.size), entry.agrees) << entry.name;
}

// Each archive promises or holds something other than a restorable database, and must be refused
// before much of it is written. The file size limit proves this: a restore that wrote on would
// fail with a different text.
TEST_F(BackupStreamTest, BombsAndLyingSizesAreRefusedBeforeTheirBytesReachTheDisk)
{
    addData(QStringLiteral("kept"));
    const QString real = awaitTask(manager().backup());
    const QByteArray archive = archiveOf(real);
    const std::optional<ZipArchive::Entry> entry = ZipArchive::firstFile(archive);
    ASSERT_TRUE(entry);
    const QByteArray database = entry->content;
    ASSERT_TRUE(database.startsWith("SQLite format 3"));
    // The two bytes at offset 16 are the page size, high byte first: 0x10 and 0x00 give 4096. It
    // is needed below to cut the declared size at a page boundary.
    const quint32 pageSize = (quint32(uchar(database[16])) << 8) | uchar(database[17]);

    // 1.5 GB behind a database header that counts one page.
    QByteArray onePage = database.left(100);
    // The header is real except for its page count, now 1, so the large size is what contradicts
    // it.
    qToBigEndian(quint32(1), onePage.data() + 28);
    const QByteArray bomb = bombArchive(onePage, qint64(1500) << 20);
    ASSERT_LT(bomb.size(), 2 << 20);
    QByteArray zeros = bombArchive(QByteArray(), qint64(64) << 20);
    // The real database said to be half as long as it is.
    QByteArray lying = archive;
    // Dividing and multiplying by the page size rounds down to whole pages: 101 pages of 4096 are
    // 413696 bytes, half is 206848, and the result 204800, or 50 pages. An uneven size would be
    // refused by the header check, and the case of more data than declared would not be reached.
    const quint32 half = quint32(database.size() / 2 / pageSize * pageSize);
    declareSize(lying, half);
    // More than any restore takes, and more than the compressed bytes give.
    QByteArray huge = archive;
    declareSize(huge, 0xF0000000u);

    const QStringList before = dumpTables(sql());
    const struct
    {
        const char *name;
        QString path;
        QString failure;
        // The most the restore may write meanwhile; a write past it fails
        // with another text.
        rlim_t written;
    } cases[] = {
        // A disk without the room says so first.
        {"1.5 GB bomb with a database header", backupOf(QStringLiteral("bomb"), bomb),
         ZipArchive::expandedSizeLimit(directories().temporaryPath()) >= (quint64(1500) << 20) ? kCheckFailed
                                                                                               : kTooLarge,
         1 << 20},
        {"zeros", backupOf(QStringLiteral("zeros"), zeros), kCheckFailed, 1 << 20},
        {"declared half", backupOf(QStringLiteral("lying"), lying), kTooLarge, half},
        {"declared past the limit", backupOf(QStringLiteral("huge"), huge), kTooLarge, 1 << 20},
    };
    const QStringList files = cacheAndDatabaseFiles();
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        steps.clear();
        std::optional<QString> failure;
        {
            // Allows 64 KiB more than the case may write and holds for the restore alone. The
            // block ends before the checks, so these run without the limit.
            const FileSizeLimit limit(entry.written + (64 << 10));
            failure = restoreFailure(entry.path);
        }
        EXPECT_EQ(failure, entry.failure);
        EXPECT_FALSE(steps.contains(QStringLiteral("snapshot")));
        EXPECT_EQ(dumpTables(sql()), before);
        EXPECT_EQ(cacheAndDatabaseFiles(), files);
    }
    // The real one still goes through.
    addData(QStringLiteral("later"));
    EXPECT_EQ(restoreFailure(real), std::nullopt);
    EXPECT_EQ(dumpTables(sql()), before);
    FileUtil::deleteFile(real);
}

// Breaks backups and restores in the middle of their work by a missing password, a full disk or a
// cancel. After each, the set of files must be the same as before, the data unchanged, and the
// text must name the stage that failed.
TEST_F(BackupStreamTest, EveryFailedStepLeavesTheFoldersAsTheyWere)
{
    addData(QStringLiteral("kept"));
    // Random bytes that do not deflate: the backup takes many pieces.
    sql().execute(QStringLiteral("INSERT INTO app_kv (`key`, value) VALUES ('padding', hex(randomblob(1500000)))"));
    const QString backup = awaitTask(manager().backup());
    // Makes sure the premise holds: a backup that fitted in one piece would be done before a
    // cancel or a full disk could meet it halfway.
    ASSERT_GT(QFileInfo(backup).size(), 3 * AesCryptFile::kPieceSize);
    const QString moved = folder.filePath(QStringLiteral("kept.zip.velnor"));
    // Takes the backup out of the temporary folder before the files are listed, so the lists hold
    // nothing of the test's own.
    ASSERT_TRUE(QFile::rename(backup, moved));
    addData(QStringLiteral("later"));
    const QStringList before = dumpTables(sql());
    const QStringList files = cacheAndDatabaseFiles();

    const QString settings = folder.filePath(QStringLiteral("no_password.json"));
    writeFile(settings, "{}");
    const QByteArray settingsBefore = qgetenv("PIMO_APP_SETTINGS");
    // Points the settings at a file without a password and has them read again; a changed variable
    // has no effect until then. Switching back removes the variable if it was not set before, so
    // later tests see the environment they started with.
    const auto withoutPassword = [&](bool on) {
        if (on)
            qputenv("PIMO_APP_SETTINGS", settings.toUtf8());
        else if (settingsBefore.isEmpty())
            qunsetenv("PIMO_APP_SETTINGS");
        else
            qputenv("PIMO_APP_SETTINGS", settingsBefore);
        AppSettings::instance().reload();
    };
    std::optional<FileSizeLimit> limit;
    // At a step, what goes wrong: a full disk (writes fail past a few KB
    // from here on) or the user's cancel, asked for while the worker runs.
    const auto fullDiskAt = [&](const QString &at) {
        return [&limit, at](const QString &step) {
            // Sets the limit once: a step may be reported again while it is in force. It lasts
            // until the loop resets it, so the tidying after the failure also has to manage on the
            // full disk.
            if (step == at && !limit)
                limit.emplace(8 << 10);
        };
    };
    const auto cancelAt = [](const QString &at) {
        return [at](const QString &step) {
            if (step == at)
                QMetaObject::invokeMethod(
                    qApp, [] { BackupSyncManager::instance().requestCancel(); }, Qt::BlockingQueuedConnection);
        };
    };
    const struct
    {
        const char *name;
        bool backingUp;
        std::function<void(const QString &)> probe;
        bool noPassword;
        QString failure;
    } cases[] = {
        {"backup without the password", true, {}, true, QStringLiteral("加密文件失败")},
        {"backup, disk full at the copy", true, fullDiskAt(QStringLiteral("vacuum_into")), false,
         QStringLiteral("备份失败，请重试")},
        {"backup, disk full at the pack", true, fullDiskAt(QStringLiteral("zip")), false,
         QStringLiteral("加密文件失败")},
        {"backup, cancel during the pack", true, cancelAt(QStringLiteral("pack")), false, QStringLiteral("操作已取消")},
        {"restore without the password", false, {}, true, QStringLiteral("解密文件失败")},
        {"restore, disk full at the unpack", false, fullDiskAt(QStringLiteral("decrypt")), false,
         QStringLiteral("解压文件失败")},
        {"restore, cancel during the unpack", false, cancelAt(QStringLiteral("unpack")), false,
         QStringLiteral("操作已取消")},
        {"restore, disk full at the rebuild", false, fullDiskAt(QStringLiteral("rebuild")), false, kCheckFailed},
        {"restore, cancel during the rebuild", false, cancelAt(QStringLiteral("rebuild 50")), false,
         QStringLiteral("操作已取消")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        manager().setStepProbe(entry.probe);
        withoutPassword(entry.noPassword);
        const std::optional<QString> failure = entry.backingUp ? backupFailure() : restoreFailure(moved);
        // The limit and the password go back to normal before anything is checked, because the
        // dump and the next round need a working disk and the real settings.
        limit.reset();
        withoutPassword(false);
        manager().setStepProbe({});
        EXPECT_EQ(failure, entry.failure);
        EXPECT_EQ(dumpTables(sql()), before);
        const QStringList after = cacheAndDatabaseFiles();
        EXPECT_EQ(after, files);
        std::printf("%s: %s\n", entry.name, qPrintable(after.join(QStringLiteral(", "))));
    }
    EXPECT_FALSE(manager().isBusy());
    // After all the failures the same file restores, so neither the backup nor the manager was
    // harmed by them.
    EXPECT_EQ(restoreFailure(moved), std::nullopt);
}

} // namespace
} // namespace backup_sync_test
