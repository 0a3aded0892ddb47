// Files of older schema versions, filled with rows that each step rewrites,
// brought to the current version and read back row by row.
#include "support/migration_fixture.h"

#include "core/db/app_database.h"
#include "core/db/migrations.h"
#include "core/db/migrations/migration_support.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Checks that databases of older schema versions survive the upgrade, with rows chosen to hit the
// rewriting rules of single steps. A test writes a file with writeFixture, opens it through
// upgrade, which runs the migrations, and then reads rows back with one, count and refundOf. These
// helpers share a single file path, so the fixture must be complete and its connection gone before
// the upgrade starts, and tests cannot run side by side on the same home directory. Expected
// values show the result after the remaining steps have run, not the state right after one step.
QString fixturePath()
{
    // The path depends on the home directory alone, so a test finds the file of the test before it
    // unless that file is removed first.
    return QDir::home().filePath(QStringLiteral("fixture.db"));
}

// Builds a file as a program of the given schema version would have left it. The fill callback may
// only use tables and columns which that version has. The connection is local and ends with this
// function, so the upgrade later opens the file anew.
void writeFixture(int version, const std::function<void(SqlConnection &)> &fill)
{
    // Without this, tables and rows of the previous test would still be in the shared file when
    // the schema is created.
    removeDatabaseFile(fixturePath());
    SqlConnection db(fixturePath());
    MigrationFixture::createSchema(db, version);
    // The rows go in as one transaction, after the schema exists, because the inserts need its
    // tables.
    db.transaction([&] { fill(db); });
}

// Runs the real step list on the fixture file. The caller owns the result and has to keep it for
// as long as it uses the reference from database(). An exception from a step passes through to the
// test.
std::unique_ptr<AppDatabase> upgrade()
{
    return AppDatabase::open(fixturePath(), appMigrations(), nullptr);
}

// Reads a row that must exist exactly once. Zero rows and several rows both throw, so a bill
// deleted by a step ends the test with the SQL text instead of passing as an empty value.
SqlRow one(SqlConnection &db, const QString &sql, const SqlArgs &args = {})
{
    const QList<SqlRow> rows = db.rawQuery(sql, args);
    if (rows.size() != 1)
        throw std::runtime_error(("expected one row: " + sql).toStdString());
    return rows.first();
}

qint64 count(SqlConnection &db, const QString &table)
{
    // SQL cannot bind a table name as a parameter, so it is put into the text; callers pass fixed
    // names. The aggregate gives one row even for an empty table, which satisfies one().
    return one(db, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).integer(QStringLiteral("n"));
}

// Keeps NULL apart from 0: nullopt means that no refund was ever set, 0.0 that a step looked and
// found none. A missing bill throws in one().
std::optional<double> refundOf(SqlConnection &db, qint64 rid)
{
    return one(db, QStringLiteral("SELECT refundAmount FROM bill_record WHERE rid=?"), {rid})
        .optReal(QStringLiteral("refundAmount"));
}

// Every table and column of a new file is there, whatever the start.
void expectCurrentSchema(SqlConnection &db)
{
    // Takes the column names out of the CREATE statement, so a new column is checked without a
    // change here. Only names in backquotes followed by one of these three types are found; a
    // column written in another way would go unchecked.
    static const QRegularExpression columnPattern(QStringLiteral("`(\\w+)` (INTEGER|TEXT|REAL)"));
    for (const TableDefinition &table : tableDefinitions()) {
        // A failed ASSERT leaves only this helper, not the test that called it. It stops here
        // because looking for columns of a missing table would just repeat the failure.
        ASSERT_TRUE(MigrationSupport::hasTable(db, table.name)) << table.name.toStdString();
        for (const QRegularExpressionMatch &match : columnPattern.globalMatch(table.createSql))
            EXPECT_TRUE(MigrationSupport::hasColumn(db, table.name, match.captured(1)))
                << table.name.toStdString() << "." << match.captured(1).toStdString();
    }
    EXPECT_EQ(db.userVersion(), kSchemaVersion);
    // SQLite answers with the single row "ok" for a sound file. Several problems come back as
    // several rows, on which one() throws.
    EXPECT_EQ(one(db, QStringLiteral("PRAGMA integrity_check")).at(0), SqlValue(QStringLiteral("ok")));
}

// The parameter is the schema version at which the file starts.
class MigrationStepsTest : public ::testing::TestWithParam<int>
{
};

