// The live bill lists: paging, orders, the bill events, and the filter
// decided in memory exactly as the list's query decides it.
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/translation_service.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroSignal>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

using DictionaryBuilders::makeBook;
using DictionaryBuilders::makeType;

// The inclusive start of the month filters. Most bill times in these tests are offsets from it, so
// the day offsets alone tell how the bills sort.
QDateTime monthStart()
{
    return QDateTime(QDate(2024, 3, 1), QTime(0, 0));
}

// The exclusive end of the month filters: a bill at exactly this moment lies outside, one a
// millisecond earlier lies inside.
QDateTime monthEnd()
{
    return QDateTime(QDate(2024, 4, 1), QTime(0, 0));
}

QDateTime createdAfter()
{
    return QDateTime(QDate(2024, 2, 10), QTime(8, 0));
}

// Ends the creation window that createdAfter opens. The random edit test also starts its fixed
// clock here.
QDateTime createdBefore()
{
    return QDateTime(QDate(2024, 3, 20), QTime(8, 0));
}

// Posted behind the events under test: once it arrives, they all did.
struct Delivered
{
};

class BillRepositoryTest : public ManagerDatabaseTest
{
protected:
    // The cases rely on these dictionaries: book 9 is missing and so counts as unknown, book 3
    // carries the shared id that some bills name, and types 21 and 22 sit below 20 as 31 sits
    // below 30. The base set-up runs first, before the managers are filled.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2), makeBook(3, QStringLiteral("shared-3"))});
        BillTypeManager::instance().setTypesForTest(
            {makeType(20, 2), makeType(21, 2, 0, 20), makeType(22, 2, 0, 20), makeType(40, 2), makeType(30, 1),
             makeType(31, 1, 0, 30), makeType(497, 3), makeType(505, 2), makeType(506, 1), makeType(507, 1)});
        cacheTags({{1, QStringLiteral("food")}, {2, QStringLiteral("trip")}, {3, QStringLiteral("work")}});
    }

    static BillController &controller() { return BillController::instance(); }

    // Saves the bill as the editor does: the row, then its tag and member
    // links; the event (when `fire`) arrives through the event loop.
    static BillBean store(const BillBean &bill, bool fire = true)
    {
        // The links are written from the returned copy, because a new bill has its id there and
        // not in the argument. Tests pass `fire` as false for bills that must exist before a list
        // loads, so that no late event touches the list.
        const BillBean saved = controller().createOrUpdateBill(bill, fire);
        controller().resetMemberAndTag(saved);
        return saved;
    }

    // The defaults matter to the cases that change nothing: book 1, type 20, account 1, amount 30
    // and no tags, members or payer. The creation time is 10 days after createdAfter, on 20
    // February, and so inside the creation window.
    static BillBean expense(const QDateTime &time, double amount = 30.0, qint64 bid = 1)
    {
        BillBean bill;
        bill.bid = bid;
        bill.income = BillKind::expense;
        bill.tid = 20;
        bill.cid = 1;
        bill.amount = amount;
        bill.billTime = time;
        bill.createTime = createdAfter().addDays(10);
        return bill;
    }

    // Dereferences the result unchecked, so the bill must still exist. Edits start from this copy
    // so that they keep what the database holds.
    static BillBean stored(qint64 rid) { return *controller().billOf(rid); }

    // Call this after storing or posting and before looking at a list; until then the handlers
    // have not run. A failed ASSERT_TRUE leaves just this helper, so the calling test goes on and
    // reports its own failures too.
    static void deliverEvents()
    {
        QObject context;
        bool arrived = false;
        AppEventBus::instance().listen<Delivered>(&context, [&arrived](const Delivered &) { arrived = true; });
        AppEventBus::instance().post(Delivered {});
        ASSERT_TRUE(processEventsUntil([&arrived] { return arrived; }));
        // The lists' handlers hand their lock on through zero timers.
        runUntilQuiet();
    }

    static QList<qint64> rids(const QList<BillBean> &bills) { return idsOf(bills, &BillBean::rid); }
};

// Records the pages the list asks for.
class RecordingRepository : public BillRepository
{
public:
    using BillRepository::BillRepository;

    QCoro::Task<QList<BillBean>> query(std::optional<qint64> pageSize, std::optional<qint64> offset) override
    {
        // The request is noted before the real query runs, so the order of the notes is the order
        // of asking. A missing limit or offset is kept as -1, which makes a query for everything
        // show up as {-1, -1}.
        asked.append({pageSize.value_or(-1), offset.value_or(-1)});
        co_return co_await BillRepository::query(pageSize, offset);
    }

    QList<std::pair<qint64, qint64>> asked;
};

TEST_F(BillRepositoryTest, PagesOfTwentyAndNoMoreAfterAShortPage)
{
    // Bills an hour apart have distinct times, so the expected order never depends on how ties are
    // broken. The count of 45 gives two full pages and one of 5.
    for (int i = 0; i < 45; ++i)
        saveBill(expense(monthStart().addSecs(3600 * i)));
    RecordingRepository repository(BillQueryFilter {});
    repository.init();
    // A list that has not been loaded yet does not call itself empty.
    EXPECT_FALSE(repository.isEmpty());

    EXPECT_TRUE(awaitTask(repository.reload()));
    EXPECT_EQ(repository.length(), 20);
    EXPECT_FALSE(repository.noMore().get());
    // A full page of exactly 20 leaves room for more.
    EXPECT_TRUE(awaitTask(repository.loadmore()));
    EXPECT_EQ(repository.length(), 40);
    EXPECT_FALSE(repository.noMore().get());
    // This page brings 5 bills where 20 were asked for, and that shortfall is what sets noMore.
    awaitTask(repository.loadmore());
    EXPECT_EQ(repository.length(), 45);
    EXPECT_TRUE(repository.noMore().get());
    EXPECT_FALSE(repository.isEmpty());
    EXPECT_EQ(rids(repository.billList()), rids(controller().queryBills({})));

    // A reload keeps the visible length; the list held every bill, so a full
    // page is followed by the page that shows nothing more follows.
    awaitTask(repository.reload());
    EXPECT_FALSE(repository.noMore().get());
    EXPECT_EQ(repository.length(), 45);
    // The first three requests come from the first reload and the two loadmore calls. The second
    // reload asks for the 45 bills on show in one page and then for 20 more from offset 45.
    EXPECT_EQ(repository.asked, (QList<std::pair<qint64, qint64>> {{20, 0}, {20, 20}, {20, 40}, {45, 0}, {20, 45}}));

    awaitTask(repository.queryAll());
    EXPECT_EQ(repository.asked.last(), (std::pair<qint64, qint64> {-1, -1}));
    EXPECT_EQ(repository.length(), 45);
    EXPECT_TRUE(repository.noMore().get());

    repository.dispose();
    // Disposing drops the bills and also resets the noMore flag that queryAll had set.
    EXPECT_EQ(repository.length(), 0);
    EXPECT_FALSE(repository.noMore().get());
}

TEST_F(BillRepositoryTest, ShortListReloadsAPageAndEmptyListIsEmptyOnlyAfterAnEmptyPage)
{
    for (int i = 0; i < 3; ++i)
        saveBill(expense(monthStart().addDays(i)));
    RecordingRepository three(BillQueryFilter {});
    three.init();
    awaitTask(three.reload());
    awaitTask(three.reload());
    EXPECT_EQ(three.length(), 3);
    // The second reload asks for 20 again, not for the 3 bills on show: a page is the larger of 20
    // and the visible length. Since 3 of 20 came back, no further page is asked for.
    EXPECT_EQ(three.asked, (QList<std::pair<qint64, qint64>> {{20, 0}, {20, 0}}));

    BillQueryFilter none;
    // No bill was saved in book 2, so this filter matches nothing.
    none.bids = {2};
    BillRepository empty(none);
    empty.init();
    awaitTask(empty.reload());
    // An empty first page from reload is not enough to call the list empty; the empty page that
    // loadmore gets is. The list below gets there with queryAll alone.
    EXPECT_FALSE(empty.isEmpty());
    awaitTask(empty.loadmore());
    EXPECT_TRUE(empty.isEmpty());

    BillRepository all(none);
    all.init();
    awaitTask(all.queryAll());
    EXPECT_TRUE(all.isEmpty());
}

