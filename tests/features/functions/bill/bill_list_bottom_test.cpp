// The bill list's bar on a seeded database: its count and total lines, the
// guards of its batch operations, select-all over a list that has not
// loaded everything, and a delete that fails.
#include "features/functions/bill/bill_list_bottom.h"

#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/count_down_button.h"
#include "widgets/dialogs/standard_dialog_views.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace BillListBottomTests {

using DictionaryBuilders::makeBook;

// Gives each test a fresh database and catches the toasts, so that a refusal or failure can be
// checked by its text.
class BillListBottomTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        setToastPresenter(&toasts);
    }

    void TearDown() override
    {
        // The presenter is a member of this fixture, so it is unregistered before the fixture goes
        // away.
        setToastPresenter(nullptr);
        // The book list lives in a singleton; emptied, it does not carry one test's books into the
        // next.
        BookManager::instance().setBookListForTest({});
        ManagerDatabaseTest::TearDown();
    }

    // Builds an unsaved bill of book 1 without an id. The minute sets it apart in time, and so in
    // the list's order: minute 44 gives 08:44 on 1 April.
    static BillBean bill(int income, double amount, int minute = 0)
    {
        BillBean made;
        made.bid = 1;
        made.cid = 1;
        made.income = income;
        made.tid = 1;
        made.amount = amount;
        made.billTime = QDateTime(QDate(2024, 4, 1), QTime(8, 0)).addSecs(60 * minute);
        return made;
    }

    RecordingToasts toasts;
};

// In these cases the suffix appears only while noStatistics is unset and excludeBudget is not
// false. An unset flag therefore differs from false: unset with true has the suffix, unset with
// false has not.
TEST_F(BillListBottomTest, CountTextFollowsTheFilterFlags)
{
    const struct
    {
        std::optional<bool> noStatistics;
        std::optional<bool> excludeBudget;
        const char *expected;
    } cases[] = {
        {std::nullopt, std::nullopt, "(共7笔, 含不计入)"},
        {std::nullopt, true, "(共7笔, 含不计入)"},
        {std::nullopt, false, "共7笔"},
        {false, std::nullopt, "共7笔"},
        {true, true, "共7笔"},
    };
    for (const auto &c : cases) {
        BillQueryFilter filter;
        filter.noStatistics = c.noStatistics;
        filter.excludeBudget = c.excludeBudget;
        EXPECT_EQ(BillListBottom::countTextFor(7, filter), QString::fromUtf8(c.expected));
    }
}