TEST_P(MigrationStepsTest, EveryVersionReachesTheCurrentSchema)
{
    // The inserts name only columns that exist from version 1 on, because the same callback fills
    // the file for each start version.
    writeFixture(GetParam(), [](SqlConnection &db) {
        db.execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (1, 'book')"));
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount) VALUES (1, 1, 3, 2, 9.5)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    expectCurrentSchema(db);
    // 9.5 has an exact binary form, so the comparison needs no tolerance.
    EXPECT_EQ(one(db, QStringLiteral("SELECT amount FROM bill_record WHERE rid=1")).real(QStringLiteral("amount")),
              9.5);
    // The table must be gone from each start version, and expectCurrentSchema would not notice it,
    // since that looks for missing tables and not for surplus ones.
    EXPECT_FALSE(MigrationSupport::hasTable(db, QStringLiteral("bill_type_budget")));
}

// 18 is in this list although no step starts there, so the run also has to get a file across that
// gap.
INSTANTIATE_TEST_SUITE_P(Versions, MigrationStepsTest,
                         ::testing::Values(1, 5, 12, 17, 18, 22, 24, 25, 27, 33, 34, 39, 50));

// Follows a file through the whole chain. The rows come in pairs of a case that a rule changes and
// a near case that it must leave alone, such as bills 4 and 5 or types 7 and 8.
TEST(MigrationFromVersion1, RewritesTypesBooksAndBillsOfTheEarlySteps)
{
    writeFixture(1, [](SqlConnection &db) {
        db.execute(QStringLiteral("INSERT INTO bill_book (bid, name, types) VALUES (1, 'book', '1,2')"));
        // Type 7 is marked with del 1 and ends at 2. Type 500 has del 0 and ends at 2 as well,
        // while type 8, also with del 0, keeps it; so the number of the type matters and not just
        // its old mark.
        db.execute(QStringLiteral("INSERT INTO bill_type (tid, name, icon, income, del) VALUES (7, 'a', "
                                  "'http://x/a.png', 2, 1), (500, 'b', 'b', 2, 0), (8, 'c', 'c.png', 2, 0)"));
        // Type 48 becomes 505 and type 208 becomes 506. Bill 3 has book 0 and moves to book 1.
        // Bill 4 lacks both type and amount and is dropped; bill 5 lacks only the amount and
        // stays.
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount) VALUES (1, 1, 48, 2, 1), "
                                  "(2, 1, 208, 1, 2), (3, 0, 5, 2, 3), (4, 1, NULL, 2, NULL), (5, 1, 5, 2, NULL)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    expectCurrentSchema(db);
    for (const char *column : {"reimursemenRid", "memberId"})
        EXPECT_TRUE(MigrationSupport::hasColumn(db, QStringLiteral("bill_record"), QString::fromLatin1(column)));
    EXPECT_TRUE(MigrationSupport::hasColumn(db, QStringLiteral("loan"), QStringLiteral("backAmount")));
    EXPECT_TRUE(MigrationSupport::hasColumn(db, QStringLiteral("cash"), QStringLiteral("alias")));
    // Upgraded files accept NULL where a new file would not.
    db.execute(QStringLiteral("INSERT INTO cash (name, ctid, amount, reckon, isCredit) VALUES ('c', 1, 0, 0, NULL)"));
    db.execute(QStringLiteral("INSERT INTO template_bill (bill, state, immediately) VALUES ('{}', 1, NULL)"));

    const QList<SqlRow> bills = db.rawQuery(QStringLiteral("SELECT rid, bid, tid FROM bill_record ORDER BY rid"));
    // An ASSERT, because the indexes below would run past the end of a shorter list.
    ASSERT_EQ(bills.size(), 4); // the bill with neither type nor amount is gone
    EXPECT_EQ(bills[0].integer(QStringLiteral("tid")), 505);
    EXPECT_EQ(bills[1].integer(QStringLiteral("tid")), 506);
    EXPECT_EQ(bills[2].integer(QStringLiteral("bid")), 1);
    // With bill 4 gone, the fourth row is bill 5, which shows that a missing amount alone does not
    // delete a bill.
    EXPECT_EQ(bills[3].integer(QStringLiteral("rid")), 5);
    // The list '1,2' is cleared to NULL, not kept or turned into an empty text.
    EXPECT_FALSE(one(db, QStringLiteral("SELECT types FROM bill_book WHERE bid=1")).optText(QStringLiteral("types")));
    EXPECT_EQ(one(db, QStringLiteral("SELECT del FROM bill_type WHERE tid=7")).integer(QStringLiteral("del")), 2);
    EXPECT_EQ(one(db, QStringLiteral("SELECT del FROM bill_type WHERE tid=500")).integer(QStringLiteral("del")), 2);
    EXPECT_EQ(one(db, QStringLiteral("SELECT del FROM bill_type WHERE tid=8")).integer(QStringLiteral("del")), 0);
    EXPECT_EQ(one(db, QStringLiteral("SELECT icon FROM bill_type WHERE tid=7")).text(QStringLiteral("icon")),
              QStringLiteral("http://x/a.webp"));
    // The fixture inserts no type 512, so this row comes from a step.
    EXPECT_EQ(one(db, QStringLiteral("SELECT name, income FROM bill_type WHERE tid=512")).text(QStringLiteral("name")),
              QStringLiteral("借款"));
    // The system types of the later steps are there.
    EXPECT_EQ(one(db, QStringLiteral("SELECT income FROM bill_type WHERE tid=499")).integer(QStringLiteral("income")),
              5);
    EXPECT_EQ(one(db, QStringLiteral("SELECT income FROM bill_type WHERE tid=498")).integer(QStringLiteral("income")),
              3);
}

// Covers two rewrites: bills with only a target account, and loans whose name column changes from
// a person's name to the id of a contact row.
TEST(MigrationFromVersion12, MovesAccountsAndTurnsLoanNamesIntoContacts)
{
    writeFixture(12, [](SqlConnection &db) {
        db.execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (1, 'book')"));
        db.execute(QStringLiteral("INSERT INTO bill_type_budget (tid, timeType, budget) VALUES (1, 1, 5)"));
        // Bill 1 is an expense (income 2) with only toCid set, so 4 moves to cid and toCid becomes
        // NULL. Bill 2 is a transfer (income 3) with both accounts and keeps them. Bill 3 is a
        // transfer without cid and cannot be completed.
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, cid, toCid) VALUES "
                                  "(1, 0, 5, 2, 10, NULL, 4), (2, 1, 5, 3, 20, 1, 2), (3, 1, 5, 3, 30, NULL, 2)"));
        // Loans 1 and 3 share the name X, so three loans must give two contacts. State 4 on loan 1
        // is there to be seen again in sort.
        db.execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, state) VALUES "
                                  "(1, 'X', 1, 10, 0, 4), (2, 'Y', 1, 10, 0, 0), (3, 'X', 1, 10, 0, 0)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    const SqlRow moved = one(db, QStringLiteral("SELECT bid, cid, toCid FROM bill_record WHERE rid=1"));
    EXPECT_EQ(moved.integer(QStringLiteral("bid")), 1);
    EXPECT_EQ(moved.integer(QStringLiteral("cid")), 4);
    EXPECT_FALSE(moved.optInteger(QStringLiteral("toCid")));
    const SqlRow transfer = one(db, QStringLiteral("SELECT cid, toCid, tid FROM bill_record WHERE rid=2"));
    EXPECT_EQ(transfer.integer(QStringLiteral("cid")), 1);
    EXPECT_EQ(transfer.integer(QStringLiteral("toCid")), 2);
    // Transfers lose their own type, here 5, and take 497.
    EXPECT_EQ(transfer.integer(QStringLiteral("tid")), 497);
    EXPECT_EQ(count(db, QStringLiteral("bill_record")), 2); // the transfer without an account is gone

    const QList<SqlRow> contacts
        = db.rawQuery(QStringLiteral("SELECT cmgid, type, name FROM common_group ORDER BY cmgid"));
    ASSERT_EQ(contacts.size(), 2);
    // The order by cmgid relies on contacts being created in the order in which their names first
    // occur: X, then Y.
    EXPECT_EQ(contacts[0].text(QStringLiteral("name")), QStringLiteral("X"));
    EXPECT_EQ(contacts[0].integer(QStringLiteral("type")), 2);
    // loan.name is a text column that now holds the contact's id, so the ids are turned into text
    // before the comparison.
    const QString x = QString::number(contacts[0].integer(QStringLiteral("cmgid")));
    const QString y = QString::number(contacts[1].integer(QStringLiteral("cmgid")));
    const QList<SqlRow> loans = db.rawQuery(QStringLiteral("SELECT name, state, sort FROM loan ORDER BY lid"));
    ASSERT_EQ(loans.size(), 3);
    EXPECT_EQ(loans[0].text(QStringLiteral("name")), x);
    EXPECT_EQ(loans[1].text(QStringLiteral("name")), y);
    EXPECT_EQ(loans[2].text(QStringLiteral("name")), x);
    // Without bills a loan is settled; its former state is kept as its sort.
    EXPECT_EQ(loans[0].integer(QStringLiteral("state")), 1);
    EXPECT_EQ(loans[0].integer(QStringLiteral("sort")), 4);
}

