// The bill list page on a seeded database: what it lists and what its
// totals count for each kind of filter, the header, the rows' options, the
// live updates and the totals stream's reuse.
#include "features/functions/bill/bill_list_page.h"

#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/bill/bill_list_bottom.h"
#include "features/functions/bill/bill_list_menu_entry.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/check_bill_card.h"
#include "widgets/fliter_tab/fliter_tab.h"
#include "widgets/fliter_tab/fliter_tab_panel.h"
#include "widgets/loadmore_widget.h"
#include "widgets/zy_tap_surface.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <cmath>

// Lets the test compare the key itself, and not only its effect on the stream's reuse.
struct BillListPageTestAccess
{
    static QString key(const BillListPageState &state) { return state.billIncomeSummaryStreamDedupeKey(); }
};

// A named namespace: the test programs compile their files in batches.
namespace BillListPageTests {

using DictionaryBuilders::makeBook;
using DictionaryBuilders::makeType;

// Type ids shared by SetUp(), which registers them, and seed(), which books bills on them. A type
// used by a bill but not registered there would be unknown to the type manager.
constexpr qint64 kFood = 20;
constexpr qint64 kLunch = 21; // a sub-type of food
constexpr qint64 kShopping = 40;
constexpr qint64 kSalary = 30;
// These three types are left out of the list unless showAll is set. Once listed they differ: the
// fee counts in the totals, the refund and the reimbursement do not.
constexpr qint64 kFee = 505;
constexpr qint64 kRefund = 506;
constexpr qint64 kReimbursement = 507;
constexpr qint64 kMerchant = 5;

// Holds both kinds of quote and a whole SQL statement. Spliced into a query's text it would break
// the query or drop the table; bound as a value it is just a remark to look for.
const QString kHostileKeyword = QStringLiteral("O'Brien\"); DROP TABLE bill_record; --");

// A local time in March 2024, at noon unless told otherwise, so a plain day stays clear of the day
// and month borders the tests probe on purpose. Days run from 1 to 31; others give an invalid
// date.
QDateTime at(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second, ms));
}

// Runs the event loop until the posted events, the repository's lock
// hand-overs and the watched queries' runs have all been worked off.
void settle()
{
    QAbstractEventDispatcher *dispatcher = QCoreApplication::eventDispatcher();
    int quietPasses = 0;
    // Three passes in a row without an event count as quiet, since a single empty pass can fall
    // between two steps of one chain of work. The cap of 10000 ends the loop if something keeps
    // posting events.
    for (int pass = 0; pass < 10000 && quietPasses < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        // A pass that handled anything sets the count back to zero: quiet, quiet, busy starts
        // again and needs three more quiet passes.
        quietPasses = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : quietPasses + 1;
    }
    drainEvents();
}

