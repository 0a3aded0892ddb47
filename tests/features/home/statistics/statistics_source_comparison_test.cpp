// The bills table's figures read per filter from the database against the
// same figures worked out the old way, from every bill of the filter loaded
// once into memory (support/statistics_reference.h): the month panel, each
// month's rows and header, all months, the amount sort and select-all, for
// each filter and search, over a seeded database with bills in a month's
// last millisecond and a book whose month starts on the 10th.
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_columns.h"
#include "features/home/statistics/statistics_controller.h"

#include "common/app_events.h"
#include "core/db/app_database.h"
#include "core/db/bill_month_sums.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_multi_edit_writes.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/tag_manager.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/statistics_reference.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

QList<qint64> ridsOf(const QList<StatisticsRow> &rows)
{
    // Keeps the order of the rows, so a comparison of two results covers the order as well.
    QList<qint64> rids;
    for (const StatisticsRow &row : rows)
        rids.append(row.rid);
    return rids;
}

// The panel as it is drawn: the totals with two decimals.
QStringList panelText(const QList<MonthSelection> &months)
{
    // The three flags are written as 0 or 1, so a month with the right sums but a wrong year head
    // or future mark still differs.
    QStringList lines;
    for (const MonthSelection &m : months)
        lines.append(QStringLiteral("%1-%2 %3 %4 %5%6%7")
                         .arg(m.year)
                         .arg(m.month)
                         .arg(QString::number(m.income, 'f', 2), QString::number(m.pay, 'f', 2))
                         .arg(int(m.isCurrentMonth))
                         .arg(int(m.isYearHead))
                         .arg(int(m.isFuture)));
    return lines;
}

QString summaryText(const BillSummary &summary)
{
    // Uses the summary's own texts, so figures are compared as the header shows them and tiny
    // floating-point differences do not count.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(summary.start(), summary.end(), summary.incomeText(), summary.payText(), summary.remain());
}

// The ids of the grid's rows in display order, with every bill read through
// the grid's windows.
QList<qint64> gridOrder(StatisticsController &controller, std::optional<Qt::SortOrder> byAmount)
{
    // Called before each reading, so that the source reflects the controller's current search,
    // month and view. Without a sort order, the rows stay as the source gives them.
    controller.updateAccountDataSource();
    AccountDataSource &source = *controller.accountDataSource();
    if (byAmount)
        source.sort(int(source.effectiveColumnIds().indexOf(StatisticsColumns::kAmount)), *byAmount);
    QList<qint64> rids;
    for (int row = 0; row < source.rowCount(); ++row) {
        const std::optional<BillBean> bill = source.billAtEffectiveDataRowIndex(row);
        // A row whose bill cannot be read becomes -1 instead of being skipped, so the list keeps
        // its length and the gap shows at its position.
        rids.append(bill ? bill->rid.value_or(0) : -1);
    }
    return rids;
}