// SQLite refuses to add a column that exists already, so the step has to look at each column by
// itself. The 0.5 in discount shows that the existing column is kept with its data rather than
// built again.
TEST(MigrationFromVersion17, AddsTheCurrencyColumnsEvenWhenOneExists)
{
    writeFixture(17, [](SqlConnection &db) {
        // A file where an interrupted older build had added one column already.
        db.execute(QStringLiteral("ALTER TABLE bill_record ADD COLUMN discount REAL"));
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, discount) VALUES "
                                  "(1, 1, 5, 2, 10, 0.5)"));
        db.execute(QStringLiteral("INSERT INTO bill_type (tid, name, icon, income, del) VALUES (9, 'a', "
                                  "'http://x/a.png', 2, 0)"));
        // Both parts of the image path change: the folder assets_icons becomes assets and the
        // ending .png becomes .webp.
        db.execute(QStringLiteral("INSERT INTO saving_bank (name, image, type, startMoney, records) VALUES ('s', "
                                  "'assets_icons/pig.png', 1, 0, '[]')"));
        db.execute(QStringLiteral("INSERT INTO tag (tagId, type, name) VALUES (1, 1, 't')"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    expectCurrentSchema(db);
    EXPECT_EQ(one(db, QStringLiteral("SELECT discount FROM bill_record WHERE rid=1")).real(QStringLiteral("discount")),
              0.5);
    EXPECT_EQ(one(db, QStringLiteral("SELECT icon FROM bill_type WHERE tid=9")).text(QStringLiteral("icon")),
              QStringLiteral("http://x/a.webp"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT image FROM saving_bank")).text(QStringLiteral("image")),
              QStringLiteral("assets/pig.webp"));
    // The tag was written without a father, and the upgrade gives it 0 instead of NULL.
    EXPECT_EQ(one(db, QStringLiteral("SELECT father FROM tag")).integer(QStringLiteral("father")), 0);
}

// Looks at the steps after 18, where the two ends of a refund are joined through extend2, which
// holds the ids of the bills on the other side.
TEST(MigrationFromVersion18, TurnsExpensesWithTwoAccountsIntoTransfersAndSetsRefunds)
{
    writeFixture(18, [](SqlConnection &db) {
        // The income values of the two types trade places: 510 goes from 2 to 1 and 511 from 1 to
        // 2.
        db.execute(QStringLiteral("INSERT INTO bill_type (tid, name, icon, income, del) VALUES (510, 'o', 'o', 2, 2), "
                                  "(511, 'o', 'o', 1, 2)"));
        // Bills 12 and 20 name each other. Bill 21 names two bills. Bill 30 is an expense with two
        // accounts, and bill 31 is a transfer that lacks its source account.
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, cid, toCid, extend2) VALUES "
                                  "(12, 1, 5, 2, 30, 1, NULL, '20'), (20, 1, 506, 1, 50, 1, NULL, '12'), (21, 1, 506, "
                                  "1, 50, 1, NULL, '12,13'),"
                                  "(30, 1, 5, 2, 8, 1, 2, NULL), (31, 1, 5, 3, 8, NULL, 2, NULL)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    EXPECT_EQ(one(db, QStringLiteral("SELECT income FROM bill_type WHERE tid=510")).integer(QStringLiteral("income")),
              1);
    EXPECT_EQ(one(db, QStringLiteral("SELECT income FROM bill_type WHERE tid=511")).integer(QStringLiteral("income")),
              2);
    // The refund bill is worth 50, but the expense it names only 30, so the smaller amount counts.
    EXPECT_EQ(refundOf(db, 20), 30.0);
    // With '12,13' the refund cannot be given to a single expense, and the amount stays NULL.
    EXPECT_EQ(refundOf(db, 21), std::nullopt);
    // 19→20 gives the expense the 50 of its refund bill; 22→23 caps it at its own 30.
    EXPECT_EQ(refundOf(db, 12), 30.0);
    const SqlRow transfer = one(db, QStringLiteral("SELECT income, tid FROM bill_record WHERE rid=30"));
    EXPECT_EQ(transfer.integer(QStringLiteral("income")), 3);
    EXPECT_EQ(transfer.integer(QStringLiteral("tid")), 497);
    // Five bills went in. The four read above are still there, so the missing one is bill 31.
    EXPECT_EQ(count(db, QStringLiteral("bill_record")), 4);
}

// The expense is used up along its extend2 list. Of 100, bill 12 takes its full 80; for bill 13
// only 20 of its 50 are left; the expense itself gets the sum, 100.
TEST(MigrationFromVersion22, SpreadsAnExpenseOverItsRefundBillsInOrder)
{
    writeFixture(22, [](SqlConnection &db) {
        // The list '12, 99,13' has a blank and an id without a bill. Neither may end the walk, or
        // bill 13 would not get its share.
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, extend2) VALUES "
                                  "(1, 1, 5, 2, 100, '12, 99,13'), (12, 1, 506, 1, 80, '1'), (13, 1, 506, 1, 50, '1'),"
                                  "(14, 1, 5, 2, 40, 'x')"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    EXPECT_EQ(refundOf(db, 12), 80.0);
    EXPECT_EQ(refundOf(db, 13), 20.0);
    EXPECT_EQ(refundOf(db, 1), 100.0);
    EXPECT_EQ(refundOf(db, 14), 0.0); // its extend2 names no bill
    // The new type 512 is a top-level row with fatherTid 0, not NULL.
    EXPECT_EQ(
        one(db, QStringLiteral("SELECT fatherTid FROM bill_type WHERE tid=512")).integer(QStringLiteral("fatherTid")),
        0);
}

// A type 512 that is already in the file ends that step's work early. Its refunds are then not
// computed, yet the file must still reach the current version.
TEST(MigrationFromVersion22, AnExistingType512SkipsTheRestOfItsStep)
{
    writeFixture(22, [](SqlConnection &db) {
        db.execute(
            QStringLiteral("INSERT INTO bill_type (tid, name, icon, income, del) VALUES (512, 'mine', 'm', 2, 2)"));
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, extend2) VALUES "
                                  "(1, 1, 5, 2, 100, '12'), (12, 1, 506, 1, 80, '1')"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    EXPECT_EQ(one(db, QStringLiteral("SELECT name FROM bill_type WHERE tid=512")).text(QStringLiteral("name")),
              QStringLiteral("mine"));
    // By the rule of the previous test bill 1 would get 80 here. NULL is the sign that the rest of
    // the step did not run.
    EXPECT_EQ(refundOf(db, 1), std::nullopt);
    EXPECT_EQ(db.userVersion(), kSchemaVersion);
}

// A single memberId becomes a members text on the bill plus a row in bill_member_rel with the
// amount. Bills stored as JSON in the recycle bin and in templates are rewritten too.
TEST(MigrationFromVersion24, MovesMembersIntoSplitsAndRelationRows)
{
    writeFixture(24, [](SqlConnection &db) {
        // Member 0 on bill 2 means that there is none, so it gets neither text nor relation. Bill
        // 3 has a member but no amount. Bill 5 has no member of its own and is reached through the
        // '5' in bill 1's extend2.
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, memberId, extend2) VALUES "
                                  "(1, 1, 5, 2, 12.5, 7, '5'), (2, 1, 5, 2, 3, 0, NULL), (3, 1, 5, 2, NULL, 8, NULL),"
                                  "(5, 1, 506, 1, 30, NULL, '1')"));
        // One record to convert, one that is not valid JSON and one with member 0. The last two
        // must come out letter for letter as they went in.
        db.execute(QStringLiteral("INSERT INTO recycle_bill (rbid, bill, date, state) VALUES "
                                  "(1, '{\"amount\":4.5,\"memberId\":3,\"remark\":\"r\"}', 'd', 1), "
                                  "(2, '{not json', 'd', 1), (3, '{\"memberId\":0}', 'd', 1)"));
        db.execute(QStringLiteral("INSERT INTO template_bill (tbid, bill, state) VALUES (1, '{\"amount\":1}', 1), "
                                  "(2, '{\"memberId\":2}', 1)"));
        db.execute(QStringLiteral("INSERT INTO saving_bank (name, image, type, startMoney, records) VALUES ('s', "
                                  "'assets_icons/a.png', 1, 0, '[]')"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    // Returns nullopt for NULL, so a bill without members differs from one with an empty text.
    const auto members = [&](qint64 rid) {
        return one(db, QStringLiteral("SELECT members FROM bill_record WHERE rid=?"), {rid})
            .optText(QStringLiteral("members"));
    };
    EXPECT_EQ(members(1), QStringLiteral("7"));
    EXPECT_EQ(members(2), std::nullopt);
    EXPECT_EQ(members(3), QStringLiteral("8"));
    // The refund bill named by bill 1 gets bill 1's member for its own amount.
    EXPECT_EQ(members(5), QStringLiteral("7"));
    const QList<SqlRow> relations
        = db.rawQuery(QStringLiteral("SELECT billId, memberId, amount FROM bill_member_rel ORDER BY billId"));
    ASSERT_EQ(relations.size(), 3);
    EXPECT_EQ(relations[0].integer(QStringLiteral("billId")), 1);
    EXPECT_EQ(relations[0].integer(QStringLiteral("memberId")), 7);
    EXPECT_EQ(relations[0].real(QStringLiteral("amount")), 12.5);
    // This is bill 3: the relation is written although there is no amount, and the amount stays
    // NULL rather than becoming 0.
    EXPECT_EQ(relations[1].optReal(QStringLiteral("amount")), std::nullopt);
    EXPECT_EQ(relations[2].integer(QStringLiteral("billId")), 5);
    EXPECT_EQ(relations[2].real(QStringLiteral("amount")), 30.0);

    const QList<SqlRow> recycled = db.rawQuery(QStringLiteral("SELECT bill FROM recycle_bill ORDER BY rbid"));
    // The whole text is compared, so the key order and the compact form count as well: memberId is
    // removed from the middle and members is added at the end as a string.
    EXPECT_EQ(recycled[0].text(QStringLiteral("bill")),
              QStringLiteral("{\"amount\":4.5,\"remark\":\"r\",\"members\":\"3\"}"));
    EXPECT_EQ(recycled[1].text(QStringLiteral("bill")), QStringLiteral("{not json"));
    EXPECT_EQ(recycled[2].text(QStringLiteral("bill")), QStringLiteral("{\"memberId\":0}"));
    const QList<SqlRow> templates = db.rawQuery(QStringLiteral("SELECT bill FROM template_bill ORDER BY tbid"));
    EXPECT_EQ(templates[0].text(QStringLiteral("bill")), QStringLiteral("{\"amount\":1}"));
    EXPECT_EQ(templates[1].text(QStringLiteral("bill")), QStringLiteral("{\"members\":\"2\"}"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT image FROM saving_bank")).text(QStringLiteral("image")),
              QStringLiteral("assets/a.webp"));
}

// A split for 100 with two members at 50 each is carried over to a bill of 30, and the two parts
// must again add up to 30.
TEST(MigrationFromVersion25, ScalesASplitOntoTheBillsItsExtend2Names)
{
    writeFixture(25, [](SqlConnection &db) {
        const QString split = QStringLiteral("{\"calcType\":1,\"total\":100,\"members\":[{\"mid\":1,\"amount\":50,"
                                             "\"portion\":1},{\"mid\":2,\"amount\":50,\"portion\":1}]}");
        // ?1 occurs twice but is bound once, so bills 1 and 7 get the same split. Of the entries
        // in bill 1's extend2 only 5 is a plain number; "x" and the piece that begins with 6 must
        // not select a bill.
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, members, extend2) VALUES "
                                  "(1, 1, 5, 2, 100, ?1, '5,x,6) OR 1=1 --'), (5, 1, 506, 1, 30, NULL, '1'), "
                                  "(6, 1, 506, 1, 0, NULL, '1'), (7, 1, 505, 2, 9, ?1, '5')"),
                   {split});
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    const QList<SqlRow> relations
        = db.rawQuery(QStringLiteral("SELECT billId, memberId, amount FROM bill_member_rel ORDER BY billId, memberId"));
    // Two rows in the whole table: the split of bill 1 gives no rows for bill 1 itself, and bill
    // 7, which names bill 5 as well, adds no further ones.
    ASSERT_EQ(relations.size(), 2);
    EXPECT_EQ(relations[0].integer(QStringLiteral("billId")), 5);
    EXPECT_EQ(relations[0].real(QStringLiteral("amount")) + relations[1].real(QStringLiteral("amount")), 30.0);
    EXPECT_EQ(relations[1].integer(QStringLiteral("memberId")), 2);
    // The brace tells a full split object from the bare member id that the step before writes.
    EXPECT_TRUE(one(db, QStringLiteral("SELECT members FROM bill_record WHERE rid=5"))
                    .text(QStringLiteral("members"))
                    .contains(u'{'));
    // Bill 6 has the amount 0 and appears only in an entry that is not a plain number, so it stays
    // without members.
    EXPECT_FALSE(
        one(db, QStringLiteral("SELECT members FROM bill_record WHERE rid=6")).optText(QStringLiteral("members")));
    EXPECT_EQ(count(db, QStringLiteral("bill_record")), 4);
}

// Old account types are mapped to groups, and the look of an account comes from its own settings,
// its bank record or its old type. The same run decides from the bills whether a loan is settled.
TEST(MigrationFromVersion27, GivesAccountsTheirGroupsIconsAndColours)
{
    writeFixture(27, [](SqlConnection &db) {
        db.execute(QStringLiteral(
            "INSERT INTO cash (cid, name, ctid, amount, reckon, bankInfo, customIcon, customColor) VALUES "
            "(1, 'card', 3, 0, 0, '', NULL, NULL), (2, 'own', 18, 0, 0, 'b', 'i', 5), (3, 'old', 15, 0, 0, NULL, NULL, "
            "NULL),"
            "(4, 'bank', 2, 0, 0, "
            "'{\"name\":\"n\",\"icon\":\"bank-icon\",\"letter\":\"l\",\"pinyin\":\"p\",\"color\":7}', NULL, NULL),"
            "(5, 'broken', 1, 0, 0, '{\"icon\":1}', 'keep', 9)"));
        // Both loans are for 10 and have an old state, so that the new state can only come from
        // their bills.
        db.execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, state) VALUES "
                                  "(1, 'a', 1, 10, 0, 2), (2, 'b', 1, 10, 0, 3)"));
        // extend3 names the loan. Loan 1 is paid back with payAmount 9.9999995, which counts
        // instead of the amount 99; the gap of 0.0000005 is taken as rounding. Loan 2 gets back
        // 9.99 of 10, and a gap of 0.01 leaves it open.
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, extend3, payAmount) VALUES "
                                  "(1, 1, 502, 1, 10, '1', NULL), (2, 1, 508, 2, 99, '1', 9.9999995),"
                                  "(3, 1, 501, 1, 10, '2', NULL), (4, 1, 509, 2, 9.99, '2', NULL)"));
    });
    // Must come before the upgrade, because the step builds icon addresses while it runs. The host
    // is not tied to a connection and is not set back here.
    MigrationSupport::setCashTypeIconHost(QStringLiteral("https://icons.test"));
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    EXPECT_EQ(count(db, QStringLiteral("cash_group")), 4);
    const QList<SqlRow> cash = db.rawQuery(
        QStringLiteral("SELECT ctid, isCredit, customIcon, customColor, bankInfo FROM cash ORDER BY cid"));
    // Old types 3 and 18 both end in group 2 as credit accounts. The fourth account had type 2
    // before and is not one, so group and credit mark have to be worked out from the old type
    // together.
    EXPECT_EQ(cash[0].integer(QStringLiteral("ctid")), 2);
    EXPECT_EQ(cash[0].integer(QStringLiteral("isCredit")), 1);
    EXPECT_EQ(cash[0].text(QStringLiteral("customIcon")),
              QStringLiteral("https://icons.test/media/cash_type/card.png"));
    // The value is above 2147483647, so it has to be stored and read as a 64-bit integer.
    EXPECT_EQ(cash[0].integer(QStringLiteral("customColor")), 4286627503);
    EXPECT_FALSE(cash[0].optText(QStringLiteral("bankInfo")));
    EXPECT_EQ(cash[1].integer(QStringLiteral("ctid")), 2);
    EXPECT_EQ(cash[1].integer(QStringLiteral("isCredit")), 1);
    // An icon the user has set wins over the one derived from the old type.
    EXPECT_EQ(cash[1].text(QStringLiteral("customIcon")), QStringLiteral("i"));
    EXPECT_EQ(cash[1].text(QStringLiteral("bankInfo")), QStringLiteral("b"));
    EXPECT_EQ(cash[2].integer(QStringLiteral("ctid")), 15);
    // The icon and colour come out of the bank JSON, since this account had none of its own.
    EXPECT_EQ(cash[3].text(QStringLiteral("customIcon")), QStringLiteral("bank-icon"));
    EXPECT_EQ(cash[3].integer(QStringLiteral("customColor")), 7);
    EXPECT_EQ(cash[3].integer(QStringLiteral("isCredit")), 0);
    // An unreadable bank record keeps the account's look but not its old type.
    EXPECT_EQ(cash[4].integer(QStringLiteral("ctid")), 1);
    EXPECT_EQ(cash[4].text(QStringLiteral("customIcon")), QStringLiteral("keep"));
    EXPECT_EQ(cash[4].text(QStringLiteral("bankInfo")), QStringLiteral("{\"icon\":1}"));

    const QList<SqlRow> loans = db.rawQuery(QStringLiteral("SELECT state, sort FROM loan ORDER BY lid"));
    // Settled loans get state 1, and the former state 2 moves to sort.
    EXPECT_EQ(loans[0].integer(QStringLiteral("state")), 1);
    EXPECT_EQ(loans[0].integer(QStringLiteral("sort")), 2);
    // An open loan has NULL as its state, not 0.
    EXPECT_FALSE(loans[1].optInteger(QStringLiteral("state")));
}