// The managers and hooks used here are process-wide, so SetUp() fills them for each test and
// TearDown() takes back what would point into the finished fixture.
class BillListPageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // Books and types are given to the managers directly, without rows in the database. Two
        // books are the default because the rows' book label depends on the number; tests that
        // need another set replace it.
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
        // Lunch names food as its parent, which is what makes the filter on food include lunch
        // bills. The second argument is the income kind: 2 for expenses, 1 for incomes.
        BillTypeManager::instance().setTypesForTest({makeType(kFood, 2), makeType(kLunch, 2, 0, kFood),
                                                     makeType(kShopping, 2), makeType(kSalary, 1), makeType(kFee, 2),
                                                     makeType(kRefund, 1), makeType(kReimbursement, 1)});
        cacheTags({{1, QStringLiteral("food")}});
    }

    void TearDown() override
    {
        // A test may have installed a hook that captures its local variables, and the toasts are a
        // member of this fixture. Both have to be detached before those objects go.
        billCardHooks() = {};
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    // Gives every bill the same creation time, noon on 1 March 2024, whatever its bill time. A
    // test on creation ranges can then single out a bill by changing that one field.
    static BillBean bill(qint64 income, qint64 tid, double amount, const QDateTime &time, qint64 bid = 1)
    {
        BillBean made;
        made.bid = bid;
        made.income = income;
        made.tid = tid;
        made.amount = amount;
        made.cid = 1;
        made.billTime = time;
        made.createTime = at(1);
        return made;
    }

    // With fire false the save is meant for data stored before a page opens; tests that expect an
    // open page to follow a save pass true. The result is the bill's rid, or 0 if there is none.
    static qint64 store(BillBean made, bool fire = false)
    {
        return BillController::instance().createOrUpdateBill(std::move(made), fire).rid.value_or(0);
    }

    // A seeded month of bills: every kind a filter below tells apart.
    void seed()
    {
        food = store(bill(2, kFood, 30, at(2)));
        lunch = store(bill(2, kLunch, 12.5, at(3)));
        // The one seeded bill with a merchant, so a merchant filter has exactly one match.
        BillBean bought = bill(2, kShopping, 7, at(4));
        bought.merchantId = kMerchant;
        shopping = store(bought);
        salary = store(bill(1, kSalary, 100, at(5)));
        fee = store(bill(2, kFee, 3, at(6)));
        refund = store(bill(1, kRefund, 8, at(7)));
        reimbursement = store(bill(1, kReimbursement, 9, at(8)));
        // Its bill time lies in March 2024 like the others, but it was created in 2023. Only a
        // filter on the creation time can tell it apart.
        BillBean early = bill(2, kShopping, 50, at(9));
        early.createTime = QDateTime(QDate(2023, 1, 1), QTime(8, 0));
        old = store(early);
        BillBean remarked = bill(2, kFood, 4, at(10));
        remarked.remark = kHostileKeyword;
        hostile = store(remarked);
        // The keyword test looks for "lunch with", which is in this remark alone; the bill of the
        // lunch type has no remark.
        BillBean noted = bill(2, kFood, 6, at(11));
        noted.remark = QStringLiteral("lunch with Ann");
        ann = store(noted);
        // A combined payment of 20: the head lists, its part never does.
        head = store(bill(2, kShopping, 20, at(12)));
        // The part points at its head by rid. That link is what keeps it out of the lists,
        // although its book, type and time would match.
        BillBean part = bill(2, kShopping, 5, at(12));
        part.combine = QString::number(head);
        const qint64 partRid = store(part);
        // The head can name its part only after the part has a rid, so it is read back and saved a
        // second time. With a head of rid 11 and a part of rid 12 it stores "11,12". This updates
        // the row and adds none.
        BillBean headBill = *BillController::instance().billOf(head);
        headBill.combine = QString::number(head) + QLatin1Char(',') + QString::number(partRid);
        store(headBill);
        other = store(bill(2, kFood, 15, at(13), 2));
    }

    // The page's state with every matching bill loaded and the totals in.
    std::unique_ptr<BillListPageState> stateOf(const BillQueryFilter &filter, BillListPageOptions options = {})
    {
        // The order matters: queryAll() loads past the first page of rows, then the totals stream
        // is started, and settle() lets its first result reach the summary. Without the last step
        // the summary would still hold its starting value.
        auto state = std::make_unique<BillListPageState>(filter, std::move(options));
        awaitTask(state->repository().queryAll());
        state->ensureBillIncomeSummaryStream();
        settle();
        return state;
    }

    // Sorted by id so that a comparison is about which bills are listed, not in what order. The
    // test of the live page compares unsorted ids instead, where the order matters.
    static QList<qint64> rids(const QList<BillBean> &bills)
    {
        QList<qint64> ids;
        for (const BillBean &one : bills)
            ids.append(one.rid.value_or(0));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static QList<qint64> sorted(QList<qint64> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The toast presenter holds this object's address from SetUp() to TearDown().
    RecordingToasts toasts;
    // The rids stay 0 until seed() runs, so a test that uses them has to seed first.
    qint64 food = 0, lunch = 0, shopping = 0, salary = 0, fee = 0, refund = 0, reimbursement = 0, old = 0, hostile = 0,
           ann = 0, head = 0, other = 0;
};

// Runs each filter through the rows, the page totals and the header totals, and requires the three
// to agree. The expected totals are computed from the listed rows, so a new case needs only its
// list of bills.
TEST_F(BillListPageTest, RowsAndTotalsAgreeForEveryKindOfFilter)
{
    seed();
    // The combined part and the bill of book 2 are absent on purpose: neither may appear in any
    // list of book 1.
    const QList<qint64> bookOne = {food, lunch, shopping, salary, fee, refund, reimbursement, old, hostile, ann, head};
    const auto without = [&](QList<qint64> ids, const QList<qint64> &gone) {
        for (const qint64 id : gone)
            ids.removeAll(id);
        return ids;
    };
    struct Case
    {
        const char *name;
        // Changes a filter that already has book 1 set, so a case states only its difference. The
        // last case replaces the book.
        std::function<void(BillQueryFilter &)> narrow;
        bool showAll;
        QList<qint64> expected;
    };
    const QList<Case> cases = {
        {"one book, fee and refund bills left out", [](BillQueryFilter &) {}, false,
         without(bookOne, {fee, refund, reimbursement})},
        {"one book, everything listed", [](BillQueryFilter &) {}, true, bookOne},
        {"a type with its sub-types, though the caller left them out",
         [](BillQueryFilter &f) {
             // Asks for food without sub-types and still expects the lunch bill: the page's state
             // turns sub-types back on.
             f.tids = {kFood};
             f.includeSubType = false;
         },
         false,
         {food, lunch, hostile, ann}},
        {"a merchant", [](BillQueryFilter &f) { f.merchantIds = {kMerchant}; }, false, {shopping}},
        {"excluded bills",
         [&](BillQueryFilter &f) {
             f.excludeRids = {food, salary};
         },
         false, without(bookOne, {fee, refund, reimbursement, food, salary})},
        {"a creation range",
         [](BillQueryFilter &f) {
             // A null time in a QDateTime means midnight, so the range runs over 2022 and 2023.
             // The other bills were created in March 2024 and fall outside.
             f.createTimeRange = {QDateTime(QDate(2022, 1, 1), QTime()), QDateTime(QDate(2024, 1, 1), QTime())};
         },
         false,
         {old}},
        {"income kinds", [](BillQueryFilter &f) { f.incomes = {1}; }, true, {salary, refund, reimbursement}},
        {"local books only", [](BillQueryFilter &f) { f.localOnly = true; }, false,
         without(bookOne, {fee, refund, reimbursement})},
        {"a keyword", [](BillQueryFilter &f) { f.keyword = QStringLiteral("lunch with"); }, false, {ann}},
        {"a keyword made of quotes and SQL", [](BillQueryFilter &f) { f.keyword = kHostileKeyword; }, false, {hostile}},
        {"the other book", [](BillQueryFilter &f) { f.bids = {2}; }, false, {other}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BillQueryFilter filter;
        filter.bids = {1};
        c.narrow(filter);
        BillListPageOptions options;
        options.showAll = c.showAll;
        const auto state = stateOf(filter, options);
        const QList<BillBean> &listed = state->repository().billList();
        EXPECT_EQ(rids(listed), sorted(c.expected));

        // What the totals must say of exactly these rows; refunds and
        // reimbursements are listed with showAll but never counted.
        qint64 count = 0;
        double income = 0;
        double payout = 0;
        for (const BillBean &row : listed) {
            const qint64 tid = row.tid.value_or(0);
            if (tid == kRefund || tid == kReimbursement)
                continue;
            // The fee bill gets this far and is counted. For book 1 with everything listed that
            // leaves 9 of 11 bills, an income of 100 and a payout of 30 + 12.5 + 7 + 3 + 50 + 4 +
            // 6 + 20 = 132.5.
            ++count;
            if (row.income == 1)
                income += row.amount.value_or(0);
            else if (row.income == 2)
                payout += row.amount.value_or(0);
        }
        const SQLIncomeBean &totals = state->summary.get();
        EXPECT_EQ(totals.count, count);
        EXPECT_NEAR(totals.income, income, 1e-9);
        EXPECT_NEAR(totals.payout, payout, 1e-9);

        // The rows' header totals count the same bills: one month holds them all.
        const BillTotalsPeriod month {at(1, 0), at(1, 0).addMonths(1), GroupUnit::month};
        const QList<SQLIncomeBean> header = BillController::instance().queryIncome(state->headerIncomeQuery(month));
        ASSERT_FALSE(header.isEmpty());
        EXPECT_EQ(header.first().count, count);
        EXPECT_NEAR(header.first().income, income, 1e-9);
        EXPECT_NEAR(header.first().payout, payout, 1e-9);
    }
    // The hostile keyword was only ever a bound value.
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record")).value(0), 13);
}

// A settlement counts what everybody paid, while its list still shows the chosen payers. The same
// filter is run with and without the option, so the option alone makes the difference.
TEST_F(BillListPageTest, SettlementTotalsIgnoreThePayers)
{
    BillBean paid = bill(2, kFood, 40, at(2));
    // The bill keeps its payer as text, while the filter below names payers by number.
    paid.payer = QStringLiteral("7");
    store(paid);
    BillBean byOther = bill(2, kFood, 60, at(3));
    byOther.payer = QStringLiteral("8");
    store(byOther);
    BillQueryFilter filter;
    filter.bids = {1};
    filter.payerMids = {7};
    EXPECT_DOUBLE_EQ(stateOf(filter)->summary.get().payout, 40);
    BillListPageOptions settle;
    // This variable hides the function settle() for the rest of the test; the waiting is done
    // inside stateOf().
    settle.settle = true;
    const auto statement = stateOf(filter, settle);
    // 40 + 60 = 100: the bill of payer 8 is in the total although the filter names only payer 7.
    EXPECT_DOUBLE_EQ(statement->summary.get().payout, 100);
    ASSERT_TRUE(statement->rowOptions(true).filter);
    EXPECT_TRUE(statement->rowOptions(true).filter->payerMids.isEmpty()) << "the rows' figures drop the payers too";
    EXPECT_EQ(statement->filter().payerMids, QList<qint64> {7}) << "the list itself keeps them";
}

TEST_F(BillListPageTest, HeaderTotalsKeepEachBillInItsOwnHalfOpenPeriod)
{
    // Three bills on borders: 11 at the last millisecond of the 5th, 13 at the first instant of
    // the 6th, and 17 at the very end of the list's range. A period that includes its end would
    // pick up one bill too many.
    const qint64 lastMoment = store(bill(2, kFood, 11, at(5, 23, 59, 59, 999)));
    store(bill(2, kFood, 13, at(6, 0, 0)));
    store(bill(2, kFood, 17, at(20, 0, 0)));
    BillQueryFilter filter;
    filter.bids = {1};
    filter.range = {at(1, 0), at(20, 0)};
    NormalBillCardOptions options;
    options.filter = filter;
    // The period is worked out by the card, because the card's filter can cut it short. That is
    // why the filter goes into the options.
    const NormalBillCard card(*BillController::instance().billOf(lastMoment), options);
    LiveBillTotals totals;
    const std::optional<SQLIncomeBean> day
        = totals.totals(card, card.totalsPeriod(at(5, 23, 59, 59, 999), GroupUnit::day));
    ASSERT_TRUE(day);
    EXPECT_DOUBLE_EQ(day->payout, 11) << "the last millisecond of the 5th belongs to the 5th";
    EXPECT_EQ(day->count, 1);
    // The month ends where the list's range ends: a bill at that instant is
    // not listed, so it is not in the month's total either.
    const std::optional<SQLIncomeBean> month = totals.totals(card, card.totalsPeriod(at(5), GroupUnit::month));
    ASSERT_TRUE(month);
    // 11 + 13 = 24. The month's period stops at the 20th at 0:00, so the bill of 17 stays out;
    // uncut, the month would give 41.
    EXPECT_DOUBLE_EQ(month->payout, 24);
}

// Follows a page that is already open: one save that belongs in the list, then one that matches
// the filter but must stay out because it is a part of a combined payment.
TEST_F(BillListPageTest, ANewMatchingBillShowsOnTopAtOnceAndACombinedPartNever)
{
    store(bill(2, kFood, 30, at(2)));
    store(bill(2, kFood, 20, at(3)));
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPage page(filter);
    page.resize(420, 700);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.state().repository().billList().size() == 2; }));

    // Saved with fire true so that the open page hears of it. Its time is later than the other
    // two, which makes row 0 its place under the default order.
    const qint64 fresh = store(bill(2, kFood, 9, at(20)), true);
    ASSERT_TRUE(processEventsUntil([&] { return page.state().repository().billList().size() == 3; }));
    EXPECT_EQ(page.listView()->billModel()->bills().first().rid, fresh) << "newest first, without a reload";
    ASSERT_TRUE(processEventsUntil([&] { return page.state().summary.get().count == 3; }));
    // 30 + 20 + 9 = 59.
    EXPECT_DOUBLE_EQ(page.state().summary.get().payout, 59);

    BillBean part = bill(2, kFood, 4, at(21));
    part.combine = QString::number(fresh);
    const qint64 partRid = store(part, true);
    // Nothing is supposed to change here, so there is no condition to wait for. The event loop is
    // run until it is quiet, giving a wrong row the time to appear before the check.
    settle();
    EXPECT_FALSE(rids(page.state().repository().billList()).contains(partRid));
    EXPECT_EQ(page.state().summary.get().count, 3);
}

