// A process killed in the middle of an upgrade leaves the file either at its
// old version with every row or upgraded with every row.
#include "support/migration_fixture.h"

#include "core/db/app_database.h"
#include "core/db/migrations.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char *const kFileVariable = "MIGRATION_CRASH_FILE";
constexpr int kBills = 20000;

qint64 billCount(SqlConnection &db)
{
    return db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record")).first().integer(QStringLiteral("n"));
}

// Run by the child process only: upgrades the file it is given, telling the
// parent on its output when the upgrade has begun its heavy work.
TEST(MigrationCrashChild, UpgradesTheFileNamedByTheEnvironment)
{
    const QString path = qEnvironmentVariable(kFileVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only inside the crash test";
    QList<Migration> steps = appMigrations();
    for (Migration &step : steps) {
        if (step.startVersion == 24)
            step.migrate = [run = step.migrate](SqlConnection &db) {
                std::fputs("UPGRADING\n", stdout);
                std::fflush(stdout);
                run(db);
            };
    }
    AppDatabase::open(path, steps, nullptr);
}

TEST(MigrationCrash, AKilledUpgradeLeavesTheOldFileOrTheUpgradedOne)
{
    const QString path = QDir::home().filePath(QStringLiteral("crash.db"));
    QStringList before;
    {
        SqlConnection db(path);
        MigrationFixture::createSchema(db, 24);
        MigrationFixture::fillVersion24Bills(db, kBills);
        before = MigrationFixture::dump(db);
    }
    const QString pristine = path + QStringLiteral(".pristine");
    ASSERT_TRUE(QFile::copy(path, pristine));

    int killedOld = 0;
    int killedNew = 0;
    // -1: the last child is let finish, however slow the machine (or a sanitizer)
    // makes the upgrade, and killed after it.
    for (int delayMs : {0, 2, 5, 10, 20, 40, 80, 160, 320, -1}) {
        removeDatabaseFile(path);
        ASSERT_TRUE(QFile::copy(pristine, path));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFileVariable), path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MigrationCrashChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        while (!output.contains("UPGRADING") && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        if (delayMs < 0)
            child.waitForFinished(120000);
        else
            QThread::msleep(delayMs);
        child.kill();
        child.waitForFinished();

        SqlConnection db(path);
        EXPECT_EQ(db.rawQuery(QStringLiteral("PRAGMA integrity_check")).first().at(0), SqlValue(QStringLiteral("ok")));
        const int version = db.userVersion();
        if (version == 24) {
            ++killedOld;
            EXPECT_EQ(MigrationFixture::dump(db), before);
        } else {
            ++killedNew;
            EXPECT_EQ(version, kSchemaVersion);
            EXPECT_EQ(billCount(db), kBills);
        }
    }
    // The early kills meet the upgrade running; the last one comes after it.
    EXPECT_GT(killedOld, 0);
    EXPECT_GT(killedNew, 0);
    RecordProperty("killedBeforeCommit", killedOld);
    RecordProperty("killedAfterCommit", killedNew);
}

} // namespace