// Seeds bills at the edges where a database query and a loop over loaded bills could disagree:
// month ends, a book with another start day, refunds, equal amounts and far years. The tests run
// one controller on the database and one on ReferenceStatisticsBillSource and compare what they
// show.
class StatisticsSourceComparisonTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        KeyValueStore::instance().remove(QLatin1String(StatisticsController::kMonthGroupKey));
        BillTypeManager::instance().reload();
        BookManager::instance().reload();
        QList<BillBookBean> books = BookManager::instance().books();
        ASSERT_FALSE(books.isEmpty());
        // A copy of the first book that differs in id, name and start day. Its month runs from the
        // 10th to the 9th of the next month, unlike the calendar months of the bill dates.
        BillBookBean tenth = books.first();
        tenth.bid = 2;
        tenth.name = QStringLiteral("Ten");
        tenth.setStartDay(10);
        books.append(tenth);
        BookManager::instance().setBookListForTest(books);
        // The seeded bills carry only the ids "1,2". The names must be known here for the search
        // for "trip" to find them.
        cacheTags({{1, QStringLiteral("Trip")}, {2, QStringLiteral("Team")}});
        // Takes the first type of each kind that has an id.
        for (const BillTypeBean &type : BillTypeManager::instance().types()) {
            if (type.income == 2 && !expenseTid && type.tid)
                expenseTid = *type.tid;
            if (type.income == 1 && !incomeTid && type.tid)
                incomeTid = *type.tid;
        }
        ASSERT_GT(expenseTid, 0);
        seed();
    }

    BillBean make(int kind, qint64 tid, double amount, const QDateTime &time, qint64 bid = 1)
    {
        // Book 1 and account 1 unless the caller says otherwise, with no remark or tags, so such a
        // bill is found by its type or amount.
        BillBean bill;
        bill.bid = bid;
        bill.income = kind;
        bill.tid = tid;
        bill.amount = amount;
        bill.billTime = time;
        bill.cid = 1;
        return bill;
    }

    void seed()
    {
        const auto at = [](int y, int m, int d, QTime t = QTime(12, 0)) { return QDateTime(QDate(y, m, d), t); };
        // Every kind, across the year, with remarks, tags and accounts the
        // search finds.
        for (int i = 0; i < 40; ++i) {
            // The remainders spread the traits independently. For i = 15 this gives an income of
            // 52 on 16 April at 11:15, on account 2, with the remark "Taxi ride 15" and no tags.
            // The day stays between 1 and 27, so it exists in each month.
            const int month = 1 + i % 12;
            BillBean bill = make(i % 5 == 0 ? BillKind::income : BillKind::expense, i % 5 == 0 ? incomeTid : expenseTid,
                                 3.25 * (i + 1), at(2024, month, 1 + i % 27, QTime(8 + i % 12, i)));
            if (i % 3 == 0)
                bill.remark = QStringLiteral("Taxi ride %1").arg(i);
            if (i % 4 == 0)
                bill.tags = QStringLiteral("1,2");
            if (i % 7 == 0)
                bill.excludeBudget = true;
            bill.cid = 1 + i % 2;
            bill.discount = double(i % 3);
            saveBill(bill);
        }
        // Two bills with the same amount keep their order when sorted.
        saveBill(make(BillKind::expense, expenseTid, 12.5, at(2024, 6, 3)));
        // Time and amount are both equal, so neither decides which comes first. Both sources must
        // break the tie the same way.
        saveBill(make(BillKind::expense, expenseTid, 12.5, at(2024, 6, 3)));
        // The last millisecond of January and the first of February.
        lastInstant = saveBill(make(BillKind::expense, expenseTid, 7, at(2024, 1, 31, QTime(23, 59, 59, 999))));
        saveBill(make(BillKind::expense, expenseTid, 9, QDate(2024, 2, 1).startOfDay()));
        // The book whose month starts on the 10th: either side of its start.
        saveBill(make(BillKind::expense, expenseTid, 21, at(2024, 4, 9, QTime(23, 59, 59, 999)), 2));
        // Midnight of the 10th opens the new month, while the bill one millisecond earlier belongs
        // to the month that began on 10 March. The income of 30 April stays in the same month as
        // this one, although the calendar month ends there.
        saveBill(make(BillKind::expense, expenseTid, 22, QDate(2024, 4, 10).startOfDay(), 2));
        saveBill(make(BillKind::income, incomeTid, 23, at(2024, 4, 30, QTime(23, 59, 59, 999)), 2));
        // Transfers, a loan, an auxiliary bill, a fee and one not counted.
        saveBill(make(BillKind::transfer, 497, 300, at(2024, 3, 18)));
        saveBill(make(BillKind::loan, 501, 500, at(2024, 3, 20)));
        saveBill(make(5, 499, 60, at(2024, 3, 21)));
        // Hidden by the default request like the refunds, so it matters for the setup that asks
        // for fees and refunds too.
        saveBill(make(BillKind::expense, 505, 2, at(2024, 3, 22)));
        BillBean notCounted = make(BillKind::expense, expenseTid, 999, at(2024, 3, 15));
        notCounted.noStatistics = true;
        saveBill(notCounted);
        // A refund past its expense, and a refund that leaves some.
        BillBean origin = make(BillKind::expense, expenseTid, 20, at(2024, 3, 12));
        // 25 against 20 turns the expense into a surplus of 5.
        BillBean refund = make(BillKind::income, 506, 25, at(2024, 3, 13));
        saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
        refunded = *origin.rid;
        BillBean partly = make(BillKind::expense, expenseTid, 80, at(2024, 5, 12));
        // The refund is dated a month after its expense. It lowers a May bill from 80 to 50,
        // although a query limited to May would not meet the refund itself.
        BillBean partRefund = make(BillKind::income, 506, 30, at(2024, 6, 1));
        saveLinked(partly, partRefund, &BillBean::extend2, &BillBean::extend2);
        // A combined payment: the head and its two parts.
        const qint64 partA = saveBill(make(BillKind::expense, expenseTid, 10, at(2024, 5, 2)));
        const qint64 partB = saveBill(make(BillKind::expense, expenseTid, 15, at(2024, 5, 2)));
        BillBean head = make(BillKind::expense, expenseTid, 50, at(2024, 5, 2, QTime(13, 0)));
        head.remark = QStringLiteral("combined taxi");
        saveCombined(head, {partA, partB});
        // Outside the default ten years, and a bill of the year after next.
        saveBill(make(BillKind::expense, expenseTid, 40, at(2012, 6, 3)));
        // The year is taken from today's date, so this bill stays in the future whenever the test
        // runs.
        saveBill(make(BillKind::expense, expenseTid, 41, at(QDate::currentDate().year() + 2, 2, 3)));
    }

    qint64 expenseTid = 0;
    qint64 incomeTid = 0;
    // These two ids are kept because tests leave the bills out by id, edit them or look for them
    // in a month.
    qint64 lastInstant = 0;
    qint64 refunded = 0;
};