// A month header makes sense only while the rows stand in order of their bill time. One page is
// taken through the orders, so the headers have to go away and come back.
TEST_F(BillListPageTest, HeadersShowOnlyWhileTheOrderIsByBillTime)
{
    store(bill(2, kFood, 30, at(2)));
    store(bill(2, kFood, 50, at(3)));
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPage page(filter);
    page.resize(420, 700);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.listView()->billModel()->bills().size() == 2; }));
    const struct
    {
        OrderType order;
        bool headers;
        // The amount expected in row 0. The bill of 50 is the later one, so it leads when the
        // newest comes first and the bill of 30 when the oldest does.
        double firstAmount;
    } orders[] = {
        {OrderType::AmountAsc, false, 30}, {OrderType::ModifyDesc, false, 50}, {OrderType::AmountDesc, false, 50},
        {OrderType::DateAsc, true, 30},    {OrderType::DateDesc, true, 50},
    };
    for (const auto &step : orders) {
        SCOPED_TRACE(int(step.order));
        awaitTask(page.state().setOrder(step.order));
        settle();
        BillListModel *model = page.listView()->billModel();
        ASSERT_EQ(model->bills().size(), 2);
        EXPECT_EQ(model->bills().first().amount, step.firstAmount);
        // Grouped by month: the month header, with the totals of its period.
        EXPECT_EQ(model->cardAt(0)->showsMonthHeader(), step.headers);
    }
}

