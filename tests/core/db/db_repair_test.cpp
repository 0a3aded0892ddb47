// Repairing the data of an open database in place, and emptying it.
#include "support/db_test_access.h"
#include "support/test_database.h"

#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/db_repair.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"

#include <gtest/gtest.h>

namespace {

// Runs the repair and the emptying of an open database over small hand-written data sets, then
// reads the tables back with plain SQL. The fixture's helpers carry the usual path: bills()
// inserts rows, fix() repairs them over the same connection, and bill() or rows() fetch what is
// left to compare. Tests in the anonymous namespace call DBRepair directly and hand it options or
// a seed function; the last two go through DB::instance(), which is given no arguments. Data must
// be in place before the repair runs, since each expectation compares the tables after it with the
// rows put in.
class DBRepairTest : public FreshDatabaseTest
{
protected:
    SqlConnection &db() const { return database().database(); }

    void bills(const QString &values)
    {
        // The text is appended to the SQL as it stands, so each tuple must give eleven values in
        // exactly this column order. Columns not named here take the table's defaults, which is
        // why currencyAmount is set by a separate UPDATE where it matters.
        db().execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, extend2, refundAmount, "
                                    "combine, canReimbursement, members, tags) VALUES ")
                     + values);
    }

    std::optional<QString> fix(const DBRepair::FixOptions &options = {})
    {
        // An empty optional means the repair went through; otherwise the optional holds the error
        // text. The default options carry neither a refund callback nor foreign currencies.
        return DBRepair::fixDatabase(db(), database().changeListener(), options);
    }

    SqlRow bill(qint64 rid)
    {
        // The row must exist, because first() is taken without checking for an empty result.
        return db().rawQuery(QStringLiteral("SELECT * FROM bill_record WHERE rid=?"), {rid}).first();
    }

    QList<QList<SqlValue>> rows(const QString &sql)
    {
        QList<QList<SqlValue>> result;
        // Values keep the column order of the SELECT and rows keep the query's order, so a query
        // that can return several rows needs an ORDER BY to compare reliably.
        for (const SqlRow &row : db().rawQuery(sql)) {
            QList<SqlValue> values;
            for (int i = 0; i < row.columnCount(); ++i)
                values.append(row.at(i));
            result.append(values);
        }
        return result;
    }
};

// Bill 1's text '3,x,0,5,3' yields links to 3 and 5 only: x is no number, 0 is no tag id, and the
// second 3 adds nothing. Bill 2's empty text yields no link, and the old link of bill 99
// disappears because the table is rebuilt from the texts.
TEST_F(DBRepairTest, RebuildsTagLinksFromTheTagTextsAndIgnoresRepeatedTags)
{
    db().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (99, 1)"));
    bills(QStringLiteral("(1, 1, 5, 2, 1, NULL, NULL, NULL, NULL, NULL, '3,x,0,5,3'), "
                         "(2, 1, 5, 2, 1, NULL, NULL, NULL, NULL, NULL, '')"));
    EXPECT_EQ(fix(), std::nullopt);
    EXPECT_EQ(rows(QStringLiteral("SELECT billId, tagId FROM bill_tag_rel ORDER BY tagId")),
              (QList<QList<SqlValue>> {{1, 3}, {1, 5}}));
}

// The rebuild must not run when there is no tag text to build from, or it would wipe links that
// exist only in the relation table. Here the sole bill has NULL tags, so even the link of the
// absent bill 99 stays.
TEST_F(DBRepairTest, KeepsTagLinksWhenNoBillHasATagText)
{
    db().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (99, 1)"));
    bills(QStringLiteral("(1, 1, 5, 2, 1, NULL, NULL, NULL, NULL, NULL, NULL)"));
    EXPECT_EQ(fix(), std::nullopt);
    EXPECT_EQ(rows(QStringLiteral("SELECT billId, tagId FROM bill_tag_rel")), (QList<QList<SqlValue>> {{99, 1}}));
}