TEST_F(StatisticsSourceComparisonTest, EveryFilterAndSearchShowsWhatTheLoadedListShowed)
{
    struct Setup
    {
        const char *what;
        std::function<void(StatisticsController &)> apply;
    };
    // An entry with only the kind and no type id, used to filter by a whole kind. The "one type"
    // setup passes a complete type instead.
    const auto kind = [](int income) {
        BillTypeBean entry;
        entry.income = income;
        return entry;
    };
    const QList<Setup> setups = {
        {"no filter", [](StatisticsController &) {}},
        {"the book starting on the 10th", [](StatisticsController &c) { c.filterBillBook = {2}; }},
        {"one type",
         [this](StatisticsController &c) {
             c.filterBillTypeCheckedItems = {*BillTypeManager::instance().typeOf(expenseTid)};
         }},
        {"the expense kind", [&kind](StatisticsController &c) { c.filterBillTypeCheckedItems = {kind(2)}; }},
        {"the transfer and loan kinds",
         [&kind](StatisticsController &c) {
             c.filterBillTypeCheckedItems = {kind(3), kind(4)};
         }},
        {"the auxiliary kind", [&kind](StatisticsController &c) { c.filterBillTypeCheckedItems = {kind(5)}; }},
        {"account 2", [](StatisticsController &c) { c.filterCids = {2}; }},
        {"tag 1", [](StatisticsController &c) { c.filterTagIds = {1}; }},
        {"left out of budgets", [](StatisticsController &c) { c.filterExcludeBudget = true; }},
        {"January to April",
         [](StatisticsController &c) {
             c.updateFilterTimeRange(QDate(2024, 1, 1).startOfDay(), QDate(2024, 4, 30).startOfDay());
         }},
        {"only since the last instant of January",
         [](StatisticsController &c) { c.filterStartTime = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999)); }},
    };
    // Conditions that reach the controller through a navigation request and not through its filter
    // fields. They are turned into setups below and run through the same loop.
    struct Request
    {
        const char *what;
        BillQueryFilter filter;
        bool showAll = false;
    };
    BillQueryFilter chartIncome;
    chartIncome.chartIncomeList = true;
    BillQueryFilter leftOut;
    leftOut.excludeRids = {lastInstant, refunded};
    BillQueryFilter bounds;
    // With these bounds, the seeded bills of 7 and 9 fall below the lower one and the two of 12.5
    // lie inside.
    bounds.minAmount = 10;
    bounds.maxAmount = 60;
    const QList<Request> requests = {
        {"the income chart's incomes", chartIncome},
        {"two bills left out", leftOut},
        {"amounts from 10 to 60", bounds},
        {"fees and refunds too", BillQueryFilter {}, true},
    };
    QList<Setup> all = setups;
    for (const Request &request : requests) {
        all.append({request.what, [request](StatisticsController &c) {
                        BillFilterUiController shell;
                        StatisticsNavIntent intent;
                        intent.filter = request.filter;
                        intent.showAll = request.showAll;
                        intent.showFilterTab = true;
                        intent.searchEnable = true;
                        StatisticsController *self = &c;
                        // The coroutine lambda captures nothing. Its arguments are copied into the
                        // coroutine's own frame, while captures would live in the lambda object,
                        // which is gone when this statement ends.
                        [](StatisticsController *controller, StatisticsNavIntent nav,
                           BillFilterUiController *state) -> QCoro::Task<> {
                            co_await controller->applyStatisticsNavIntent(nav, *state);
                        }(self, intent, &shell);
                    }});
    }
    // The keys reach different parts of a bill: "taxi" a remark, "trip" a tag name and "-12.50" a
    // signed amount with two decimals. The last one is in no seeded remark or tag and covers an
    // empty result.
    const QStringList searches = {QString(),
                                  QStringLiteral("taxi"),
                                  QStringLiteral("收"),
                                  QStringLiteral("trip"),
                                  QStringLiteral("-12.50"),
                                  QStringLiteral("nothing at all")};
    for (const Setup &setup : all) {
        SCOPED_TRACE(setup.what);
        StatisticsController sql;
        setup.apply(sql);
        // Queried before the reference is built, since referenceFilteredBills() takes its
        // conditions from this controller.
        ASSERT_TRUE(sql.queryFilteredBills());
        StatisticsController reference;
        setup.apply(reference);
        // The reference gets its bills handed over as a finished list. The same setup is still
        // applied to it, so that both controllers hold equal filter fields.
        reference.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(referenceFilteredBills(sql)));
        for (StatisticsController *c : {&sql, &reference})
            c->initMonthSelections(true);
        // Which month is chosen at start is compared once per setup. The loops below set the month
        // themselves.
        EXPECT_EQ(sql.selectYearMonth.get(), reference.selectYearMonth.get());
        for (const QString &search : searches) {
            SCOPED_TRACE(search.toStdString());
            for (StatisticsController *c : {&sql, &reference}) {
                c->searchKey.set(search);
                // Setting the key is not enough for the panel: its amounts are worked out again by
                // this call.
                c->refreshMonthAsideAmountsForSearch();
            }
            EXPECT_EQ(panelText(sql.monthSelections.get()), panelText(reference.monthSelections.get()));
            EXPECT_EQ(panelText(sql.displayMonthSelections()), panelText(reference.displayMonthSelections()));
            // Each month with bills, then all months.
            for (const MonthSelection &month : reference.displayMonthSelections()) {
                // The displayed months can be fewer than all months, so a position in that list is
                // no index. The index is looked up by year and month and then used for both
                // controllers.
                const int index = reference.findMonthSelectionIndex(month.year, month.month);
                for (StatisticsController *c : {&sql, &reference}) {
                    // The view is set back for each month, so that the index below decides which
                    // rows are shown.
                    c->statisticsViewAllBillsAcrossMonths.set(false);
                    c->selectYearMonth.set(index);
                    c->updateBillSummary();
                }
                SCOPED_TRACE(QStringLiteral("%1-%2").arg(month.year).arg(month.month).toStdString());
                // Compares whole rows in order, so a wrong amount or position fails even when the
                // same bills are listed.
                EXPECT_EQ(sql.displayedRowsForCurrentGrid(), reference.displayedRowsForCurrentGrid());
                EXPECT_EQ(summaryText(sql.billSummary.get()), summaryText(reference.billSummary.get()));
            }
            for (StatisticsController *c : {&sql, &reference}) {
                c->statisticsViewAllBillsAcrossMonths.set(true);
                c->updateBillSummary();
            }
            EXPECT_EQ(sql.displayedRowsForCurrentGrid(), reference.displayedRowsForCurrentGrid());
            EXPECT_EQ(summaryText(sql.billSummary.get()), summaryText(reference.billSummary.get()));
            // Both directions are needed: bills with equal amounts must keep the expected order in
            // each, which simply reversing one result would not give.
            EXPECT_EQ(gridOrder(sql, Qt::DescendingOrder), gridOrder(reference, Qt::DescendingOrder));
            EXPECT_EQ(gridOrder(sql, Qt::AscendingOrder), gridOrder(reference, Qt::AscendingOrder));
            for (StatisticsController *c : {&sql, &reference}) {
                // Cleared first, because the next call is a toggle and would otherwise depend on
                // what is already selected.
                c->batchSelection.set({});
                c->statisticsToggleSelectAllDisplayed();
            }
            EXPECT_EQ(sql.batchSelection.get(), reference.batchSelection.get());
            // The number is compared with the displayed rows, so that select-all must take in each
            // of them and nothing else.
            EXPECT_EQ(sql.batchSelection.get().size(), ridsOf(reference.displayedRowsForCurrentGrid()).size());
            for (StatisticsController *c : {&sql, &reference}) {
                c->batchSelection.set({});
                // The next search starts from the single-month view again.
                c->statisticsViewAllBillsAcrossMonths.set(false);
            }
        }
        // Queried while all months are shown: the totals from the sums
        // where the filter allows, the rows' pass otherwise, both against
        // every loaded bill summed one by one.
        for (StatisticsController *c : {&sql, &reference}) {
            c->searchKey.set(QString());
            // The view is switched before the query, unlike above, where the list was queried
            // first and the view changed later. Both orders must end in the same figures.
            c->statisticsViewAllBillsAcrossMonths.set(true);
            ASSERT_TRUE(c->queryFilteredBills());
            c->initMonthSelections(false);
            c->updateBillSummary();
        }
        EXPECT_EQ(panelText(sql.monthSelections.get()), panelText(reference.monthSelections.get()));
        EXPECT_EQ(sql.displayedRowsForCurrentGrid(), reference.displayedRowsForCurrentGrid());
        EXPECT_EQ(summaryText(sql.billSummary.get()), summaryText(reference.billSummary.get()));
        EXPECT_EQ(sql.billSummary.get().leftOut, reference.billSummary.get().leftOut);
        // A third way to reach the totals, independent of either controller's summary: each bill
        // is turned into a row and added up here.
        double income = 0;
        double pay = 0;
        int uncountable = 0;
        for (const BillBean &bill : referenceFilteredBills(sql)) {
            // A bill without a time belongs to no month and is left out of the expected totals and
            // of the count.
            if (!bill.billTime)
                continue;
            const StatisticsRow row = StatisticsAmounts::rowOf(bill);
            income += row.income;
            pay += row.pay;
            uncountable += row.countable ? 0 : 1;
        }
        // Compared as text with two decimals, because adding doubles in another order can change
        // the last digits.
        EXPECT_EQ(QString::number(sql.billSummary.get().income, 'f', 2), QString::number(income, 'f', 2));
        EXPECT_EQ(QString::number(sql.billSummary.get().pay, 'f', 2), QString::number(pay, 'f', 2));
        EXPECT_EQ(sql.billSummary.get().leftOut, uncountable);
    }
}