TEST_F(BillListPageTest, RowsNameTheirBookOnlyWithSeveralBooksAndAFilterOverSeveral)
{
    // A label needs two things at once: more than one book, and a filter not limited to a single
    // one. A book id of 0 gives the same result as no id, so {0} with two books shows the label
    // and {1} does not.
    const struct
    {
        int books;
        QList<qint64> bids;
        bool label;
    } cases[] = {
        {1, {}, false}, {1, {0}, false}, {2, {}, true}, {2, {0}, true}, {2, {1}, false}, {2, {1, 2}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.books << " books, " << c.bids.size() << " ids");
        BookManager::instance().setBookListForTest(c.books == 1 ? QList<BillBookBean> {makeBook(1)}
                                                                : QList<BillBookBean> {makeBook(1), makeBook(2)});
        BillQueryFilter filter;
        filter.bids = c.bids;
        const BillListPageState state(filter, {});
        EXPECT_EQ(state.rowOptions(false).bookEnable, c.label);
    }
    // The argument says whether the page is in a dialog, and may be unknown. Unknown is treated
    // like a dialog, with 8 pixels at both sides; only a definite false removes them.
    const BillListPageState state(BillQueryFilter {}, {});
    EXPECT_EQ(state.rowOptions(std::nullopt).margin, QMargins(8, 0, 8, 0)) << "presentation unknown: dialog margins";
    EXPECT_EQ(state.rowOptions(true).margin, QMargins(8, 0, 8, 0));
    EXPECT_EQ(state.rowOptions(false).margin, QMargins(0, 0, 0, 0));
}

// The title puts the group before the tag, as in "Trips · Kyoto", but only for a list of exactly
// one tag with a toolbar. The other cases fall back to the title the caller gave, and from there
// to a fixed text.
TEST_F(BillListPageTest, OneTagListsAreTitledByGroupAndTag)
{
    // Each tag stands for one way to find a group: no father gives the default group, 10 is a
    // known group, 99 is not in the list, and the last tag belongs to a shared book.
    TagBean loose(QStringLiteral("food"));
    loose.tagId = 1;
    TagBean group(QStringLiteral("Trips"));
    group.tagId = 10;
    TagBean grouped(QStringLiteral("Kyoto"));
    grouped.tagId = 2;
    grouped.father = 10;
    TagBean orphan(QStringLiteral("lost"));
    orphan.tagId = 3;
    orphan.father = 99;
    TagBean shared(QStringLiteral("team"));
    shared.tagId = 4;
    shared.sBid = QStringLiteral("book-s");
    TagManager::instance().setTags({loose, group, grouped, orphan, shared});
    // Gives two texts for one set of options: the title worked out from the tag, and the one for
    // the header, which also covers an empty title.
    const auto title = [](QList<qint64> tagIds, const QString &pageTitle, bool toolbar) {
        BillQueryFilter filter;
        filter.tagIds = std::move(tagIds);
        BillListPageOptions options;
        options.title = pageTitle;
        if (toolbar)
            options.tagToolbar = BillListTagToolbarConfig {pageTitle, {}};
        const BillListPageState state(filter, options);
        return std::pair(state.resolveTagBillListTitle(), state.appBarTitleText());
    };
    const QString dot = QStringLiteral(" · ");
    EXPECT_EQ(title({1}, QStringLiteral("food"), true).first,
              QStringLiteral("默认分组") + dot + QStringLiteral("food"));
    EXPECT_EQ(title({2}, QStringLiteral("Kyoto"), true).first, QStringLiteral("Trips") + dot + QStringLiteral("Kyoto"));
    EXPECT_EQ(title({3}, QStringLiteral("lost"), true).first, QStringLiteral("lost")) << "its group is gone";
    EXPECT_EQ(title({4}, QStringLiteral("team"), true).first, QStringLiteral("team")) << "a shared book's tag";
    EXPECT_EQ(title({4}, QString(), true).second, QStringLiteral("账单列表"));
    EXPECT_EQ(title({1, 2}, QStringLiteral("two"), true).first, QStringLiteral("two"));
    EXPECT_EQ(title({1}, QStringLiteral("plain"), false).second, QStringLiteral("plain")) << "no tag toolbar";
    EXPECT_EQ(title({}, QString(), false).second, QStringLiteral("账单列表"));

    // The header follows a renamed tag.
    BillQueryFilter filter;
    filter.tagIds = {2};
    BillListPageOptions options;
    options.tagToolbar = BillListTagToolbarConfig {QStringLiteral("Kyoto"), {}};
    BillListPage page(filter, options);
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("Trips") + dot + QStringLiteral("Kyoto"));
    group.name = QStringLiteral("Journeys");
    // The label is read right after the call, with no event loop in between, so the page must
    // update its title within the change itself.
    TagManager::instance().setTags({loose, group, grouped});
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("Journeys") + dot + QStringLiteral("Kyoto"));
    EXPECT_NE(page.tagMenuButton(), nullptr);
}

// Clicking the keyword pill may remove the keyword and nothing else, so the filter is filled with
// several other values that have to survive.
TEST_F(BillListPageTest, ClearingTheKeywordKeepsEveryOtherValue)
{
    seed();
    BillQueryFilter filter;
    filter.bids = {1};
    filter.tids = {kFood};
    // The food and lunch bills have no merchant, and they are still listed with the id 0.
    filter.merchantIds = {0};
    filter.minAmount = 1;
    filter.range = {at(1, 0), at(31, 0)};
    filter.keyword = QStringLiteral("lunch with");
    BillListPage page(filter);
    page.resize(420, 700);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.state().repository().billList().size() == 1; }));
    ZyTapSurface *pill = page.keywordPill();
    ASSERT_NE(pill, nullptr);
    EXPECT_FALSE(page.titleLabel()->isVisible());
    // Kept only to compare addresses after the click; it is not to be dereferenced, since the old
    // stream need not exist by then.
    const WatchedQueryBase *before = page.state().summaryStream();

    QTest::mouseClick(pill, Qt::LeftButton);
    // The keyword must be unset, not merely empty: the optional itself is tested here, and the
    // comparison with the reset filter below depends on it.
    ASSERT_TRUE(processEventsUntil([&] { return !page.state().filter().keyword; }));
    BillQueryFilter expected = filter;
    expected.keyword.reset();
    EXPECT_EQ(page.state().filter(), expected);
    EXPECT_EQ(page.keywordPill(), nullptr);
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("账单列表"));
    EXPECT_NE(page.state().summaryStream(), before) << "the totals follow the new filter";
    ASSERT_TRUE(processEventsUntil([&] { return page.state().repository().billList().size() == 4; }));
    // The four bills of food and its sub-type, of 30, 12.5, 4 and 6, pass the other limits as
    // well: an amount of at least 1 and a time in March.
    EXPECT_EQ(rids(page.state().repository().billList()), sorted({food, lunch, hostile, ann}));
    ASSERT_TRUE(processEventsUntil([&] { return page.state().summary.get().count == 4; }));
}

