// A process killed in the middle of an upgrade leaves the file either at its
// old version with every row or upgraded with every row.
#include "support/migration_fixture.h"
#include "support/test_environment.h"

#include "core/db/app_database.h"
#include "core/db/bill_month_sums.h"
#include "core/db/migrations.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char *const kFileVariable = "MIGRATION_CRASH_FILE";
// Set: the child stops once the upgrade's work is done, before it commits.
const char *const kHoldVariable = "MIGRATION_CRASH_HOLD";
constexpr int kBills = 20000;
// What the parent does once the child has begun its upgrade, besides
// waiting that many milliseconds before the kill.
constexpr int kKillWhileHeld = -2;
constexpr int kKillWhenFinished = -1;
// How long a child may take to reach a point; only a broken child uses it up.
constexpr qint64 kChildPatienceMs = 120000;

qint64 billCount(SqlConnection &db)
{
    return db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record")).first().integer(QStringLiteral("n"));
}

// Run by the child process only: upgrades the file it is given, telling the
// parent on its output when the upgrade has begun its heavy work (and, when
// asked to, when it holds with that work done but not committed).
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
                if (qEnvironmentVariableIsSet(kHoldVariable)) {
                    std::fputs("HOLDING\n", stdout);
                    std::fflush(stdout);
                    // Nothing ever comes on the input: the parent kills it here.
                    std::getchar();
                }
            };
    }
    AppDatabase::open(path, steps, nullptr);
}

TEST(MigrationCrash, AKilledUpgradeLeavesTheOldFileOrTheUpgradedOne)
{
    const QString path = QDir::home().filePath(QStringLiteral("crash.db"));
    const QString pristine = path + QStringLiteral(".pristine");
    // A run before this one in the same process (a repeat) left its files.
    removeDatabaseFile(path);
    QFile::remove(pristine);
    QStringList before;
    {
        SqlConnection db(path);
        MigrationFixture::createSchema(db, 24);
        MigrationFixture::fillVersion24Bills(db, kBills);
        before = MigrationFixture::dump(db);
    }
    ASSERT_TRUE(QFile::copy(path, pristine));

    int killedOld = 0;
    int killedNew = 0;
    // The first child is killed while it holds its finished but uncommitted
    // work; the delayed kills land wherever the upgrade has got to by then,
    // which depends on the machine; the last child is let finish, however slow
    // the machine (or a sanitizer) makes the upgrade, and killed after it.
    for (int delayMs : {kKillWhileHeld, 0, 2, 5, 10, 20, 40, 80, 160, 320, kKillWhenFinished}) {
        SCOPED_TRACE(delayMs);
        removeDatabaseFile(path);
        ASSERT_TRUE(QFile::copy(pristine, path));
        QProcess child;
        QProcessEnvironment environment = childTestEnvironment();
        environment.insert(QString::fromLatin1(kFileVariable), path);
        if (delayMs == kKillWhileHeld)
            environment.insert(QString::fromLatin1(kHoldVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MigrationCrashChild.*")});
        ASSERT_TRUE(child.waitForStarted(int(kChildPatienceMs)));
        const QByteArray marker = delayMs == kKillWhileHeld ? "HOLDING" : "UPGRADING";
        const QDeadlineTimer patience(kChildPatienceMs);
        QByteArray output;
        while (!output.contains(marker) && child.state() == QProcess::Running && !patience.hasExpired()) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        // The held child cannot end by itself: it must have said so.
        if (delayMs == kKillWhileHeld)
            ASSERT_TRUE(output.contains(marker)) << output.toStdString();
        if (delayMs == kKillWhenFinished)
            child.waitForFinished(int(kChildPatienceMs));
        else if (delayMs > 0)
            QThread::msleep(delayMs);
        child.kill();
        child.waitForFinished(int(kChildPatienceMs));

        SqlConnection db(path);
        EXPECT_EQ(db.rawQuery(QStringLiteral("PRAGMA integrity_check")).first().at(0), SqlValue(QStringLiteral("ok")));
        const int version = db.userVersion();
        if (delayMs == kKillWhileHeld)
            EXPECT_EQ(version, 24) << "killed before the commit";
        if (version == 24) {
            ++killedOld;
            EXPECT_EQ(MigrationFixture::dump(db), before);
        } else {
            ++killedNew;
            EXPECT_EQ(version, kSchemaVersion);
            EXPECT_EQ(billCount(db), kBills);
            // The month sums came with the upgrade, holding every bill they count.
            const auto number = [&db](const QString &sql) { return db.rawQuery(sql).first().at(0); };
            EXPECT_EQ(number(QStringLiteral("SELECT CAST(total(bills) AS INTEGER) FROM bill_month_sum")),
                      number(QStringLiteral("SELECT count(*) FROM bill_record WHERE billTime IS NOT NULL AND NOT ")
                             + BillMonthSums::outsideSql(QString())));
        }
    }
    // The held child is killed before its commit; the last one after it.
    EXPECT_GT(killedOld, 0);
    EXPECT_GT(killedNew, 0);
    RecordProperty("killedBeforeCommit", killedOld);
    RecordProperty("killedAfterCommit", killedNew);
}

} // namespace