TEST_F(StatisticsSourceComparisonTest, AfterEachWriteTheMonthSumsShowWhatTheLoadedListShows)
{
    const auto kind = [](int income) {
        BillTypeBean entry;
        entry.income = income;
        return entry;
    };
    const QList<std::pair<const char *, std::function<void(StatisticsController &)>>> filters = {
        {"no filter", [](StatisticsController &) {}},
        {"the book starting on the 10th", [](StatisticsController &c) { c.filterBillBook = {2}; }},
        {"one type",
         [this](StatisticsController &c) {
             c.filterBillTypeCheckedItems = {*BillTypeManager::instance().typeOf(expenseTid)};
         }},
        {"the income and auxiliary kinds",
         [&kind](StatisticsController &c) {
             c.filterBillTypeCheckedItems = {kind(1), kind(5)};
         }},
    };
    // Controllers that follow each write through its bill event only.
    std::vector<std::unique_ptr<StatisticsController>> following;
    // These controllers are queried once here and then live through all the writes. Errors of a
    // patch that build up over several events would show in the later ones.
    for (const auto &[what, apply] : filters) {
        following.push_back(std::make_unique<StatisticsController>());
        apply(*following.back());
        // Without a sums condition the figures could not come from the month sums this test is
        // about, so it stops here if a filter no longer gives one.
        ASSERT_TRUE(following.back()->sumsCondition().has_value()) << what;
        ASSERT_TRUE(following.back()->queryFilteredBills());
        following.back()->initMonthSelections(true);
    }
    const BillController &engine = BillController::instance();
    // Reads the bill as it is stored now, so each edit builds on the ones before. The bill must
    // exist, since the result is used without a check.
    const auto edit = [&engine](qint64 rid, const std::function<void(BillBean &)> &change) {
        BillBean bill = *engine.billOf(rid);
        change(bill);
        engine.createOrUpdateBill(bill, false);
        return EventBill {BillChange::updatedOne, {rid}};
    };
    // One bill goes through most of the writes, so their order matters. It starts in January,
    // moves to 1 February and then into book 2, where that day belongs to the month begun on 10
    // January. It becomes an income next and is deleted after all its edits.
    const qint64 moved = lastInstant;
    struct Write
    {
        const char *what;
        std::function<EventBill()> run;
    };
    const QList<Write> writes = {
        {"a new bill in a month's last millisecond",
         [&] {
             const qint64 rid = saveBill(
                 make(BillKind::expense, expenseTid, 4.4, QDateTime(QDate(2024, 8, 31), QTime(23, 59, 59, 999))));
             return EventBill {BillChange::created, {rid}};
         }},
        {"moved into the next month",
         [&] { return edit(moved, [](BillBean &b) { b.billTime = QDate(2024, 2, 1).startOfDay(); }); }},
        {"moved into the book starting on the 10th", [&] { return edit(moved, [](BillBean &b) { b.bid = 2; }); }},
        {"made an income",
         [&] {
             return edit(moved, [this](BillBean &b) {
                 b.income = BillKind::income;
                 b.tid = incomeTid;
             });
         }},
        {"refunded past its amount", [&] { return edit(refunded, [](BillBean &b) { b.amount = 1; }); }},
        {"deleted",
         [&] {
             engine.deleteBills({*engine.billOf(moved)}, false);
             return EventBill {BillChange::deleted, {moved}};
         }},
        {"a batch edit",
         [&] {
             // Up to six expenses of book 1 are collected before anything is written. They are
             // then moved to book 2 together, so one event names several bills that change both
             // book and month borders.
             QList<BillBean> picked;
             for (const BillBean &bill : engine.queryBills(BillQuery {.where = {.bids = {1}}})) {
                 if (bill.tid == expenseTid && picked.size() < 6)
                     picked.append(bill);
             }
             BillMultiEditValues values;
             values.columns = {{QStringLiteral("bid"), SqlValue(qint64(2))}};
             BillMultiEditWrites::save(picked, values);
             return EventBill {BillChange::updatedMany, BillMultiEditWrites::billIds(picked)};
         }},
    };
    for (const Write &write : writes) {
        SCOPED_TRACE(write.what);
        // The write runs once, outside the loop over the filters. All following controllers get
        // the same event for the same state of the database.
        const EventBill event = write.run();
        for (qsizetype f = 0; f < filters.size(); ++f) {
            SCOPED_TRACE(filters.at(f).first);
            StatisticsController &live = *following.at(size_t(f));
            // Handed over directly and not through the event bus, so the figures can be compared
            // without waiting for the event loop.
            live.onBillEvent(event);
            // Separates two kinds of error: if this one matches the reference and the following
            // controller does not, the patch is wrong and not the query.
            StatisticsController fresh;
            filters.at(f).second(fresh);
            ASSERT_TRUE(fresh.queryFilteredBills());
            StatisticsController reference;
            filters.at(f).second(reference);
            reference.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(referenceFilteredBills(fresh)));
            // The following controller is left out here on purpose. Building its months anew would
            // hide a patch that went wrong.
            for (StatisticsController *c : {&fresh, &reference})
                c->initMonthSelections(false);
            EXPECT_EQ(panelText(live.monthSelections.get()), panelText(reference.monthSelections.get()));
            EXPECT_EQ(panelText(fresh.monthSelections.get()), panelText(reference.monthSelections.get()));
            EXPECT_EQ(panelText(live.displayMonthSelections()), panelText(reference.displayMonthSelections()));
            for (const MonthSelection &month : reference.displayMonthSelections()) {
                SCOPED_TRACE(QStringLiteral("%1-%2").arg(month.year).arg(month.month).toStdString());
                const int index = reference.findMonthSelectionIndex(month.year, month.month);
                for (StatisticsController *c : {&live, &reference}) {
                    // The index comes from the reference's list and fits the other controller as
                    // long as both panels hold the same months, which is compared above.
                    c->selectYearMonth.set(index);
                    c->updateBillSummary();
                }
                EXPECT_EQ(live.displayedRowsForCurrentGrid(), reference.displayedRowsForCurrentGrid());
                EXPECT_EQ(summaryText(live.billSummary.get()), summaryText(reference.billSummary.get()));
            }
        }
    }
}