// The totals run as a watched query, so it is kept while its key stays the same and replaced when
// the key changes. The test fixes the key's exact form: a value dropped from it would leave old
// totals on screen after a filter change.
TEST_F(BillListPageTest, TheTotalsStreamIsRenewedOnlyWhenItsKeyChanges)
{
    BillQueryFilter filter;
    filter.bids = {1, 2};
    filter.tids = {kFood};
    filter.range = {at(1, 0), std::nullopt};
    BillListPageState state(filter, {});
    state.ensureBillIncomeSummaryStream();
    const WatchedQueryBase *first = state.summaryStream();
    ASSERT_NE(first, nullptr);
    const QString key = BillListPageTestAccess::key(state);
    // Lists are joined by commas, as in "1,2", and an unset list leaves its place empty. The range
    // takes two places: its start in milliseconds and an empty one for the open end. The start is
    // computed, not written out, because it depends on the local time zone.
    EXPECT_EQ(key,
              QStringLiteral("false|false|1,2||20||||||||null|null|null|null|null|null|null||null|null|true|%1||null|")
                  .arg(at(1, 0).toMSecsSinceEpoch()));
    EXPECT_EQ(key.count(QLatin1Char('|')) + 1, 27) << "25 parts, two of them a range of two";

    state.ensureBillIncomeSummaryStream();
    // The order is no part of the key, as it changes neither which bills match nor their sums. The
    // stream therefore outlives a new sorting.
    awaitTask(state.setOrder(OrderType::AmountDesc));
    state.ensureBillIncomeSummaryStream();
    EXPECT_EQ(state.summaryStream(), first) << "same filter, same stream";

    BillQueryFilter narrower = filter;
    narrower.merchantIds = {kMerchant};
    // applyFilter() renews the stream by itself; unlike above, ensureBillIncomeSummaryStream() is
    // not called again here.
    awaitTask(state.applyFilter(narrower));
    EXPECT_NE(state.summaryStream(), first);
    EXPECT_NE(BillListPageTestAccess::key(state), key);
    EXPECT_EQ(state.filter().merchantIds, QList<qint64> {kMerchant});
}

// Covers how a filter reported by the tab is taken over: sub-types are forced back on, while the
// other values pass through unchanged.
TEST_F(BillListPageTest, TheFilterTabsFilterKeepsSubTypesAndTheMarks)
{
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPage page(filter);
    ASSERT_NE(page.filterTab(), nullptr);
    EXPECT_EQ(page.filterTab()->resetFilter(), filter);
    BillQueryFilter reported = filter;
    reported.tids = {kFood};
    reported.includeSubType = false;
    reported.noStatistics = true;
    // An explicit false differs from an unset value, so the check below compares with an optional
    // holding false.
    reported.excludeBudget = false;
    awaitTask(page.state().applyFilter(reported));
    EXPECT_TRUE(page.state().filter().includeSubType);
    EXPECT_EQ(page.state().filter().noStatistics, std::optional<bool>(true));
    EXPECT_EQ(page.state().filter().excludeBudget, std::optional<bool>(false));
    EXPECT_EQ(page.filterTab()->filter().tids, QList<qint64> {kFood});
    EXPECT_EQ(page.state().initialFilter(), filter) << "the caller's filter is never changed";

    // Each part switched off is not created at all, so its accessor gives null. Code that uses the
    // tab or the buttons has to allow for that.
    BillListPageOptions plain;
    plain.showFilterTab = false;
    plain.searchEnable = false;
    BillListPage bare(filter, plain);
    EXPECT_EQ(bare.filterTab(), nullptr);
    EXPECT_EQ(bare.searchButton(), nullptr);
    EXPECT_EQ(bare.tagMenuButton(), nullptr);
}

// Follows the selection through its changes: ticking a card, tapping a row, reloading, deleting
// and leaving the mode.
TEST_F(BillListPageTest, SelectionModeTicksRowsAndNoBarWithoutBills)
{
    BillQueryFilter filter;
    filter.bids = {1};
    {
        // Lives in its own scope, so it is gone before the first bill is stored. settle() gives a
        // bar the chance to appear before its absence is checked.
        BillListPage empty(filter);
        empty.resize(420, 700);
        empty.show();
        settle();
        EXPECT_EQ(empty.bottom(), nullptr) << "no bills, no bar, so no selection mode";
    }
    const qint64 first = store(bill(2, kFood, 30, at(2)));
    store(bill(2, kFood, 20, at(3)));
    BillListPage page(filter);
    page.resize(420, 700);
    page.show();
    // The bar comes only once the totals report bills, so its existence is tested first and then
    // its count.
    ASSERT_TRUE(processEventsUntil([&] { return page.bottom() && page.bottom()->summary().count == 2; }));
    EXPECT_EQ(page.bottom()->countText(), QStringLiteral("(共2笔, 含不计入)"));
    ASSERT_TRUE(processEventsUntil([&] { return page.listView()->billModel()->rowCount() == 2; }));

    // Mode 1 starts the selection and mode 0, further down, ends it.
    page.state().onBottomMode(1);
    BillListModel *model = page.listView()->billModel();
    ASSERT_EQ(model->rowCount(), 2);
    // Row 1 is the older bill, because the newest comes first. The model hands out a card of its
    // own for each call, so the card is asked for again below to see the ticked state.
    const std::unique_ptr<NormalBillCard> card = model->cardAt(1);
    ASSERT_EQ(card->kind(), BillRowKind::check);
    EXPECT_EQ(card->bill().rid, first);
    // The cast relies on the kind checked just above: only a row of the check kind is a
    // CheckBillCard.
    static_cast<const CheckBillCard &>(*card).toggle();
    EXPECT_EQ(page.state().selection.get(), QSet<qint64> {first});
    EXPECT_TRUE(static_cast<const CheckBillCard &>(*model->cardAt(1)).checkOptions().isChecked);
    page.listView()->activateRow(1);
    EXPECT_TRUE(page.state().selection.get().isEmpty()) << "a tap on a selection row toggles it";
    // The tap before this one cleared the selection. This one ticks the bill again, so that the
    // reload has something to keep.
    page.listView()->activateRow(1);

    awaitTask(page.state().reload());
    EXPECT_EQ(page.state().selection.get(), QSet<qint64> {first}) << "a reload keeps the selection";
    // After a batch delete the ticks are dropped, as their bills may be gone, but the page stays
    // in selection mode. Ending the mode with 0 drops the ticks as well.
    page.state().afterBatchDelete();
    EXPECT_TRUE(page.state().selection.get().isEmpty());
    EXPECT_TRUE(page.state().selectionMode.get());
    page.state().setChecked(first, true);
    page.state().onBottomMode(0);
    EXPECT_FALSE(page.state().selectionMode.get());
    EXPECT_TRUE(page.state().selection.get().isEmpty());
    EXPECT_EQ(model->cardAt(0)->kind(), BillRowKind::normal);
}

