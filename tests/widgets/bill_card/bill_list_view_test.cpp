/*
 * Checks the bill list as a view and as a model. The view tests show four bills off screen, find
 * places by hit testing, tap them and read what the hooks and the model recorded. The model test
 * feeds one list through a chain of edits and compares it after each with a model built afresh
 * from the same bills, while signal spies count how the change was announced. The last test puts
 * both together: rows join above a scrolled view, and its state must survive.
 */
#include "widgets/bill_card/bill_list_view.h"

#include "support/local_times.h"

#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_card/bill_list_model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>

#include <functional>
#include <vector>

namespace {

class FixedTotals : public BillTotalsSource
{
public:
    std::optional<SQLIncomeBean> totals(const NormalBillCard &, const BillTotalsPeriod &period) override
    {
        // The answer is the same for any card and period, so a test sees that totals were asked
        // for without needing stored bills.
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
        // Both hooks capture this fixture, which is why TearDown resets them.
        billCardHooks().openBillDetail = [this](qint64 rid) { opened.append(rid); };
        billCardHooks().openBillEditor = [this](const QDateTime &time) { editorTimes.append(time); };
        NormalBillCardOptions options;
        options.decoration = BillRowDecoration {};
        view.billModel()->setRowOptions(options);
        // Rows 0 to 2 are on 5 March and row 3 on 4 March. Row 1 is a part of bill 1, so bill 3 at
        // row 2 has bill 1 as its shown neighbour.
        view.billModel()->setBills({billAt(1, at(2024, 3, 5, 18)), billAt(2, at(2024, 3, 5, 9), QStringLiteral("1")),
                                    billAt(3, at(2024, 3, 5, 8)), billAt(4, at(2024, 3, 4))});
        view.resize(400, 600);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        view.doItemsLayout();
        QApplication::processEvents();
        // Rendering into an image makes the rows paint once before a test body starts.
        QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        view.viewport()->render(&frame);
    }
    void TearDown() override { billCardHooks() = {}; }

    // The centre of the first place of `hit` in `row`.
    QPoint placeOf(int row, BillRowHit hit)
    {
        // Scans the row from its top left in steps of 4 across and 2 down, in viewport
        // coordinates, and gives the centre of the first matching area. An area smaller than a
        // step can be missed; (-1, -1) then tells the caller there is nothing to tap.
        const QRect rect = view.visualRect(view.billModel()->index(row));
        for (int y = rect.top(); y < rect.bottom(); y += 2) {
            for (int x = rect.left(); x < rect.right(); x += 4) {
                if (view.hitAt(QPoint(x, y)).hit == hit)
                    return view.hitAt(QPoint(x, y)).rect.center().toPoint();
            }
        }
        return {-1, -1};
    }

    // Declared ahead of the view, which is given its address: members are destroyed in reverse
    // order, so the source outlives the view.
    FixedTotals totals;
    BillListView view {nullptr, &totals};
    QList<qint64> opened;
    QList<QDateTime> editorTimes;
};

TEST_F(BillListViewTest, TheSubBillIsNoRowAndTheNextRowFollowsItsRealNeighbour)
{
    // The part stays in the model with height 0, so row numbers still count it.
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
    // The editor gets the time of the row's bill, not the start of the day.
    EXPECT_EQ(editorTimes, QList<QDateTime> {at(2024, 3, 5, 18)});

    const QPoint sums = placeOf(0, BillRowHit::totals);
    ASSERT_NE(sums, QPoint(-1, -1));
    EXPECT_FALSE(view.billModel()->showsBalance(0));
    view.tapAt(sums);
    EXPECT_TRUE(view.billModel()->showsBalance(0));

    const QPoint content = placeOf(2, BillRowHit::content);
    ASSERT_NE(content, QPoint(-1, -1));
    view.tapAt(content);
    // The detail hook is checked after a round of events, whereas the editor hook above has been
    // called by the time tapAt returns.
    QApplication::processEvents();
    EXPECT_EQ(opened, QList<qint64> {3});
}

// What a row of a list shows, to compare a list taken as changes with one
// made afresh from the same bills.
struct ShownRow
{
    std::optional<qint64> rid;
    double amount = 0;
    double height = 0;
    std::optional<qint64> previous;
    std::optional<qint64> next;
    bool dayHeader = false;
    // Compares every field, so one added later joins the check by itself; heights have to match
    // exactly.
    bool operator==(const ShownRow &) const = default;
};

// Reading a row goes through cardAt and rowHeight, so a call also makes and measures cards. The
// changes test uses it for that effect as well, ignoring the result.
std::vector<ShownRow> shownRows(const BillListModel &model)
{
    std::vector<ShownRow> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const std::unique_ptr<NormalBillCard> card = model.cardAt(row);
        const auto ridOf = [](const std::optional<BillBean> &bill) {
            return bill ? bill->rid : std::optional<qint64>();
        };
        rows.push_back({card->bill().rid, card->bill().amount.value_or(0), model.rowHeight(row, 400, nullptr),
                        ridOf(model.previousOf(row)), ridOf(model.nextOf(row)), card->showsDayHeader()});
    }
    return rows;
}