// The balance is income less payout, as in 100 - 30 = 70.00 or 0 - 42.5 = -42.50. It is shown even
// at zero, whereas a side that is zero gives an empty optional and no word in the label.
TEST_F(BillListBottomTest, TotalLinesShowOnlyWhatIsAboveZero)
{
    const struct
    {
        const char *name;
        SQLIncomeBean summary;
        const char *balance;
        std::optional<QString> payout;
        std::optional<QString> income;
    } cases[] = {
        {"only expenses: no income line, a negative balance",
         {QString(), 0, 42.5, 0, 3},
         "结余：-42.50",
         QStringLiteral("42.50"),
         std::nullopt},
        {"only transfers: every amount 0, the count still shows",
         {QString(), 0, 0, 0, 4},
         "结余：0.00",
         std::nullopt,
         std::nullopt},
        {"both", {QString(), 100, 30, 0, 2}, "结余：70.00", QStringLiteral("30.00"), QStringLiteral("100.00")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The totals come from the summary alone, so the bar is built without callbacks, selection
        // or repository.
        BillListBottom bar(c.summary, {}, nullptr, {}, nullptr);
        EXPECT_EQ(bar.balanceText(), QString::fromUtf8(c.balance));
        EXPECT_EQ(bar.payoutText(), c.payout);
        EXPECT_EQ(bar.incomeText(), c.income);
        EXPECT_TRUE(bar.totalsLabel()->text().contains(bar.countText()));
        EXPECT_EQ(bar.totalsLabel()->text().contains(QStringLiteral("支出")), c.payout.has_value());
        EXPECT_EQ(bar.totalsLabel()->text().contains(QStringLiteral("收入")), c.income.has_value());
    }
}

// Saves one bill of 10 on each side of both limits. Only the one at the start and the one a
// millisecond before the end belong to the range, which makes a count of 2 and a payout of 20.
TEST_F(BillListBottomTest, TotalsCoverTheHalfOpenRangeOfTheList)
{
    const QDateTime start(QDate(2024, 4, 1), QTime(0, 0));
    const QDateTime end(QDate(2024, 5, 1), QTime(0, 0));
    for (const QDateTime &time : {start, end.addMSecs(-1), end, start.addMSecs(-1)}) {
        BillBean made = bill(2, 10);
        made.billTime = time;
        saveBill(made);
    }
    BillQueryFilter filter;
    filter.bids = {1};
    filter.range.start = start;
    filter.range.end = end;
    BillListPageState state(filter, {});
    state.ensureBillIncomeSummaryStream();
    ASSERT_TRUE(processEventsUntil([&] { return state.summary.get().count > 0; }));
    // The wait ends with the first summary above zero; draining lets any update still queued
    // arrive before the exact numbers are compared.
    drainEvents();
    EXPECT_EQ(state.summary.get().count, 2) << "the first instant counts, the next period's first instant does not";
    EXPECT_DOUBLE_EQ(state.summary.get().payout, 20);
}

// Checks both guards on lists built in memory, with nothing saved. An empty result means the
// operation may go ahead, otherwise it holds the text of the refusal.
TEST_F(BillListBottomTest, TheGuardsOfDeleteAndEdit)
{
    BillBookBean archived = makeBook(3);
    archived.del = 1;
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(2), archived});
    // The book defaults to 1, so a bill without a book has to pass an empty optional explicitly,
    // as the last case does.
    const auto make = [](int income, std::optional<qint64> insId = std::nullopt,
                         std::optional<QString> sBid = std::nullopt, std::optional<qint64> bid = 1) {
        BillBean made;
        made.rid = 1;
        made.income = income;
        made.insId = insId;
        made.sBid = sBid;
        made.bid = bid;
        return made;
    };
    const QString sharedBook = QStringLiteral("sb-1");
    // One offending bill refuses the whole list. An installment bill blocks deletion unless its
    // income is 3, and never editing in these cases; a shared book blocks both; an archived book
    // blocks only editing.
    const struct
    {
        const char *name;
        QList<BillBean> bills;
        std::optional<QString> deleteRefusal;
        std::optional<QString> editRefusal;
    } cases[] = {
        {"plain bills", {make(2), make(1)}, std::nullopt, std::nullopt},
        {"installment transfers only", {make(3, 9), make(3, 9)}, std::nullopt, std::nullopt},
        {"an installment expense among them",
         {make(3, 9), make(2, 9)},
         QStringLiteral("分期账单请在分期管理中删除"),
         std::nullopt},
        {"a shared-book bill among local ones",
         {make(2), make(2, std::nullopt, sharedBook)},
         QStringLiteral("共享账本的账单不支持批量删除"),
         QStringLiteral("共享账本的账单不支持批量修改")},
        {"a bill of an archived book",
         {make(2), make(2, std::nullopt, std::nullopt, 3)},
         std::nullopt,
         QStringLiteral("已归档账本的账单不支持修改")},
        {"a bill without a book counts as book 1",
         {make(2, std::nullopt, std::nullopt, std::nullopt)},
         std::nullopt,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BillListBottom::deleteRefusal(c.bills), c.deleteRefusal);
        EXPECT_EQ(BillListBottom::editRefusal(c.bills), c.editRefusal);
    }
}

