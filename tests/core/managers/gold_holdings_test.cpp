// Gold holdings: the list orders, the header totals, the sales and gifts
// kept in a holding's extra, the delete with or without the linked bills,
// and the price course's figures.
#include "common/errors.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/gold_holdings.h"
#include "core/managers/gold_trend.h"
#include "support/bill_fixture.h"
#include "support/local_times.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QSet>

namespace {

// The unit price is derived from cost and weight, so 2500 for 5 g gives 500. A weight of 0 gives 0
// and avoids the division. Without a date the holding counts as undated, which the order tests
// rely on.
AssetBean holding(double quantity, double cost, std::optional<QDateTime> date = std::nullopt)
{
    AssetBean gold;
    gold.type = 1;
    gold.name = QStringLiteral("镯子");
    gold.quantity = quantity;
    gold.totalCost = cost;
    gold.unitPrice = quantity > 0 ? cost / quantity : 0;
    gold.date = date;
    return gold;
}

// Builds a transaction of type 1. It counts against the weight held, and its amount is added to
// the holding's value. Without a rid no bill is linked to it.
GoldTransaction sale(const QString &id, double grams, double amount, std::optional<qint64> rid = std::nullopt)
{
    GoldTransaction transaction;
    transaction.id = id;
    transaction.type = 1;
    transaction.quantity = grams;
    transaction.amount = amount;
    transaction.rid = rid;
    return transaction;
}

// Reuses sale() and then changes the type to 2. The amount stays 0, so the weight leaves the
// holding without bringing in money.
GoldTransaction gift(const QString &id, double grams)
{
    GoldTransaction transaction = sale(id, grams, 0);
    transaction.type = 2;
    transaction.name = QStringLiteral("妈妈");
    return transaction;
}

// Feeds each result into the next call, because withTransaction returns the changed holding. The
// weight check therefore runs at every step against what the earlier transactions left, and an
// overweight entry throws out of this helper.
AssetBean withAll(AssetBean gold, const QList<GoldTransaction> &transactions)
{
    for (const GoldTransaction &transaction : transactions)
        gold = GoldHoldings::withTransaction(gold, transaction);
    return gold;
}

// Returns the message of the AppException that the step threw, or an empty string when nothing was
// thrown. Other exception types are not caught and fail the test, so an expected text also pins
// down the kind of error.
QString messageOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const AppException &error) {
        return error.message();
    }
    return QString();
}