// Two bills a day from the 28th of March back, newest first.
QList<BillBean> daysOfBills(int count)
{
    QList<BillBean> bills;
    // Place 0 gives id 1 on the 28th at hour 18, place 1 id 2 at hour 17, place 2 id 3 on the
    // 27th; 40 bills reach back to the 9th. The loop variable hides the time helper, hence `::at`.
    for (int at = 0; at < count; ++at)
        bills.append(billAt(at + 1, ::at(2024, 3, 28 - at / 2, 18 - at % 2)));
    return bills;
}

TEST(BillListModelChangesTest, ChangedBillsMoveOnlyTheirRowsAndTheListEqualsAFreshOne)
{
    NormalBillCardOptions options;
    options.decoration = BillRowDecoration {};
    QList<qint64> made;
    // Notes the id of each card it makes, so the end of the test can tell which rows were made
    // again. The neighbours go into the card's options because headers and dividers depend on
    // them.
    const BillListModel::CardFactory factory = [&made, options](const BillBean &bill,
                                                                const std::optional<BillBean> &previous,
                                                                const std::optional<BillBean> &next) {
        made.append(bill.rid.value_or(0));
        NormalBillCardOptions own = options;
        own.previousBill = previous;
        own.nextBill = next;
        return std::make_unique<NormalBillCard>(bill, own);
    };
    BillListModel model;
    model.setCardFactory(factory);
    model.setBills(daysOfBills(40));
    shownRows(model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A view measures the rows that go in as they go in.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&model](const QModelIndex &, int first, int last) {
        // This runs inside setBills, so a height taken from a neighbour that changes later in the
        // same update would show up against the fresh list.
        for (int row = first; row <= last; ++row)
            model.rowHeight(row, 400, nullptr);
    });

    const auto withAmount = [](BillBean bill, double amount) {
        bill.amount = amount;
        return bill;
    };
    const auto movedTo = [](BillBean bill, const QDateTime &time) {
        bill.billTime = time;
        return bill;
    };
    // Each step turns the listed bills into the next list, kept in the
    // list's order (newest first, sub-bills after their payment).
    const struct
    {
        const char *name;
        std::function<void(QList<BillBean> &)> change;
        // These count signals, not rows: the next page adds four bills in one run and expects a
        // single insertion.
        int inserts;
        int removes;
    } steps[] = {
        {"a newest bill on a day of its own", [](QList<BillBean> &bills) { bills.prepend(billAt(100, at(2024, 3, 30))); },
         1, 0},
        {"a bill into a day in the middle",
         [](QList<BillBean> &bills) { bills.insert(10, billAt(101, at(2024, 3, 24, 19))); }, 1, 0},
        {"an amount edited in place", [&](QList<BillBean> &bills) { bills[5] = withAmount(bills[5], 77); }, 0, 0},
        {"a bill moved to another day",
         [&](QList<BillBean> &bills) {
             // The id stays the same, yet a move counts as one removal and one insertion: bill 3
             // leaves place 3 and goes in at place 28.
             const BillBean moved = movedTo(bills.takeAt(3), at(2024, 3, 14, 20));
             bills.insert(28, moved);
         },
         1, 1},
        {"a bill deleted", [](QList<BillBean> &bills) { bills.removeAt(20); }, 0, 1},
        {"a burst: two in, one out, one moved, one edited",
         [&](QList<BillBean> &bills) {
             // The two new bills and the moved one make three insertions, the deleted and the
             // moved one two removals; the edit adds to neither.
             bills.insert(0, billAt(102, at(2024, 3, 31)));
             bills.insert(15, billAt(103, at(2024, 3, 22, 20)));
             bills.removeAt(30);
             const BillBean moved = movedTo(bills.takeAt(35), at(2024, 3, 30, 8));
             bills.insert(2, moved);
             bills[8] = withAmount(bills[8], 12.5);
         },
         3, 2},
        {"a next page joining at the end, its first bill on the last row's day",
         [](QList<BillBean> &bills) {
             // Copied before the loop, because each append changes what last() gives. The new
             // bills lie one to four minutes before it.
             const QDateTime last = *bills.last().billTime;
             for (int at = 0; at < 4; ++at)
                 bills.append(billAt(110 + at, last.addSecs(-60 * (at + 1))));
         },
         1, 0},
        {"a combined-payment part joining after its payment",
         [](QList<BillBean> &bills) { bills.insert(7, billAt(104, bills.at(6).billTime->addSecs(-1), QStringLiteral("1"))); },
         1, 0},
    };
    // The steps build on each other: this list is carried from one to the next and never set back.
    QList<BillBean> bills = model.bills();
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        resets.clear();
        inserted.clear();
        removed.clear();
        step.change(bills);
        model.setBills(bills);
        EXPECT_EQ(resets.size(), 0);
        EXPECT_EQ(inserted.size(), step.inserts);
        EXPECT_EQ(removed.size(), step.removes);
        // Shares the factory, so its cards land in `made` too; the list is cleared before it is
        // used for a check.
        BillListModel fresh;
        fresh.setCardFactory(factory);
        fresh.setBills(bills);
        // Stops the test at the first difference, since the later steps start from this state.
        ASSERT_EQ(shownRows(model), shownRows(fresh));
    }

    // Only the rows a change reached are made and measured again: a bill
    // on top is new, and the old first row lost its day header.
    shownRows(model);
    bills.prepend(billAt(105, at(2024, 4, 2)));
    const qint64 wasFirst = *model.bills().first().rid;
    model.setBills(bills);
    // Cleared after setBills, so cards made during the update do not count. Measuring every row
    // then has to make just 102, the old first bill, and 105.
    made.clear();
    for (int row = 0; row < model.rowCount(); ++row)
        model.rowHeight(row, 400, nullptr);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (QList<qint64> {std::min(wasFirst, qint64(105)), std::max(wasFirst, qint64(105))}));

    // Bills that ids cannot tell apart make a fresh list.
    resets.clear();
    // Id 105 is now listed twice, at the top and at the end.
    bills.append(bills.first());
    model.setBills(bills);
    EXPECT_EQ(resets.size(), 1);
    // Both copies stay as rows; a duplicate is not dropped.
    EXPECT_EQ(model.rowCount(), bills.size());
}

