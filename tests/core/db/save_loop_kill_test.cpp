// A process killed at any moment of its save loop leaves, through the
// write-ahead log, a database that the next start opens whole: every bill
// it had committed is there, no transfer without its fee bill, no combined
// payment without its parts, no link without its bill; and a backup taken
// right after holds all of it.
#include "support/test_environment.h"

#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/beans/tag_bean.h"
#include "core/db/db.h"
#include "core/db/migrations.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/tag_manager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

namespace {

const char *const kSaverFolderVariable = "SAVE_LOOP_KILL_FOLDER";
const char *const kSaverReportVariable = "SAVE_LOOP_KILL_REPORT";
constexpr int kKillRounds = 20;
// How long a child may take to begin saving; only a broken child uses it up.
constexpr qint64 kSaverPatienceMs = 120000;
constexpr qint64 kTransferCid = 1;
constexpr qint64 kTargetCid = 2;

enum class SaveKind { transferWithFee, combinedPayment, taggedExpense };

// One save as the bill editor makes it: the bill, its fee bill or the parts
// of its combined payment, and the tag links of each, in one transaction.
// Returns the rid of the saved bill.
qint64 saveOne(int index, const QList<TagBean> &tags)
{
    const BillController &engine = BillController::instance();
    SqlConnection &sql = DB::instance().sql();
    qint64 saved = 0;
    sql.transaction([&] {
        BillBean bill;
        bill.bid = 1;
        bill.cid = kTransferCid;
        bill.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000 + qint64(index) * 60000);
        bill.amount = 10.0 + index % 50;
        bill.remark = QStringLiteral("save %1").arg(index);
        QList<qint64> written;
        switch (SaveKind(index % 3)) {
        case SaveKind::transferWithFee: {
            bill.income = BillKind::transfer;
            bill.tid = 497;
            bill.toCid = kTargetCid;
            bill = engine.createOrUpdateBill(bill, false);
            BillBean fee;
            fee.bid = 1;
            fee.cid = kTransferCid;
            fee.income = BillKind::expense;
            fee.tid = SystemTid::fee;
            fee.amount = 1.5;
            fee.billTime = bill.billTime;
            fee.extend1 = QString::number(*bill.rid);
            fee = engine.createOrUpdateBill(fee, false);
            bill.extend1 = QString::number(*fee.rid);
            bill = engine.createOrUpdateBill(bill, false);
            written = {*bill.rid, *fee.rid};
            break;
        }
        case SaveKind::combinedPayment: {
            bill.income = BillKind::expense;
            bill.tid = 81;
            bill = engine.createOrUpdateBill(bill, false);
            written = {*bill.rid};
            for (int part = 0; part < 2; ++part) {
                BillBean paid = bill.copy();
                paid.rid.reset();
                paid.cid = kTargetCid;
                paid.amount = 3.0 + part;
                paid.combine = QString::number(*bill.rid);
                written.append(*engine.createOrUpdateBill(paid, false).rid);
            }
            bill.combine = JsonKinds::idListText(written);
            bill = engine.createOrUpdateBill(bill, false);
            break;
        }
        case SaveKind::taggedExpense:
            bill.income = BillKind::expense;
            bill.tid = 82;
            bill.tags = QStringLiteral("%1,%2").arg(*tags.at(0).tagId).arg(*tags.at(1).tagId);
            bill = engine.createOrUpdateBill(bill, false);
            written = {*bill.rid};
            break;
        }
        SqlBatch batch = sql.batch();
        for (const qint64 rid : std::as_const(written))
            TagManager::instance().recreateBillTagRel(tags, rid, batch);
        batch.commit();
        saved = *bill.rid;
    });
    return saved;
}