TEST_F(DBRepairTest, MovesBillsWithoutABookToTheDefaultBook)
{
    // Both ways of having no book are covered, 0 and NULL; each ends up in book 1.
    bills(QStringLiteral("(1, 0, 5, 2, 1, NULL, NULL, NULL, NULL, NULL, NULL), "
                         "(2, NULL, 5, 2, 1, NULL, NULL, NULL, NULL, NULL, NULL)"));
    EXPECT_EQ(fix(), std::nullopt);
    EXPECT_EQ(bill(1).integer(QStringLiteral("bid")), 1);
    EXPECT_EQ(bill(2).integer(QStringLiteral("bid")), 1);
}

// A refund link holds only if both sides name each other. Bill 1 lists 12 and 40, but 40 points to
// 7, so just 12 remains. Bill 4 lists 15, which points to 99, so its list becomes NULL. Refund 13
// turns from type 506 into 507 because its origin, bill 2, has canReimbursement set.
TEST_F(DBRepairTest, RepairsRefundLinksAndAsksForTheAmountsOfChangedBills)
{
    bills(QStringLiteral(
        "(1, 1, 5, 2, 100, '12,40', 80, NULL, NULL, NULL, NULL), (12, 1, 506, 1, 80, '1', 80, NULL, NULL, NULL, NULL),"
        "(40, 1, 506, 1, 20, '7', 20, NULL, NULL, NULL, NULL),"
        "(2, 1, 5, 2, 50, '13', 30, NULL, 1, NULL, NULL), (13, 1, 506, 1, 30, '2', 30, NULL, NULL, NULL, NULL),"
        "(3, 1, 5, 2, 50, '14', 30, NULL, NULL, NULL, NULL), (14, 1, 506, 1, 30, '3', 30, NULL, NULL, NULL, NULL),"
        "(4, 1, 5, 2, 50, '15', 9, NULL, NULL, NULL, NULL), (15, 1, 506, 1, 30, '99', 30, NULL, NULL, NULL, NULL)"));
    QList<qint64> asked;
    DBRepair::FixOptions options;
    // The callback only records the ids it is given and recalculates nothing, so the test sees
    // which bills the repair asks about. Bill 1 is among them although its 80 still equals refund
    // 12's amount: losing a link is enough.
    options.recalculateRefundAmounts = [&](SqlConnection &, const QList<qint64> &rids) { asked = rids; };
    EXPECT_EQ(fix(options), std::nullopt);
    EXPECT_EQ(bill(1).text(QStringLiteral("extend2")), QStringLiteral("12"));
    EXPECT_EQ(bill(13).integer(QStringLiteral("tid")), 507);
    EXPECT_FALSE(bill(4).optText(QStringLiteral("extend2")));
    // Bills 2 and 3 agree with their refund bills (a changed type alone
    // moves no amount) and are left alone.
    EXPECT_EQ(asked, (QList<qint64> {1, 4}));
}

// Neither bill has a refund link, yet both carry a refundAmount of 5. Bill 1 loses it, while bill
// 2 keeps it because its combine value marks it as part of another payment.
TEST_F(DBRepairTest, ClearsStaleRefundAmountsButNotThoseOfSubBills)
{
    bills(QStringLiteral("(1, 1, 5, 2, 10, NULL, 5, NULL, NULL, NULL, NULL), "
                         "(2, 1, 5, 2, 10, NULL, 5, '2', NULL, NULL, NULL)"));
    EXPECT_EQ(fix(), std::nullopt);
    EXPECT_FALSE(bill(1).optReal(QStringLiteral("refundAmount")));
    EXPECT_EQ(bill(2).optReal(QStringLiteral("refundAmount")), 5.0);
}

