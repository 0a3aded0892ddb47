// The bill picker on a seeded database: what each mode offers, the title,
// clear-all and check buttons, the search pill, ticks kept across a filter
// change, and a click outside that does not close it.
#include "widgets/sheet/select_bill_sheet.h"

#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/list_sheet_header.h"
#include "widgets/loadmore_widget.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace SelectBillSheetTests {

// Runs on the database that ManagerDatabaseTest prepares. The toast presenter and the statistics
// search are hooks outside the sheet, so they are taken out again after each test.
class SelectBillSheetTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the database is there for as long as
        // the hooks are.
        ManagerDatabaseTest::SetUp();
        setToastPresenter(&toasts);
    }

    void TearDown() override
    {
        // The search test installs a callback that refers to a list on its own stack. That list is
        // gone by now, so the callback must not stay installed.
        SelectBillSheet::setStatisticsSearch({});
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    // The tid decides the kind of bill, and the day, in February 2024, decides its place in a list
    // that runs newest first. All bills share bid 1, which the filters ask for.
    static BillBean bill(qint64 tid, double amount, int day, std::optional<QString> remark = std::nullopt)
    {
        BillBean made;
        made.bid = 1;
        made.cid = 1;
        made.income = 2;
        made.tid = tid;
        made.amount = amount;
        made.remark = remark;
        made.billTime = QDateTime(QDate(2024, 2, day), QTime(10, 0));
        return made;
    }

    // Every kind the picker tells apart: plain bills, a fee, a refund, a
    // reimbursement, a combined payment with its part, a split with its part.
    void seed()
    {
        // Nine bills are saved in all. Their ids are kept only where a test names the bill, so the
        // three with tids of their own are saved without a note of theirs.
        plain = saveBill(bill(1, 10, 1, QStringLiteral("coffee")));
        other = saveBill(bill(1, 20, 2, QStringLiteral("tea")));
        saveBill(bill(505, 2, 3));
        saveBill(bill(506, 3, 4));
        saveBill(bill(507, 4, 5));
        // The head and its part name each other by id, and an id exists only after saving. So the
        // head is saved first, then the part with the head's id, and then the head again with
        // both.
        combined = saveBill(bill(1, 30, 6));
        BillBean part = bill(1, 5, 6);
        part.combine = QString::number(combined);
        const qint64 partRid = saveBill(part);
        // Read back from the controller, so the second save works on the stored bill with its id
        // and does not add another one.
        BillBean head = *BillController::instance().billOf(combined);
        // The head lists its own id before the part's, so ids 6 and 7 give "6,7", while the part
        // holds just "6".
        head.combine = QStringLiteral("%1,%2").arg(combined).arg(partRid);
        saveBill(head);
        BillBean parent = bill(1, 50, 7);
        // A split is marked on both sides: a flag on the parent, and the parent's id in splitFrom
        // on the child. The parent therefore has to be saved first.
        parent.splitted = true;
        split = saveBill(parent);
        BillBean child = bill(1, 20, 7);
        child.splitFrom = split;
        splitPart = saveBill(child);
    }

    // Waits for the whole query and returns the ids sorted, so the comparison does not hang on the
    // order of the list. The expected lists name the bills in the order seed() saves them, which
    // is ascending. A bill without an id would show up as 0.
    static QList<qint64> offered(SelectBillSheet &sheet)
    {
        awaitTask(sheet.repository().queryAll());
        QList<qint64> ids;
        for (const BillBean &one : sheet.repository().billList())
            ids.append(one.rid.value_or(0));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    RecordingToasts toasts;
    qint64 plain = 0, other = 0, combined = 0, split = 0, splitPart = 0;
};

TEST_F(SelectBillSheetTest, EachModeLeavesOutWhatItCannotPick)
{
    seed();
    BillQueryFilter filter;
    filter.bids = {1};
    // Built directly, without a dialog, as only the query of the sheet's repository matters here.
    // The second argument is what switches to multiple choice.
    SelectBillSheet single(filter, false);
    EXPECT_EQ(offered(single), (QList<qint64> {plain, other, combined, split}))
        << "no fee, refund, reimbursement, combined part or split part";
    SelectBillSheet multi(filter, true);
    EXPECT_EQ(offered(multi), (QList<qint64> {plain, other, combined, split, splitPart}))
        << "split parts can be ticked";
}

TEST_F(SelectBillSheetTest, TicksTitleAndButtonsAcrossAFilterChange)
{
    seed();
    BillQueryFilter filter;
    filter.bids = {1};
    DialogTestWindow window;
    QCoro::Task<std::optional<QList<BillBean>>> shown = SelectBillSheet::showMultiSelect(filter);
    auto *sheet = window.settledView<SelectBillSheet>();
    ASSERT_NE(sheet, nullptr);
    // The rows arrive after the sheet has settled. Five is the multiple-choice set, the split part
    // included.
    ASSERT_TRUE(processEventsUntil([&] { return sheet->listView()->billModel()->rowCount() == 5; }));
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("已选 (0)"));
    // isHidden() reads the button's own state, whereas isVisible() would also depend on its
    // parents being shown.
    EXPECT_TRUE(sheet->clearButton()->isHidden());
    EXPECT_FALSE(sheet->checkButton()->isEnabled());

    window.clickBarrier();
    // Lets a close set off by the click run its course first; without this the check could pass
    // too early.
    drainEvents();
    EXPECT_EQ(window.top()->content(), sheet) << "a click outside leaves it open";

    const BillBean plainBill = *BillController::instance().billOf(plain);
    const BillBean otherBill = *BillController::instance().billOf(other);
    sheet->toggle(plainBill);
    sheet->toggle(otherBill);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("已选 (2)"));
    EXPECT_FALSE(sheet->clearButton()->isHidden());
    EXPECT_TRUE(sheet->checkButton()->isEnabled());
    clickCentre(sheet->clearButton());
    EXPECT_TRUE(sheet->selection.get().isEmpty());
    EXPECT_TRUE(sheet->clearButton()->isHidden());
    EXPECT_FALSE(sheet->checkButton()->isEnabled());

    // Ticked before a filter change: only the ticks still listed come back.
    sheet->toggle(plainBill);
    sheet->toggle(otherBill);
    BillQueryFilter narrowed = filter;
    // Coffee, at 10, falls below the limit, while 20, 30, 50 and 20 remain, which makes the four
    // bills awaited below.
    narrowed.minAmount = 15;
    awaitTask(sheet->applyFilter(narrowed));
    ASSERT_TRUE(processEventsUntil([&] { return sheet->repository().billList().size() == 4; }));
    // The filter change itself drops no tick: both are still held, though only tea is listed. The
    // cut to the listed bills shows in the answer, which has one bill.
    EXPECT_EQ(sheet->selection.get().size(), 2);
    clickCentre(sheet->checkButton());
    const std::optional<QList<BillBean>> picked = awaitTask(std::move(shown));
    ASSERT_TRUE(picked.has_value());
    ASSERT_EQ(picked->size(), 1);
    EXPECT_EQ(picked->first().rid, other);
}