TEST_F(BillListPageTest, TheDefaultBookSwitchIsKeptOnTheDevice)
{
    // The store may still hold a value from another test, so the key is removed to start from the
    // default, which is off.
    KeyValueStore::instance().remove(QString::fromLatin1(BillListPageState::kDefaultBookKey));
    {
        // The first state is destroyed before the value is read, so the second can know it only
        // from the store. Setting the value is enough to keep it; there is no separate save.
        BillListPageState state(BillQueryFilter {}, {});
        EXPECT_FALSE(state.defaultBook.get());
        state.defaultBook.set(true);
    }
    EXPECT_TRUE(KeyValueStore::instance().readBool(QString::fromLatin1(BillListPageState::kDefaultBookKey)));
    BillListPageState again(BillQueryFilter {}, {});
    EXPECT_TRUE(again.defaultBook.get());
}

TEST_F(BillListPageTest, WithoutTheMainWindowTheStatisticsJumpOnlyTellsTheUser)
{
    // The page may be null, and then there is no dialog to close. With no home shell either, this
    // call and onSearch() below give one toast each, hence the two equal messages.
    BillListPage::show(nullptr, BillQueryFilter {});
    BillListPage page(BillQueryFilter {});
    page.onSearch();
    EXPECT_EQ(toasts.messages, QStringList({QStringLiteral("请先进入首页"), QStringLiteral("请先进入首页")}));
}

TEST_F(BillListPageTest, ADoubleClickOnTheHeaderScrollsBackToTheTop)
{
    // 28 bills in a page 500 pixels high are more than fit, which the check on the scroll bar's
    // maximum confirms. Otherwise the value would be 0 from the start and the test would prove
    // nothing.
    for (int day = 1; day <= 28; ++day)
        store(bill(2, kFood, day, at(day)));
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPage page(filter);
    page.resize(420, 500);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.state().repository().billList().size() >= 20; }));
    settle();
    QScrollBar *bar = page.listView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // The point lies well inside the header. The position is waited for and not read at once,
    // because the scroll need not be finished when the click returns.
    QTest::mouseDClick(page.header(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 28));
    ASSERT_TRUE(processEventsUntil([&] { return bar->value() == 0; }));
}

} // namespace BillListPageTests

namespace BillListPageTests {

// A reload has to fetch as many rows as were loaded before. Falling back to the first 20 would
// shorten the list under the user and move the scroll position.
TEST_F(BillListPageTest, AReloadKeepsTheListsLengthAndItsScrollPosition)
{
    // Day and hour repeat after 28 and 20 steps, so no two of the 45 bills share a time and their
    // order is fixed. The last, index 44, falls on the 17th at 4 o'clock.
    for (int index = 0; index < 45; ++index)
        store(bill(2, kFood, 1 + index, at(1 + index % 28, index % 20)));
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPage page(filter);
    page.resize(420, 600);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.state().repository().billList().size() == 20; }));
    // The first load brings 20 of the 45 bills and this one 20 more, so 40 are shown and some are
    // still left to load.
    awaitTask(page.state().repository().loadmore());
    settle();
    ASSERT_EQ(page.listView()->billModel()->rowCount(), 40);
    QScrollBar *bar = page.listView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // Hides the function at() from here on, which is possible because all bills are already
    // stored.
    const int at = bar->value();
    ASSERT_GT(at, 0);

    awaitTask(page.state().reload());
    settle();
    EXPECT_EQ(page.listView()->billModel()->rowCount(), 40);
    EXPECT_EQ(bar->value(), at);
}