// More refunded bills than a month holds, as a large book has them: their
// refunds are read by going through the refunds' index for the month panel
// and by id for a month's rows. Refunds in the bill's month and in later
// ones, a refund named twice, a link to an ordinary bill (not in that index)
// and to a bill that is gone must weigh as the loaded relations say.
TEST_F(StatisticsSourceComparisonTest, ManyRefundedBillsWeighAsTheirLoadedRefundsSay)
{
    SqlConnection &sql = database().database();
    // Saved as a plain expense, so that some of the refunded bills below can name a bill that is
    // no refund.
    const qint64 ordinary
        = saveBill(make(BillKind::expense, expenseTid, 4.75, QDateTime(QDate(2023, 2, 3), QTime(9, 0))));
    // The 2400 inserts and their updates run in a single transaction, which spares SQLite a commit
    // for each statement.
    sql.transaction([&] {
        // 1200 expenses spread over 2023 give 100 a month. Some refunds pass their expense: for i
        // = 259 the expense is 10.1 and the refund 12.3, so 2.2 is left over as income. The day
        // stays at 28 or below and so fits February.
        for (int i = 0; i < 1200; ++i) {
            const QDateTime time(QDate(2023, 1 + i % 12, 1 + i % 28), QTime(i % 24, i % 60, 0, i % 1000));
            const qint64 origin = sql.rawInsert(
                QStringLiteral(
                    "INSERT INTO bill_record (bid, cid, income, tid, amount, billTime) VALUES (1, 1, 2, ?, ?, ?)"),
                {expenseTid, 10.1 + i % 37, time.toMSecsSinceEpoch()});
            // Every third refund lands in a later month.
            const qint64 refund = sql.rawInsert(
                QStringLiteral(
                    "INSERT INTO bill_record (bid, cid, income, tid, amount, billTime, extend2) VALUES (1, 1, "
                    "1, 506, ?, ?, ?)"),
                {0.3 + i % 13, time.addDays(i % 3 == 0 ? 40 : 1).toMSecsSinceEpoch(), QString::number(origin)});
            // The odd links are added by remainder and can meet in one bill. For i = 0 all three
            // conditions hold, so the text names the refund twice, then the ordinary bill, then
            // the missing id.
            QString named = QString::number(refund);
            if (i % 97 == 0)
                named += QStringLiteral(",%1").arg(refund);
            if (i % 101 == 0)
                named += QStringLiteral(",%1").arg(ordinary);
            if (i % 103 == 0)
                named += QStringLiteral(",987654321");
            // The expense can name its refund only now, since the refund's id exists after its
            // insert and the refund itself needed the expense's id first.
            sql.execute(QStringLiteral("UPDATE bill_record SET extend2 = ? WHERE rid = ?"), {named, origin});
        }
    });
    const QList<std::pair<const char *, std::function<void(StatisticsController &)>>> filters = {
        {"no filter", [](StatisticsController &) {}},
        {"one type",
         [this](StatisticsController &c) {
             c.filterBillTypeCheckedItems = {*BillTypeManager::instance().typeOf(expenseTid)};
         }},
    };
    // The same with the refunds' index holding over ten times the refunds
    // asked for (a long history: they are found by id instead of reading it
    // through), and without the index (a file opened where it could not be
    // made): every refund from the table.
    enum class Index { read, byId, none };
    // The order of the modes matters, because each one changes the database for those after it.
    // The extra refunds stay once they are inserted, and the index is gone once it is dropped.
    for (const Index index : {Index::read, Index::byId, Index::none})
        for (const auto &[what, apply] : filters) {
            SCOPED_TRACE(what);
            SCOPED_TRACE(index == Index::read ? "with the refunds' index"
                                              : (index == Index::byId ? "with a long history's" : "without it"));
            // Inserts the rows only for the first filter. Both sides point to the same list
            // entry's text, so comparing the pointers is enough.
            if (index == Index::byId && what == filters.first().first) {
                // Refunds without a time: in the index, in no row or total.
                sql.transaction([&] {
                    // Together with the 1200 from above that makes 14200 refunds, more than ten
                    // times the 1200 linked ones.
                    for (int i = 0; i < 13000; ++i)
                        sql.rawInsert(QStringLiteral("INSERT INTO bill_record (bid, cid, income, tid, amount) VALUES "
                                                     "(1, 1, 1, 506, 1)"),
                                      {});
                });
            }
            if (index == Index::none)
                sql.execute(QStringLiteral("DROP INDEX IF EXISTS `%1`").arg(QLatin1String(BillMonthSums::kNamedIndex)));
            // A new controller for each mode and filter, so nothing read while the index was in
            // another state is carried over.
            StatisticsController live;
            apply(live);
            ASSERT_TRUE(live.sumsCondition().has_value());
            ASSERT_TRUE(live.queryFilteredBills());
            StatisticsController reference;
            apply(reference);
            // The reference works from loaded bills and their relations and so gives the expected
            // figures whichever way the refunds are found.
            reference.setBillSource(std::make_unique<ReferenceStatisticsBillSource>(referenceFilteredBills(live)));
            for (StatisticsController *c : {&live, &reference})
                c->initMonthSelections(false);
            EXPECT_EQ(panelText(live.monthSelections.get()), panelText(reference.monthSelections.get()));
            // February holds the ordinary bill itself. January holds the bill with all three odd
            // links, whose refund is dated 10 February.
            for (const int month : {1, 2, 7, 12}) {
                SCOPED_TRACE(month);
                const int index = reference.findMonthSelectionIndex(2023, month);
                for (StatisticsController *c : {&live, &reference}) {
                    c->selectYearMonth.set(index);
                    c->updateBillSummary();
                }
                EXPECT_EQ(live.displayedRowsForCurrentGrid(), reference.displayedRowsForCurrentGrid());
                EXPECT_EQ(summaryText(live.billSummary.get()), summaryText(reference.billSummary.get()));
            }
        }
}

