// An upgrade of a file of the version before the members' month figures
// fills them from every share of its bills, as a fill would.
#include "support/kept_sums.h"
#include "support/migration_fixture.h"
#include "support/test_database.h"

#include "core/db/app_database.h"
#include "core/db/bill_member_sums.h"
#include "core/db/migrations.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(MemberSumsMigration, AnUpgradeFillsTheMembersFiguresFromEveryShare)
{
    const QString path = QDir::home().filePath(QStringLiteral("member-sums-fixture.db"));
    removeDatabaseFile(path);
    {
        SqlConnection db(path);
        // The version before the members' month figures.
        MigrationFixture::createSchema(db, 52);
        db.transaction([&] {
            for (int i = 1; i <= 200; ++i) {
                db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, billTime, extend2) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {i, 1 + i % 3, 10 + i % 4, 1 + i % 2, 0.37 * i,
                            QDateTime(QDate(2023 + i % 2, 1 + i % 12, 28), QTime(12, 0)).toMSecsSinceEpoch(),
                            i % 10 == 1 ? SqlValue(QStringLiteral("1")) : SqlValue()});
                db.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?, ?, ?)"),
                           {i, 1 + i % 3, 0.185 * i});
            }
        });
    }
    std::unique_ptr<AppDatabase> opened = AppDatabase::open(path, appMigrations(), nullptr);
    SqlConnection &db = opened->database();
    EXPECT_EQ(db.userVersion(), kSchemaVersion);
    ASSERT_TRUE(KeptSchema::present(db, BillMemberSums::figures()));
    // The expenses with a refund link are read one by one, the rest summed.
    EXPECT_EQ(db.rawQuery(QStringLiteral("SELECT sum(bills) AS n FROM bill_member_month_sum"))
                  .first()
                  .integer(QStringLiteral("n")),
              180);
    EXPECT_EQ(db.rawQuery(QStringLiteral("SELECT count(*) AS n FROM bill_member_outside"))
                  .first()
                  .integer(QStringLiteral("n")),
              20);
    const auto [kept, rebuilt] = keptAndRebuiltSums(db);
    EXPECT_EQ(kept, rebuilt);
    opened.reset();
    removeDatabaseFile(path);
}

} // namespace
