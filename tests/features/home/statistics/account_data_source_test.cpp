/*
 * Checks the table's data source without a grid: sorting, amount texts and colours, cell
 * fallbacks, keyword matches, batch selection, hover and tag chips. The sorting tests draw on a
 * generated set of bills that is saved to a fresh database and read back, while the others build
 * one or two bills by hand. A source is given bills and column ids, and updateData then replaces
 * the bills and supplies the keyword and the extra tags by rid. The results are read through the
 * model's roles or through the row to bill index mapping.
 */
#include "core/db/app_database.h"
#include "core/db/daos/bill_dao.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "features/home/statistics/account_data_source.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPoint>
#include <QSignalSpy>

#include <random>

namespace {

// Builds a bill that was never saved, so it has no rid; tests that depend on one set it
// themselves. The income argument is the kind, where 1 is income and 2 is expense.
BillBean bill(int income, double amount, qint64 msecs, std::optional<double> discount = std::nullopt)
{
    BillBean result;
    result.income = income;
    result.amount = amount;
    result.tid = 1;
    result.billTime = QDateTime::fromMSecsSinceEpoch(msecs);
    result.discount = discount;
    return result;
}

// A generated book of bills with repeated amounts, times and discounts, so
// every sort column meets ties.
class GeneratedBills : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // A fixed seed gives the same engine sequence on each run, so a failure can be repeated.
        std::mt19937 random(20240601);
        std::uniform_int_distribution<int> kind(1, 5);
        std::uniform_int_distribution<int> cents(1, 40);
        std::uniform_int_distribution<int> minute(0, 30);
        QList<BillBean> generated;
        for (int i = 0; i < 120; ++i) {
            // Amounts run from 2.5 to 100 in 40 steps and times cover 31 different minutes, so 120
            // bills are certain to repeat both.
            BillBean made = bill(kind(random), cents(random) * 2.5, 1700000000000 + minute(random) * 60000);
            // Every third bill gets a discount from 0 to 3 and the others have none, which also
            // mixes absent values with zeros.
            if (i % 3 == 0)
                made.discount = cents(random) % 4;
            made.remark = QStringLiteral("bill %1").arg(i);
            generated.append(made);
        }
        // The bills are read back from the database so that they carry the rids and the stored
        // form the source would meet in use.
        const QList<qint64> rids = database().dao<BillDao>().insertRecords(generated);
        for (qint64 rid : rids)
            bills.append(*database().dao<BillDao>().findBillWithRid(rid));
    }

    QList<BillBean> bills;
};

TEST_F(GeneratedBills, SortsByEveryOfferedColumnStably)
{
    AccountDataSource source(bills, AccountDataSource::defaultColumnIds());
    ASSERT_EQ(source.rowCount(), bills.size());
    for (const QString &columnId : AccountDataSource::defaultColumnIds()) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // sort() takes a position among the effective columns, not an id, so the id is looked
            // up first.
            source.sort(int(source.effectiveColumnIds().indexOf(columnId)), order);
            for (int row = 1; row < source.rowCount(); ++row) {
                const int previous = source.billIndexAtRow(row - 1);
                const int current = source.billIndexAtRow(row);
                // compare() already takes the direction into account, so in both orders a
                // correctly placed pair gives zero or less.
                const int result = source.compare(previous, current, columnId, order);
                ASSERT_LE(result, 0) << columnId.toStdString() << " row " << row;
                // Ties keep the order the bills came in.
                if (result == 0) {
                    // Bill indices are positions in the incoming list, so among equal bills they
                    // must rise from row to row, in descending order too.
                    ASSERT_LT(previous, current) << columnId.toStdString() << " row " << row;
                }
            }
            // A column that cannot be sorted has to restore the incoming order even though the
            // source was sorted by another column just before; row 5 then shows bill 5.
            if (!AccountDataSource::isSortableColumn(columnId)) {
                EXPECT_EQ(source.billIndexAtRow(5), 5) << columnId.toStdString();
            }
        }
    }
}