TEST_F(StatisticsSourceComparisonTest, TheLastMillisecondOfAMonthStaysInThatMonth)
{
    StatisticsController controller;
    ASSERT_TRUE(controller.queryFilteredBills());
    controller.initMonthSelections(false);
    // The same query serves both months. Only the chosen index changes, so a bill on the border
    // must appear in the first list and be missing from the second.
    controller.selectYearMonth.set(controller.findMonthSelectionIndex(2024, 1));
    EXPECT_TRUE(ridsOf(controller.displayedRowsForCurrentGrid()).contains(lastInstant));
    controller.selectYearMonth.set(controller.findMonthSelectionIndex(2024, 2));
    EXPECT_FALSE(ridsOf(controller.displayedRowsForCurrentGrid()).contains(lastInstant));
}

} // namespace

namespace {

TEST(StatisticsTotalsTest, MonthsOfNearAndFarIdsAreKeptAndForgottenByMonth)
{
    StatisticsTotals totals;
    // Small ids, one far beyond them and a negative one. Two of them share month 24000, one near
    // and one far, so forgetting that month has to reach both.
    const QList<std::pair<qint64, int>> ids = {{1, 24000}, {7, 24001}, {5'000'000'000LL, 24000}, {-3, 24002}};
    for (const auto &[rid, month] : ids)
        totals.setMonthOf(rid, month);
    for (const auto &[rid, month] : ids)
        EXPECT_EQ(totals.monthOf(rid), month) << rid;
    // 2 lies between ids that are set and must still read as unknown, not as some default month.
    EXPECT_EQ(totals.monthOf(2), std::nullopt);
    EXPECT_EQ(totals.monthOf(6'000'000'000LL), std::nullopt);
    totals.forgetMonths({24000});
    EXPECT_EQ(totals.monthOf(1), std::nullopt);
    EXPECT_EQ(totals.monthOf(5'000'000'000LL), std::nullopt);
    // The other two months were not named and must stay untouched.
    EXPECT_EQ(totals.monthOf(7), 24001);
    EXPECT_EQ(totals.monthOf(-3), 24002);
}

TEST(StatisticsTotalsTest, AFarIdMovesIntoTheListAsTheListGrowsPastIt)
{
    // One bill far beyond the rest first (a month's few bills spread over
    // every id), then a pass's worth of ids in order: the list grows past it
    // and must take it along, and forgetting a month reaches both.
    StatisticsTotals totals;
    QList<std::pair<qint64, int>> ids = {{300000, 24011}};
    // The months run from 24000 to 24010, so 24011 is held only by the two ids set apart from this
    // loop. Forgetting it must therefore remove exactly two entries.
    for (qint64 rid = 1; rid <= 120000; ++rid)
        ids.append({rid, 24000 + int(rid % 11)});
    ids.append({250000, 24011});
    ids.append({299999, 24005});
    // Still beyond 300000 after the long run, so a far id is also added late.
    ids.append({350000, 24005});
    // Set in the order of the list, which is the point of the test: 300000 has to be in place
    // before the run of small ids starts.
    for (const auto &[rid, month] : ids)
        totals.setMonthOf(rid, month);
    for (const auto &[rid, month] : ids)
        ASSERT_EQ(totals.monthOf(rid), month) << rid;
    totals.forgetMonths({24011});
    EXPECT_EQ(totals.monthOf(300000), std::nullopt);
    EXPECT_EQ(totals.monthOf(250000), std::nullopt);
    // A direct neighbour of the forgotten 300000, which must keep its own month.
    EXPECT_EQ(totals.monthOf(299999), 24005);
    int kept = 0;
    // Walks all that is left, so an id held in two places at once would be counted twice and spoil
    // the total.
    totals.forEachMonthOf([&kept](qint64, int month) {
        EXPECT_NE(month, 24011);
        ++kept;
    });
    // 120004 ids were set and two forgotten. The 2 stands for 299999 and 350000.
    EXPECT_EQ(kept, 120000 + 2);
}

} // namespace