// The value is the weight left times the price, plus what sales brought in. Selling all 5 g for
// 3000 leaves 0 g, so the value is 3000, the profit 3000 - 2500 = 500 and the rate 500 / 2500 = 20
// percent. The average price stays 2500 / 5 = 500, since it goes by the weight bought.
TEST(GoldTotals, HeaderFiguresOverTheHeldHoldings)
{
    // A mode 2 holding with no cost: its 5 g at 450 are worth 2250, all of it profit. The rate
    // must come out as 0, because there is no cost to divide by.
    const AssetBean received = [] {
        AssetBean gold = holding(5, 0);
        GoldExtra extra;
        extra.setMode(2);
        gold.setExtraInfo(extra);
        return gold;
    }();
    const struct
    {
        // The name goes into the trace, so a failed expectation tells which case it belongs to.
        const char *name;
        QList<AssetBean> golds;
        double price;
        // The rate is a percentage, not a fraction: 500 earned on 4000 is 12.5.
        double value, profit, rate, average;
        bool outAll;
    } cases[] = {
        {"none", {}, 450, 0, 0, 0, 0, false},
        {"all sold: 2500 for 3000", {withAll(holding(5, 2500), {sale("a", 5, 3000)})}, 450, 3000, 500, 20, 500, true},
        {"given away adds nothing", {withAll(holding(5, 2500), {gift("a", 5)})}, 450, 0, -2500, -100, 500, true},
        {"only received gifts", {received}, 450, 2250, 2250, 0, 0, false},
        {"10 g for 4000 at 450", {holding(10, 4000)}, 450, 4500, 500, 12.5, 400, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const GoldHoldings::Totals totals = GoldHoldings::Totals::of(c.golds, c.price);
        EXPECT_DOUBLE_EQ(totals.estimatedValue, c.value);
        EXPECT_DOUBLE_EQ(totals.estimatedProfit, c.profit);
        EXPECT_DOUBLE_EQ(totals.profitRate, c.rate);
        EXPECT_DOUBLE_EQ(totals.averageUnitPrice, c.average);
        EXPECT_EQ(totals.outAll, c.outAll);
    }
}

// The four holdings have ids 1 to 4. Number 2 has no date and number 3 has no sort value, so each
// order meets one gap.
TEST(GoldOrder, MissingDatesAreEarlierThanAnyDateAndCustomOrderReadsSort)
{
    QList<AssetBean> golds;
    for (int index = 0; index < 4; ++index) {
        AssetBean gold = holding(1, 1, index == 1 ? std::nullopt : std::optional(at(2024, 1 + index, 1)));
        gold.aid = index + 1;
        // The sort values run 10, 9, none, 7. They fall as the ids rise, so the custom order
        // cannot be mistaken for insertion order.
        gold.sort = index == 2 ? std::nullopt : std::optional<qint64>(10 - index);
        golds.append(gold);
    }
    const auto aids = [](const QList<AssetBean> &list) {
        QList<qint64> ids;
        for (const AssetBean &gold : list)
            ids.append(*gold.aid);
        return ids;
    };
    // Order 1 is newest first, which puts the undated holding 2 last. Order 0 is oldest first and
    // puts it at the front.
    EXPECT_EQ(aids(GoldHoldings::filtered(golds, 1)), (QList<qint64> {4, 3, 1, 2}));
    EXPECT_EQ(aids(GoldHoldings::filtered(golds, 0)), (QList<qint64> {2, 1, 3, 4}));
    // Order 2 is ascending by sort: the missing value of holding 3 comes before 7, then 9, then
    // 10.
    EXPECT_EQ(aids(GoldHoldings::filtered(golds, 2)), (QList<qint64> {3, 4, 2, 1}));
    // Ties keep their order.
    QList<AssetBean> undated {holding(1, 1), holding(2, 1)};
    // Both directions must keep the first holding first. Reversing the ascending result to get the
    // descending one would swap equal entries and break this.
    EXPECT_EQ(GoldHoldings::filtered(undated, 1).first().quantity, 1);
    EXPECT_EQ(GoldHoldings::filtered(undated, 0).first().quantity, 1);
}

TEST(GoldTransactions, SavedUpToTheWeightBoughtAndConsumedIsTheirSum)
{
    const AssetBean bought = holding(10, 4000);
    // At the remainder, within 1e-10 over it, and beyond.
    EXPECT_DOUBLE_EQ(*GoldHoldings::withTransaction(bought, sale("a", 10, 4500)).consumed, 10);
    EXPECT_NO_THROW(GoldHoldings::withTransaction(bought, sale("a", 10 + 1e-11, 4500)));
    EXPECT_EQ(messageOf([&] { GoldHoldings::withTransaction(bought, sale("a", 10 + 1e-9, 4500)); }),
              QStringLiteral("交易重量不能超过剩余重量"));
    // Weights of 0 and below would let consumed fall and the value grow.
    for (const double grams : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(messageOf([&] { GoldHoldings::withTransaction(bought, sale("a", grams, 0)); }),
                  QStringLiteral("请输入正确的黄金重量"));

    // An edit counts the others only, and moves to the end.
    AssetBean gold = withAll(bought, {sale("a", 4, 1800), gift("b", 3)});
    EXPECT_NO_THROW(gold = GoldHoldings::withTransaction(gold, sale("a", 7, 3000)));
    EXPECT_DOUBLE_EQ(*gold.consumed, 10);
    const QList<GoldTransaction> list = GoldHoldings::transactionsOf(gold);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.last().id, QStringLiteral("a"));
    // The holding is now fully consumed, so even half a gram under a new id is refused.
    EXPECT_EQ(messageOf([&] { GoldHoldings::withTransaction(gold, sale("c", 0.5, 1)); }),
              QStringLiteral("交易重量不能超过剩余重量"));

    // The last one removed takes the key with it.
    gold = GoldHoldings::withoutTransaction(GoldHoldings::withoutTransaction(gold, QStringLiteral("a")),
                                            QStringLiteral("b"));
    // After the last removal consumed is a stored 0 and not null, while extra is null and not an
    // empty JSON object.
    EXPECT_DOUBLE_EQ(*gold.consumed, 0);
    EXPECT_FALSE(gold.extra.has_value());
}

// The weight is changed directly on the bean, past withTransaction's own check. With 6 g sold, a
// weight of exactly 6 still covers the sale and 5.9 does not.
TEST(GoldTransactions, AnEditedWeightMayNotFallBelowWhatWasSold)
{
    AssetBean gold = withAll(holding(10, 4000), {sale("a", 6, 2800)});
    EXPECT_TRUE(GoldHoldings::weightCoversTransactions(gold));
    gold.quantity = 6;
    EXPECT_TRUE(GoldHoldings::weightCoversTransactions(gold));
    gold.quantity = 5.9;
    EXPECT_FALSE(GoldHoldings::weightCoversTransactions(gold));
}

// One bad key discards the whole extra. In the first text mode is a valid 1, yet it reads as 0
// because transactions has the wrong type. A list entry that lacks its other fields has the same
// effect.
TEST(GoldExtraFromBackups, AMistypedExtraReadsAsTheEmptyOne)
{
    AssetBean gold = holding(10, 4000);
    for (const char *text : {R"({"transactions": "many", "mode": 1})", R"({"mode": "two"})",
                             R"({"transactions": [{"type": 1}]})", "[1,2]", "not json"}) {
        SCOPED_TRACE(text);
        gold.extra = QString::fromUtf8(text);
        gold = gold.copy();
        EXPECT_EQ(GoldHoldings::extraOf(gold).mode(), 0);
        EXPECT_TRUE(GoldHoldings::transactionsOf(gold).isEmpty());
        // No transaction is deducted, so all 10 g count: 10 * 450 = 4500.
        EXPECT_DOUBLE_EQ(GoldHoldings::estimatedAmount(gold, 450), 4500);
        EXPECT_TRUE(GoldHoldings::linkedBillIds(gold).isEmpty());
    }
}

TEST(GoldIds, SixCharactersOfTheUrlSafeAlphabet)
{
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
    QSet<QString> seen;
    for (int index = 0; index < 10000; ++index) {
        const QString id = GoldHoldings::newTransactionId();
        ASSERT_EQ(id.size(), 6);
        for (const QChar c : id)
            ASSERT_TRUE(alphabet.contains(c)) << id.toStdString();
        seen.insert(id);
    }
    // 64^6 ids: repeats among 10,000 are all but impossible.
    EXPECT_GT(seen.size(), 9990);
}

// The fixture for tests that need real rows. stored() puts a holding and its bills into the
// database, and the two id members let a test look those bills up after the delete.
class GoldDeleteTest : public FreshDatabaseTest
{
protected:
    static SqlConnection &sql() { return DB::instance().sql(); }
    static const AssetBeanDao &dao() { return dbInstance().dao<AssetBeanDao>(); }

    // The table name is pasted into the SQL text, since a name cannot be bound as a parameter.
    // Pass fixed names.
    static qint64 count(const QString &table)
    {
        return sql().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().integer(QStringLiteral("n"));
    }

    // A holding bought with one bill and sold half with another; a gift
    // with a bill id is not looked at.
    AssetBean stored()
    {
        purchase_ = saveBill(BillBean {});
        sold_ = saveBill(BillBean {});
        AssetBean gold = holding(10, 4000);
        gold.rid = purchase_;
        // The gift carries a bill id that stored() has made no bill for. It must stay out of
        // linkedBillIds, which takes the holding's own rid and those of its sales.
        GoldTransaction given = gift("g", 1);
        given.rid = 999;
        gold = withAll(gold, {sale("s", 5, 2200, sold_), given});
        // The new row id is written back to the bean, because the delete needs it to find the row.
        gold.aid = dao().insertFn(gold);
        return gold;
    }

    // Both ids belong to the latest stored() call. A second call overwrites them, and the earlier
    // bills can no longer be reached through them.
    qint64 purchase_ = 0;
    qint64 sold_ = 0;
};

TEST_F(GoldDeleteTest, TheBillsGoWithTheRowOrStay)
{
    AssetBean gold = stored();
    // The purchase bill comes first and the sale's bill second; the gift's 999 is absent.
    EXPECT_EQ(GoldHoldings::linkedBillIds(gold), (QList<qint64> {purchase_, sold_}));
    const qint64 bills = count(QStringLiteral("bill_record"));
    GoldHoldings::deleteHolding(gold, false);
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
    EXPECT_EQ(count(QStringLiteral("bill_record")), bills);

    // The second round makes two new bills while those of the first round are still in the table.
    // That is why the checks below look up ids instead of counting rows.
    gold = stored();
    GoldHoldings::deleteHolding(gold, true);
    EXPECT_EQ(count(QStringLiteral("assets")), 0);
    EXPECT_FALSE(BillController::instance().billOf(purchase_).has_value());
    EXPECT_FALSE(BillController::instance().billOf(sold_).has_value());
}

TEST_F(GoldDeleteTest, AFailedRowDeleteKeepsTheBills)
{
    const AssetBean gold = stored();
    // The trigger makes SQLite refuse deletes on assets and leaves bill_record alone. Bills
    // deleted ahead of the row would therefore be lost unless the failure also undoes their
    // deletion.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON assets BEGIN SELECT RAISE(ABORT, 'no'); END"));
    EXPECT_ANY_THROW(GoldHoldings::deleteHolding(gold, true));
    sql().execute(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(count(QStringLiteral("assets")), 1);
    EXPECT_TRUE(BillController::instance().billOf(purchase_).has_value());
    EXPECT_TRUE(BillController::instance().billOf(sold_).has_value());
}

// The rows are inserted with weights 1, 2, 3 but handed to storeOrder as 3, 2, 1. Positions 0 to 2
// thus differ from insertion order, and the list is read back from the database to prove they were
// written.
TEST_F(GoldDeleteTest, ReorderStoresPositionsInOneWrite)
{
    QList<AssetBean> golds;
    for (int index = 0; index < 3; ++index) {
        AssetBean gold = holding(index + 1, 100, at(2024, 1, index + 1));
        gold.aid = dao().insertFn(gold);
        golds.prepend(gold);
    }
    GoldHoldings::storeOrder(golds);
    const QList<AssetBean> read = dao().availableAssetsOf(1);
    // Newest first under the purchase-date order, custom order as stored.
    EXPECT_EQ(GoldHoldings::filtered(read, 1).first().quantity, 3);
    const QList<AssetBean> custom = GoldHoldings::filtered(read, 2);
    EXPECT_EQ(custom.first().quantity, 3);
    EXPECT_EQ(custom.first().sort, 0);
    EXPECT_EQ(custom.last().sort, 2);
}

// Figures for the price course: which points a range takes in, and how the change between first
// and last point is computed and worded.
TEST(GoldTrendFigures, RangeChangeAndTexts)
{
    const QDateTime now = at(2025, 3, 31);
    // A month back from 31 March is the end of February; that instant is out.
    EXPECT_EQ(GoldTrend::rangeStart(1, now), at(2025, 2, 28));
    const QList<GoldPrice> history {{at(2025, 2, 28), 600}, {at(2025, 3, 1), 610}, {at(2025, 3, 30), 590}};
    const QList<GoldPrice> month = GoldTrend::inRange(history, 1, now);
    ASSERT_EQ(month.size(), 2);
    // Any other range is 30 days: 1 March at noon, again excluded.
    EXPECT_EQ(GoldTrend::inRange(history, 7, now).size(), 1);
    // Three months back reaches the end of December, so all three points are in.
    EXPECT_EQ(GoldTrend::inRange(history, 3, now).size(), 3);

    // The falling case runs from 610 to 590: a change of -20, and -20 / 610 gives -3.28 percent.
    // Two equal prices count as rising, whereas fewer than two points do not. A first price of 0
    // keeps the percentage at 0 instead of dividing by it.
    const struct
    {
        const char *name;
        QList<GoldPrice> points;
        QString change, percent;
        bool rising;
        double low, high;
    } cases[] = {
        {"no points", {}, "0.00", "0.00%", false, 0, 0},
        {"one", {{now, 600}}, "0.00", "0.00%", false, 600, 600},
        {"falling", month, "-20.00", "-3.28%", false, 590, 610},
        {"unchanged", {{now, 600}, {now, 600}}, "0.00", "0.00%", true, 600, 600},
        {"first price 0", {{now, 0}, {now, 600}}, "+600.00", "0.00%", true, 0, 600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const GoldTrend::Change change = GoldTrend::changeOf(c.points);
        EXPECT_EQ(GoldTrend::changeText(change), c.change);
        EXPECT_EQ(GoldTrend::changePercentText(change), c.percent);
        EXPECT_EQ(change.rising, c.rising);
        EXPECT_EQ(GoldTrend::priceRange(c.points), std::make_pair(c.low, c.high));
    }
}

// The close at index 1 is infinite, so one point remains. A result of 2 would mean the bad entry
// was skipped and reading went on to 602.
TEST(GoldTrendFigures, HistoryEndsAtANonFiniteClose)
{
    nlohmann::ordered_json data = {{"date", {"2025-03-01", "2025-03-02", "2025-03-03"}}, {"close", {600.0, 601.0, 602.0}}};
    data["close"][1] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(GoldPrice::fromHistory(data).size(), 1);
}

} // namespace