// Chooses the last entry of the tag menu and follows it to the callback of the options, then to
// the reload that must come after it.
TEST_F(BillListPageTest, TagActionsRunFromTheTagMenuAndTheListReloadsAfterwards)
{
    TagBean tag(QStringLiteral("food"));
    tag.tagId = 1;
    TagManager::instance().setTags({tag});
    BillBean tagged = bill(2, kFood, 30, at(2));
    tagged.tags = QStringLiteral("1");
    const qint64 first = BillController::instance().createOrUpdateBill(tagged, false).rid.value_or(0);
    BillController::instance().resetMemberAndTag(*BillController::instance().billOf(first));
    BillQueryFilter filter;
    filter.tagIds = {1};
    // The callback writes here through a reference, so this list has to be declared before the
    // page and outlive it.
    QList<int> codes;
    BillListPageOptions options;
    options.title = QStringLiteral("food");
    options.tagToolbar = BillListTagToolbarConfig {QStringLiteral("food"), [&codes](int code) -> QCoro::Task<> {
                                                       codes.append(code);
                                                       co_return;
                                                   }};
    BillListPage page(filter, options);
    page.resize(420, 600);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.state().repository().billList().size() == 1; }));

    // A second bill of the tag that the list has not heard of yet.
    tagged.rid.reset();
    tagged.billTime = at(3);
    // Saved without firing, so the open list stays at one bill. Going from one to two rows can
    // then come only from the reload after the action.
    const qint64 second = BillController::instance().createOrUpdateBill(tagged, false).rid.value_or(0);
    BillController::instance().resetMemberAndTag(*BillController::instance().billOf(second));

    page.openTagMenu();
    ASSERT_NE(page.openMenu(), nullptr);
    const QList<QWidget *> &entries = page.openMenu()->entries();
    // The title and four actions. The title is an entry of another class, which is why the labels
    // are read from the second entry on.
    ASSERT_EQ(entries.size(), 5);
    auto *title = qobject_cast<BillListMenuTitle *>(entries.first());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("默认分组 · food"));
    QStringList labels;
    for (QWidget *entry : entries.mid(1))
        labels.append(static_cast<BillListMenuEntry *>(entry)->options().title);
    EXPECT_EQ(labels,
              QStringList({QStringLiteral("修改"), QStringLiteral("停用"), QStringLiteral("移至其他分组"),
                           QStringLiteral("删除")}));
    EXPECT_TRUE(static_cast<BillListMenuEntry *>(entries.last())->options().destructive);

    QTest::mouseClick(entries.last(), Qt::LeftButton);
    // The code is the action's place counted from 0 without the title, so the fourth action, "删除",
    // reports 3. The code is waited for first and the longer list after it, the order the page has
    // to keep.
    ASSERT_TRUE(processEventsUntil([&] { return codes == QList<int> {3}; }));
    ASSERT_TRUE(processEventsUntil([&] { return page.state().repository().billList().size() == 2; }))
        << "the list reloads once the action is done";
}

} // namespace BillListPageTests

namespace BillListPageTests {

TEST_F(BillListPageTest, AClickOnARowOpensItsBillThroughTheScrollingFrame)
{
    store(bill(2, kFood, 30, at(2)));
    const qint64 newest = store(bill(2, kFood, 20, at(3)));
    QList<qint64> opened;
    // Replaces the opening of the detail by a note of the rid. The hook captures a local variable,
    // and TearDown() clears it.
    billCardHooks().openBillDetail = [&opened](qint64 rid) { opened.append(rid); };
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPage page(filter);
    page.resize(420, 600);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.listView()->billModel()->rowCount() == 2; }));
    settle();
    BillListView *list = page.listView();
    QPoint content(-1, -1);
    const QRect first = list->visualRect(list->model()->index(0, 0));
    // The first row also carries a month header, so its middle need not lie on the bill. The scan
    // goes down the row in steps of 2 pixels until hitAt() reports content, and the assertion
    // below catches a row without any.
    for (int y = first.top(); y <= first.bottom() && content.x() < 0; y += 2) {
        const QPoint place(first.center().x(), y);
        if (list->hitAt(place).hit == BillRowHit::content)
            content = place;
    }
    ASSERT_GE(content.x(), 0);
    // An item view receives its mouse events on the viewport, and visualRect() gives viewport
    // coordinates, so the point fits without conversion.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, content);
    ASSERT_TRUE(processEventsUntil([&] { return !opened.isEmpty(); }));
    // Comparing the whole list also rules out that one click opens the bill twice.
    EXPECT_EQ(opened, QList<qint64> {newest});
}

} // namespace BillListPageTests

