/*
 * Checks what a bill row works out from its own bill, its neighbours and its options: headers,
 * corners, dividers, weekday flags, totals and statement cycles. Most tests build cards straight
 * from values, without a list or a view, because a card is given its neighbours through the
 * options. Tables of named cases cover grouping and cycles. The last test paints a ticked row into
 * an image and reads the pixels back, using the hit areas the painter reports to find the box.
 */
#include "widgets/bill_card/normal_bill_card.h"

#include "app/zy_context_extensions.h"
#include "widgets/bill_card/bill_row_painter.h"

#include <QImage>
#include <QPainter>

#include "support/local_times.h"

#include "common/clock.h"
#include "common/num_extension.h"
#include "widgets/bill_card/cash_bill_card.h"
#include "widgets/bill_card/check_bill_card.h"

#include <gtest/gtest.h>

namespace {

BillBean billAt(const QDateTime &time, qint64 rid = 1)
{
    BillBean bill;
    bill.rid = rid;
    bill.tid = 1;
    bill.amount = 10;
    bill.billTime = time;
    return bill;
}

std::optional<BillBean> maybeAt(const std::optional<QDateTime> &time)
{
    // The neighbour gets id 9, apart from the default id 1 of the row under test.
    return time ? std::optional<BillBean>(billAt(*time, 9)) : std::nullopt;
}

// An empty `previous` or `next` stands for the start or the end of the list.
NormalBillCard rowOf(const QDateTime &time, const std::optional<QDateTime> &previous,
                     const std::optional<QDateTime> &next, GroupUnit group, bool decorated, int style = 0)
{
    NormalBillCardOptions options;
    options.group = group;
    options.previousBill = maybeAt(previous);
    options.nextBill = maybeAt(next);
    if (decorated)
        options.decoration = BillRowDecoration {};
    options.style = style;
    return NormalBillCard(billAt(time), options);
}

struct GroupCase
{
    const char *name;
    std::optional<QDateTime> previous;
    std::optional<QDateTime> next;
    GroupUnit group;
    bool decorated;
    int style;
    bool dayHeader;
    bool monthHeader;
    CornerRadii corners;
    bool divider;
};

constexpr CornerRadii kAll = CornerRadii::all(8);
// The first row of a group rounds its top, the last its bottom, and a row alone in its group has
// kAll.
constexpr CornerRadii kTop {8, 8, 0, 0};
constexpr CornerRadii kBottom {0, 0, 8, 8};

// Grouping from the neighbours: headers, group corners and dividers.
TEST(NormalBillCardGrouping, HeadersCornersAndDividersFollowTheNeighbours)
{
    // The row under test has this time in every case; only the neighbours, the unit, the
    // decoration and the style vary.
    const QDateTime day = at(2024, 3, 5);
    // A header shows when the previous bill is in another group or missing. With 5 March before
    // and 4 March after, the row is the last of its day: no header, bottom corners, no divider. In
    // day lists the corners and the dropped divider need the decoration, while the undecorated
    // month case still rounds its top.
    const GroupCase cases[] = {
        {"alone in a decorated day list", std::nullopt, std::nullopt, GroupUnit::day, true, 0, true, false, kAll,
         false},
        {"first of its day", std::nullopt, at(2024, 3, 5, 9), GroupUnit::day, true, 0, true, false, kTop, true},
        {"last of its day", at(2024, 3, 5, 18), at(2024, 3, 4), GroupUnit::day, true, 0, false, false, kBottom, false},
        {"middle of its day", at(2024, 3, 5, 18), at(2024, 3, 5, 9), GroupUnit::day, true, 0, false, false, {}, true},
        {"no decoration keeps every divider",
         at(2024, 3, 5, 18),
         at(2024, 3, 4),
         GroupUnit::day,
         false,
         0,
         false,
         false,
         {},
         true},
        {"a month with one bill", at(2024, 4, 1), at(2024, 2, 28), GroupUnit::month, true, 0, false, true, kAll, false},
        {"first of its month", std::nullopt, at(2024, 3, 1), GroupUnit::month, false, 0, false, true, kTop, true},
        {"timeline rows take day headers in month lists and no divider",
         at(2024, 3, 6),
         at(2024, 3, 5, 9),
         GroupUnit::month,
         true,
         4,
         true,
         false,
         {},
         false},
        {"alone without decoration", std::nullopt, std::nullopt, GroupUnit::day, false, 0, true, false, {}, true},
    };
    for (const GroupCase &c : cases) {
        SCOPED_TRACE(c.name);
        const NormalBillCard card = rowOf(day, c.previous, c.next, c.group, c.decorated, c.style);
        EXPECT_EQ(card.showsDayHeader(), c.dayHeader);
        EXPECT_EQ(card.showsMonthHeader(), c.monthHeader);
        EXPECT_EQ(card.corners(), c.corners);
        EXPECT_EQ(card.showsDivider(), c.divider);
    }
}

TEST(NormalBillCardGrouping, SubBillsOfCombinedPaymentsAreEmptyRows)
{
    BillBean part = billAt(at(2024, 3, 5));
    // A single id makes the bill a part of another and its row empty; a list of ids such as 12,13
    // leaves the row shown.
    part.combine = QStringLiteral("12");
    EXPECT_TRUE(NormalBillCard(part).isEmptyRow());
    part.combine = QStringLiteral("12,13");
    EXPECT_FALSE(NormalBillCard(part).isEmptyRow());
}

TEST(NormalBillCardGrouping, WeekdaysShowOnlyWhereNoDayHeaderNamesThem)
{
    NormalBillCardOptions options;
    // Asking for weekdays is not enough: the flag stays off under the default grouping, comes on
    // for months, and goes off again when grouping is disabled, even with the month unit set.
    options.showWeek = true;
    EXPECT_FALSE(NormalBillCard(billAt(at(2024, 3, 5)), options).weekFlag());
    options.group = GroupUnit::month;
    EXPECT_TRUE(NormalBillCard(billAt(at(2024, 3, 5)), options).weekFlag());
    options.groupEnable = false;
    EXPECT_FALSE(NormalBillCard(billAt(at(2024, 3, 5)), options).weekFlag());
}

TEST(NormalBillCardTotals, PeriodsAreHalfOpenAndKeepToTheFilterRange)
{
    NormalBillCardOptions options;
    BillQueryFilter filter;
    filter.range = {midnight(2024, 3, 10), midnight(2024, 5, 20)};
    options.filter = filter;
    const NormalBillCard card(billAt(at(2024, 3, 15)), options);
    // March would run from the 1st to 1 April. The filter starts on the 10th, which moves the
    // beginning, and ends on 20 May, which leaves the end alone.
    BillTotalsPeriod period = card.totalsPeriod(at(2024, 3, 15), GroupUnit::month);
    EXPECT_EQ(period.begin, midnight(2024, 3, 10));
    EXPECT_EQ(period.end, midnight(2024, 4, 1));
    // The period follows the time passed in, not the card's own bill, which is from March. Here it
    // is the end that the filter cuts, from 1 June to 20 May.
    period = card.totalsPeriod(at(2024, 5, 2), GroupUnit::month);
    EXPECT_EQ(period.begin, midnight(2024, 5, 1));
    EXPECT_EQ(period.end, midnight(2024, 5, 20));
    period = card.totalsPeriod(at(2024, 3, 15, 18), GroupUnit::day);
    EXPECT_EQ(period.begin, midnight(2024, 3, 15));
    EXPECT_EQ(period.end, midnight(2024, 3, 16));
    // The last month ends where the filter's range ends; a range ending on
    // the next month's first instant leaves the month whole.
    filter.range.end = midnight(2024, 6, 1);
    // Only the local filter has changed so far, so it is assigned again and a new card is made
    // from the options.
    options.filter = filter;
    EXPECT_EQ(NormalBillCard(billAt(at(2024, 5, 2)), options).totalsPeriod(at(2024, 5, 2), GroupUnit::month).end,
              midnight(2024, 6, 1));
}

TEST(NormalBillCardTotals, IncomeAndExpenseOrTheBalance)
{
    const auto texts = [](const QList<BillTotalsPiece> &pieces) {
        QStringList result;
        for (const BillTotalsPiece &piece : pieces)
            result.append(piece.label + QLatin1Char(' ') + piece.amount);
        return result;
    };
    // The expected amounts use the shared formatter, so the test does not fix the look of a
    // currency text.
    const QString hundred = NumExtension::numCurrencyWithCode(100);
    const QString thirty = NumExtension::numCurrencyWithCode(30);
    const NormalBillCard card(billAt(at(2024, 3, 5)));
    // Income 100 and expense 30, which makes the balance 70.
    const SQLIncomeBean both {QString(), 100, 30, 0, 2};
    EXPECT_EQ(texts(card.totalsDisplay(both, false)),
              (QStringList {QStringLiteral("收 ") + hundred, QStringLiteral("支 ") + thirty}));
    EXPECT_EQ(texts(card.totalsDisplay(both, true)),
              QStringList {QStringLiteral("结余 ") + NumExtension::numCurrencyWithCode(70)});
    const SQLIncomeBean expenseOnly {QString(), 0, 30, 0, 1};
    // With income at 0 the balance flag changes nothing: the expense alone is shown either way.
    EXPECT_EQ(card.totalsDisplay(expenseOnly, true).size(), 1);
    EXPECT_EQ(texts(card.totalsDisplay(expenseOnly, true)), texts(card.totalsDisplay(expenseOnly, false)));
    // No totals at all give no pieces, rather than zeros.
    EXPECT_TRUE(card.totalsDisplay(std::nullopt, false).isEmpty());

    NormalBillCardOptions expensesOnly;
    BillQueryFilter filter;
    filter.income = BillKind::expense;
    expensesOnly.filter = filter;
    // The sums still hold an income of 100, but a filter on expenses keeps it off the row.
    EXPECT_EQ(texts(NormalBillCard(billAt(at(2024, 3, 5)), expensesOnly).totalsDisplay(both, false)),
              QStringList {QStringLiteral("支 ") + thirty});
}

struct CycleCase
{
    const char *name;
    QDateTime a;
    QDateTime b;
    int startDay;
    bool same;
};

// Statement cycles: calendar months for start day 1, else cycles that begin
// on the statement day (32: the month's last day).
TEST(StatementCycles, BillsFallIntoTheCycleOfTheirMoneyTime)
{
    // With statement day 10, 9 March closes the cycle begun on 10 February and 10 March opens the
    // next, which runs to 9 April. With 32, a cycle runs from 31 January to 28 February, as 29
    // February is that month's last day in 2024. The year counts too: March 2023 and March 2024
    // are never one cycle.
    const CycleCase cases[] = {
        {"9 and 10 March with statement day 10", at(2024, 3, 9), at(2024, 3, 10), 10, false},
        {"10 March and 9 April with statement day 10", at(2024, 3, 10), at(2024, 4, 9), 10, true},
        {"one year apart in one calendar month", at(2023, 3, 15), at(2024, 3, 15), 1, false},
        {"one year apart with statement day 10", at(2023, 3, 15), at(2024, 3, 15), 10, false},
        {"calendar month", at(2024, 3, 1), at(2024, 3, 31), 1, true},
        {"last-day cycles: the day before the month's end", at(2024, 1, 30), at(2024, 1, 31), 32, false},
        {"last-day cycles: the month's end and the next month", at(2024, 1, 31), at(2024, 2, 28), 32, true},
        {"last-day cycles: the next end starts anew", at(2024, 2, 28), at(2024, 2, 29), 32, false},
    };
    for (const CycleCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sameStatementCycle(c.a, c.b, c.startDay), c.same);
    }
}