// Follows select-all through its whole round: one row ticked by hand, all ticked with one page
// loaded, the other pages loaded afterwards, and the second press that clears.
TEST_F(BillListBottomTest, SelectAllTicksEveryMatchByItsIdAndTheRowsComeWithTheirPages)
{
    for (int minute = 0; minute < 45; ++minute)
        saveBill(bill(2, 1 + minute, minute));
    // Outside the filter. If select-all ignored the filter, 46 bills would be ticked and not 45.
    BillBean otherBook = bill(2, 5, 50);
    otherBook.bid = 2;
    saveBill(otherBook);
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPageState state(filter, {});
    awaitTask(state.repository().loadmore());
    ASSERT_EQ(state.repository().length(), 20) << "one page";
    // Every match in the list's order, read by a list of its own.
    BillListPageState whole(filter, {});
    // This second state has its own repository, so reading everything here leaves the first one at
    // its single page, which the checks below rely on.
    awaitTask(whole.repository().queryAll());
    QList<qint64> every;
    for (const BillBean &one : whole.repository().billList())
        every.append(one.rid.value_or(0));
    ASSERT_EQ(every.size(), 45);

    // The bar gets a pointer to this same object, so what the test sets here the bar sees, and the
    // other way round.
    Observable<QSet<qint64>> &selection = state.selection;
    // No mode used here has this value, so it shows whether the callback ran at all.
    int reported = -1;
    BillListBottom bar(
        {QString(), 0, 990, 0, 45}, [&](int mode) { reported = mode; }, &selection, {}, &state.repository());
    bar.setMode(1);
    EXPECT_EQ(reported, 1);
    selection.set({state.repository().billList().first().rid.value_or(0)});
    EXPECT_FALSE(bar.allSelected());
    EXPECT_EQ(bar.selectAllText(), QStringLiteral("全选"));
    EXPECT_EQ(bar.selectedCountText(), QStringLiteral("共 45 笔，已选中 1 笔"));

    awaitTask(bar.onSelectAll());
    // Compared as sets, since the selection has no order; the order is checked further down on the
    // bills themselves.
    EXPECT_EQ(selection.get(), QSet<qint64>(every.cbegin(), every.cend()));
    EXPECT_TRUE(bar.allSelected());
    EXPECT_EQ(bar.selectAllText(), QStringLiteral("取消全选"));
    EXPECT_EQ(bar.selectedCountText(), QStringLiteral("共 45 笔，已选中 45 笔"));
    EXPECT_EQ(state.repository().length(), 20) << "the rows beyond the first page are not read for it";
    // What a batch operation takes: every selected bill, in the list's order.
    QList<qint64> picked;
    // Only 20 rows are loaded, yet all 45 bills are expected: selectedBills must also supply those
    // the list has not read.
    for (const BillBean &one : bar.selectedBills())
        picked.append(one.rid.value_or(0));
    EXPECT_EQ(picked, every);
    // Scrolled on, the later rows are ticked as they come.
    awaitTask(state.repository().loadmore());
    // With pages of 20 the list grows from 20 to 40 and then takes the last 5, hence two further
    // loads.
    awaitTask(state.repository().loadmore());
    ASSERT_EQ(state.repository().length(), 45);
    for (const BillBean &one : state.repository().billList())
        EXPECT_TRUE(selection.get().contains(one.rid.value_or(0)));
    EXPECT_TRUE(bar.allSelected());

    // The same call as before, now with everything ticked, so it clears the selection where it
    // filled it earlier.
    awaitTask(bar.onSelectAll());
    EXPECT_TRUE(selection.get().isEmpty()) << "all ticked: the block clears the selection";
    bar.setMode(0);
    EXPECT_EQ(reported, 0);
}