// The table may exist before the step that creates it. Row 1 keeps its name and the missing groups
// are added around it, giving 4 rows and not 5.
TEST(MigrationFromVersion27, KeepsAccountGroupsTheFileHasAlready)
{
    writeFixture(27, [](SqlConnection &db) {
        db.execute(QStringLiteral("CREATE TABLE cash_group (cgid INTEGER PRIMARY KEY AUTOINCREMENT, sort INTEGER, "
                                  "name TEXT NOT NULL, icon TEXT)"));
        db.execute(QStringLiteral("INSERT INTO cash_group (cgid, sort, name) VALUES (1, 1, 'mine')"));
        db.execute(QStringLiteral("INSERT INTO cash (cid, name, ctid, amount, reckon) VALUES (1, 'card', 3, 0, 0)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    EXPECT_EQ(count(db, QStringLiteral("cash_group")), 4);
    EXPECT_EQ(one(db, QStringLiteral("SELECT name FROM cash_group WHERE cgid=1")).text(QStringLiteral("name")),
              QStringLiteral("mine"));
    // The old type is still mapped from 3 to 2; finding the table must not skip the rest of the
    // work.
    EXPECT_EQ(one(db, QStringLiteral("SELECT ctid FROM cash WHERE cid=1")).integer(QStringLiteral("ctid")), 2);
}

// System types are treated in two ways: 499 is changed where it stands, from income 1 to 5, while
// a 495 that exists is left as it is. 496 is not in the fixture and is added.
TEST(MigrationFromVersion33, RewritesType499InPlaceAndKeepsExistingSystemTypes)
{
    writeFixture(33, [](SqlConnection &db) {
        db.execute(QStringLiteral("INSERT INTO bill_type (tid, name, icon, income, del, sTid) VALUES "
                                  "(499, '结算', 'settle', 1, 2, 's499'), (495, 'mine', 'm', 2, 0, NULL)"));
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount) VALUES (1, 1, 5, 3, 1)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    const SqlRow settle = one(db, QStringLiteral("SELECT income, icon, sTid FROM bill_type WHERE tid=499"));
    EXPECT_EQ(settle.integer(QStringLiteral("income")), 5);
    EXPECT_EQ(settle.text(QStringLiteral("sTid")), QStringLiteral("s499"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT name FROM bill_type WHERE tid=495")).text(QStringLiteral("name")),
              QStringLiteral("mine"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT icon FROM bill_type WHERE tid=496")).text(QStringLiteral("icon")),
              QStringLiteral("zhufang"));
    // The transfer had type 5 and gets 497, as transfers from older files do.
    EXPECT_EQ(one(db, QStringLiteral("SELECT tid FROM bill_record WHERE rid=1")).integer(QStringLiteral("tid")), 497);
}

// Three repairs meet here: the type of installment bills, the flags on transfers, and the remark
// of bills that combine names.
TEST(MigrationFromVersion34, GivesInstallmentBillsTheTypeOfTheirTemplate)
{
    writeFixture(34, [](SqlConnection &db) {
        const QString insert = QStringLiteral(
            "INSERT INTO installment (insId, type, amount, periods, paidAmount, paidInterest, template, method, "
            "remainMethod, reckon, state, sort) VALUES (?, 1, 100, 3, 0, 0, ?, 1, 1, 0, 1, 0)");
        // The template is JSON, and its tid 23 is the type that bills of installment 1 should
        // have.
        db.execute(insert, {1, QStringLiteral("{\"tid\":23,\"income\":2}")});
        db.execute(insert, {2, QStringLiteral("")});
        // Bills 1 and 2 belong to the same installment, but only bill 1 has the general type 495.
        // Bills 5, 6 and 7 have one id, two ids and an unknown id in combine.
        db.execute(QStringLiteral(
            "INSERT INTO bill_record (rid, bid, tid, income, amount, insId, noStatistics, excludeBudget, combine, "
            "remark) VALUES (1, 1, 495, 2, 1, 1, NULL, NULL, NULL, 'a'), (2, 1, 30, 2, 1, 1, NULL, NULL, NULL, 'b'),"
            "(3, 1, 495, 2, 1, 2, NULL, NULL, NULL, 'c'), (4, 1, 497, 3, 1, NULL, 1, 1, NULL, 'd'),"
            "(5, 1, 5, 2, 1, NULL, NULL, NULL, '1', 'e'), (6, 1, 5, 2, 1, NULL, NULL, NULL, '1,2', 'f'),"
            "(7, 1, 5, 2, 1, NULL, NULL, NULL, '999', 'g')"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    const QList<SqlRow> bills
        = db.rawQuery(QStringLiteral("SELECT tid, noStatistics, excludeBudget, remark FROM bill_record ORDER BY rid"));
    ASSERT_EQ(bills.size(), 7);
    // 495 is replaced by the template's 23, while the 30 of the next bill was chosen on purpose
    // and stays.
    EXPECT_EQ(bills[0].integer(QStringLiteral("tid")), 23);
    EXPECT_EQ(bills[1].integer(QStringLiteral("tid")), 30);
    EXPECT_EQ(bills[2].integer(QStringLiteral("tid")), 495);
    // Both flags were 1 on the transfer and are cleared to NULL.
    EXPECT_FALSE(bills[3].optInteger(QStringLiteral("noStatistics")));
    EXPECT_FALSE(bills[3].optInteger(QStringLiteral("excludeBudget")));
    // With the single id '1' in combine the bill takes over the remark of bill 1, so 'e' becomes
    // 'a'. Two ids leave 'f' alone, and the unknown 999 clears 'g' to NULL.
    EXPECT_EQ(bills[4].text(QStringLiteral("remark")), QStringLiteral("a"));
    EXPECT_EQ(bills[5].text(QStringLiteral("remark")), QStringLiteral("f"));
    EXPECT_FALSE(bills[6].optText(QStringLiteral("remark")));
}

// Starts late in the chain, so it also shows which rules no longer apply to such a file.
TEST(MigrationFromVersion39, MovesLoanNamesAndFixesTypes498To509)
{
    writeFixture(39, [](SqlConnection &db) {
        db.execute(
            QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, icon, income, del) VALUES "
                           "(498, NULL, 'r', 'r', 3, 2), (501, 512, 'a', 'a', 1, 2), (509, 512, 'b', 'b', 2, 2)"));
        db.execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon) VALUES (1, 'X', 1, 1, 0), "
                                  "(2, 'Y', 1, 1, 0), (3, 'X', 1, 1, 0)"));
        // Bill 1 names bill 2 in combine, the same shape that takes over the remark in a file from
        // version 34.
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount, combine, remark) VALUES "
                                  "(1, 1, 5, 2, 1, '2', 'own'), (2, 1, 5, 2, 1, NULL, 'head')"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    EXPECT_EQ(one(db, QStringLiteral("SELECT income FROM bill_type WHERE tid=498")).integer(QStringLiteral("income")),
              3);
    // Types 501 and 509 were children of 512 and lose that parent: fatherTid becomes NULL, not 0.
    EXPECT_FALSE(one(db, QStringLiteral("SELECT fatherTid FROM bill_type WHERE tid=501"))
                     .optInteger(QStringLiteral("fatherTid")));
    EXPECT_FALSE(one(db, QStringLiteral("SELECT fatherTid FROM bill_type WHERE tid=509"))
                     .optInteger(QStringLiteral("fatherTid")));
    EXPECT_EQ(count(db, QStringLiteral("common_group")), 2);
    const QList<SqlRow> loans = db.rawQuery(QStringLiteral("SELECT name FROM loan ORDER BY lid"));
    // The ids of the contacts are not fixed here; it is enough that equal names lead to the same
    // contact and different names to different ones.
    EXPECT_EQ(loans[0].text(QStringLiteral("name")), loans[2].text(QStringLiteral("name")));
    EXPECT_NE(loans[0].text(QStringLiteral("name")), loans[1].text(QStringLiteral("name")));
    // 37→38 lies behind this file: the remark stays its own.
    EXPECT_EQ(one(db, QStringLiteral("SELECT remark FROM bill_record WHERE rid=1")).text(QStringLiteral("remark")),
              QStringLiteral("own"));
}

// The added columns are tested by writing to them, because SQLite rejects an UPDATE that names an
// unknown column. The old remark and the asset_log row show that the tables kept their content.
TEST(MigrationFromVersion50, AddsThePayLaterColumnsAndKeepsRows)
{
    writeFixture(50, [](SqlConnection &db) {
        db.execute(QStringLiteral(
            "INSERT INTO bill_record (rid, bid, tid, income, amount, remark) VALUES (1, 1, 5, 2, 7, 'x')"));
        db.execute(QStringLiteral("INSERT INTO asset_log (aid, type, amount) VALUES (1, 1, 2)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    expectCurrentSchema(db);
    db.execute(QStringLiteral("UPDATE bill_record SET payState=1, bnplPreCid=2, bnplPaidTime=3 WHERE rid=1"));
    EXPECT_EQ(one(db, QStringLiteral("SELECT remark FROM bill_record WHERE rid=1")).text(QStringLiteral("remark")),
              QStringLiteral("x"));
    EXPECT_EQ(count(db, QStringLiteral("asset_log")), 1);
}

// The upgrade is all or nothing. When a late step throws, the work of the steps before it has to
// be undone too, so that the next start finds the old file and can try again.
TEST(MigrationRun, AStepFailingOutsideItsScopesLeavesTheFileAsItWas)
{
    writeFixture(24, [](SqlConnection &db) { MigrationFixture::fillVersion24Bills(db, 200); });
    QStringList before;
    {
        // The block ends this connection before the upgrade opens the same file.
        SqlConnection db(fixturePath());
        before = MigrationFixture::dump(db);
    }
    QList<Migration> steps = appMigrations();
    for (Migration &step : steps) {
        // Coming from 24, many steps have done their work by the time the one from 40 runs, so a
        // rollback of that step alone would not be enough.
        if (step.startVersion == 40)
            step.migrate = [run = step.migrate](SqlConnection &db) {
                run(db);
                throw std::runtime_error("disk went away");
            };
    }
    EXPECT_THROW(AppDatabase::open(fixturePath(), steps, nullptr), std::runtime_error);
    SqlConnection db(fixturePath());
    // Version and content are checked together: new content under the old number, or the reverse,
    // would make the next upgrade start from a wrong state.
    EXPECT_EQ(db.userVersion(), 24);
    EXPECT_EQ(MigrationFixture::dump(db), before);
}

// The row has memberId 3 and no members. A run of the step from 24 would turn that into '3', so
// NULL proves that it was not run.
TEST(MigrationRun, AFileAtTheCurrentVersionRunsNoStep)
{
    writeFixture(kSchemaVersion, [](SqlConnection &db) {
        db.execute(QStringLiteral(
            "INSERT INTO bill_record (rid, bid, tid, income, amount, memberId) VALUES (1, 1, 5, 2, 7, 3)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    EXPECT_FALSE(
        one(opened->database(), QStringLiteral("SELECT members FROM bill_record")).optText(QStringLiteral("members")));
}

// Guards the shape of the list. A new step means raising the count here and kSchemaVersion
// together, because the last start is tied to that constant.
TEST(MigrationRun, TheStepListHasFiftyTwoStepsWithoutOneFrom18)
{
    const QList<Migration> steps = appMigrations();
    ASSERT_EQ(steps.size(), 52);
    QList<int> starts;
    for (const Migration &step : steps) {
        // Each step lifts the version by one, so a gap in the starts is a version change without a
        // step of its own.
        EXPECT_EQ(step.endVersion, step.startVersion + 1);
        starts.append(step.startVersion);
    }
    // The list itself need not be in order, so the starts are sorted before the first and the last
    // are read.
    std::sort(starts.begin(), starts.end());
    EXPECT_FALSE(starts.contains(18));
    EXPECT_EQ(starts.first(), 1);
    EXPECT_EQ(starts.last(), kSchemaVersion - 1);
}

} // namespace

namespace {

// The version number alone does not prove that a file is complete. The steps up to 50 do not run
// again for this file, so the upgrade has to compare it with the current schema and add what is
// missing.
TEST(MigrationRun, AddsTablesAndColumnsThatEarlierUpgradesSkipped)
{
    writeFixture(50, [](SqlConnection &db) {
        // What a file upgraded by a build whose steps failed inside their
        // scopes looks like: stamped on, with pieces missing.
        db.execute(QStringLiteral("ALTER TABLE bill_record DROP COLUMN combine"));
        db.execute(QStringLiteral("DROP TABLE invoice"));
        db.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, amount) VALUES (1, 1, 5, 2, 7)"));
    });
    const std::unique_ptr<AppDatabase> opened = upgrade();
    SqlConnection &db = opened->database();
    expectCurrentSchema(db);
    // Writing to the column shows that it can be used again on the bill that was there before the
    // upgrade.
    db.execute(QStringLiteral("UPDATE bill_record SET combine='1,2' WHERE rid=1"));
    // The table comes back empty; only the structure is restored, not rows that were lost with it.
    EXPECT_EQ(count(db, QStringLiteral("invoice")), 0);
}

} // namespace