namespace BillListPageTests {

// Sets the filter through the tab's own controls and compares the result with a separate state
// given the same filter directly, so the two ways have to meet.
TEST_F(BillListPageTest, ATabChangeLeavesRowsAndTotalsAsADirectQueryGivesThem)
{
    seed();
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPage page(filter);
    page.resize(420, 700);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.bottom() != nullptr; }));
    FliterTab *tab = page.filterTab();
    ASSERT_NE(tab, nullptr);

    // The full panel: the expense kind, then its confirm.
    tab->tapTab(FilterType::more);
    auto *expense = tab->panel()->findChild<QWidget *>(QStringLiteral("fliterTabIncome2"));
    ASSERT_NE(expense, nullptr);
    QTest::mouseClick(expense, Qt::LeftButton);
    // The click changes only the tab's pending filter. The page's filter must wait for the confirm
    // button, so each is checked at its own step.
    ASSERT_TRUE(processEventsUntil([&] { return tab->state().pending().income == 2; }));
    auto *confirm = tab->panel()->findChild<QWidget *>(QStringLiteral("fliterTabConfirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return page.state().filter().income == 2; }));
    settle();

    BillQueryFilter direct = filter;
    direct.income = 2;
    // Built without a page, on the same database, so nothing from the live page's updates can leak
    // into the expected values.
    const auto expected = stateOf(direct);
    EXPECT_EQ(rids(page.state().repository().billList()), rids(expected->repository().billList()));
    EXPECT_FALSE(expected->repository().billList().isEmpty());
    // The bar may be replaced or gone for a moment while the new totals arrive, so it is looked up
    // again on each pass.
    ASSERT_TRUE(processEventsUntil([&] { return page.bottom() && page.bottom()->summary() == expected->summary.get(); }));
    EXPECT_EQ(page.bottom()->summary().count, expected->summary.get().count);
    EXPECT_NEAR(page.bottom()->summary().payout, expected->summary.get().payout, 1e-9);
    EXPECT_EQ(page.bottom()->summary().income, 0) << "expenses only";
}

// The totals the page keeps from the month sums and its rows, followed
// through saves, moves and deletes, against the totals' own statement and a
// page opened afresh on the same file.
TEST_F(BillListPageTest, SavesMovesAndDeletesLeaveTheLivePageAsAFreshOne)
{
    // For this book the 9th and the 10th of March lie in different months, which the steps around
    // that date use. The book list is set before the pages open.
    BillBookBean tenth = makeBook(2);
    tenth.setStartDay(10);
    BookManager::instance().setBookListForTest({makeBook(1), tenth});
    seed();
    // The last millisecond of March: one more and the bill belongs to April, which a later step
    // does.
    const QDateTime lastInstant(QDate(2024, 3, 31), QTime(23, 59, 59, 999));
    struct Page
    {
        const char *name;
        std::function<void(BillQueryFilter &)> narrow;
    };
    const QList<Page> pages = {
        {"one book", [](BillQueryFilter &) {}},
        {"the book whose month starts on the 10th", [](BillQueryFilter &f) { f.bids = {2}; }},
        {"both books",
         [](BillQueryFilter &f) {
             f.bids = {1, 2};
         }},
        {"one book's expenses", [](BillQueryFilter &f) { f.income = 2; }},
    };
    // The pages stay open through all steps, so a mistake in following one change carries over and
    // shows up in the steps after it.
    std::vector<std::unique_ptr<BillListPage>> shown;
    for (const Page &page : pages) {
        BillQueryFilter filter;
        filter.bids = {1};
        page.narrow(filter);
        shown.push_back(std::make_unique<BillListPage>(filter));
        shown.back()->resize(420, 700);
        shown.back()->show();
        BillListPage &opened = *shown.back();
        ASSERT_TRUE(processEventsUntil([&] { return opened.listView()->billModel()->rowCount() > 0; }));
    }
    settle();

    // Filled by some steps and read by later ones, so the steps depend on their order: moving or
    // removing one that stores a bill breaks those that edit it.
    qint64 late = 0;
    qint64 ninth = 0;
    qint64 refunded = 0;
    // A stored bill changed and saved again, as the editor saves it.
    const auto edit = [](qint64 rid, const std::function<void(BillBean &)> &change) {
        // Reads the stored bill first, so fields the step does not touch keep their values, and
        // saves with fire so that the open pages hear of it.
        BillBean stored = *BillController::instance().billOf(rid);
        change(stored);
        store(stored, true);
    };
    // Each step makes one kind of change, and the comparison follows at once, so a failure names
    // the change that caused it. The first step writes nothing and checks the pages as they
    // opened.
    const struct
    {
        const char *name;
        std::function<void()> write;
    } steps[] = {
        {"nothing yet", [] {}},
        {"an expense at the month's last instant", [&] { late = store(bill(2, kFood, 11.11, lastInstant), true); }},
        {"a bill the day before the 10th",
         [&] {
             // The last millisecond before book 2's new month. A later step moves this bill to the
             // 10th at 0:00 and so over the month's border.
             const QDateTime ninthsEnd(QDate(2024, 3, 9), QTime(23, 59, 59, 999));
             ninth = store(bill(2, kShopping, 2.5, ninthsEnd, 2), true);
         }},
        {"an income below zero and one kept out of the statistics",
         [&] {
             store(bill(1, kSalary, -4, at(14)), true);
             BillBean kept = bill(2, kFood, 70, at(15));
             // A bill kept out of the statistics is still a row of the list, so the page's figure
             // for what is left out is compared as well.
             kept.noStatistics = true;
             store(kept, true);
         }},
        {"an expense with a refund on it",
         [&] {
             // An expense of 40 with 15 refunded, tied to the seeded refund bill by its rid. A
             // later step raises the refund to 45, more than the expense itself.
             BillBean made = bill(2, kShopping, 40, at(16));
             made.refundAmount = 15;
             made.extend2 = QString::number(refund);
             refunded = store(made, true);
         }},
        {"a fee bill", [&] { store(bill(2, kFee, 1, at(17)), true); }},
        {"moved to the next day", [&] { edit(food, [](BillBean &b) { b.billTime = at(3, 9); }); }},
        {"moved into the next month",
         [&] {
             edit(late, [&](BillBean &b) {
                 // One millisecond after the end of March is 1 April 0:00. Time and amount change
                 // in one save, so March must give up the old 11.11 and April take the new 12.34.
                 b.billTime = lastInstant.addMSecs(1);
                 b.amount = 12.34;
             });
         }},
        {"moved to the other book", [&] { edit(lunch, [](BillBean &b) { b.bid = 2; }); }},
        {"moved over the other book's 10th",
         [&] { edit(ninth, [](BillBean &b) { b.billTime = QDateTime(QDate(2024, 3, 10), QTime(0, 0)); }); }},
        {"the refunded expense changed", [&] { edit(refunded, [](BillBean &b) { b.refundAmount = 45; }); }},
        {"an amount that cannot be counted, then a save",
         [&] {
             // Written straight to the table, past the controller, because the amount is text and
             // not a number. The save that follows is what makes the open pages look again.
             sql().execute(QStringLiteral("UPDATE bill_record SET amount = 'NaN' WHERE rid = ?1"), {ann});
             store(bill(2, kFood, 1, at(18)), true);
         }},
        {"deleted",
         [&] { ASSERT_TRUE(BillController::instance().deleteBills({*BillController::instance().billOf(shopping)})); }},
    };
    // After each write the four pages are compared with two references: the totals' own statement
    // and a state loaded afresh with the same filter.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        settle();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(pages[qsizetype(i)].name);
            const BillListPageState &live = shown[i]->state();
            // Null here means the totals do not come from a watched query. The page has to keep
            // them right by itself through each step, which is why it needs this test.
            EXPECT_EQ(live.summaryStream(), nullptr) << "the totals come from the month sums";
            const auto fresh = stateOf(live.filter());
            // Uses the live page's own query, so a difference lies in how the page follows the
            // changes and not in what it asks for. The ungrouped totals come as a single row.
            const QList<SQLIncomeBean> statement = BillController::instance().queryIncome(live.listIncomeQuery());
            ASSERT_EQ(statement.size(), 1);
            EXPECT_EQ(live.summary.get().count, statement.first().count);
            EXPECT_NEAR(live.summary.get().income, statement.first().income, 1e-9);
            EXPECT_NEAR(live.summary.get().payout, statement.first().payout, 1e-9);
            EXPECT_EQ(fresh->summary.get().count, statement.first().count);
            EXPECT_NEAR(fresh->summary.get().payout, statement.first().payout, 1e-9);
            EXPECT_EQ(live.leftOut.get(), BillController::instance().queryLeftOut(live.listIncomeQuery()));
            // The same rows in the same order, each as the fresh page read it.
            QList<qint64> liveRows;
            // Ids are compared in their shown order, unlike the sorted ones elsewhere, so a moved
            // bill has to land in its right place too.
            for (const BillBean &row : shown[i]->listView()->billModel()->bills())
                liveRows.append(row.rid.value_or(0));
            QList<qint64> freshRows;
            for (const BillBean &row : fresh->repository().billList())
                freshRows.append(row.rid.value_or(0));
            EXPECT_EQ(liveRows, freshRows);
        }
    }
}

} // namespace BillListPageTests