// Select-all stores ids and not a rule, so a later match is not covered by it. The block must
// notice that 30 of 31 are ticked, and its next press must add the missing one, not clear the
// rest.
TEST_F(BillListBottomTest, ABillSavedAfterSelectAllIsNotSelectedAndTheBlockSaysSo)
{
    for (int minute = 0; minute < 30; ++minute)
        saveBill(bill(2, 1 + minute, minute));
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPageState state(filter, {});
    awaitTask(state.repository().loadmore());
    BillListBottom bar({QString(), 0, 465, 0, 30}, {}, &state.selection, {}, &state.repository());
    bar.setMode(1);
    awaitTask(bar.onSelectAll());
    ASSERT_TRUE(bar.allSelected());
    ASSERT_EQ(state.selection.get().size(), 30);

    // A new match: the selection no longer holds every bill.
    BillController::instance().createOrUpdateBill(bill(2, 7, 90), true);
    // Lets the news of the saved bill reach the bar before its texts are read.
    drainEvents();
    EXPECT_FALSE(bar.allSelected());
    EXPECT_EQ(bar.selectAllText(), QStringLiteral("全选"));
    awaitTask(bar.onSelectAll());
    EXPECT_EQ(state.selection.get().size(), 31);
    EXPECT_TRUE(bar.allSelected());
}

// Tries the same deletion twice with the same selection, first with the database refusing it and
// then without, so the two outcomes differ only by the refusal.
TEST_F(BillListBottomTest, AFailedDeleteSaysSoAndKeepsTheSelection)
{
    const qint64 first = saveBill(bill(2, 10, 1));
    const qint64 second = saveBill(bill(2, 20, 2));
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPageState state(filter, {});
    awaitTask(state.repository().queryAll());
    // Counts the calls of the bar's callback, which must come after a successful deletion only.
    int cleared = 0;
    BillListBottom bar(
        {QString(), 0, 30, 0, 2}, {}, &state.selection, [&] { ++cleared; }, &state.repository());
    bar.setMode(1);
    state.selection.set({first, second});
    DialogTestWindow window;
    const auto confirmDelete = [&](bool failing) {
        // The trigger makes SQLite abort each DELETE on the table, so the failure comes from the
        // real statement and runs through the bar's ordinary path.
        if (failing)
            sql().execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON bill_record "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // The task runs up to the question and waits there. It is awaited only after the click
        // below; awaited here, it would wait for an answer nobody gives.
        QCoro::Task<> deleting = bar.onDelete();
        auto *view = window.settledView<AlertDialogView>();
        // Leaves the lambda only, not the test.
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->findChild<QLabel *>() != nullptr);
        clickCentre(view->okButton());
        awaitTask(std::move(deleting));
        // The first dialog must be gone before the second round looks for its own, or it could
        // find the old one.
        window.waitUntilClear();
    };

    // The refused attempt must change nothing: no callback, both ids still ticked and the bill
    // still there. The second attempt depends on this, since it does not select again.
    confirmDelete(true);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("删除失败")));
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(state.selection.get(), (QSet<qint64> {first, second}));
    EXPECT_TRUE(BillController::instance().billOf(first).has_value());

    sql().execute(QStringLiteral("DROP TRIGGER refuse_delete"));
    confirmDelete(false);
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(BillController::instance().billOf(first).has_value());
    EXPECT_FALSE(BillController::instance().billOf(second).has_value());
    EXPECT_EQ(bar.mode(), 1) << "the mode stays";
}

TEST_F(BillListBottomTest, EmptySelectionsAndTheLeastFormsSaySo)
{
    Observable<QSet<qint64>> selection;
    BillQueryFilter filter;
    BillRepository repository(filter);
    BillListBottom bar({QString(), 0, 1, 0, 1}, {}, &selection, {}, &repository);
    // With nothing selected no question is asked, so the task ends by itself and can be awaited
    // directly.
    awaitTask(bar.onDelete());
    awaitTask(bar.onShare());
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("请选择账单"), QStringLiteral("请先选择要分享的账单")}));
    toasts.messages.clear();
    // A selection whose bills are gone has nothing to share.
    selection.set({4});
    // The id 4 gets past the check for an empty selection, but no bill in this fresh database has
    // it, hence a message other than the one above.
    awaitTask(bar.onShare());
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("没有可分享的账单")}));
}

} // namespace BillListBottomTests