TEST_F(DBRepairTest, GivesACombinedPaymentWithOneMemberTheWholeTotal)
{
    // Bill 1 combines itself with bills 2 and 3, so its total is 10 + 20.25 + 30 = 60.25. Its
    // members text names only member 4, who therefore gets all of it.
    bills(QStringLiteral("(1, 1, 5, 2, 10, NULL, NULL, '1,2,3', NULL, '4', NULL), "
                         "(2, 1, 5, 2, 20.25, NULL, NULL, '1', NULL, '4', NULL), "
                         "(3, 1, 5, 2, 30, NULL, NULL, '1', NULL, NULL, NULL)"));
    // These rows sit on the sub-bills and are replaced by a single row on bill 1. Member 8 drops
    // out, since the members text on bill 1 decides when there is one.
    db().execute(QStringLiteral("INSERT INTO bill_member_rel VALUES (2, 4, 20.25), (3, 8, 30)"));
    EXPECT_EQ(fix(), std::nullopt);
    EXPECT_EQ(bill(1).text(QStringLiteral("members")), QStringLiteral("4"));
    EXPECT_FALSE(bill(2).optText(QStringLiteral("members")));
    EXPECT_FALSE(bill(3).optText(QStringLiteral("members")));
    EXPECT_EQ(rows(QStringLiteral("SELECT billId, memberId, amount FROM bill_member_rel")),
              (QList<QList<SqlValue>> {{1, 4, 60.25}}));
}

// With no members text, the shares come from the relation rows of the combined bills. Those add up
// to 15 + 45.5 = 60.5, while the bills total 60.25. Member 4 keeps 45.5 and the last one, member
// 9, takes the remainder, 60.25 - 45.5 = 14.75, so that the shares match the total exactly.
TEST_F(DBRepairTest, SplitsACombinedPaymentByItsRelationRowsWhenItHasNoMembersText)
{
    bills(QStringLiteral("(1, 1, 5, 2, 10, NULL, NULL, '1,2,3', NULL, NULL, NULL), "
                         "(2, 1, 5, 2, 20.25, NULL, NULL, '1', NULL, NULL, NULL), "
                         "(3, 1, 5, 2, 30, NULL, NULL, '1', NULL, NULL, NULL)"));
    db().execute(QStringLiteral("INSERT INTO bill_member_rel VALUES (2, 9, 15), (3, 4, 45.5)"));
    EXPECT_EQ(fix(), std::nullopt);
    const std::optional<BillMembers> split
        = BillMembersConverter::instance().decode(bill(1).optText(QStringLiteral("members")));
    // The checks below dereference the optional, so a text that does not decode has to end the
    // test here.
    ASSERT_TRUE(split);
    EXPECT_EQ(split->calcType, 2);
    EXPECT_EQ(split->total, 60.25);
    ASSERT_EQ(split->members.size(), 2);
    EXPECT_EQ(split->members[0].mid, 4);
    EXPECT_EQ(split->members[0].amount, 45.5);
    EXPECT_EQ(split->members[1].mid, 9);
    EXPECT_EQ(split->members[1].amount, 14.75);
    EXPECT_EQ(rows(QStringLiteral("SELECT billId, memberId, amount FROM bill_member_rel ORDER BY memberId")),
              (QList<QList<SqlValue>> {{1, 4, 45.5}, {1, 9, 14.75}}));
}

TEST_F(DBRepairTest, TakesTheConvertedAmountOnlyWithForeignCurrenciesOn)
{
    bills(QStringLiteral("(1, 1, 5, 2, 3, NULL, NULL, NULL, NULL, NULL, NULL)"));
    db().execute(QStringLiteral("UPDATE bill_record SET currencyAmount=8 WHERE rid=1"));
    // The first run has currencies off and must keep 3, which leaves the same row ready for the
    // second run to turn into 8.
    EXPECT_EQ(fix(), std::nullopt);
    EXPECT_EQ(bill(1).real(QStringLiteral("amount")), 3.0);
    DBRepair::FixOptions options;
    options.currencyEnable = true;
    EXPECT_EQ(fix(options), std::nullopt);
    EXPECT_EQ(bill(1).real(QStringLiteral("amount")), 8.0);
}

// The missing budget table makes the repair fail. Book 0 would become book 1 in a successful run,
// so reading 0 back shows that the failure kept no partial result. The error arrives as a return
// value that names the table, not as an exception.
TEST_F(DBRepairTest, AFailureLeavesEveryTableAsItWasAndIsReturned)
{
    db().execute(QStringLiteral("UPDATE bill_type SET fatherTid=tid WHERE tid=(SELECT MIN(tid) FROM bill_type)"));
    bills(QStringLiteral("(1, 0, 5, 2, 1, NULL, NULL, NULL, NULL, NULL, '3')"));
    db().execute(QStringLiteral("DROP TABLE budget"));
    const QList<QList<SqlValue>> types = rows(QStringLiteral("SELECT * FROM bill_type ORDER BY tid"));
    const std::optional<QString> error = fix();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("budget")));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM bill_type ORDER BY tid")), types);
    EXPECT_EQ(bill(1).integer(QStringLiteral("bid")), 0);
}