// Run by the child process only: saves bills until it is killed, writing
// each committed bill's rid to the report file and syncing it before the
// next save begins.
TEST(SaveLoopKillChild, SavesUntilKilled)
{
    const QString folder = qEnvironmentVariable(kSaverFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only inside the kill test";
    setDatabasesPath(folder);
    DB::instance().ensureInitialized();
    const QList<SqlRow> tagRows = DB::instance().sql().rawQuery(QStringLiteral("SELECT tagId FROM tag ORDER BY tagId"));
    ASSERT_GE(tagRows.size(), 2);
    QList<TagBean> tags;
    for (const SqlRow &row : tagRows) {
        TagBean tag;
        tag.tagId = row.integer(QStringLiteral("tagId"));
        tags.append(tag);
    }
    const int report = ::open(qEnvironmentVariable(kSaverReportVariable).toLocal8Bit().constData(),
                              O_WRONLY | O_APPEND | O_CREAT, 0600);
    ASSERT_GE(report, 0);
    int index = int(DB::instance()
                        .sql()
                        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record"))
                        .first()
                        .integer(QStringLiteral("n")));
    for (bool told = false;; ++index) {
        const QByteArray line = QByteArray::number(saveOne(index, tags)) + '\n';
        if (::write(report, line.constData(), size_t(line.size())) != line.size() || ::fsync(report) != 0)
            FAIL() << "the report could not be written";
        if (!told) {
            std::fputs("SAVING\n", stdout);
            std::fflush(stdout);
            told = true;
        }
    }
}

QSet<qint64> reportedRids(const QString &path)
{
    QFile file(path);
    QSet<qint64> rids;
    if (!file.open(QIODevice::ReadOnly))
        return rids;
    const QByteArray bytes = file.readAll();
    // A line cut short by the kill was never synced as a whole: left out.
    const QList<QByteArray> lines = bytes.left(bytes.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            rids.insert(line.toLongLong());
    }
    return rids;
}

qint64 countWhere(SqlConnection &db, const QString &sql)
{
    const QList<SqlRow> rows = db.rawQuery(sql);
    const qint64 *count = rows.isEmpty() ? nullptr : rows.first().at(0).integer();
    return count ? *count : -1;
}

// What a backup of the file holds after the kill: a file opened by itself.
void expectWhole(const QString &path, const QSet<qint64> &committed)
{
    SqlConnection db(path);
    EXPECT_EQ(db.rawQuery(QStringLiteral("PRAGMA integrity_check")).first().at(0), SqlValue(QStringLiteral("ok")));
    QSet<qint64> present;
    for (const SqlRow &row : db.rawQuery(QStringLiteral("SELECT rid FROM bill_record")))
        present.insert(row.integer(QStringLiteral("rid")));
    for (const qint64 rid : committed)
        EXPECT_TRUE(present.contains(rid)) << "committed bill " << rid << " is missing";
    struct Orphans
    {
        const char *what;
        const char *count;
    };
    const Orphans orphans[] = {
        {"a transfer without its fee bill pointing back",
         "SELECT COUNT(*) FROM bill_record t WHERE t.tid = 497 AND NOT EXISTS (SELECT 1 FROM bill_record f WHERE "
         "f.rid = CAST(t.extend1 AS INTEGER) AND f.tid = 505 AND f.extend1 = CAST(t.rid AS TEXT))"},
        {"a fee bill without its transfer pointing back",
         "SELECT COUNT(*) FROM bill_record f WHERE f.tid = 505 AND NOT EXISTS (SELECT 1 FROM bill_record t WHERE "
         "t.rid = CAST(f.extend1 AS INTEGER) AND t.extend1 = CAST(f.rid AS TEXT))"},
        {"a combined payment without its three bills",
         "SELECT COUNT(*) FROM bill_record h WHERE h.combine LIKE '%,%' AND (SELECT COUNT(*) FROM bill_record p, "
         "json_each('[' || h.combine || ']') j WHERE p.rid = j.value) != 3"},
        {"a part of a combined payment whose head does not list it",
         "SELECT COUNT(*) FROM bill_record p WHERE p.combine IS NOT NULL AND p.combine NOT LIKE '%,%' AND NOT "
         "EXISTS (SELECT 1 FROM bill_record h, json_each('[' || h.combine || ']') j WHERE h.rid = CAST(p.combine "
         "AS INTEGER) AND j.value = p.rid)"},
        {"a tag link without its bill",
         "SELECT COUNT(*) FROM bill_tag_rel r WHERE NOT EXISTS (SELECT 1 FROM bill_record b WHERE b.rid = r.billId)"},
        {"a bill without both its tag links",
         "SELECT COUNT(*) FROM bill_record b WHERE (SELECT COUNT(*) FROM bill_tag_rel r WHERE r.billId = b.rid) != 2"},
    };
    for (const Orphans &orphan : orphans)
        EXPECT_EQ(countWhere(db, QString::fromLatin1(orphan.count)), 0) << orphan.what;
}

TEST(SaveLoopKill, AKilledSaveLoopLeavesEveryCommittedBillAndNothingHalfWritten)
{
    const QString folder = QDir::home().filePath(QStringLiteral("save-loop-kill"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString report = QDir(folder).filePath(QStringLiteral("committed.txt"));
    const QString backup = QDir(folder).filePath(QStringLiteral("backup.db"));
    const QString database = QDir(folder).filePath(QLatin1String(DB::kFileName));
    // The first start: the file and the two tags every save links.
    {
        std::unique_ptr<AppDatabase> opened = AppDatabase::open(database, appMigrations(), {});
        opened->database().execute(QStringLiteral("INSERT INTO tag (type, name) VALUES (1, 'a'), (1, 'b')"));
    }

    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> delayMs(0, 120);
    int roundsWithALog = 0;
    qint64 committedBefore = 0;
    for (int round = 0; round < kKillRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QByteArray output;
        ASSERT_TRUE(startTestChild(
            child, QStringLiteral("SaveLoopKillChild.*"),
            {{QString::fromLatin1(kSaverFolderVariable), folder}, {QString::fromLatin1(kSaverReportVariable), report}},
            "SAVING", int(kSaverPatienceMs), output))
            << output.toStdString();
        QThread::msleep(delayMs(random));
        child.kill(); // SIGKILL
        child.waitForFinished(int(kSaverPatienceMs));
        if (QFile::exists(database + QStringLiteral("-wal")))
            ++roundsWithALog;

        const QSet<qint64> committed = reportedRids(report);
        EXPECT_GT(committed.size(), committedBefore) << "the child committed nothing this round";
        committedBefore = committed.size();
        // The next start opens the file the killed process left, then a
        // backup copies it while it is open.
        {
            std::unique_ptr<AppDatabase> opened = AppDatabase::open(database, appMigrations(), {});
            opened->database().backupTo(backup);
            expectWhole(backup, committed);
        }
        // Closed, the file alone is the whole database.
        const QString plainCopy = backup + QStringLiteral(".plain");
        removeDatabaseFile(plainCopy);
        ASSERT_TRUE(QFile::copy(database, plainCopy));
        expectWhole(plainCopy, committed);
        removeDatabaseFile(plainCopy);
        if (HasFailure())
            break;
    }
    // Otherwise no kill has tested the log at all.
    EXPECT_GT(roundsWithALog, 0);
    RecordProperty("roundsWithALog", roundsWithALog);
    RecordProperty("committedBills", int(committedBefore));
    QDir(folder).removeRecursively();
}

} // namespace
