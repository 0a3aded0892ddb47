#include "widgets/bill_card/bill_list_view.h"

#include "support/local_times.h"

#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_card/bill_list_model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

namespace {

class FixedTotals : public BillTotalsSource
{
public:
    std::optional<SQLIncomeBean> totals(const NormalBillCard &, const BillTotalsPeriod &period) override
    {
        asked.append(period);
        return SQLIncomeBean {QString(), 100, 30, 0, 2};
    }
    QList<BillTotalsPeriod> asked;
};

BillBean billAt(qint64 rid, const QDateTime &time, std::optional<QString> combine = std::nullopt)
{
    BillBean bill;
    bill.rid = rid;
    bill.tid = 1;
    bill.amount = 10;
    bill.billTime = time;
    bill.combine = std::move(combine);
    return bill;
}

class BillListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        billCardHooks().openBillDetail = [this](qint64 rid) { opened.append(rid); };
        billCardHooks().openBillEditor = [this](const QDateTime &time) { editorTimes.append(time); };
        NormalBillCardOptions options;
        options.decoration = BillRowDecoration {};
        view.billModel()->setRowOptions(options);
        view.billModel()->setBills({billAt(1, at(2024, 3, 5, 18)), billAt(2, at(2024, 3, 5, 9), QStringLiteral("1")),
                                    billAt(3, at(2024, 3, 5, 8)), billAt(4, at(2024, 3, 4))});
        view.resize(400, 600);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        view.doItemsLayout();
        QApplication::processEvents();
        QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        view.viewport()->render(&frame);
    }
    void TearDown() override { billCardHooks() = {}; }

    // The centre of the first place of `hit` in `row`.
    QPoint placeOf(int row, BillRowHit hit)
    {
        const QRect rect = view.visualRect(view.billModel()->index(row));
        for (int y = rect.top(); y < rect.bottom(); y += 2) {
            for (int x = rect.left(); x < rect.right(); x += 4) {
                if (view.hitAt(QPoint(x, y)).hit == hit)
                    return view.hitAt(QPoint(x, y)).rect.center().toPoint();
            }
        }
        return {-1, -1};
    }

    FixedTotals totals;
    BillListView view {nullptr, &totals};
    QList<qint64> opened;
    QList<QDateTime> editorTimes;
};

TEST_F(BillListViewTest, TheSubBillIsNoRowAndTheNextRowFollowsItsRealNeighbour)
{
    EXPECT_EQ(view.sizeHintForRow(1), 0);
    const std::unique_ptr<NormalBillCard> third = view.billModel()->cardAt(2);
    ASSERT_TRUE(third->options().previousBill);
    EXPECT_EQ(third->options().previousBill->rid, 1);
    // The last bill of the day keeps no divider under it; the next day starts with a header.
    EXPECT_FALSE(third->showsDivider());
    EXPECT_TRUE(view.billModel()->cardAt(3)->showsDayHeader());
    EXPECT_FALSE(totals.asked.isEmpty());
}

TEST_F(BillListViewTest, TapsGoWhereTheTappedPlaceLeads)
{
    const QPoint date = placeOf(0, BillRowHit::dayHeaderDate);
    ASSERT_NE(date, QPoint(-1, -1));
    view.tapAt(date);
    EXPECT_EQ(editorTimes, QList<QDateTime> {at(2024, 3, 5, 18)});

    const QPoint sums = placeOf(0, BillRowHit::totals);
    ASSERT_NE(sums, QPoint(-1, -1));
    EXPECT_FALSE(view.billModel()->showsBalance(0));
    view.tapAt(sums);
    EXPECT_TRUE(view.billModel()->showsBalance(0));

    const QPoint content = placeOf(2, BillRowHit::content);
    ASSERT_NE(content, QPoint(-1, -1));
    view.tapAt(content);
    QApplication::processEvents();
    EXPECT_EQ(opened, QList<qint64> {3});
}

} // namespace