TEST_F(GeneratedBills, AmountAndDiscountOrders)
{
    AccountDataSource source(bills, {QStringLiteral("amount"), QStringLiteral("discount")});
    // Expenses sort as negative amounts, so ascending order starts with the largest expense and
    // ends with the largest bill of another kind.
    source.sort(0, Qt::AscendingOrder);
    double largestExpense = 0;
    double largestOther = 0;
    // The expected ends are worked out from the bills directly, without using the source's own
    // comparison.
    for (const BillBean &each : bills) {
        if (each.income == BillKind::expense)
            largestExpense = std::max(largestExpense, each.realAmount());
        else
            largestOther = std::max(largestOther, std::abs(each.realAmount()));
    }
    const std::optional<BillBean> first = source.billAtEffectiveDataRowIndex(0);
    const std::optional<BillBean> last = source.billAtEffectiveDataRowIndex(source.rowCount() - 1);
    EXPECT_EQ(first->income, BillKind::expense);
    EXPECT_DOUBLE_EQ(first->realAmount(), largestExpense);
    EXPECT_NE(last->income, BillKind::expense);
    EXPECT_DOUBLE_EQ(last->realAmount(), largestOther);

    source.sort(1, Qt::DescendingOrder);
    double highest = 0;
    for (const BillBean &each : bills)
        highest = std::max(highest, each.discount.value_or(0));
    // Without at least one discount above zero the next check would pass for any order.
    EXPECT_GT(highest, 0);
    EXPECT_DOUBLE_EQ(source.billAtEffectiveDataRowIndex(0)->discount.value_or(0), highest);

    // The sort survives new data, as the grid keeps its sorting state.
    source.updateData(bills.mid(0, 10), QString(), {});
    // Of these ten bills only 0, 3, 6 and 9 were given a discount; a missing one counts as 0, and
    // equal neighbours are allowed.
    for (int row = 1; row < source.rowCount(); ++row)
        EXPECT_GE(source.billAtEffectiveDataRowIndex(row - 1)->discount.value_or(0),
                  source.billAtEffectiveDataRowIndex(row)->discount.value_or(0));
}

TEST(AccountDataSource, TimeTiesAndNaNStayOrdered)
{
    // Bills 0 and 1 share a time and bill 2 is earlier; bill 1 has NaN as its amount, which
    // ordinary comparison cannot place.
    const QList<BillBean> bills = {bill(2, 1, 1000), bill(2, std::nan(""), 1000), bill(2, 3, 500)};
    AccountDataSource source(bills, {QStringLiteral("time"), QStringLiteral("amount")});
    EXPECT_EQ(source.compare(0, 1, QStringLiteral("time"), Qt::AscendingOrder), 0);
    EXPECT_LT(source.compare(2, 0, QStringLiteral("time"), Qt::AscendingOrder), 0);
    EXPECT_GT(source.compare(2, 0, QStringLiteral("time"), Qt::DescendingOrder), 0);
    // NaN must equal itself and have a fixed place, here ahead of the expense of 1 in ascending
    // order. Otherwise the sort would lack the consistent ordering it relies on.
    EXPECT_EQ(source.compare(1, 1, QStringLiteral("amount"), Qt::AscendingOrder), 0);
    EXPECT_LT(source.compare(1, 0, QStringLiteral("amount"), Qt::AscendingOrder), 0);
    // Index 7 is past the three bills; the comparison answers "equal" instead of reading beyond
    // the list.
    EXPECT_EQ(source.compare(0, 7, QStringLiteral("amount"), Qt::AscendingOrder), 0);
    source.sort(0, Qt::AscendingOrder);
    // The bill at 500 comes first, then the two at 1000 in the order they were given: 2, 0, 1.
    EXPECT_EQ(source.billIndexAtRow(0), 2);
    EXPECT_EQ(source.billIndexAtRow(1), 0);
    EXPECT_EQ(source.billIndexAtRow(2), 1);
}

TEST(AccountDataSource, AmountTextsAndColours)
{
    // An expense of 10 with 13 refunded comes to a gain of 3, so the text turns to "+3.00".
    BillBean refunded = bill(2, 10, 0);
    refunded.refundBills = {bill(1, 13, 0)};
    struct Case
    {
        BillBean bill;
        QString text;
        QColor colour;
    };
    // The colour follows the kind, not the sign: the over-refunded expense and the zero one keep
    // the expense colour. Zero and kind 3 show no sign, and an income of -4 is shown as "+4.00".
    const QList<Case> cases = {
        {bill(2, 12.5, 0), QStringLiteral("-12.50"), QColor::fromRgba(0xFFFF5051)},
        {refunded, QStringLiteral("+3.00"), QColor::fromRgba(0xFFFF5051)},
        {bill(2, 0, 0), QStringLiteral("0.00"), QColor::fromRgba(0xFFFF5051)},
        {bill(3, 8, 0), QStringLiteral("8.00"), QColor::fromRgba(0xFF312F2C)},
        {bill(1, -4, 0), QStringLiteral("+4.00"), QColor::fromRgba(0xFF229D89)},
    };
    for (const Case &c : cases) {
        AccountDataSource source({c.bill}, {QStringLiteral("amount")});
        EXPECT_EQ(source.data(source.index(0, 0)).toString(), c.text);
        EXPECT_EQ(source.data(source.index(0, 0), Qt::ForegroundRole).value<QColor>(), c.colour)
            << c.text.toStdString();
    }
}