TEST(CashBillCardCycles, CycleHeadersFoldAndShowTheUnbilledRibbonOnTheCurrentCreditCycle)
{
    // The ribbon depends on the current time, so the clock is held at 20 March, inside the cycle
    // that begins on the 10th.
    const ScopedFixedClock clock(at(2024, 3, 20));
    CashBean credit;
    credit.cid = 1;
    credit.name = QStringLiteral("信用卡");
    credit.isCredit = true;
    CashBillCardOptions options;
    options.cash = credit;
    options.isStatementCycle = true;
    options.startDay = 10;
    // The 9th belongs to the cycle before, so the bill of the 12th is both the first and the last
    // of its own.
    options.nextBill = billAt(at(2024, 3, 9), 2);
    const CashBillCard current(billAt(at(2024, 3, 12)), options);
    EXPECT_TRUE(current.isMonthStart());
    EXPECT_TRUE(current.isMonthEnd());
    EXPECT_EQ(current.cycle().start, midnight(2024, 3, 10));
    EXPECT_TRUE(current.showsUnbilledRibbon());
    options.previousBill = billAt(at(2024, 3, 12), 3);
    options.nextBill.reset();
    // This bill's cycle ended before 10 March, so on the 20th it is no longer the current one.
    const CashBillCard earlier(billAt(at(2024, 3, 9)), options);
    EXPECT_FALSE(earlier.showsUnbilledRibbon());
    // The bill of the 12th lies in the current calendar month, yet without statement cycles there
    // is no ribbon.
    options.isStatementCycle = false;
    options.startDay = 1;
    EXPECT_FALSE(CashBillCard(billAt(at(2024, 3, 12)), options).showsUnbilledRibbon());

    // A paid pay-later bill groups by its payment time.
    BillBean paid = billAt(at(2024, 2, 20));
    // The bill is from 20 February but was paid on 11 March. Next to a previous bill of 12 March
    // it falls into the same month, so it starts none; by its own date it would.
    paid.payState = 2;
    paid.bnplPaidTime = at(2024, 3, 11);
    options.previousBill = billAt(at(2024, 3, 12), 3);
    EXPECT_FALSE(CashBillCard(paid, options).isMonthStart());
}

