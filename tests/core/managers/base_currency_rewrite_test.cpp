/*
 * Checks how stored bills are recalculated when the base currency changes or when a currency is
 * removed. Bills are inserted through the application's own connection, the rewrite runs on that
 * connection, and a separate sqlite3 process reads the result back, so a change left uncommitted
 * does not show. Rates run in two directions here: rewriteBillsToBase multiplies by what one unit
 * is worth in the new base, while convertCurrencyBillsToBase divides by how many units one base
 * unit buys. The failure tests take a snapshot first and compare it with a second one afterwards.
 */
#include "core/managers/base_currency_rewrite.h"

#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "support/currency_builders.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <limits>

namespace {

using BaseCurrencyRewrite::RateMap;

// The currency columns of one bill as another program reads them back.
struct StoredBill
{
    qint64 rid = 0;
    std::optional<double> amount;
    // Codes are plain strings: a NULL code and an empty one print alike, so both arrive here as an
    // empty QString.
    QString baseCode;
    QString currencyCode;
    std::optional<double> currencyAmount;
    QString payCode;
    std::optional<double> payAmount;
    std::optional<double> exchangerate;
    qint64 modifyTime = 0;
};

// The sqlite3 program prints NULL as empty text, so an empty field becomes nullopt and stays
// distinct from a stored zero.
std::optional<double> realOf(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toDouble();
}

class BaseCurrencyRewriteTest : public FreshDatabaseTest
{
protected:
    // The functions under test receive this same connection, so a temporary trigger created
    // through it also acts on their updates.
    SqlConnection &sql() { return database().database(); }

    // Returns the rid of the new row, which is the key into readBack(). An omitted value is stored
    // as NULL. modifyTime is fixed at 1234 so that a test can tell whether a rewrite touched it.
    qint64 addBill(std::optional<double> amount, std::optional<QString> baseCode, std::optional<QString> currencyCode,
                   std::optional<double> currencyAmount, std::optional<QString> payCode,
                   std::optional<double> payAmount, std::optional<double> exchangerate = std::nullopt)
    {
        return sql().rawInsert(
            QStringLiteral("INSERT INTO bill_record (income, amount, baseCode, currencyCode, currencyAmount, payCode, "
                           "payAmount, exchangerate, modifyTime, unsync) VALUES (0, ?, ?, ?, ?, ?, ?, ?, 1234, 1)"),
            {amount, baseCode, currencyCode, currencyAmount, payCode, payAmount, exchangerate});
    }