TEST_F(SelectBillSheetTest, SinglePicksByKeyAndThePillClearsTheKeyword)
{
    seed();
    BillQueryFilter filter;
    filter.bids = {1};
    filter.keyword = QStringLiteral("coffee");
    DialogTestWindow window;
    QCoro::Task<std::optional<BillBean>> shown = SelectBillSheet::show(filter);
    auto *sheet = window.settledView<SelectBillSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->keywordPill(), nullptr);
    EXPECT_EQ(sheet->keywordPill()->keyword(), QStringLiteral("coffee"));
    // Only one seeded bill has the keyword in its remark.
    ASSERT_TRUE(processEventsUntil([&] { return sheet->listView()->billModel()->rowCount() == 1; }));

    QList<BillQueryFilter> searched;
    // Takes the place of the statistics page and records the filter it is handed, which must be
    // the sheet's current one, keyword included.
    SelectBillSheet::setStatisticsSearch([&](const BillQueryFilter &asked) { searched.append(asked); });
    clickCentre(sheet->searchButton());
    ASSERT_EQ(searched.size(), 1);
    EXPECT_EQ(searched.first().keyword, QStringLiteral("coffee"));
    EXPECT_EQ(window.top()->content(), sheet) << "the sheet stays open over the search";

    clickCentre(sheet->keywordPill());
    // Without the keyword the list grows from one row to the four that single choice offers.
    ASSERT_TRUE(processEventsUntil([&] { return sheet->listView()->billModel()->rowCount() == 4; }));
    EXPECT_EQ(sheet->keywordPill(), nullptr);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("选择账单"));
    EXPECT_EQ(sheet->repository().filter().bids, (QList<qint64> {1})) << "every other value stays";

    sheet->listView()->setFocus();
    // The first Down lands on the top row, the split of day 7, and the second on the combined
    // payment of day 6, which Return then picks.
    QTest::keyClick(sheet->listView(), Qt::Key_Down);
    QTest::keyClick(sheet->listView(), Qt::Key_Down);
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    const std::optional<BillBean> picked = awaitTask(std::move(shown));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->rid, combined) << "the second row, newest first";
}

// Runs without seed() and with a default filter, so leaving by Escape is checked without counting
// on a row to pick.
TEST_F(SelectBillSheetTest, EscapeClosesWithoutAResult)
{
    BillQueryFilter filter;
    DialogTestWindow window;
    QCoro::Task<std::optional<BillBean>> shown = SelectBillSheet::show(filter);
    ASSERT_NE(window.settledView<SelectBillSheet>(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
}

} // namespace SelectBillSheetTests