TEST_F(BillListViewTest, RowsJoiningAboveKeepTheScrollPlaceTheKeyboardRowAndTheBalanceFlag)
{
    view.billModel()->setBills(daysOfBills(80));
    view.resize(400, 300);
    view.setKeyboardNavigation(true);
    view.doItemsLayout();
    QApplication::processEvents();
    const QModelIndex target = view.billModel()->index(50);
    view.scrollTo(target, QAbstractItemView::PositionAtTop);
    view.setKeyboardRow(50);
    view.billModel()->toggleBalance(50);
    QApplication::processEvents();
    const int scrolled = view.verticalScrollBar()->value();
    // At 0 the later comparison would say nothing about keeping the place.
    ASSERT_GT(scrolled, 0);

    QList<BillBean> bills = view.billModel()->bills();
    bills.prepend(billAt(200, at(2024, 4, 1)));
    bills.prepend(billAt(201, at(2024, 4, 2)));
    view.billModel()->setBills(bills);
    view.doItemsLayout();
    QApplication::processEvents();
    // The bar's value stays as it was, while the keyboard row and the balance flag follow their
    // bill: id 51 goes from row 50 to row 52.
    EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(view.keyboardRow(), 52);
    EXPECT_EQ(view.billModel()->bills().at(52).rid, 51);
    EXPECT_TRUE(view.billModel()->showsBalance(52));
    // Row 50 now holds id 49, so a flag kept by row number would show here.
    EXPECT_FALSE(view.billModel()->showsBalance(50));

    // The keyboard row's bill leaving takes the keyboard row with it.
    bills.removeAt(52);
    view.billModel()->setBills(bills);
    EXPECT_EQ(view.keyboardRow(), -1);
}

} // namespace
