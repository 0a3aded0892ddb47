// Bills whose stored money a restored backup or an older version left
// unreadable: every reader lists them, no sum or count takes them, and the
// totals of the good bills stay those of a file without the bad ones.
#include "common/translation_service.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/db.h"
#include "core/db/db_repair.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/bill_fixture.h"
#include "support/dao_test_support.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class CountableAmountTest : public FreshDatabaseTest
{
protected:
    static SqlConnection &sql() { return DB::instance().sql(); }

    static BillBean bill(int income, double amount)
    {
        BillBean bill;
        bill.income = income;
        bill.tid = 1;
        bill.amount = amount;
        return bill;
    }

    // The good bills every case starts from: 3 expenses and 1 income.
    static void seedGood()
    {
        saveBill(bill(BillKind::expense, 10));
        saveBill(bill(BillKind::expense, 25.5));
        saveBill(bill(BillKind::expense, -0.0));
        saveBill(bill(BillKind::income, 100));
    }

    // A bill whose `column` is then overwritten, past the engine, with the
    // SQL literal `stored`.
    static qint64 hostile(const char *column, const char *stored)
    {
        const qint64 rid = saveBill(bill(BillKind::expense, 7));
        sql().execute(QStringLiteral("UPDATE bill_record SET %1 = %2 WHERE rid = ?")
                          .arg(QLatin1String(column), QLatin1String(stored)),
                      {rid});
        return rid;
    }

    // One bill of each unreadable kind; their rids in order.
    static QList<qint64> seedHostile()
    {
        return {hostile("amount", "'NaN'"),        hostile("amount", "'Infinity'"),
                hostile("amount", "NULL"),         hostile("amount", "9e999"),
                hostile("amount", "-9e999"),       hostile("amount", "1e308"),
                hostile("amount", "2e15"),         hostile("refundAmount", "9e999"),
                hostile("discount", "1e308"),      hostile("payAmount", "'x'"),
                hostile("currencyAmount", "X'00'"), hostile("exchangerate", "-9e999")};
    }

    static SQLIncomeBean totals()
    {
        IncomeQuery query;
        query.groupEnable = false;
        Emissions<QList<SQLIncomeBean>> emissions(BillController::instance().queryIncomeStream(query));
        return emissions.values.value(0).value(0);
    }

    static QString storedMoney()
    {
        QStringList rows;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral(
                 "SELECT rid, quote(amount) AS a, quote(refundAmount) AS r, quote(discount) AS d, quote(payAmount) AS "
                 "p, quote(currencyAmount) AS c, quote(exchangerate) AS e FROM bill_record ORDER BY rid")))
            rows.append(QStringList {QString::number(row.integer(QStringLiteral("rid"))),
                                     row.text(QStringLiteral("a")), row.text(QStringLiteral("r")),
                                     row.text(QStringLiteral("d")), row.text(QStringLiteral("p")),
                                     row.text(QStringLiteral("c")), row.text(QStringLiteral("e"))}
                            .join(QLatin1Char('|')));
        return rows.join(QLatin1Char('\n'));
    }
};