TEST_F(BillRepositoryTest, OrderTypesSortTheQueryAndTheListAlike)
{
    struct Row
    {
        int day;
        double amount;
        int modifiedSecond;
    };
    // Ids follow this order: each key ranks them differently.
    const QList<Row> rows {{3, 50.0, 7}, {1, 10.0, 9}, {4, 30.0, 8}, {2, 40.0, 6}};
    // Holds the database id of each row at the row's own position, which lets the cases name their
    // expected order by position.
    QList<qint64> ids;
    for (const Row &row : rows) {
        BillBean bill = expense(monthStart().addDays(row.day), row.amount);
        bill.modifyTime = monthStart().addSecs(row.modifiedSecond);
        ids.append(saveBill(bill));
    }

    // The labels compared below are the English texts, so the language has to be installed before
    // desc is called.
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
    struct Case
    {
        OrderType type;
        const char *label;
        QList<int> order; // positions in `rows`
    };
    // Newest first puts days 4, 3, 2, 1 in order, which are positions 2, 0, 3, 1. Amounts from
    // large to small, 50, 40, 30, 10, give 0, 3, 2, 1. No key occurs twice, so each order has a
    // single right answer.
    const Case cases[] {
        {OrderType::DateDesc, "Bill time, newest first", {2, 0, 3, 1}},
        {OrderType::DateAsc, "Bill time, oldest first", {1, 3, 0, 2}},
        {OrderType::ModifyDesc, "Last modified first", {1, 2, 0, 3}},
        {OrderType::AmountDesc, "Amount, large to small", {0, 3, 2, 1}},
        {OrderType::AmountAsc, "Amount, small to large", {1, 2, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(desc(c.type), QString::fromUtf8(c.label));
        QList<qint64> expected;
        for (const int position : c.order)
            expected.append(ids[position]);
        BillRepository repository(BillQueryFilter {});
        repository.setOrderType(c.type);
        repository.init();
        awaitTask(repository.reload());
        EXPECT_EQ(rids(repository.billList()), expected);

        // Reversing the loaded list makes sure customSort has to move bills, and has to reach the
        // same order in memory as the query did.
        QList<BillBean> shuffled = repository.billList();
        std::reverse(shuffled.begin(), shuffled.end());
        BillRepository::customSort(c.type, shuffled);
        EXPECT_EQ(rids(shuffled), expected);
    }
}

TEST_F(BillRepositoryTest, EqualKeysAreOrderedByBookThenBill)
{
    QList<BillBean> bills;
    const auto add = [&bills](qint64 rid, qint64 bid) {
        BillBean bill = expense(monthStart(), 10.0, bid);
        bill.rid = rid;
        bills.append(bill);
    };
    // The three bills share time and amount, so only book and id can order them. Descending puts
    // book 2 before book 1 and, within book 2, bill 3 before bill 1, giving 3, 1, 2. Ascending
    // turns the tie-breaks round as well and gives 2, 1, 3.
    add(1, 2);
    add(2, 1);
    add(3, 2);
    BillRepository::customSort(OrderType::DateDesc, bills);
    EXPECT_EQ(rids(bills), (QList<qint64> {3, 1, 2}));
    BillRepository::customSort(OrderType::DateAsc, bills);
    EXPECT_EQ(rids(bills), (QList<qint64> {2, 1, 3}));
    // A missing amount counts as 0.
    bills[1].amount.reset();
    // The previous sort left bill 1 at index 1, so that is the bill without an amount. It counts
    // as 0 and comes before the two bills of 10.
    BillRepository::customSort(OrderType::AmountAsc, bills);
    EXPECT_EQ(bills.first().rid, 1);
}

TEST_F(BillRepositoryTest, NeighboursSkipThePartsOfCombinedPayments)
{
    QList<BillBean> bills(5);
    for (int i = 0; i < bills.size(); ++i)
        bills[i].rid = i + 1;
    // A single id in `combine` marks a part of a combined payment, several ids mark its head.
    // Bills 2 and 3 are therefore parts and are skipped, while bill 4 with "4,9" is a stop.
    bills[1].combine = QStringLiteral("1");
    bills[2].combine = QStringLiteral("1");
    bills[3].combine = QStringLiteral("4,9");
    EXPECT_EQ(BillRepository::findNextBill(bills, 0)->rid, 4);
    EXPECT_EQ(BillRepository::findPreviousBill(bills, 3)->rid, 1);
    EXPECT_EQ(BillRepository::findNextBill(bills, 4), std::nullopt);
    EXPECT_EQ(BillRepository::findPreviousBill(bills, 0), std::nullopt);
    // The search may start from a part; only the bills it passes on the way are tested.
    EXPECT_EQ(BillRepository::findPreviousBill(bills, 2)->rid, 1);
    // An index outside the list gives no neighbour, on either side, instead of being clamped to
    // the nearest end.
    EXPECT_EQ(BillRepository::findNextBill(bills, -5), std::nullopt);
    EXPECT_EQ(BillRepository::findPreviousBill(bills, 9), std::nullopt);
    // Now the first three bills are all parts, so nothing is left before index 3. Bill 1 naming
    // its own id is still a part, as the text holds one id.
    bills[0].combine = QStringLiteral("1");
    EXPECT_EQ(BillRepository::findPreviousBill(bills, 3), std::nullopt);
}

// One filter and one stored bill: whether the bill belongs to the list.
struct HitCase
{
    const char *name;
    // Takes the id of the stored row as well, because a filter that leaves out that very bill
    // cannot be written until the row exists.
    std::function<void(BillQueryFilter &, qint64 rid)> filter;
    std::function<void(BillBean &)> bill;
    bool hit;
    // Has a default so that the cases about filters can leave it out; the last cases set one
    // option each.
    BillRepositoryOptions options = {};
};

// Decides each case twice, once in memory by isHit and once by the database, and holds both to the
// same expected answer. A new filter condition has to be taught to both sides; a case here shows
// when they part.
TEST_F(BillRepositoryTest, IsHitDecidesAsTheQueryDoes)
{
    const auto noChange = [](BillBean &) {};
    const auto tags = [](std::optional<QString> text) { return [text](BillBean &bill) { bill.tags = text; }; };
    const auto tagFilter = [](QList<qint64> ids) { return [ids](BillQueryFilter &f, qint64) { f.tagIds = ids; }; };
    const auto inMonth = [](BillQueryFilter &f, qint64) { f.range = {monthStart(), monthEnd()}; };
    const auto at = [](QDateTime time) { return [time](BillBean &bill) { bill.billTime = time; }; };
    const auto accounts = [](QList<qint64> ids) { return [ids](BillQueryFilter &f, qint64) { f.cids = ids; }; };
    const auto members = [](BillBean &bill) { bill.members = BillMembers::fromMember(1, 30.0); };
    // Money goes from account 2 to account 7, so a filter on 7 can match by the receiving side
    // alone. With both sides filled, the bill does not count as one without an account.
    const auto transferInto7 = [](BillBean &bill) {
        bill.income = BillKind::transfer;
        bill.tid = 497;
        bill.cid = 2;
        bill.toCid = 7;
    };
    // Each bill starts as the plain expense of 6 March and gets the single change its case names.
    // A case without a change tests the defaults of expense, such as the amount of 30 against a
    // limit of 30.0 or 30.01.
    const HitCase cases[] {
        // The lists of bills without tags keep their edited bills.
        {"no tag: untagged", tagFilter({0}), noChange, true},
        {"no tag: empty tag text", tagFilter({0}), tags(QString()), true},
        {"no tag: tagged", tagFilter({0}), tags(QStringLiteral("1")), false},
        {"no tag or 3: untagged", tagFilter({0, 3}), noChange, true},
        {"no tag or 3: tag 3", tagFilter({0, 3}), tags(QStringLiteral("1,3")), true},
        {"no tag or 3: tag 1", tagFilter({0, 3}), tags(QStringLiteral("1")), false},
        {"tag 2 of two", tagFilter({2}), tags(QStringLiteral("1,2")), true},
        {"tag 3: untagged", tagFilter({3}), noChange, false},
        // Bill time from the start, inclusive, to the end, exclusive.
        {"range start", inMonth, at(monthStart()), true},
        {"range end", inMonth, at(monthEnd()), false},
        {"just before the range end", inMonth, at(monthEnd().addMSecs(-1)), true},
        {"no bill time in a range", inMonth, [](BillBean &bill) { bill.billTime.reset(); }, false},
        {"open range end", [](BillQueryFilter &f, qint64) { f.range.start = monthStart(); }, at(monthEnd()), true},
        // Creation time: from the start, inclusive, to the end, exclusive.
        {"created at the start",
         [](BillQueryFilter &f, qint64) {
             // An empty side leaves the range open there, so the case tests one bound at a time.
             f.createTimeRange = {createdAfter(), {}};
         },
         [](BillBean &bill) { bill.createTime = createdAfter(); }, true},
        {"created just before the start",
         [](BillQueryFilter &f, qint64) {
             f.createTimeRange = {createdAfter(), {}};
         },
         [](BillBean &bill) { bill.createTime = createdAfter().addMSecs(-1); }, false},
        {"created at the end",
         [](BillQueryFilter &f, qint64) {
             f.createTimeRange = {{}, createdBefore()};
         },
         [](BillBean &bill) { bill.createTime = createdBefore(); }, false},
        {"created inside",
         [](BillQueryFilter &f, qint64) {
             f.createTimeRange = {createdAfter(), createdBefore()};
         },
         noChange, true},
        // Amounts: both ends inclusive.
        {"minimum amount", [](BillQueryFilter &f, qint64) { f.minAmount = 30.0; }, noChange, true},
        {"maximum amount", [](BillQueryFilter &f, qint64) { f.maxAmount = 30.0; }, noChange, true},
        {"below the minimum", [](BillQueryFilter &f, qint64) { f.minAmount = 30.01; }, noChange, false},
        // Members and payers form one either-or group; 0 means none.
        {"no member: none", [](BillQueryFilter &f, qint64) { f.memberIds = {0}; }, noChange, true},
        {"no member: member 1", [](BillQueryFilter &f, qint64) { f.memberIds = {0}; }, members, false},
        {"member 1: none", [](BillQueryFilter &f, qint64) { f.memberIds = {1}; }, noChange, false},
        {"member 1", [](BillQueryFilter &f, qint64) { f.memberIds = {1}; }, members, true},
        {"payer 5: no payer", [](BillQueryFilter &f, qint64) { f.payerMids = {5}; }, noChange, false},
        {"payer 5", [](BillQueryFilter &f, qint64) { f.payerMids = {5}; },
         [](BillBean &bill) { bill.payer = QStringLiteral("5"); }, true},
        {"member 2 or payer 5: payer 5",
         [](BillQueryFilter &f, qint64) {
             f.memberIds = {2};
             f.payerMids = {5};
         },
         [](BillBean &bill) { bill.payer = QStringLiteral("5"); }, true},
        // Contacts and merchants: 0 means none.
        {"contact 1: none", [](BillQueryFilter &f, qint64) { f.contactIds = {1}; }, noChange, false},
        {"no contact", [](BillQueryFilter &f, qint64) { f.contactIds = {0}; }, noChange, true},
        {"no merchant", [](BillQueryFilter &f, qint64) { f.merchantIds = {0}; }, noChange, true},
        {"no merchant: merchant 2", [](BillQueryFilter &f, qint64) { f.merchantIds = {0}; },
         [](BillBean &bill) { bill.merchantId = 2; }, false},
        // Books: a lone 0 is every existing book.
        {"all books", [](BillQueryFilter &f, qint64) { f.bids = {0}; }, [](BillBean &bill) { bill.bid = 2; }, true},
        {"all books: unknown book", [](BillQueryFilter &f, qint64) { f.bids = {0}; },
         [](BillBean &bill) { bill.bid = 9; }, false},
        {"books 1 and 3: book 2",
         [](BillQueryFilter &f, qint64) {
             f.bids = {1, 3};
         },
         [](BillBean &bill) { bill.bid = 2; }, false},
        // Accounts: one account matches either side and a planned pay-later.
        {"account 7: expense", accounts({7}), [](BillBean &bill) { bill.cid = 7; }, true},
        {"account 7: transfer in", accounts({7}), transferInto7, true},
        {"account 7: expense naming it as target", accounts({7}), [](BillBean &bill) { bill.toCid = 7; }, true},
        {"account 7: pay-later planned", accounts({7}),
         [](BillBean &bill) {
             // The bill has no account of its own and is found through the planned one, which a
             // filter on a single account also looks at.
             bill.cid.reset();
             bill.payState = 1;
             bill.bnplPreCid = 7;
         },
         true},
        {"accounts 7, 8: expense naming 7 as target", accounts({7, 8}), [](BillBean &bill) { bill.toCid = 7; }, false},
        {"accounts 7, 8: transfer in", accounts({7, 8}), transferInto7, true},
        {"no account: transfer with both sides", accounts({0}), transferInto7, false},
        {"no account: transfer without a target", accounts({0}),
         [](BillBean &bill) {
             // The sending account stays 1 from the defaults. The missing target alone makes the
             // transfer match the filter for bills without an account.
             bill.income = BillKind::transfer;
             bill.tid = 497;
         },
         true},
        {"no account or 7: expense without account", accounts({0, 7}), [](BillBean &bill) { bill.cid.reset(); }, true},
        // Types and their sub-types.
        {"type 20 with sub-types",
         [](BillQueryFilter &f, qint64) {
             // Sub-types come from the parent given in SetUp: type 21 lies below 20, so the bill
             // matches here and fails in the next case, where includeSubType is off.
             f.tids = {20};
             f.includeSubType = true;
         },
         [](BillBean &bill) { bill.tid = 21; }, true},
        {"type 20 alone",
         [](BillQueryFilter &f, qint64) {
             f.tids = {20};
             f.includeSubType = false;
         },
         [](BillBean &bill) { bill.tid = 21; },
         false},
        // Income kinds.
        {"incomes 1 and 3",
         [](BillQueryFilter &f, qint64) {
             f.incomes = {1, 3};
         },
         noChange, false},
        {"income 2", [](BillQueryFilter &f, qint64) { f.income = 2; }, noChange, true},
        {"chart incomes: income without type", [](BillQueryFilter &f, qint64) { f.chartIncomeList = true; },
         [](BillBean &bill) {
             // Being an income is not enough for the chart list; a bill without a type stays out.
             bill.income = BillKind::income;
             bill.tid.reset();
         },
         false},
        {"chart incomes: expense refunded beyond its amount",
         [](BillQueryFilter &f, qint64) { f.chartIncomeList = true; },
         [](BillBean &bill) {
             bill.extend2 = QStringLiteral("999999");
             // The refund of 40 exceeds the expense of 30, and that surplus makes the bill count
             // among the chart incomes. The link names an id that no bill has, so no second row is
             // involved.
             bill.refundAmount = 40.0;
         },
         true},
        {"chart incomes ignore the income kind",
         [](BillQueryFilter &f, qint64) {
             f.chartIncomeList = true;
             // On its own this condition would refuse the expense. With chartIncomeList set it has
             // no say, so the bill is still a hit.
             f.income = 1;
         },
         [](BillBean &bill) {
             bill.extend2 = QStringLiteral("999999");
             bill.refundAmount = 40.0;
         },
         true},
        // Marks, periodic and installment bills.
        {"counted only", [](BillQueryFilter &f, qint64) { f.noStatistics = false; },
         [](BillBean &bill) { bill.noStatistics = true; }, false},
        {"out of budget only", [](BillQueryFilter &f, qint64) { f.excludeBudget = true; }, noChange, false},
        {"periodic bill 7", [](BillQueryFilter &f, qint64) { f.rbid = 7; }, [](BillBean &bill) { bill.rbid = 7; },
         true},
        {"installment 9", [](BillQueryFilter &f, qint64) { f.insId = 9; }, noChange, false},
        // The list's own conditions.
        {"left out by id", [](BillQueryFilter &f, qint64 rid) { f.excludeRids = {rid}; }, noChange, false},
        {"local only: shared", [](BillQueryFilter &f, qint64) { f.localOnly = true; },
         [](BillBean &bill) { bill.sBid = QStringLiteral("shared-3"); }, false},
        {"shared only: local", [](BillQueryFilter &f, qint64) { f.localOnly = false; }, noChange, false},
        {"keyword in the remark", [](BillQueryFilter &f, qint64) { f.keyword = QStringLiteral("apple"); },
         [](BillBean &bill) { bill.remark = QStringLiteral("apple pie"); }, true},
        {"keyword elsewhere", [](BillQueryFilter &f, qint64) { f.keyword = QStringLiteral("apple"); },
         [](BillBean &bill) { bill.remark = QStringLiteral("banana"); }, false},
        // The repository's options.
        {"without refunds: refund",
         [](BillQueryFilter &, qint64) {},
         [](BillBean &bill) { bill.tid = 506; },
         false,
         {.excludeRefund = true}},
        {"without refunds: no type",
         [](BillQueryFilter &, qint64) {},
         [](BillBean &bill) { bill.tid.reset(); },
         false,
         {.excludeRefund = true}},
        {"without fees: fee",
         [](BillQueryFilter &, qint64) {},
         [](BillBean &bill) { bill.tid = 505; },
         false,
         {.excludeShouxufei = true}},
        {"without combined parts: part",
         [](BillQueryFilter &, qint64) {},
         [](BillBean &bill) { bill.combine = QStringLiteral("5"); },
         false,
         {.excludeSubCombine = true}},
        {"without combined parts: head",
         [](BillQueryFilter &, qint64) {},
         [](BillBean &bill) { bill.combine = QStringLiteral("5,6"); },
         true,
         {.excludeSubCombine = true}},
        {"without split children: child",
         [](BillQueryFilter &, qint64) {},
         [](BillBean &bill) { bill.splitFrom = 999999; },
         false,
         {.excludeSubSplit = true}},
    };
    for (const HitCase &c : cases) {
        SCOPED_TRACE(c.name);
        BillBean bill = expense(monthStart().addDays(5));
        c.bill(bill);
        // A bill without type or amount is stored behind the engine's back.
        const qint64 rid = sql().rawInsert(QStringLiteral("INSERT INTO bill_record (income) VALUES (2)"));
        // With the id of the raw row in place, store updates that row instead of inserting one, so
        // fields left empty by the case can reach the table.
        bill.rid = rid;
        store(bill, false);
        BillQueryFilter filter;
        c.filter(filter, rid);
        const BillRepository repository(filter, c.options);
        // The bill is read back first, so isHit judges what was stored and not the values the case
        // had in memory.
        EXPECT_EQ(repository.isHit(stored(rid)), c.hit);
        // The expectation is the query's own answer.
        BillQuery query = repository.billQuery(std::nullopt, std::nullopt);
        // The list's own query is narrowed to this one row, so its size can only be 0 or 1 and
        // answers the same question as isHit.
        query.where.rids = {rid};
        EXPECT_EQ(controller().queryBills(query).size(), c.hit ? 1 : 0);
        // The cases share one database, so the row is removed before the next case stores its own.
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
    }
}

TEST_F(BillRepositoryTest, EditedBillsStayInTheListsOfBillsWithoutTagsAndLeaveAtTheRangeEnd)
{
    const qint64 untagged = store(expense(monthStart().addDays(3)), false).rid.value();
    const qint64 inMonth = store(expense(monthStart().addDays(4)), false).rid.value();
    BillQueryFilter noTag;
    noTag.tagIds = {0};
    BillRepository withoutTags(noTag);
    BillQueryFilter month;
    month.range = {monthStart(), monthEnd()};
    BillRepository monthList(month);
    // Both lists are loaded before the edits, so whatever they show later must have come through
    // the events.
    for (BillRepository *repository : {&withoutTags, &monthList}) {
        repository->init();
        awaitTask(repository->reload());
    }
    ASSERT_EQ(withoutTags.length(), 2);

    BillBean edited = stored(untagged);
    edited.remark = QStringLiteral("lunch");
    store(edited);
    BillBean moved = stored(inMonth);
    // The new time is the exclusive end of the month, so the bill leaves the month list. In the
    // list without tags it stays and moves to the front, being the newest there.
    moved.billTime = monthEnd();
    store(moved);
    deliverEvents();

    ASSERT_EQ(rids(withoutTags.billList()), (QList<qint64> {inMonth, untagged}));
    EXPECT_EQ(withoutTags.billList().last().remark, QStringLiteral("lunch"));
    EXPECT_EQ(rids(monthList.billList()), (QList<qint64> {untagged}));
}

TEST_F(BillRepositoryTest, EventsUpdateInsertAndDropOnlyTheNamedBills)
{
    const qint64 early = store(expense(monthStart().addDays(1)), false).rid.value();
    const qint64 late = store(expense(monthStart().addDays(9)), false).rid.value();
    // Half a day past midnight of day 5, so that this bill sorts before `middle` of the same day
    // once it joins the list.
    BillBean outside = expense(monthStart().addDays(5).addSecs(12 * 3600));
    outside.bid = 2;
    const qint64 other = store(outside, false).rid.value();
    BillQueryFilter book1;
    book1.bids = {1};
    BillRepository repository(book1);
    int notifications = 0;
    QObject context;
    // Counts how often the list tells its listeners of a change, which shows whether a bill that
    // does not belong caused needless work.
    repository.bills().listen(&context, [&notifications](const QList<BillBean> &) { ++notifications; });
    repository.init();
    awaitTask(repository.reload());
    ASSERT_EQ(rids(repository.billList()), (QList<qint64> {late, early}));

    // A new bill of the book lands at its place; a part of a combined payment
    // and a bill of another book do not.
    notifications = 0;
    const qint64 middle = store(expense(monthStart().addDays(5))).rid.value();
    BillBean part = expense(monthStart().addDays(6));
    part.combine = QStringLiteral("1");
    store(part);
    BillBean elsewhere = expense(monthStart().addDays(7));
    elsewhere.bid = 2;
    store(elsewhere);
    deliverEvents();
    EXPECT_EQ(rids(repository.billList()), (QList<qint64> {late, middle, early}));
    // Three bills were stored, but one changed the list. The part and the bill of book 2 must not
    // cause a notification either.
    EXPECT_EQ(notifications, 1);

    // Edited out of the book, and into it.
    BillBean leaving = stored(late);
    leaving.bid = 2;
    store(leaving);
    BillBean joining = stored(other);
    joining.bid = 1;
    store(joining);
    deliverEvents();
    EXPECT_EQ(rids(repository.billList()), (QList<qint64> {other, middle, early}));

    // Several at once (kind 1), and a change of content in place.
    BillBean first = stored(early);
    BillBean second = stored(middle);
    first.remark = QStringLiteral("first");
    // Moves the bill from day 5 to day 20, so the same event has to carry one bill to the front
    // and change the other where it stands.
    second.billTime = monthStart().addDays(20);
    controller().updateBills({first, second});
    deliverEvents();
    ASSERT_EQ(rids(repository.billList()), (QList<qint64> {middle, other, early}));
    EXPECT_EQ(repository.billList().last().remark, QStringLiteral("first"));

    // Deleted (code 2 counts as 3).
    controller().deleteBill(stored(other));
    // This call is made with `false`, and the event naming the bill is posted by hand below, to
    // have it carry the code 2.
    controller().deleteBills({stored(middle)}, false);
    AppEventBus::instance().post(EventBill {BillChange(2), {middle}});
    deliverEvents();
    EXPECT_EQ(rids(repository.billList()), (QList<qint64> {early}));

    // Broad changes and recomputed balances reload, and so bring in what
    // no event named (the part of the combined payment, too).
    const qint64 quiet = saveBill(expense(monthStart().addDays(2)));
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    deliverEvents();
    ASSERT_EQ(repository.length(), 3);
    // The part's id was not kept when it was stored. With day 6 it is the newest bill left in book
    // 1, so it is found at the front.
    const qint64 partId = rids(repository.billList()).first();
    EXPECT_EQ(rids(repository.billList()), (QList<qint64> {partId, quiet, early}));
    EXPECT_EQ(stored(partId).combine, QStringLiteral("1"));
    const qint64 quieter = saveBill(expense(monthStart().addDays(3)));
    AppEventBus::instance().post(EventCashLoaded {});
    deliverEvents();
    EXPECT_EQ(rids(repository.billList()), (QList<qint64> {partId, quieter, quiet, early}));
    const qint64 bulk = saveBill(expense(monthStart().addDays(4)));
    // A creation that names no ids cannot be applied bill by bill, so it leads to a reload. The
    // bill of day 4 then lands between the part of day 6 and the one of day 3.
    AppEventBus::instance().post(EventBill {BillChange::created, {}});
    deliverEvents();
    EXPECT_EQ(rids(repository.billList()), (QList<qint64> {partId, bulk, quieter, quiet, early}));

    // Once disposed, nothing follows.
    repository.dispose();
    store(expense(monthStart().addDays(8)));
    deliverEvents();
    EXPECT_TRUE(repository.billList().isEmpty());
}

TEST_F(BillRepositoryTest, BillsBeyondTheLoadedPageWaitForTheirPage)
{
    QList<qint64> ids;
    // One bill a day from day 0 to day 29. The first page of 20, newest first, holds days 29 to
    // 10, so ids[2] lies beyond it and ids[25] within it.
    for (int i = 0; i < 30; ++i)
        ids.append(store(expense(monthStart().addDays(i)), false).rid.value());
    BillRepository repository(BillQueryFilter {});
    repository.init();
    awaitTask(repository.reload());
    ASSERT_EQ(repository.length(), 20);
    const QList<qint64> firstPage = rids(repository.billList());

    // An old bill edited in place, a new bill older than all and a loaded
    // bill moved back in time all belong to later pages.
    BillBean old = stored(ids[2]);
    old.remark = QStringLiteral("edited");
    store(old);
    const qint64 oldest = store(expense(monthStart().addDays(-3))).rid.value();
    BillBean movedBack = stored(ids[25]);
    movedBack.billTime = monthStart().addDays(-1);
    store(movedBack);
    deliverEvents();
    QList<qint64> expected = firstPage;
    // The moved bill leaves and nothing takes its place: the list stands at 19 bills until a newer
    // one arrives or the next page is read.
    expected.removeAll(ids[25]);
    EXPECT_EQ(rids(repository.billList()), expected);

    // A new bill within the page shows at once.
    const qint64 newest = store(expense(monthStart().addDays(40))).rid.value();
    deliverEvents();
    expected.prepend(newest);
    EXPECT_EQ(rids(repository.billList()), expected);

    // Every bill comes exactly once, in the query's order.
    awaitTask(repository.loadmore());
    // There are now 32 bills, the 30 stored first plus the oldest and the newest. The list shows
    // 20 of them, so the page from offset 20 brings the other 12.
    awaitTask(repository.loadmore());
    EXPECT_TRUE(repository.noMore().get());
    ASSERT_EQ(rids(repository.billList()), rids(controller().queryBills({})));
    EXPECT_EQ(rids(repository.billList()).last(), oldest);

    // With everything loaded, an older bill still joins.
    const qint64 older = store(expense(monthStart().addDays(-9))).rid.value();
    deliverEvents();
    ASSERT_FALSE(repository.billList().isEmpty());
    EXPECT_EQ(rids(repository.billList()).last(), older);

    // A list that nothing was loaded into takes no bill from an event.
    BillRepository unloaded(BillQueryFilter {});
    // Initialised but never loaded: the list listens to events, yet has no loaded part into which
    // a bill could be placed.
    unloaded.init();
    store(expense(monthStart().addDays(50)));
    deliverEvents();
    EXPECT_EQ(unloaded.length(), 0);
}

// Its pages wait until the test lets them through, as those of a query
// that waits on something would.
class GatedRepository : public BillRepository
{
public:
    // `gate` outlives the list, so a page can pass after the list is gone.
    // Its `changed` opens the gate: a plain signal, since awaiting one with a
    // private-signal tag (QTimer::timeout) binds a null reference in QCoro.
    explicit GatedRepository(Observable<int> *gate)
        : BillRepository(BillQueryFilter {})
        , gate_(gate)
    {
    }

    QCoro::Task<QList<BillBean>> query(std::optional<qint64> pageSize, std::optional<qint64> offset) override
    {
        // The page is read before the wait, so a bill saved while the gate is shut can be missing
        // from it. After the wait just the local page is used and no member, which lets the
        // coroutine end even when the list has been destroyed.
        QList<BillBean> page = co_await BillRepository::query(pageSize, offset);
        // The signal is declared by the base class, hence the cast. The wait ends at the next
        // `changed`, so a query that starts after the gate was opened needs an opening of its own.
        co_await qCoro(static_cast<ObservableBase *>(gate_), &ObservableBase::changed);
        co_return page;
    }

private:
    Observable<int> *gate_;
};

// Opens the gate from the event loop, as a timer would.
void openLater(Observable<int> &gate)
{
    // The opening has to come after the query has begun to wait, or the signal would pass unheard.
    // With the gate as its context, the timer does nothing once the gate is gone.
    QTimer::singleShot(0, &gate, [&gate] { gate.refresh(); });
}

TEST_F(BillRepositoryTest, AnEventWaitsForTheRunningLoadAndOutlivesTheList)
{
    const qint64 first = store(expense(monthStart()), false).rid.value();
    // Declared before the list and so destroyed after it, as the pages that wait on it require.
    Observable<int> gate;
    auto repository = std::make_unique<GatedRepository>(&gate);
    repository->init();
    bool reloaded = false;
    // The captures belong to the lambda object and not to the coroutine's frame. The lambda
    // therefore has to keep its name and outlive the runs started from it; calling a temporary
    // would leave the references dangling.
    auto reload = [&]() -> QCoro::Task<> {
        co_await repository->reload();
        reloaded = true;
    };
    // A QCoro task starts at once, so the load is already under way when the next bill is stored.
    // The task is kept to hold the running coroutine.
    QCoro::Task<> running = reload();
    const qint64 created = store(expense(monthStart().addDays(1))).rid.value();
    deliverEvents();
    // The creation waits for the page: handled before, it would be lost
    // under the page loaded without it.
    EXPECT_FALSE(reloaded);
    openLater(gate);
    ASSERT_TRUE(processEventsUntil([&] { return reloaded; }));
    // The event is handled after the load has ended, so the second bill may arrive a little later
    // than the end of the reload and is waited for separately.
    ASSERT_TRUE(processEventsUntil([&] { return repository->length() == 2; }));
    EXPECT_EQ(rids(repository->billList()), (QList<qint64> {created, first}));

    // A list destroyed while its load and an event wait leaves them to end
    // quietly.
    reloaded = false;
    running = reload();
    store(expense(monthStart().addDays(2)));
    deliverEvents();
    // Destroys the list while its page waits at the gate and the creation waits behind the load.
    // The flag set afterwards shows that the outer coroutine still ran to its end.
    repository.reset();
    openLater(gate);
    EXPECT_TRUE(processEventsUntil([&] { return reloaded; }));
    // Lets whatever is still queued run while the gate and the captured locals exist.
    drainEvents();
}

// The balance pass reloads every list after bill changes, so a list that
// holds every bill is reloaded while creations are still queued behind the
// reload, or just before the next ones; a bulk insert reloads it with bills
// that no event names. Each time it must still hold every bill.
TEST_F(BillRepositoryTest, AWholeListStaysWholeThroughAReloadAndTheEventsAroundIt)
{
    // More than a page of 20, so a reload that fell back to one page would visibly lose bills.
    for (int i = 0; i < 25; ++i)
        store(expense(monthStart().addDays(i)), false);
    enum class Reload { balancesBeforeTheWrite, balancesBeforeItsEvent, bulkInsert };
    struct Case
    {
        const char *name;
        Reload reload;
        // From the month's start: a day before every bill lands past the
        // end of the list, one after all of them at its start.
        int day;
    };
    // The cases share one database and each adds a bill. The offsets are chosen so that each older
    // bill, -10, -20 and then -30, lies before everything stored so far, and 40 lies after it.
    const Case cases[] {
        {"balances reloaded, then an older bill", Reload::balancesBeforeTheWrite, -10},
        {"an older bill, its event queued behind the balances' reload", Reload::balancesBeforeItsEvent, -20},
        {"a newer bill, its event queued behind the balances' reload", Reload::balancesBeforeItsEvent, 40},
        {"an older bill inserted in bulk", Reload::bulkInsert, -30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BillRepository whole(BillQueryFilter {});
        whole.init();
        awaitTask(whole.queryAll());
        const BillBean bill = expense(monthStart().addDays(c.day));
        switch (c.reload) {
        case Reload::balancesBeforeTheWrite:
            AppEventBus::instance().post(EventCashLoaded {});
            // The reload is finished here before the bill is written, so the list has to remember
            // across the reload that it holds every bill, or it would take the older one for a
            // bill of a later page.
            deliverEvents();
            store(bill);
            break;
        case Reload::balancesBeforeItsEvent:
            AppEventBus::instance().post(EventCashLoaded {});
            // Nothing is delivered between the post and the write, so the reload and the creation
            // are both pending when the common deliverEvents below starts.
            store(bill);
            break;
        case Reload::bulkInsert:
            saveBill(bill);
            // Carries no ids, so the reload is the one way for this bill to reach the list.
            AppEventBus::instance().post(EventBill {BillChange::insertedBulk, {}});
            break;
        }
        deliverEvents();
        EXPECT_EQ(rids(whole.billList()), rids(controller().queryBills({})));
    }

    // Under a filter the caller widened, the reload reads a first page as
    // long as the list, not every bill.
    saveBill(expense(monthStart(), 30.0, 2));
    BillQueryFilter book1;
    book1.bids = {1};
    RecordingRepository widened(book1);
    widened.init();
    awaitTask(widened.queryAll());
    // Book 1 holds the 25 bills and the 4 of the cases, so 29 are on show. Clearing the book
    // filter makes 30 match.
    const qint64 shown = widened.length();
    widened.filter().bids.clear();
    awaitTask(widened.reload());
    // The last request is {29, 0}, with neither a follow-up page nor a query without limits: what
    // was complete under the old filter says nothing about the new one.
    EXPECT_EQ(widened.asked.last(), (std::pair<qint64, qint64> {shown, 0}));
    EXPECT_EQ(rids(widened.billList()), rids(controller().queryBills(widened.billQuery(shown, 0))));
}

// ---- the property: after random edits each list is what a fresh query gives

struct ListSpec
{
    const char *name;
    std::function<void(BillQueryFilter &)> filter;
    BillRepositoryOptions options;
    // The specs spread the order types over the filters, so both the filter and the place of a
    // bill are tested by the same edits.
    OrderType order;
    // Everything loaded, or the first page (and maybe one more).
    bool whole;
};

// The order key of each bill as the query sorts them, a missing key lowest.
QList<double> orderKeys(OrderType type, const QList<BillBean> &bills)
{
    // Lists are compared by these keys and not by the sequence of ids, so bills with equal keys
    // may stand in either order. Equal amounts are common here, as the random bills draw from six
    // values.
    QList<double> keys;
    for (const BillBean &bill : bills) {
        std::optional<double> key;
        switch (type) {
        case OrderType::DateDesc:
        case OrderType::DateAsc:
            if (bill.billTime)
                key = double(bill.billTime->toMSecsSinceEpoch());
            break;
        case OrderType::ModifyDesc:
            if (bill.modifyTime)
                key = double(bill.modifyTime->toMSecsSinceEpoch());
            break;
        case OrderType::AmountDesc:
        case OrderType::AmountAsc:
            key = bill.amount;
            break;
        }
        // Far below any time or amount used in these tests, so a bill without a key ranks lowest
        // and two such bills compare equal.
        keys.append(key.value_or(-1e300));
    }
    return keys;
}

// Draws bills and edits from one generator, so a seed fixes the whole course of a test. The
// distribution is left to the standard library, so another library may turn the same seed into
// other bills. Adding or reordering a draw changes everything after it.
class RandomBills
{
public:
    explicit RandomBills(quint32 seed)
        : random_(seed)
    {
    }

    // Gives 0 to n - 1, so n must be at least 1. It follows that chance(30) holds for the draws 0
    // to 29, and that pick needs a list that is not empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    template<class T> T pick(const QList<T> &values) { return values.at(below(int(values.size()))); }

    BillBean bill()
    {
        BillBean bill;
        bill.createTime = createdAfter().addDays(10);
        // The order of the fields matters: the kind is set by field 1 before field 15 asks for it,
        // and the amount by field 5 before field 8 shares it among members. Fields 17 and 18 are
        // left out, so a new bill has no links to others.
        for (int field = 0; field < kFields; ++field)
            change(bill, field);
        return bill;
    }

    // Changes one to three fields; `existing` ids may become links.
    void edit(BillBean &bill, const QList<qint64> &existing)
    {
        const int count = 1 + below(3);
        // Draws from 0 to 18, which includes the two link fields. The same field may come up
        // twice, so an edit can change fewer fields than its count.
        for (int i = 0; i < count; ++i)
            change(bill, below(kFields + 2), existing);
    }

private:
    // Covers the cases 0 to 16 of change; the two link cases are numbered from it. A new plain
    // field takes the number 17 and this constant grows by one, or the new case would collide with
    // the links.
    static constexpr int kFields = 17;

    // Favours the edges of a range: one draw in ten gives the start, one the end, and one the
    // millisecond before the start or, in 30 percent of those, no time. The rest fall on a minute
    // between 5 days before the start and nearly 45 days after it, so on both sides of the 31-day
    // month.
    std::optional<QDateTime> time(const QDateTime &start, const QDateTime &end)
    {
        switch (below(10)) {
        case 0:
            return start;
        case 1:
            return end;
        case 2:
            return chance(30) ? std::nullopt : std::optional<QDateTime>(start.addMSecs(-1));
        default:
            return start.addSecs(qint64(below(60 * 24 * 50) - 60 * 24 * 5) * 60);
        }
    }

    void change(BillBean &bill, int field, const QList<qint64> &existing = {})
    {
        switch (field) {
        case 0:
            bill.bid = pick<qint64>({1, 2, 3});
            break;
        case 1: {
            // The type is drawn together with the kind, so that the two fit each other. The
            // repeated values are weights: three in six are expenses, two incomes and one a
            // transfer.
            bill.income = pick<int>({1, 1, 2, 2, 2, 3});
            if (bill.income == BillKind::income)
                bill.tid = pick<qint64>({30, 31, 506, 507});
            else if (bill.income == BillKind::expense)
                bill.tid = pick<qint64>({20, 21, 22, 40, 505});
            else
                bill.tid = 497;
            break;
        }
        case 2:
            bill.cid = pick<std::optional<qint64>>({std::nullopt, 1, 2, 3});
            break;
        case 3:
            // Not tied to transfers, so an expense may name a target account too, a case that a
            // filter on one account and one on several treat differently.
            bill.toCid = pick<std::optional<qint64>>({std::nullopt, std::nullopt, 1, 2});
            break;
        case 4:
            bill.billTime = time(monthStart(), monthEnd());
            break;
        case 5:
            bill.amount = pick<double>({10.0, 20.0, 35.5, 60.0, 80.0, 19.99});
            break;
        case 6:
            // A bill time may be missing, but a creation time is always filled in here: a draw
            // without a time becomes the start of the window.
            bill.createTime = time(createdAfter(), createdBefore()).value_or(createdAfter());
            break;
        case 7:
            // No text and an empty text both stand for a bill without tags, and the filter has to
            // treat them alike.
            bill.tags = pick<std::optional<QString>>(
                {std::nullopt, QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1,3")});
            break;
        case 8:
            switch (below(4)) {
            case 0:
                bill.members.reset();
                break;
            case 1:
                bill.members = BillMembers::fromMember(1, bill.amount.value_or(10.0));
                break;
            case 2:
                bill.members = BillMembers::fromMember(2, bill.amount.value_or(10.0));
                break;
            default:
                bill.members = BillMembers::fromMembers({1, 2}, bill.amount.value_or(10.0));
                break;
            }
            break;
        case 9:
            bill.payer = pick<std::optional<QString>>({std::nullopt, QStringLiteral("1"), QStringLiteral("2")});
            break;
        case 10:
            bill.contact = pick<std::optional<qint64>>({std::nullopt, std::nullopt, 1, 2});
            bill.merchantId = pick<std::optional<qint64>>({std::nullopt, std::nullopt, 1, 2});
            break;
        case 11:
            bill.noStatistics = pick<std::optional<bool>>({std::nullopt, false, true});
            bill.excludeBudget = pick<std::optional<bool>>({std::nullopt, false, true});
            break;
        case 12:
            bill.rbid = pick<std::optional<qint64>>({std::nullopt, std::nullopt, 7});
            bill.insId = pick<std::optional<qint64>>({std::nullopt, std::nullopt, 9});
            break;
        case 13:
            // State and planned account are drawn apart from each other, so there are also bills
            // with a plan but no matching state, which an account filter must not mistake.
            bill.payState = pick<std::optional<qint64>>({std::nullopt, std::nullopt, 1, 2});
            bill.bnplPreCid = pick<std::optional<qint64>>({std::nullopt, 1, 2});
            break;
        case 14:
            bill.remark = pick<std::optional<QString>>(
                {std::nullopt, QStringLiteral("apple pie"), QStringLiteral("banana"), QStringLiteral("Apple")});
            break;
        case 15:
            // A refund link to nothing, so deletions take no other bill.
            if (chance(30) && bill.income == BillKind::expense && bill.tid != SystemTid::fee) {
                bill.extend2 = QStringLiteral("999999");
                // The amounts run from 10 to 80, so a refund of 5 stays below each of them and one
                // of 100 goes beyond each. Only the second kind can turn an expense into a chart
                // income.
                bill.refundAmount = pick<double>({5.0, 100.0});
            } else {
                bill.extend2.reset();
                bill.refundAmount.reset();
            }
            break;
        case 16:
            bill.sBid = chance(25) ? std::optional<QString>(QStringLiteral("shared-3")) : std::nullopt;
            break;
        // One id makes the bill a part, two make it a head. The ids are drawn freely, so a bill
        // may name itself or the same id twice, and the lists have to cope with that.
        case kFields:
            // Creations never make parts of combined payments: those are
            // saved through the payment that heads them.
            bill.combine = existing.isEmpty()
                ? std::nullopt
                : pick<std::optional<QString>>({std::nullopt, QString::number(pick(existing)),
                                                QStringLiteral("%1,%2").arg(pick(existing)).arg(pick(existing))});
            break;
        case kFields + 1:
            if (!existing.isEmpty() && chance(50)) {
                bill.splitFrom = pick(existing);
                bill.splitted = true;
            } else {
                bill.splitFrom.reset();
                bill.splitted.reset();
            }
            break;
        default:
            break;
        }
    }

    std::mt19937 random_;
};

// An unset variable or one that is no number leads to the fixed seed, so ordinary runs repeat the
// same edits and another course can be asked for from outside.
quint32 propertySeed()
{
    bool isNumber = false;
    const quint32 seed = qEnvironmentVariable("PIMO_BILL_REPOSITORY_SEED").toUInt(&isNumber);
    return isNumber ? seed : 20240611u;
}

TEST_F(BillRepositoryTest, ListsStayEqualToAFreshQueryThroughRandomEdits)
{
    const quint32 seed = propertySeed();
    // Puts the seed into every failure message, so that the failing course can be run again.
    SCOPED_TRACE(QStringLiteral("seed %1 (PIMO_BILL_REPOSITORY_SEED)").arg(seed).toStdString());
    RandomBills random(seed);
    ScopedFixedClock clock(createdBefore());
    QList<qint64> seeded;
    // Stored without events and before any list exists, so the lists meet these bills through
    // their own first load.
    for (int i = 0; i < 150; ++i)
        seeded.append(store(random.bill(), false).rid.value());

    const auto with = [](auto change) { return std::function<void(BillQueryFilter &)>(change); };
    // Taken from the seeded bills, as the filter needs ids that exist before the lists are built.
    const QList<qint64> leftOut {seeded[0], seeded[5], seeded[10], seeded[20]};
    const ListSpec specs[] {
        {"everything", with([](BillQueryFilter &) {}), {}, OrderType::DateDesc, false},
        {"book 2", with([](BillQueryFilter &f) { f.bids = {2}; }), {}, OrderType::DateAsc, true},
        {"all books", with([](BillQueryFilter &f) { f.bids = {0}; }), {}, OrderType::ModifyDesc, false},
        {"books 1 and 3",
         with([](BillQueryFilter &f) {
             f.bids = {1, 3};
         }),
         {},
         OrderType::AmountDesc,
         true},
        {"account 1", with([](BillQueryFilter &f) { f.cids = {1}; }), {}, OrderType::AmountAsc, true},
        {"no account or 2",
         with([](BillQueryFilter &f) {
             f.cids = {0, 2};
         }),
         {},
         OrderType::DateDesc,
         true},
        {"accounts 1 and 3",
         with([](BillQueryFilter &f) {
             f.cids = {1, 3};
         }),
         {},
         OrderType::DateAsc,
         false},
        {"type 20 and sub-types",
         with([](BillQueryFilter &f) {
             f.tids = {20, 30};
             f.includeSubType = true;
         }),
         {},
         OrderType::DateDesc,
         true},
        {"types 20 and 40 alone",
         with([](BillQueryFilter &f) {
             f.tids = {20, 40};
         }),
         {},
         OrderType::ModifyDesc,
         true},
        {"month",
         with([](BillQueryFilter &f) {
             f.range = {monthStart(), monthEnd()};
         }),
         {},
         OrderType::DateAsc,
         false},
        {"created",
         with([](BillQueryFilter &f) {
             f.createTimeRange = {createdAfter(), createdBefore()};
         }),
         {},
         OrderType::DateDesc,
         true},
        {"amounts 20 to 60",
         with([](BillQueryFilter &f) {
             f.minAmount = 20.0;
             f.maxAmount = 60.0;
         }),
         {},
         OrderType::AmountAsc,
         true},
        {"tags 1 or 2",
         with([](BillQueryFilter &f) {
             f.tagIds = {1, 2};
         }),
         {},
         OrderType::DateDesc,
         true},
        {"no tag", with([](BillQueryFilter &f) { f.tagIds = {0}; }), {}, OrderType::DateDesc, false},
        {"no tag or 3",
         with([](BillQueryFilter &f) {
             f.tagIds = {0, 3};
         }),
         {},
         OrderType::AmountDesc,
         true},
        {"member 1", with([](BillQueryFilter &f) { f.memberIds = {1}; }), {}, OrderType::DateDesc, true},
        {"no member or 2, or payer 1",
         with([](BillQueryFilter &f) {
             f.memberIds = {0, 2};
             f.payerMids = {1};
         }),
         {},
         OrderType::DateAsc,
         true},
        {"contact 1, merchant none or 2",
         with([](BillQueryFilter &f) {
             f.contactIds = {0, 1};
             f.merchantIds = {0, 2};
         }),
         {},
         OrderType::DateDesc,
         true},
        {"keyword",
         with([](BillQueryFilter &f) { f.keyword = QStringLiteral("apple"); }),
         {},
         OrderType::DateDesc,
         false},
        {"income", with([](BillQueryFilter &f) { f.income = 1; }), {}, OrderType::AmountDesc, true},
        {"incomes 1 and 3",
         with([](BillQueryFilter &f) {
             f.incomes = {1, 3};
         }),
         {},
         OrderType::DateDesc,
         true},
        {"chart incomes", with([](BillQueryFilter &f) { f.chartIncomeList = true; }), {}, OrderType::DateDesc, true},
        {"left out", with([leftOut](BillQueryFilter &f) { f.excludeRids = leftOut; }), {}, OrderType::DateAsc, true},
        {"local only", with([](BillQueryFilter &f) { f.localOnly = true; }), {}, OrderType::DateDesc, false},
        {"shared only", with([](BillQueryFilter &f) { f.localOnly = false; }), {}, OrderType::DateDesc, true},
        {"marks, periodic",
         with([](BillQueryFilter &f) {
             f.noStatistics = false;
             f.excludeBudget = true;
             f.rbid = 7;
         }),
         {},
         OrderType::DateDesc,
         true},
        {"installment 9", with([](BillQueryFilter &f) { f.insId = 9; }), {}, OrderType::DateDesc, true},
        {"without refunds and fees",
         with([](BillQueryFilter &) {}),
         {.excludeRefund = true, .excludeShouxufei = true},
         OrderType::AmountAsc,
         false},
        {"without combined parts and split children",
         with([](BillQueryFilter &f) { f.bids = {1}; }),
         {.excludeSubCombine = true, .excludeSubSplit = true},
         OrderType::DateDesc,
         true},
    };

    std::vector<std::unique_ptr<BillRepository>> repositories;
    for (const ListSpec &spec : specs) {
        BillQueryFilter filter;
        spec.filter(filter);
        auto repository = std::make_unique<BillRepository>(filter, spec.options);
        repository->setOrderType(spec.order);
        repository->init();
        if (spec.whole) {
            awaitTask(repository->queryAll());
        } else {
            awaitTask(repository->reload());
            if (random.chance(50))
                awaitTask(repository->loadmore());
        }
        // The lists are added in the order of the specs, so an index finds both a list and its
        // spec. expectFresh and the final loading rely on that.
        repositories.push_back(std::move(repository));
    }

    // What the list shows of a bill's own row. The parts of a combined
    // payment show their head's remark and photos, and a head its parts'
    // total: an event of the other bill does not name them.
    const auto ownRow = [](const BillBean &bill) {
        nlohmann::ordered_json json = bill.toJson();
        // Takes out just the fields another bill can change, so the remaining fields of a combined
        // bill are still compared. Bills without links are compared in full.
        if (bill.combine) {
            json.erase("remark");
            json.erase("photos");
            json.erase("members");
        }
        return json.dump();
    };
    const auto expectFresh = [&](int step, bool everythingLoaded) {
        for (size_t i = 0; i < repositories.size(); ++i) {
            const BillRepository &repository = *repositories[i];
            SCOPED_TRACE(QStringLiteral("list \"%1\" after %2 edits").arg(specs[i].name).arg(step).toStdString());
            const QList<BillBean> &shown = repository.billList();
            // A list of the first pages is the start of the query's order.
            const bool whole = specs[i].whole || everythingLoaded;
            // A whole list is held against the query without limits. A paged one is held against
            // as many rows as it shows, so a bill wrongly kept out near the end of the page shows
            // up as a different set of ids.
            const QList<BillBean> fresh = controller().queryBills(
                whole ? repository.billQuery(std::nullopt, std::nullopt) : repository.billQuery(shown.size(), 0));
            QList<qint64> shownIds = rids(shown);
            QList<qint64> freshIds = rids(fresh);
            EXPECT_EQ(QSet<qint64>(shownIds.cbegin(), shownIds.cend()).size(), shownIds.size()) << "a bill shows twice";
            // The ids are compared as sets and the order through the keys, so ties do not cause
            // failures. The check for doubles above works on the set's size and has to be
            // separate.
            std::sort(shownIds.begin(), shownIds.end());
            std::sort(freshIds.begin(), freshIds.end());
            EXPECT_EQ(shownIds, freshIds);
            EXPECT_EQ(orderKeys(repository.orderType(), shown), orderKeys(repository.orderType(), fresh));
            QHash<qint64, BillBean> stored;
            for (const BillBean &bill : fresh)
                stored.insert(*bill.rid, bill);
            for (const BillBean &bill : shown) {
                // A bill missing from the fresh query was already reported by the comparison of
                // ids; reading it here would compare with an empty bill and add noise.
                if (stored.contains(*bill.rid)) {
                    EXPECT_EQ(ownRow(bill), ownRow(stored.value(*bill.rid)));
                }
            }
        }
    };

    QList<qint64> existing = seeded;
    constexpr int kEdits = 300;
    for (int step = 1; step <= kEdits; ++step) {
        // Moves the clock one second per edit, so times taken from it differ from step to step and
        // do not depend on how fast the test runs.
        clock.set(createdBefore().addSecs(step));
        // Of 100 draws, 0 to 39 create a bill, 40 to 74 edit one, 75 to 84 edit up to three at
        // once, 85 to 94 delete one and 95 to 99 delete two. With fewer than 10 bills left a
        // creation is forced, so there is always something to pick from.
        const int action = random.below(100);
        if (action < 40 || existing.size() < 10) {
            existing.append(store(random.bill()).rid.value());
        } else if (action < 75) {
            BillBean bill = stored(random.pick(existing));
            random.edit(bill, existing);
            store(bill);
        } else if (action < 85) {
            QList<BillBean> bills;
            for (int i = 0; i < 3; ++i) {
                BillBean bill = stored(random.pick(existing));
                random.edit(bill, existing);
                // The same bill may be picked twice. A second copy, read before the first was
                // written, would overwrite its changes, so it is dropped.
                if (std::none_of(bills.cbegin(), bills.cend(),
                                 [&bill](const BillBean &b) { return b.rid == bill.rid; }))
                    bills.append(bill);
            }
            controller().updateBills(bills);
            // Tags and members are linked after the rows, as store does it. Both are in place
            // before deliverEvents lets a list read them.
            for (const BillBean &bill : bills)
                controller().resetMemberAndTag(bill);
        } else {
            if (action < 95)
                controller().deleteBill(stored(random.pick(existing)));
            else
                controller().deleteBills({stored(random.pick(existing)), stored(random.pick(existing))});
            // Asks the database which bills are left instead of removing the picked ids, since
            // deleting a bill may take linked ones along. A stale id would break the next call of
            // stored.
            existing.removeIf([](qint64 rid) { return !controller().isBillExistByRid(rid); });
        }
        deliverEvents();
        if (step % 50 == 0)
            expectFresh(step, false);
        // Stops at the first failure, as later steps would only repeat it; the trace then tells
        // after how many edits it appeared.
        if (HasFailure())
            return;
    }

    // The rest of each paged list continues exactly where it ended.
    for (size_t i = 0; i < repositories.size(); ++i) {
        if (!specs[i].whole) {
            // Reads on from where the edits left the list, so a length that drifted from the
            // query's offsets would show up as a skipped or doubled bill.
            while (!repositories[i]->noMore().get())
                awaitTask(repositories[i]->loadmore());
        }
    }
    // After this loading the paged lists must hold every matching bill as well, so they are
    // compared with the query without limits.
    expectFresh(kEdits, true);
}

} // namespace
