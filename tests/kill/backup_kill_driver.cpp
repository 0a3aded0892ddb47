// Drives backups and restores on a real database folder for
// scripts/backup_kill_test.sh, which kills it at random moments and then
// checks what the next start finds. The folders come from the XDG variables
// the script sets.
//
//   pimo_backup_kill_driver prepare <folder>  two backup files old.zip.velnor
//                                             (200 bills, left live) and
//                                             new.zip.velnor (50 bills)
//   pimo_backup_kill_driver backup            backs up again and again
//   pimo_backup_kill_driver restore <a> <b>   restores a, b, a, ... forever;
//                                             with PIMO_KILL_IN_REBUILD set
//                                             it kills itself at a random
//                                             point of the first round's
//                                             rebuild of the unpacked database
//   pimo_backup_kill_driver check             what a start finds: prints the
//                                             bill count, fails on a damaged
//                                             database or a file left behind
#include "kill_driver_main.h"

#include "common/errors.h"
#include "common/file_util.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/backup_sync_manager.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <QRandomGenerator>

#include <csignal>
#include <cstdio>

namespace {

void addBills(int count)
{
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        for (int i = 0; i < count; ++i)
            sql.execute(QStringLiteral("INSERT INTO bill_record (bid, income, amount, remark, billTime) "
                                       "VALUES (1, 0, ?1, ?2, ?3)"),
                        {10.0 + i, QStringLiteral("bill %1").arg(i), qint64(1700000000000) + i});
    });
}

qint64 billCount()
{
    return *DB::instance().sql().rawQuery(QStringLiteral("SELECT count(*) FROM bill_record")).first().at(0).integer();
}

QCoro::Task<QString> backupTo(const QString &target)
{
    const QString made = co_await BackupSyncManager::instance().backup();
    QFile::remove(target);
    if (!QFile::rename(made, target) && !(QFile::copy(made, target) && QFile::remove(made)))
        throw StateError(QStringLiteral("cannot move the backup to ") + target);
    co_return target;
}

QCoro::Task<int> prepare(QString folder)
{
    QDir().mkpath(folder);
    addBills(50);
    co_await backupTo(QDir(folder).filePath(QStringLiteral("new.zip.velnor")));
    addBills(150);
    co_await backupTo(QDir(folder).filePath(QStringLiteral("old.zip.velnor")));
    std::printf("prepared %lld\n", static_cast<long long>(billCount()));
    co_return 0;
}

QCoro::Task<int> backupForever()
{
    for (int round = 0;; ++round) {
        FileUtil::deleteFile(co_await BackupSyncManager::instance().backup());
        std::printf("backup %d\n", round);
        std::fflush(stdout);
    }
}

// Kills the process at a random point of the rebuild of the unpacked
// database (its copy, its indexes, its upgrade), before the live file is
// touched. The rebuild reports its percentages on the restore's worker
// thread; SIGKILL ends the whole process from there as from any thread.
void killDuringRebuild()
{
    const int at = int(QRandomGenerator::global()->bounded(100));
    BackupSyncManager::instance().setStepProbe([at](const QString &step) {
        if (step.startsWith(QStringLiteral("rebuild ")) && step.mid(8).toInt() >= at)
            std::raise(SIGKILL);
    });
}

QCoro::Task<int> restoreForever(QString first, QString second)
{
    if (qEnvironmentVariableIsSet("PIMO_KILL_IN_REBUILD"))
        killDuringRebuild();
    for (int round = 0;; ++round) {
        co_await BackupSyncManager::instance().restore(round % 2 ? second : first);
        std::printf("restore %d: %lld\n", round, static_cast<long long>(billCount()));
        std::fflush(stdout);
    }
}

int check()
{
    const QString databasePath = DB::instance().dbPath();
    const QString integrity
        = *DB::instance().sql().rawQuery(QStringLiteral("PRAGMA integrity_check")).first().at(0).text();
    QStringList left;
    for (const QString &suffix : {QStringLiteral(".restoring"), QStringLiteral(".replaced")}) {
        if (QFileInfo::exists(databasePath + suffix))
            left.append(databasePath + suffix);
    }
    const QDir temporary(directories().temporaryPath());
    for (const QString &name : temporary.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(QStringLiteral(".log")))
            left.append(name);
    }
    std::printf("integrity %s, bills %lld, left [%s]\n", qPrintable(integrity), static_cast<long long>(billCount()),
                qPrintable(left.join(QLatin1Char(' '))));
    return integrity == QStringLiteral("ok") && left.isEmpty() ? 0 : 1;
}

QCoro::Task<int> run(QStringList arguments)
{
    const QString mode = arguments.value(1);
    PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());
    DB::configureDesktopDatabasePath();
    KeyValueStore::instance().open(applicationFolderPath());
    dbInitedCallback = [] { BackupSyncManager::instance().onDBInited(); };
    // As the application's start does, before the database opens.
    BackupSyncManager::instance().removeInterruptedRestoreFiles();
    DB::instance().ensureInitialized();
    if (mode == QStringLiteral("prepare"))
        co_return co_await prepare(arguments.value(2));
    if (mode == QStringLiteral("backup"))
        co_return co_await backupForever();
    if (mode == QStringLiteral("restore"))
        co_return co_await restoreForever(arguments.value(2), arguments.value(3));
    if (mode == QStringLiteral("check"))
        co_return check();
    std::fprintf(stderr, "unknown mode\n");
    co_return 2;
}

} // namespace

int main(int argc, char **argv)
{
    return runKillDriver(argc, argv, run);
}