TEST(CountableAmount, RangeOfCountableNumbers)
{
    const struct
    {
        double value;
        bool countable;
    } cases[] = {
        {0.0, true},
        {-0.0, true},
        {1e15, true},
        {-1e15, true},
        {1e15 * 1.0000001, false},
        {1e308, false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
        {std::nan(""), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountableAmount::isCountable(c.value), c.countable) << c.value;
}

TEST(CountableAmount, TheLiteralConditionIsTheSameAsTheBuiltOne)
{
    EXPECT_EQ(QStringLiteral(PIMO_COUNTABLE_BILL_SQL("C")), CountableAmount::billRowSql(QStringLiteral("C")));
}

TEST(CountableAmount, TheNoteCountsInTheLanguagesForm)
{
    EXPECT_EQ(CountableAmount::leftOutNote(0), QString());
    const AppLocale english = AppLocale::fromLanguage(QStringLiteral("en_US"));
    TranslationService::instance().installTranslations(english);
    applyLocale(english);
    EXPECT_EQ(CountableAmount::leftOutNote(1), QStringLiteral("1 bill with an unreadable amount was left out"));
    EXPECT_EQ(CountableAmount::leftOutNote(3), QStringLiteral("3 bills with an unreadable amount were left out"));
    const AppLocale chinese = AppLocale::fromLanguage(QStringLiteral("zh_CN"));
    TranslationService::instance().installTranslations(chinese);
    applyLocale(chinese);
    EXPECT_EQ(CountableAmount::leftOutNote(1), QStringLiteral("1 笔账单金额无法读取，未计入"));
}

TEST_F(CountableAmountTest, UnreadableBillsAreListedButNeverCounted)
{
    seedGood();
    const SQLIncomeBean good = totals();
    EXPECT_DOUBLE_EQ(good.payout, 35.5);
    EXPECT_DOUBLE_EQ(good.income, 100);

    const QList<qint64> bad = seedHostile();
    // Every row reads; the bad ones say so and carry no money.
    QList<BillBean> listed;
    ASSERT_NO_THROW(listed = BillController::instance().queryBills({}));
    ASSERT_EQ(listed.size(), 4 + bad.size());
    QList<qint64> unreadable;
    for (const BillBean &row : listed) {
        if (!row.amountCountable) {
            unreadable.append(*row.rid);
            for (const auto &value : {row.amount, row.refundAmount, row.discount, row.payAmount, row.currencyAmount,
                                      row.exchangerate})
                EXPECT_TRUE(!value || CountableAmount::isCountable(*value));
        }
    }
    std::sort(unreadable.begin(), unreadable.end());
    // A NULL amount is no amount: counted as nothing, and said.
    EXPECT_EQ(unreadable, bad);

    const SQLIncomeBean withBad = totals();
    EXPECT_EQ(withBad, good);
    IncomeQuery query;
    query.groupEnable = false;
    EXPECT_EQ(BillController::instance().queryLeftOut(query), bad);
}

TEST_F(CountableAmountTest, RepairNamesUnreadableBillsAndChangesNone)
{
    seedGood();
    const QList<qint64> bad = seedHostile();
    const QString before = storedMoney();
    EXPECT_EQ(DBRepair::uncountableBills(sql()), bad);
    ChangeStream changes;
    EXPECT_EQ(DBRepair::fixDatabase(sql(), changes), std::nullopt);
    EXPECT_EQ(storedMoney(), before);
}

TEST_F(CountableAmountTest, SavingAnUnreadableBillAgainKeepsWhatCouldNotBeRead)
{
    seedGood();
    const QList<qint64> bad = seedHostile();
    const QString before = storedMoney();
    // Every bad bill read and written back with a new remark, one by one and
    // as a batch: no money column turns NULL.
    QList<BillBean> batch;
    for (const qint64 rid : bad) {
        std::optional<BillBean> read = BillController::instance().billOf(rid);
        ASSERT_TRUE(read);
        ASSERT_FALSE(read->amountCountable);
        read->remark = QStringLiteral("edited");
        BillController::instance().createOrUpdateBill(*read);
        batch.append(*read);
    }
    EXPECT_EQ(storedMoney(), before);
    for (BillBean &row : batch)
        row.remark = QStringLiteral("again");
    BillController::instance().updateBills(batch);
    EXPECT_EQ(storedMoney(), before);
    EXPECT_EQ(sql().rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE remark = 'again'")).size(), bad.size());

    // An amount the user gives is written; the other unreadable columns stay.
    std::optional<BillBean> nan = BillController::instance().billOf(bad.at(0));
    ASSERT_TRUE(nan);
    nan->amount = 3.0;
    BillController::instance().createOrUpdateBill(*nan);
    EXPECT_EQ(sql()
                  .rawQuery(QStringLiteral("SELECT quote(amount) AS a FROM bill_record WHERE rid = ?"), {bad.at(0)})
                  .first()
                  .text(QStringLiteral("a")),
              QStringLiteral("3.0"));
    std::optional<BillBean> refund = BillController::instance().billOf(bad.at(7));
    ASSERT_TRUE(refund);
    refund->amount = 4.0;
    BillController::instance().createOrUpdateBill(*refund);
    EXPECT_EQ(
        sql()
            .rawQuery(QStringLiteral("SELECT quote(refundAmount) AS r FROM bill_record WHERE rid = ?"), {bad.at(7)})
            .first()
            .text(QStringLiteral("r")),
        QStringLiteral("Inf"));
    EXPECT_FALSE(BillController::instance().billOf(bad.at(7))->amountCountable);
}

} // namespace