TEST(CheckBillCard, ContentTapOpensOrTogglesAndReportsTheOppositeSelection)
{
    // Starts out empty, so a callback that never ran differs from one that reported false.
    std::optional<bool> reported;
    CheckBillCardOptions options;
    options.isChecked = true;
    options.onChanged = [&reported](bool value) { reported = value; };
    options.tapToDetail = false;
    const CheckBillCard toggling(billAt(at(2024, 3, 5)), options);
    EXPECT_EQ(toggling.contentTap(), CheckBillCard::ContentTap::toggle);
    // The card is const and keeps its state: it hands the opposite of isChecked, here false, to
    // onChanged.
    toggling.toggle();
    EXPECT_EQ(reported, std::optional<bool>(false));
    options.tapToDetail = true;
    EXPECT_EQ(CheckBillCard(billAt(at(2024, 3, 5)), options).contentTap(), CheckBillCard::ContentTap::open);
    // The test never sets showDay, so this checks what the card holds without being told.
    EXPECT_FALSE(CheckBillCard(billAt(at(2024, 3, 5)), options).options().showDay);
}

} // namespace

namespace BillRowCheckPaintTests {

// A ticked box lies over the row's own fill, which a row without a
// decoration paints under its content.
TEST(CheckBillCard, ATickedBoxShowsOverTheRowsFill)
{
    CheckBillCardOptions options;
    options.isChecked = true;
    const CheckBillCard card(billAt(QDateTime(QDate(2024, 3, 5), QTime(9, 0))), options);
    // A plain widget gives the painter and the colour lookup below the same source for their
    // colours.
    QWidget place;
    const QSize size(360, 120);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QList<BillRowHitArea> areas;
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&canvas);
        BillRowPainter::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), card, {}, &place, &areas);
    }
    // The box is looked up among the areas the painter reported, so the test fixes no coordinates
    // of its own.
    const auto box = std::find_if(areas.cbegin(), areas.cend(),
                                  [](const BillRowHitArea &area) { return area.hit == BillRowHit::checkBox; });
    ASSERT_NE(box, areas.cend());
    const QColor tick = ZyContextExtensions::foregroundColor(&place);
    int accent = 0;
    for (int x = int(box->rect.left()); x < int(box->rect.right()); ++x) {
        for (int y = int(box->rect.top()); y < int(box->rect.bottom()); ++y) {
            const QColor pixel = canvas.pixelColor(x, y);
            // Adds up the differences of the three channels and takes less than 60 as the tick's
            // colour: 20, 20 and 19 count, 20 each do not. The slack lets slightly blended pixels
            // in.
            if (std::abs(pixel.red() - tick.red()) + std::abs(pixel.green() - tick.green())
                    + std::abs(pixel.blue() - tick.blue())
                < 60)
                ++accent;
        }
    }
    // Asks for more than 100 matching pixels, so a few stray ones do not pass for a visible box.
    EXPECT_GT(accent, 100) << "the disc shows in the accent, not the row's fill";
}

} // namespace BillRowCheckPaintTests