    // Read through the sqlite3 program, so that only what was committed to
    // the file counts.
    QMap<qint64, StoredBill> readBack()
    {
        QProcess reader;
        reader.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-readonly"), QStringLiteral("-separator"), QStringLiteral("|"), sql().path(),
                      QStringLiteral("SELECT rid, amount, baseCode, currencyCode, currencyAmount, payCode, payAmount, "
                                     "exchangerate, modifyTime FROM bill_record ORDER BY rid")});
        // Fails when the program cannot be started or needs more than 30 seconds, so sqlite3 must
        // be on the search path of the test run.
        EXPECT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        QMap<qint64, StoredBill> bills;
        for (const QString &line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('|'));
            // The output ends in a newline, so the split leaves a last piece with one empty field,
            // which is skipped here. A stored value containing | or a newline would also miss the
            // count of nine and drop its bill.
            if (fields.size() != 9)
                continue;
            // The initialisers follow the order of the SELECT and of the struct members. A new
            // column has to be added in the same position in both, and the nine above raised.
            StoredBill bill {fields[0].toLongLong(), realOf(fields[1]), fields[2],          fields[3],
                             realOf(fields[4]),      fields[5],         realOf(fields[6]), realOf(fields[7]),
                             fields[8].toLongLong()};
            bills.insert(bill.rid, bill);
        }
        return bills;
    }

    static void expectSame(const QMap<qint64, StoredBill> &before, const QMap<qint64, StoredBill> &after)
    {
        // Stops the comparison when the rows differ. Without it, looking up a missing rid in a
        // const map would yield a default bill and bury the real difference under field
        // mismatches.
        ASSERT_EQ(before.keys(), after.keys());
        for (qint64 rid : before.keys()) {
            const StoredBill &a = before[rid];
            const StoredBill &b = after[rid];
            EXPECT_EQ(a.amount, b.amount) << rid;
            EXPECT_EQ(a.baseCode, b.baseCode) << rid;
            EXPECT_EQ(a.currencyCode, b.currencyCode) << rid;
            EXPECT_EQ(a.currencyAmount, b.currencyAmount) << rid;
            EXPECT_EQ(a.payCode, b.payCode) << rid;
            EXPECT_EQ(a.payAmount, b.payAmount) << rid;
            EXPECT_EQ(a.exchangerate, b.exchangerate) << rid;
        }
    }

    // ABORT undoes just the refused statement and leaves the surrounding transaction open, so
    // earlier updates vanish only if the code under test rolls them back. The rid is put into the
    // text because SQLite allows no bound parameters inside a trigger.
    void failUpdatesOf(qint64 rid)
    {
        sql().execute(QStringLiteral("CREATE TEMP TRIGGER fail_update BEFORE UPDATE ON bill_record WHEN OLD.rid = %1 "
                                     "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                          .arg(rid));
    }
};

const QString CNY = QStringLiteral("CNY");
const QString USD = QStringLiteral("USD");
const QString HKD = QStringLiteral("HKD");
const QString JPY = QStringLiteral("JPY");
const QString EUR = QStringLiteral("EUR");
const QString XYZ = QStringLiteral("XYZ");

TEST(BaseCurrencyRatesTest, RateDirectionsOfTheListForTheNewBase)
{
    // The list for CNY says one CNY buys 0.14 USD: one USD is worth 1/0.14 CNY.
    const QList<CurrencyBean> listForCny {makeCurrency(CNY, 1), makeCurrency(USD, 0.14), makeCurrency(JPY, 0),
                                          makeCurrency(USD, 0.5)};
    // USD is listed twice and the first entry counts: 1/0.14 is 7.142857, while the later 0.5
    // would give 2. The result follows the order of the requested codes, not that of the list.
    const RateMap rates = BaseCurrencyRewrite::initialRates({USD, HKD, JPY}, listForCny);
    ASSERT_EQ(rates.size(), 3);
    EXPECT_EQ(rates[0].first, USD);
    EXPECT_NEAR(rates[0].second, 7.142857, 1e-6);
    // Unlisted: 1. Listed at 0: infinite, for the dialog to show unusable.
    EXPECT_EQ(rates[1], (QPair<QString, double> {HKD, 1.0}));
    EXPECT_TRUE(std::isinf(rates[2].second));
}

TEST_F(BaseCurrencyRewriteTest, CodesToConvertAreTheOtherBaseAndPayCodesInOrderFound)
{
    addBill(5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    addBill(5, USD, std::nullopt, std::nullopt, QString(), std::nullopt);
    // Neither bill needs a rate: a missing base, a base that is already USD and an empty pay code
    // add nothing.
    EXPECT_TRUE(BaseCurrencyRewrite::codesToConvert(sql(), USD).isEmpty());
    addBill(5, CNY, EUR, 1, HKD, 8);
    addBill(5, USD, std::nullopt, std::nullopt, JPY, 100);
    addBill(5, HKD, std::nullopt, std::nullopt, CNY, 5);
    // The first converted bill brings CNY and HKD, the second JPY, and the third repeats two known
    // codes. EUR is absent because it occurs only as an own currency, and USD because it is the
    // target.
    EXPECT_EQ(BaseCurrencyRewrite::codesToConvert(sql(), USD), (QStringList {CNY, HKD, JPY}));
}

TEST_F(BaseCurrencyRewriteTest, RecomputesEveryBillIntoTheNewBase)
{
    // Paid 71.43 CNY for 10 USD: the own columns give the amount.
    const qint64 ownInNewBase = addBill(71.43, CNY, USD, 10, CNY, 71.43, 7.143);
    // Paid in HKD: recomputed from the pay amount at the HKD rate, the EUR
    // rate notwithstanding.
    const qint64 paidInHkd = addBill(70, CNY, EUR, 10, HKD, 80, 8);
    // The pay amount of 20 is already in USD and is taken as it is. The EUR columns would give 18
    // * 1.1 = 19.8 and the old amount 140 * 0.14 = 19.6.
    const qint64 paidInNewBase = addBill(140, CNY, EUR, 18, USD, 20, 1.111111);
    const qint64 noCurrency = addBill(5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // As a double, 1.005 lies slightly below the half, so multiplying by 100 and rounding would
    // give 1.00. The expected 1.01 needs rounding that treats the value as the decimal it was
    // entered as.
    const qint64 half = addBill(1.005, JPY, std::nullopt, 3, std::nullopt, 4);
    // 0.125 is exact in binary, so this pair tests the rounding rule itself: halves go away from
    // zero, to 0.13 and -0.13, where rounding to even would give 0.12 and -0.12.
    const qint64 quarter = addBill(0.125, JPY, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    const qint64 negativeQuarter = addBill(-0.125, JPY, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    const qint64 unlisted = addBill(3, XYZ, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // The amount is in the new base already and must stay 9. Recomputing it from the pay side
    // would give 1000 * 1.0.
    const qint64 alreadyNew = addBill(9, USD, std::nullopt, std::nullopt, JPY, 1000);
    // Taken through the same text output as the later snapshot, so both sides of the comparisons
    // below went through the same conversion.
    const QMap<qint64, StoredBill> before = readBack();

    // Each rate is the USD value of one unit of its code. The bill paid in HKD becomes 80 * 0.128
    // = 10.24, not 10 * 1.1 = 11 from its EUR side.
    BaseCurrencyRewrite::rewriteBillsToBase(sql(), USD,
                                            {{CNY, 0.14}, {EUR, 1.1}, {HKD, 0.128}, {JPY, 1.0}, {XYZ, 1.0}});
    const QMap<qint64, StoredBill> after = readBack();

    struct Expected
    {
        qint64 rid;
        double amount;
        QString baseCode;
        std::optional<double> currencyAmount;
        std::optional<double> payAmount;
    };
    const Expected expected[] = {
        {ownInNewBase, 10, USD, 10, 71.43},
        {paidInHkd, 10.24, USD, 10, 80},
        {paidInNewBase, 20, USD, 18, 20},
        {noCurrency, 5, USD, std::nullopt, std::nullopt},
        // No own or pay currency: their amounts are cleared.
        {half, 1.01, USD, std::nullopt, std::nullopt},
        {quarter, 0.13, USD, std::nullopt, std::nullopt},
        {negativeQuarter, -0.13, USD, std::nullopt, std::nullopt},
        {unlisted, 3, USD, std::nullopt, std::nullopt},
        {alreadyNew, 9, USD, std::nullopt, 1000},
    };
    for (const Expected &bill : expected) {
        const StoredBill &stored = after[bill.rid];
        EXPECT_EQ(stored.amount, bill.amount) << bill.rid;
        EXPECT_EQ(stored.baseCode, bill.baseCode) << bill.rid;
        EXPECT_EQ(stored.currencyAmount, bill.currencyAmount) << bill.rid;
        EXPECT_EQ(stored.payAmount, bill.payAmount) << bill.rid;
        // Own and pay currency, the rate and every other column stay.
        EXPECT_EQ(stored.currencyCode, before[bill.rid].currencyCode) << bill.rid;
        EXPECT_EQ(stored.payCode, before[bill.rid].payCode) << bill.rid;
        EXPECT_EQ(stored.exchangerate, before[bill.rid].exchangerate) << bill.rid;
        // Changing the base does not count as an edit of the bill, so its modification time must
        // survive.
        EXPECT_EQ(stored.modifyTime, 1234) << bill.rid;
    }
}

TEST_F(BaseCurrencyRewriteTest, AFailureLeavesEveryBillAsItWas)
{
    addBill(71.43, CNY, USD, 10, CNY, 71.43, 7.143);
    addBill(5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    const qint64 last = addBill(70, CNY, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // Even with an amount of 0 this bill makes HKD a code in use, so its infinite rate has to be
    // refused. Infinity times zero would be NaN.
    addBill(0, HKD, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    const QMap<qint64, StoredBill> before = readBack();

    // A listed rate of 0 left in the map: nothing is written.
    EXPECT_THROW(BaseCurrencyRewrite::rewriteBillsToBase(sql(), USD,
                                                         {{CNY, 0.14}, {HKD, std::numeric_limits<double>::infinity()}}),
                 ArgumentError);
    expectSame(before, readBack());
    EXPECT_THROW(BaseCurrencyRewrite::rewriteBillsToBase(sql(), USD, {{CNY, std::nan("")}}), ArgumentError);
    expectSame(before, readBack());

    // The database refuses the last update: the earlier ones go back too.
    failUpdatesOf(last);
    // Both rates are usable now, so the rewrite gets past its argument check and reaches the
    // updates, where the trigger stops it at the third bill.
    EXPECT_THROW(BaseCurrencyRewrite::rewriteBillsToBase(sql(), USD, {{CNY, 0.14}, {HKD, 0.128}}), SqlError);
    expectSame(before, readBack());
}

TEST_F(BaseCurrencyRewriteTest, ConvertsADeletedCurrencysBillsIntoTheBase)
{
    // 70 XYZ bought for 10 CNY: its own columns become CNY and, both sides
    // being CNY now, the rate goes.
    const qint64 own = addBill(10, CNY, XYZ, 70, CNY, 10, 0.142857);
    const qint64 base = addBill(70, XYZ, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2);
    const qint64 paid = addBill(7, CNY, USD, 1, XYZ, 35, 35);
    const qint64 fromAmount = addBill(14, CNY, XYZ, std::nullopt, std::nullopt, std::nullopt);
    const qint64 other = addBill(3, CNY, USD, 0.42, CNY, 3, 7.142857);
    // The four are own, base, paid and fromAmount: a bill counts whether the code is its base, own
    // or pay currency. The next line shows that the match is case-sensitive.
    EXPECT_EQ(BaseCurrencyRewrite::billCountOfCurrency(sql(), XYZ), 4);
    EXPECT_EQ(BaseCurrencyRewrite::billCountOfCurrency(sql(), QStringLiteral("xyz")), 0);
    EXPECT_EQ(BaseCurrencyRewrite::billCountOfCurrency(sql(), EUR), 0);

    // The 7 means that one CNY buys 7 XYZ, so XYZ amounts are divided by it: 70 becomes 10 and 35
    // becomes 5.
    BaseCurrencyRewrite::convertCurrencyBillsToBase(sql(), XYZ, CNY, 7);
    const QMap<qint64, StoredBill> after = readBack();
    EXPECT_EQ(after[own].amount, 10);
    EXPECT_EQ(after[own].currencyAmount, 10);
    EXPECT_EQ(after[own].currencyCode, CNY);
    EXPECT_EQ(after[own].exchangerate, std::nullopt);
    EXPECT_EQ(after[base].amount, 10);
    EXPECT_EQ(after[base].baseCode, CNY);
    // The old rate of 2 goes, since this bill has no pair of differing currencies left to relate.
    EXPECT_EQ(after[base].exchangerate, std::nullopt);
    // USD 1 paid with 5 CNY: the rate follows the new amounts.
    EXPECT_EQ(after[paid].payAmount, 5);
    EXPECT_EQ(after[paid].payCode, CNY);
    // Recomputed as pay amount over own amount, 5 CNY / 1 USD, in place of the 35 XYZ per USD
    // stored before.
    EXPECT_EQ(after[paid].exchangerate, 5);
    // No own amount stored: the amount stands in, and stays the base amount.
    EXPECT_EQ(after[fromAmount].currencyAmount, 2);
    EXPECT_EQ(after[fromAmount].amount, 14);
    // Neither column of this bill names XYZ, so its values stay exactly as stored.
    EXPECT_EQ(after[other].exchangerate, 7.142857);
    EXPECT_EQ(after[other].currencyAmount, 0.42);
    EXPECT_EQ(BaseCurrencyRewrite::billCountOfCurrency(sql(), XYZ), 0);
}

TEST_F(BaseCurrencyRewriteTest, AnUnusableRateConvertsAtOneAndHalvesRoundAway)
{
    const qint64 kept = addBill(12.5, XYZ, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // Dividing by 0 is avoided by converting at one, so 12.5 keeps its number and changes just its
    // currency. rewriteBillsToBase, by contrast, throws on an unusable rate.
    BaseCurrencyRewrite::convertCurrencyBillsToBase(sql(), XYZ, CNY, 0);
    EXPECT_EQ(readBack()[kept].amount, 12.5);

    const qint64 positive = addBill(1, QStringLiteral("QQQ"), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    const qint64 negative = addBill(-1, QStringLiteral("QQQ"), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // 1 / 8 is exactly 0.125, a true half at two decimals, so the results show the rounding
    // direction for both signs.
    BaseCurrencyRewrite::convertCurrencyBillsToBase(sql(), QStringLiteral("QQQ"), CNY, 8);
    const QMap<qint64, StoredBill> after = readBack();
    EXPECT_EQ(after[positive].amount, 0.13);
    EXPECT_EQ(after[negative].amount, -0.13);
}

TEST_F(BaseCurrencyRewriteTest, AFailedConversionKeepsTheBills)
{
    addBill(10, CNY, XYZ, 70, CNY, 10, 0.142857);
    const qint64 second = addBill(70, XYZ, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    const QMap<qint64, StoredBill> before = readBack();
    // The trigger sits on the second bill so that the first may already have been converted, which
    // makes the comparison below a test of the rollback.
    failUpdatesOf(second);
    EXPECT_THROW(BaseCurrencyRewrite::convertCurrencyBillsToBase(sql(), XYZ, CNY, 7), SqlError);
    expectSame(before, readBack());
}

} // namespace