TEST(AccountDataSource, CellValuesWithFallbacks)
{
    BillTypeBean parent;
    parent.tid = 1;
    parent.name = QStringLiteral("餐饮");
    BillTypeBean child;
    child.tid = 2;
    child.fatherTid = 1;
    child.name = QStringLiteral("午餐");
    // The type and cash managers are shared instances, so their contents are replaced with exactly
    // what the expected names need.
    BillTypeManager::instance().setTypesForTest({parent, child});
    CashBean cash;
    cash.cid = 5;
    cash.name = QStringLiteral("现金");
    CashManager::instance().setCashes({cash});

    // Each field picks a branch: type 2 shows its parent's name before its own, account 9 is not
    // among the cashes and gives "?", and the period {2, 12} reads as 2 of 12.
    BillBean lunch = bill(2, 1, 0);
    lunch.tid = 2;
    lunch.cid = 9;
    lunch.insPeriod = QList<int> {2, 12};
    // The opposite cases: a type that cannot be found leaves the name empty, no account at all has
    // its own text instead of "?", and target account 5 is found.
    BillBean unknown = bill(5, 1, 0);
    unknown.tid = 99;
    unknown.toCid = 5;
    const QStringList columns = {QStringLiteral("name"),   QStringLiteral("account"),     QStringLiteral("toAccount"),
                                 QStringLiteral("type"),   QStringLiteral("installment"), QStringLiteral("contact"),
                                 QStringLiteral("member"), QStringLiteral("nonsense")};
    // The last column id is not a known one; its cell must come out empty rather than fail.
    AccountDataSource source({lunch, unknown}, columns);
    const auto shown = [&source](int row, int column) { return source.data(source.index(row, column)).toString(); };
    EXPECT_EQ(shown(0, 0), QStringLiteral("餐饮·午餐"));
    EXPECT_EQ(shown(0, 1), QStringLiteral("?"));
    EXPECT_EQ(shown(0, 2), QStringLiteral("/"));
    EXPECT_EQ(shown(0, 3), QStringLiteral("支出"));
    EXPECT_EQ(shown(0, 4), QStringLiteral("第2/12期"));
    EXPECT_EQ(shown(0, 5), QStringLiteral("-"));
    EXPECT_EQ(shown(0, 6), QStringLiteral("/"));
    EXPECT_EQ(shown(0, 7), QString());
    EXPECT_EQ(shown(1, 0), QString());
    EXPECT_EQ(shown(1, 1), QStringLiteral("无账户"));
    EXPECT_EQ(shown(1, 2), QStringLiteral("现金"));
    EXPECT_EQ(shown(1, 3), QStringLiteral("辅助"));
    EXPECT_EQ(AccountDataSource::kindName(3), QStringLiteral("转账"));
    EXPECT_EQ(AccountDataSource::kindName(4), QStringLiteral("借款"));
}

TEST(AccountDataSource, KeywordSpansAndFrames)
{
    // Matching ignores case and the spaces around the keyword.
    EXPECT_TRUE(AccountDataSource::containsKeyword(QStringLiteral("TAXI fare"), QStringLiteral(" taxi")));
    // The keyword is plain text, so ".*" does not act as a pattern.
    EXPECT_FALSE(AccountDataSource::containsKeyword(QStringLiteral("a.b"), QStringLiteral(".*")));

    BillBean taxi = bill(2, 1, 0);
    taxi.remark = QStringLiteral("Taxi\nhome");
    AccountDataSource source({taxi}, {QStringLiteral("remark"), QStringLiteral("time")});
    // The table's search box keyword counts without its surrounding spaces.
    source.updateData({taxi}, QStringLiteral(" TAXI "), {});
    EXPECT_TRUE(source.data(source.index(0, 0), AccountDataSource::KeywordMatchedRole).toBool());
    // The span covers the four letters of the trimmed keyword, not the six characters typed.
    EXPECT_EQ(source.data(source.index(0, 0), AccountDataSource::HighlightSpansRole).toList(),
              (QVariantList {QPoint(0, 4)}));
    EXPECT_EQ(source.data(source.index(0, 0), Qt::ToolTipRole).toString(), QStringLiteral("Taxi\nhome"));
    EXPECT_FALSE(source.data(source.index(0, 1), AccountDataSource::KeywordMatchedRole).toBool());
}

