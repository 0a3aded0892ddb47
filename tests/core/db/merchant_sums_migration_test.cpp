// An upgrade of a file of the version before the merchants' figures fills
// them from every bill, as a fill would, and a file of any earlier version
// reaches the same figures.
#include "support/kept_sums.h"
#include "support/migration_fixture.h"
#include "support/test_database.h"

#include "core/db/app_database.h"
#include "core/db/bill_merchant_sums.h"
#include "core/db/migrations.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

qint64 number(SqlConnection &db, const QString &sql)
{
    return db.rawQuery(sql).first().optInteger(QStringLiteral("n")).value_or(-1);
}

TEST(MerchantSumsMigration, AnUpgradeFillsTheMerchantsFiguresFromEveryBill)
{
    for (const int version : {kSchemaVersion - 1, 52, 49}) {
        SCOPED_TRACE(version);
        const QString path = QDir::home().filePath(QStringLiteral("merchant-sums-fixture.db"));
        removeDatabaseFile(path);
        {
            SqlConnection db(path);
            MigrationFixture::createSchema(db, version);
            db.transaction([&] {
                // Merchants 1 to 3 and bills of none; every tenth bill has a
                // refund link, every fifteenth heads a combined payment, and
                // the refund and reimbursement types are not listed.
                for (int i = 1; i <= 300; ++i) {
                    const int tid = i % 50 == 7 ? 506 : i % 50 == 9 ? 507 : 10 + i % 4;
                    db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, billTime, "
                                              "extend2, combine, merchantId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {i, 1 + i % 3, tid, 1 + i % 2, 0.37 * i,
                                QDateTime(QDate(2023 + i % 2, 1 + i % 12, 28), QTime(12, 0)).toMSecsSinceEpoch(),
                                i % 10 == 1 ? SqlValue(QStringLiteral("1")) : SqlValue(),
                                i % 15 == 0 ? SqlValue(QStringLiteral("%1,%2").arg(i).arg(i - 1)) : SqlValue(),
                                i % 4 == 0 ? SqlValue() : SqlValue(qint64(1 + i % 3))});
                }
            });
        }
        std::unique_ptr<AppDatabase> opened = AppDatabase::open(path, appMigrations(), nullptr);
        SqlConnection &db = opened->database();
        EXPECT_EQ(db.userVersion(), kSchemaVersion);
        ASSERT_TRUE(KeptSchema::present(db, BillMerchantSums::figures()));
        // The listed bills with a refund link or heading a combined payment
        // are read one by one through the index, the rest summed.
        const qint64 listed = number(db,
                                     QStringLiteral("SELECT count(*) AS n FROM bill_record WHERE merchantId IS "
                                                    "NOT NULL AND tid NOT IN (506, 507)"));
        const qint64 outside
            = number(db,
                     QStringLiteral("SELECT count(*) AS n FROM bill_record WHERE merchantId IS NOT NULL AND tid "
                                    "NOT IN (506, 507) AND ")
                         + BillMerchantSums::outsideSql(QString()));
        EXPECT_GT(outside, 10);
        EXPECT_EQ(number(db, QStringLiteral("SELECT sum(bills) AS n FROM bill_merchant_sum")), listed - outside);
        qint64 read = 0;
        for (const qint64 merchant : {1, 2, 3}) {
            read += qint64(db.rawQuery(BillMerchantSums::outsideBillsSql().replace(QStringLiteral("?1"),
                                                                                   QString::number(merchant)))
                               .size());
        }
        EXPECT_EQ(read, outside);
        const auto [kept, rebuilt] = keptAndRebuiltSums(db);
        EXPECT_EQ(kept, rebuilt);
        opened.reset();
        removeDatabaseFile(path);
    }
}

} // namespace