TEST_F(DBRepairTest, CleaningEmptiesEveryTableIncludingAssetLogsThenSeeds)
{
    // Counted before anything is emptied, so the later comparison is with the seed this database
    // started from.
    const qint64 seededTypes
        = db().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_type")).first().integer(QStringLiteral("n"));
    bills(QStringLiteral("(1, 1, 5, 2, 1, NULL, NULL, NULL, NULL, NULL, NULL)"));
    db().execute(QStringLiteral("INSERT INTO asset_log (aid, type) VALUES (1, 1)"));
    db().execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (7, 'extra')"));
    bool seeded = false;
    // The seed function gets the connection once the tables are already empty, which the loop
    // checks from inside the callback. Seeding any earlier could collide with old rows or have its
    // own rows deleted.
    DBRepair::cleanDatabase(db(), [&](SqlConnection &connection) {
        for (const char *table : {"bill_record", "asset_log", "bill_book", "bill_type", "cash_group"})
            EXPECT_EQ(connection.rawQuery(QStringLiteral("SELECT 1 FROM %1").arg(QString::fromLatin1(table))).size(), 0)
                << table;
        DBTestAccess::insertDefault();
        seeded = true;
    });
    EXPECT_TRUE(seeded);
    // Only the seeded book 1 is left, so the added book 7 is gone.
    EXPECT_EQ(rows(QStringLiteral("SELECT bid FROM bill_book")), (QList<QList<SqlValue>> {{1}}));
    EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_type")).first().integer(QStringLiteral("n")),
              seededTypes);
    EXPECT_TRUE(db().rawQuery(QStringLiteral("SELECT 1 FROM asset_log")).isEmpty());
}

// The exception thrown by the seed function passes through to the caller, and the deletions made
// before it are undone: bill 1 still has its amount of 1.
TEST_F(DBRepairTest, AFailedSeedLeavesTheDataInPlace)
{
    bills(QStringLiteral("(1, 1, 5, 2, 1, NULL, NULL, NULL, NULL, NULL, NULL)"));
    EXPECT_THROW(DBRepair::cleanDatabase(db(), [](SqlConnection &) { throw StateError(QStringLiteral("no seed")); }),
                 StateError);
    EXPECT_EQ(bill(1).real(QStringLiteral("amount")), 1.0);
}

} // namespace

// The link between bills 1 and 12 is intact on both sides and only the amount disagrees. The
// stored 80 becomes 30, the amount of the one refund, without the caller supplying a
// recalculation.
TEST_F(DBRepairTest, FixDBRecomputesTheRefundedAmountOfAnOriginFromItsRefunds)
{
    bills(QStringLiteral("(1, 1, 5, 2, 100, '12', 80, NULL, NULL, NULL, NULL), "
                         "(12, 1, 506, 1, 30, '1', 30, NULL, NULL, NULL, NULL)"));
    EXPECT_EQ(DB::instance().fixDB(), std::nullopt);
    EXPECT_EQ(bill(1).optReal(QStringLiteral("refundAmount")), 30.0);
}

// Unlike the direct cleanDatabase tests, no seed function is passed here, so the 128 types must
// come from the seeding that cleanDB does itself.
TEST_F(DBRepairTest, CleanDBEmptiesEveryTableAndSeedsAgain)
{
    bills(QStringLiteral("(1, 1, 5, 2, 100, NULL, NULL, NULL, NULL, NULL, NULL)"));
    db().execute(QStringLiteral("INSERT INTO asset_log (aid, type, remark) VALUES (1, 1, 'x')"));
    DB::instance().cleanDB();
    EXPECT_EQ(
        db().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record")).first().integer(QStringLiteral("n")), 0);
    EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM asset_log")).first().integer(QStringLiteral("n")),
              0);
    EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_type")).first().integer(QStringLiteral("n")),
              128);
}