TEST(AccountDataSource, BatchSelectionHoverAndEmptyList)
{
    AccountDataSource empty({}, AccountDataSource::defaultColumnIds());
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_FALSE(empty.billAtEffectiveDataRowIndex(0).has_value());

    BillBean first = bill(2, 1, 0);
    first.rid = 11;
    BillBean second = bill(2, 2, 0);
    second.rid = 12;
    AccountDataSource source({first, second}, {QStringLiteral("amount")});
    QList<qint64> toggled;
    source.setBatchMode(true);
    source.setOnToggleRid([&toggled](qint64 rid) { toggled.append(rid); });
    // The ticks shown come from this set of rids, so the bill with rid 12 is checked in row 1.
    source.setSelectedRids({12});
    source.updateData({first, second}, QString(), {});
    EXPECT_EQ(source.effectiveColumnIds(), (QStringList {QStringLiteral("_batch_select"), QStringLiteral("amount")}));
    EXPECT_EQ(source.data(source.index(0, 0), AccountDataSource::CellValueRole).toLongLong(), 11);
    EXPECT_EQ(source.data(source.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // Setting the check state passes the row's rid to the callback, the same path a click on a box
    // takes.
    EXPECT_TRUE(source.setData(source.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(toggled, (QList<qint64> {11}));
    // Row 2 is one past the last bill and gives no value.
    EXPECT_FALSE(source.billAtEffectiveDataRowIndex(2).has_value());
    EXPECT_EQ(source.billAtEffectiveDataRowIndex(1)->rid, 12);

    // The spy starts after the setup, so it counts hover changes alone. Setting the same index
    // twice signals once, and clearing it signals again.
    QSignalSpy changed(&source, &QAbstractItemModel::dataChanged);
    source.setHoveredRowIndex(1);
    source.setHoveredRowIndex(1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_NE(source.rowFill(1), source.rowFill(0));
    // Column 0 holds the boxes in batch mode, so the amount is column 1.
    EXPECT_EQ(source.data(source.index(1, 1), Qt::BackgroundRole).value<QColor>(), source.rowFill(1));
    source.setHoveredRowIndex(std::nullopt);
    EXPECT_EQ(changed.size(), 2);
}

TEST(AccountDataSource, OtherTagChipsFitTheWidth)
{
    QFont font;
    font.setPixelSize(10);
    const QFontMetricsF metrics(font);
    TagBean userTag;
    userTag.tagId = 1;
    userTag.name = QStringLiteral("travel");
    // This tag has no tagId, and its chip is expected without a glyph.
    TagBean derived;
    derived.name = QStringLiteral("invoiced");
    const QList<TagBean> tags = {userTag, derived};
    const double userWidth = AccountDataSource::estimateTagChipWidth(userTag, metrics);
    const double derivedWidth = AccountDataSource::estimateTagChipWidth(derived, metrics);
    // The space around the name is 24 for a tag with an id and 12 for one without, whatever the
    // font.
    EXPECT_DOUBLE_EQ(userWidth - metrics.horizontalAdvance(userTag.name), 24);
    EXPECT_DOUBLE_EQ(derivedWidth - metrics.horizontalAdvance(derived.name), 12);
    const double ellipsis = 8;
    // One chip's exact width is not enough while another remains, because the gap of 4 and the
    // ellipsis of 8 must fit as well. Once both chips fit, no room for an ellipsis is needed.
    EXPECT_EQ(AccountDataSource::fittingChipCount(tags, userWidth, metrics, ellipsis), 0);
    EXPECT_EQ(AccountDataSource::fittingChipCount(tags, userWidth + 4 + ellipsis, metrics, ellipsis), 1);
    EXPECT_EQ(AccountDataSource::fittingChipCount(tags, userWidth + 4 + derivedWidth, metrics, ellipsis), 2);

    BillBean tagged = bill(2, 1, 0);
    tagged.rid = 3;
    AccountDataSource source({tagged}, {QStringLiteral("other"), QStringLiteral("tag")});
    // The extra tags are looked up by rid, so the bill needs rid 3 to receive them. They fill the
    // "other" column only; the bill's own tag column still shows "-".
    source.updateData({tagged}, QString(), {{3, {userTag, derived}}});
    EXPECT_EQ(source.data(source.index(0, 0)).toString(), QStringLiteral("travel、invoiced"));
    EXPECT_EQ(source.data(source.index(0, 1)).toString(), QStringLiteral("-"));
    const QVariantList chips = source.data(source.index(0, 0), AccountDataSource::TagChipsRole).toList();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_TRUE(chips.at(0).toMap().value(QStringLiteral("hasGlyph")).toBool());
    EXPECT_FALSE(chips.at(1).toMap().value(QStringLiteral("hasGlyph")).toBool());
}

} // namespace
