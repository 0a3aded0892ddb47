// The budgets page on a seeded database: how category budgets nest, the
// cards' progress and grid, the reorder, removal with its toast, the option
// and category sheets, the period chooser, and the detail page's bills.
#include "features/functions/budget/budget_batch_edit_controller.h"
#include "features/functions/budget/budget_batch_edit_page.h"
#include "features/functions/budget/budget_controller.h"
#include "features/functions/budget/budget_detail_page.h"
#include "features/functions/budget/budget_manager_page.h"
#include "features/functions/budget/budget_sheets.h"

#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/kv_manager.h"
#include "features/home/cards/bill_list_card_view.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/local_times.h"
#include "support/manager_test_support.h"
#include "support/paint_counter.h"
#include "support/recording_toasts.h"
#include "widgets/budget_widget.h"
#include "widgets/zy_cupertino_switch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

namespace BudgetPageTests {

using namespace DictionaryBuilders;

// The fixture gives each test book 1 with a month starting on the 1st, a small category tree,
// captured toasts and a host window. Rows go into the database first and the page is opened
// afterwards. In these tests kind 0 is the undated total, 1 a year, 2 a month and 3 a week.
class BudgetPagesTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the managers and the key-value store prepared below
        // work on what it sets up.
        ManagerDatabaseTest::SetUp();
        // These states are static, so without clearing them one test's creations would carry over
        // into the next.
        BudgetManager::clearCreatingStatesForTest();
        // Waiting for the store here means a page opened later can read its stored kind and
        // settings right away.
        awaitTask(KVManager::instance().init());
        setToastPresenter(&toasts);
        useStartDay(1);
        // 100 has the sub-categories 101 and 102; 200 stands alone.
        BillTypeManager::instance().setTypesForTest(
            {makeType(100, 2, 0, 0), makeType(101, 2, 0, 100), makeType(102, 2, 0, 100), makeType(200, 2, 0, 0)});
    }
    void TearDown() override
    {
        // The window is emptied before the presenter and the base go, so that closing sheets and
        // pages still find both in place.
        window.waitUntilClear();
        // The presenter points at a member of this fixture, so it has to be unset before the
        // fixture is destroyed.
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    // Replaces the whole book list: book 1 gets the given first day of its month, kept as text in
    // extend2, and book 2 stays as makeBook builds it. A controller that already exists moves its
    // date only through onBookChanged, so call this before creating one.
    static void useStartDay(int startDay)
    {
        BillBookBean book = makeBook(1);
        book.extend2 = QString::number(startDay);
        BookManager::instance().setBookListForTest({book, makeBook(2)});
    }

    // Inserts a budget row directly through the DAO, without going through BudgetManager. A
    // missing tid makes it the budget of the whole book, and a missing date makes it a row of the
    // total kind. The returned copy carries the new row id.
    static BudgetBean store(qint64 type, std::optional<qint64> tid, double amount, std::optional<QDateTime> date,
                            qint64 sort = 0, qint64 bid = 1)
    {
        BudgetBean budget {.type = type, .bid = bid, .tid = tid, .amount = amount, .sort = sort, .date = date};
        budget.budgetId = DB::instance().database().dao<BudgetDao>().insertFn(budget);
        // Lets listeners on the budget table react now, so that a later expectation does not race
        // with this insert.
        drainEvents();
        return budget;
    }

    // Saves an expense in book 1 and returns its id, which later lets a test edit or delete it.
    // The two flags are written only when given; otherwise the bean keeps its own defaults.
    static qint64 spend(const QDateTime &time, double amount, qint64 tid, std::optional<bool> excludeBudget = {},
                        std::optional<bool> noStatistics = {})
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = tid;
        bill.income = BillKind::expense;
        bill.amount = amount;
        bill.billTime = time;
        if (excludeBudget)
            bill.excludeBudget = *excludeBudget;
        if (noStatistics)
            bill.noStatistics = *noStatistics;
        return saveBill(bill);
    }

    // Opens a budgets page at a fixed size and runs the pending events once. The figures may
    // arrive later still, so tests wait for them with processEventsUntil. The window is the Qt
    // parent and owns the page, and calling this twice leaves two live pages side by side.
    BudgetManagerPage *page()
    {
        auto *made = new BudgetManagerPage(window.get());
        made->resize(480, 900);
        // The qualified call picks the plain widget show, whatever show function the page class
        // may declare itself.
        made->QWidget::show();
        drainEvents();
        return made;
    }

    DialogTestWindow window;
    RecordingToasts toasts;
};

// These are pure functions, so no database or window is needed. The initialisers list the amount
// first, then the payout, with the count in fourth place, the carried sum in fifth and the
// deducted sum last.
TEST(BudgetCardFigures, ProgressColumnsAndOrder)
{
    const struct
    {
        const char *name;
        BudgetStatistics statistics;
        double header;
        double row;
    } cases[] = {
        {"30 of 100", {100, 30, 0, 1, 0, 0}, 0.3, 0.3},   {"overspent", {100, 130, 0, 1, 0, 0}, 1, 1},
        {"no budget", {0, 30, 0, 1, 0, 0}, 0, 0},         {"deducted past the base", {100, 10, 0, 1, 20, 200}, 1, 1},
        {"carried", {100, 50, 0, 1, 100, 0}, 0.25, 0.25},
    };
    // Progress is the payout over amount plus carried minus deducted, held between 0 and 1.
    // "Carried" gives 50 / (100 + 100) = 0.25, and 130 / 100 is capped at 1. A base of 100 + 20 −
    // 200 = −80 counts as full, while a plain zero budget counts as empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(BudgetCardProgress::header(c.statistics), c.header, 1e-9);
        EXPECT_NEAR(BudgetCardProgress::row(c.statistics), c.row, 1e-9);
    }
    // A width of 79 is less than one 80-wide column and must still give one column, never zero,
    // which could not hold a card.
    EXPECT_EQ(BudgetCardProgress::gridColumns(79), 1);
    EXPECT_EQ(BudgetCardProgress::gridColumns(80), 1);
    EXPECT_EQ(BudgetCardProgress::gridColumns(240), 3);

    QList<BudgetBean> four;
    for (qint64 tid : {1, 2, 3, 4})
        four.append(BudgetBean {.type = 2, .bid = 1, .tid = tid, .sort = tid});
    // Besides collecting the categories, this checks that each sort equals its position from 0.
    // The input starts at 1, so a move that only shuffled the list without renumbering would fail
    // here.
    const auto order = [](const QList<BudgetBean> &budgets) {
        QList<qint64> tids;
        for (const BudgetBean &budget : budgets) {
            tids.append(*budget.tid);
            EXPECT_EQ(budget.sort, tids.size() - 1);
        }
        return tids;
    };
    // The target is an index in the list after the item has been taken out: lifting 1 leaves 2, 3,
    // 4, and inserting at 2 gives 2, 3, 1, 4.
    EXPECT_EQ(order(BudgetCardProgress::moved(four, 0, 2)), (QList<qint64> {2, 3, 1, 4}));
    EXPECT_EQ(order(BudgetCardProgress::moved(four, 2, 0)), (QList<qint64> {3, 1, 2, 4}));
    // A target beyond the end is clamped, so the item lands last.
    EXPECT_EQ(order(BudgetCardProgress::moved(four, 1, 99)), (QList<qint64> {1, 3, 4, 2}));
}

TEST_F(BudgetPagesTest, SubCategoryBudgetsNestOnlyUnderABudgetedParent)
{
    const QDateTime march = midnight(2024, 3, 1);
    const QList<BudgetBean> alone {BudgetBean {.type = 2, .bid = 1, .tid = 101, .amount = 10, .date = march},
                                   BudgetBean {.type = 2, .bid = 1, .tid = 200, .amount = 20, .date = march},
                                   BudgetBean {.type = 2, .bid = 1, .tid = 999, .amount = 5, .date = march}};
    // 101 has a parent category, but that parent has no budget here, so 101 stays an entry of its
    // own. 999 is not a known category and is still listed rather than dropped.
    QList<BudgetManagerPage::Entry> entries = BudgetManagerPage::group(alone);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(*entries[0].budget.tid, 101);

    QList<BudgetBean> withParent = alone;
    withParent.append(BudgetBean {.type = 2, .bid = 1, .tid = 102, .amount = 7, .sort = 0, .date = march});
    // Index 0 is still 101 at this point; the prepend below shifts it. With sort 1 against 0 for
    // 102, the order of the subs differs from their order in the input.
    withParent[0].sort = 1;
    withParent.prepend(BudgetBean {.type = 2, .bid = 1, .tid = 100, .amount = 50, .date = march});
    entries = BudgetManagerPage::group(withParent);
    // The five budgets become three entries, 100, 200 and 999, because 101 and 102 moved under
    // 100.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(*entries[0].budget.tid, 100);
    ASSERT_EQ(entries[0].subs.size(), 2);
    EXPECT_EQ(*entries[0].subs[0].tid, 102) << "sub budgets by their order";
    EXPECT_EQ(*entries[0].subs[1].tid, 101);
}

TEST_F(BudgetPagesTest, FirstOpeningShowsThisMonthAsListAndTheTotalKindHasNoPeriod)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    // The stored kind has to be in place before the page is built, as the page reads it when it
    // opens.
    KeyValueStore::instance().write(QStringLiteral("kStorageBudgetMangerTab"), 9);
    store(2, 200, 80, midnight(2024, 3, 1));
    spend(at(2024, 3, 3), 30, 200);
    BudgetManagerPage *shown = page();
    EXPECT_EQ(shown->controller()->type.get(), 2) << "a stored kind that is no kind opens the month";
    EXPECT_EQ(shown->controller()->date.get(), midnight(2024, 3, 1));
    EXPECT_TRUE(shown->listStyle().get());
    EXPECT_TRUE(shown->findChild<QWidget *>(QStringLiteral("budgetPeriodRow"))->isVisible());
    ASSERT_EQ(shown->cards().size(), 1);
    // The card exists before its figures do, so the payout is awaited instead of read straight
    // away.
    processEventsUntil([&] { return shown->cards().first()->statistics().payout == 30; });
    EXPECT_EQ(shown->cards().first()->statistics().amount, 80);

    // Switching the kind also stores it for the next opening, replacing the invalid 9. The seeded
    // row is dated, so it does not show under the total.
    shown->controller()->onBudgetTypeChanged(0);
    drainEvents();
    EXPECT_FALSE(shown->findChild<QWidget *>(QStringLiteral("budgetPeriodRow"))->isVisible());
    EXPECT_EQ(KeyValueStore::instance().read(QStringLiteral("kStorageBudgetMangerTab")).get<int>(), 0);
    EXPECT_TRUE(shown->cards().isEmpty()) << "the total kind lists the undated rows only";
}

TEST_F(BudgetPagesTest, ASavedBillMovesTheBudgetsItReachesAloneAndEveryWriteEndsUpInTheFigures)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    store(2, 100, 500, midnight(2024, 3, 1), 0);
    store(2, 101, 200, midnight(2024, 3, 1), 0);
    store(2, 200, 80, midnight(2024, 3, 1), 1);
    spend(at(2024, 3, 3), 30, 200);
    BudgetManagerPage *shown = page();
    // Three budgets give two cards: 101 sits inside the card of 100.
    ASSERT_EQ(shown->cards().size(), 2);
    TopTypeBudgetCard *family = shown->cards().at(0);
    TopTypeBudgetCard *alone = shown->cards().at(1);
    ASSERT_EQ(*family->inputs().budget.tid, 100);
    ASSERT_TRUE(
        processEventsUntil([&] { return alone->statistics().payout == 30 && family->statistics().amount == 500; }));
    drainEvents();

    // The counters start only after the events are drained, so paints left over from loading are
    // not counted.
    PaintCounter familyPaints(family);
    PaintCounter alonePaints(alone);
    // A sub-category's bill counts in its own budget and in its parent's.
    spend(at(2024, 3, 9), 12, 101);
    ASSERT_TRUE(processEventsUntil(
        [&] { return family->statistics().payout == 12 && family->subStatistics(101).payout == 12; }));
    // New figures only schedule a repaint, and the paint event follows later, so it gets its own
    // wait.
    processEventsUntil([&] { return familyPaints.count > 0; });
    drainEvents();
    EXPECT_GT(familyPaints.count, 0) << "the card whose figures moved repaints";
    EXPECT_EQ(alonePaints.count, 0) << "a card whose figures stayed is not painted again";
    EXPECT_EQ(alone->statistics().payout, 30);
    EXPECT_EQ(family->statistics().count, 1);

    // After the period, and in another book: no figure of March moves.
    spend(at(2024, 4, 2), 40, 100);
    // spend always writes to book 1, so this bill is built by hand. Category and date match the
    // budget of 200, which leaves the book as the only reason not to count it: a mix-up would show
    // 37 instead of 30.
    BillBean elsewhere;
    elsewhere.bid = 2;
    elsewhere.tid = 200;
    elsewhere.income = BillKind::expense;
    elsewhere.amount = 7;
    elsewhere.billTime = at(2024, 3, 5);
    saveBill(elsewhere);
    // That nothing changes cannot be awaited as a condition, so the test gives a wrong update a
    // fixed time to appear.
    QTest::qWait(300);
    EXPECT_EQ(family->statistics().payout, 12);
    EXPECT_EQ(alone->statistics().payout, 30);

    // A bill written to the table without a bill event still ends up in the
    // figures, as does a deletion.
    DB::instance().sql().execute(
        QStringLiteral("INSERT INTO bill_record (bid, tid, income, amount, billTime) VALUES (1, 200, 2, 5, ?1)"),
        {at(2024, 3, 10).toMSecsSinceEpoch()});
    // Raw SQL bypasses the DAO, so the table change is announced by hand. The figure then goes
    // from 30 to 35.
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    EXPECT_TRUE(processEventsUntil([&] { return alone->statistics().payout == 35; }));
    EXPECT_EQ(alone->statistics().count, 2);
    // 102 has no budget of its own in this test, yet its bill reaches the parent's: 12 + 8 = 20.
    const qint64 later = spend(at(2024, 3, 11), 8, 102);
    ASSERT_TRUE(processEventsUntil([&] { return family->statistics().payout == 20; }));
    // The id is looked up again because deleteBill takes the whole bill. The family falls back
    // from 20 to 12, and sub 101 keeps its 12 throughout.
    BillController::instance().deleteBill(*BillController::instance().billOf(later));
    EXPECT_TRUE(processEventsUntil([&] { return family->statistics().payout == 12; }));
    EXPECT_EQ(family->subStatistics(101).payout, 12);
}

TEST_F(BudgetPagesTest, AfterSavesDeletesAndMovesTheFiguresAreThoseAFreshPageReads)
{
    // Months from the 10th, carrying over and deducting since January: the
    // book's budget, 100 with its subs 101 and 102, and 200, in January,
    // March and April (February has no rows).
    ScopedFixedClock clock(at(2024, 4, 20));
    useStartDay(10);
    BudgetSetting setting;
    setting.carry = true;
    setting.deduct = true;
    setting.start = midnight(2024, 1, 10);
    // The setting is stored under the month kind before the page opens, so the first load already
    // carries over and deducts.
    awaitTask(KVManager::instance().writeObject(BudgetSetting::storageKey(2), std::optional<BudgetSetting>(setting)));
    // Rows are keyed by the first of the month even though the period starts on the 10th: the
    // April row covers 10 April to 9 May.
    for (const int month : {1, 3, 4}) {
        store(2, std::nullopt, 3000, midnight(2024, month, 1));
        store(2, 100, 900, midnight(2024, month, 1), 0);
        store(2, 101, 300, midnight(2024, month, 1), 0);
        store(2, 102, 200, midnight(2024, month, 1), 1);
        store(2, 200, 400, midnight(2024, month, 1), 1);
    }
    spend(at(2024, 1, 15), 700, 101);
    spend(at(2024, 2, 9), 150, 102); // January's period
    // Both ids are kept because these two bills are changed after the page has loaded.
    const qint64 moved = spend(at(2024, 4, 11), 90, 100);
    const qint64 deleted = spend(at(2024, 4, 12), 35, 200);
    BudgetManagerPage *shown = page();
    ASSERT_EQ(shown->cards().size(), 2);

    // Computes the figures for one budget directly, independent of any page. It reads the database
    // on each call, so the expected values move along with every write.
    const auto expected
        = [&setting](const BudgetBean &budget) { return BudgetStatistics::figures(budget, setting, true); };
    // Every figure of `on` as each budget's own reading gives it now.
    const auto showsReadings = [&](BudgetManagerPage *on) {
        // While the page is still loading there may be no book panel, and that counts as not ready
        // rather than as a failure.
        if (!on->bookPanel() || on->bookPanel()->statistics() != expected(on->bookPanel()->options().budget))
            return false;
        for (const TopTypeBudgetCard *card : on->cards()) {
            if (card->statistics() != expected(card->inputs().budget))
                return false;
            for (const BudgetBean &sub : card->inputs().subBudgets) {
                if (card->subStatistics(*sub.tid) != expected(sub))
                    return false;
            }
        }
        return true;
    };
    // The page has to be settled before the writes start, so that what follows exercises its
    // updates and not its first load.
    ASSERT_TRUE(processEventsUntil([&] { return showsReadings(shown); }));

    // A save into a sub-category, one into an earlier period (a carry-over
    // moves), a delete, a bill moved to another category and month, and one
    // written without a bill event.
    spend(at(2024, 4, 13), 40, 101);
    // 15 March lies in the period from 10 March to 9 April, so this bill changes only what April's
    // budget of 200 carries over, not April's payout.
    spend(at(2024, 3, 15), 60, 200);
    BillController::instance().deleteBill(*BillController::instance().billOf(deleted));
    // The copy keeps its id, so saving it updates the existing bill and does not add a second one.
    // Both the old place, April's 100, and the new one, March's 102 under 100, must be refreshed.
    BillBean bill = *BillController::instance().billOf(moved);
    bill.tid = 102;
    bill.billTime = at(2024, 3, 25);
    BillController::instance().createOrUpdateBill(bill);
    DB::instance().sql().execute(
        QStringLiteral("INSERT INTO bill_record (bid, tid, income, amount, billTime) VALUES (1, 100, 2, 12, ?1)"),
        {at(2024, 4, 14).toMSecsSinceEpoch()});
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    EXPECT_TRUE(processEventsUntil([&] { return showsReadings(shown); }));

    // The second page loads everything from scratch next to the first, which stays open and has
    // only been updated step by step.
    BudgetManagerPage *fresh = page();
    ASSERT_TRUE(processEventsUntil([&] { return showsReadings(fresh); }));
    ASSERT_EQ(fresh->cards().size(), shown->cards().size());
    EXPECT_EQ(shown->bookPanel()->statistics(), fresh->bookPanel()->statistics());
    for (qsizetype index = 0; index < shown->cards().size(); ++index) {
        const TopTypeBudgetCard *before = shown->cards().at(index);
        const TopTypeBudgetCard *after = fresh->cards().at(index);
        EXPECT_EQ(before->statistics(), after->statistics());
        for (const BudgetBean &sub : before->inputs().subBudgets)
            EXPECT_EQ(before->subStatistics(*sub.tid), after->subStatistics(*sub.tid));
    }
    // The figures moved as the writes asked: April's 100 holds 40 of 101
    // and 12 of its own and carries 900 − 850 from January, the same
    // through February and 900 + 50 − 90 (the moved bill) from March; 200
    // lost its April bill and spent 60 in March.
    const TopTypeBudgetCard *family = shown->cards().at(0);
    // The two bills of 40 and 12 give payout 52 and count 2, and the carried sum is 900 + 50 − 90
    // = 860.
    EXPECT_EQ(family->statistics(), (BudgetStatistics {900, 52, 0, 2, 860, 0}));
    EXPECT_EQ(family->subStatistics(102).payout, 0);
    // January left 400 unspent for 200, and March adds 400 − 60, which makes 740 carried into
    // April.
    EXPECT_EQ(shown->cards().at(1)->statistics(), (BudgetStatistics {400, 0, 0, 0, 740, 0}));
}

TEST_F(BudgetPagesTest, RemovalModeRemovesAtOnceWithItsToastAndReorderRenumbers)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    const QDateTime march = midnight(2024, 3, 1);
    // 200 is seeded first with sort 0, so that moving 100 to the top is a real change.
    store(2, 200, 20, march, 0);
    store(2, 100, 50, march, 1);
    store(2, 101, 30, march, 0);
    store(2, 102, 20, march, 1);
    BudgetManagerPage *shown = page();
    ASSERT_EQ(shown->entries().size(), 2);

    // A move rewrites the sorts from 0 in the new order, so entries and positions agree again once
    // the events have run.
    shown->moveEntry(1, 0);
    drainEvents();
    ASSERT_EQ(shown->entries().size(), 2);
    EXPECT_EQ(*shown->entries()[0].budget.tid, 100);
    EXPECT_EQ(shown->entries()[0].budget.sort, 0);
    EXPECT_EQ(shown->entries()[1].budget.sort, 1);

    // Moving sub 101 behind 102 must survive the reload: the order is read from the page's
    // entries, not from the card that was told to move it.
    shown->cards().first()->moveSub(0, 1);
    drainEvents();
    EXPECT_EQ(*shown->entries()[0].subs[0].tid, 102);

    shown->removalMode().set(true);
    drainEvents();
    // The rebuilt list replaces the old one at once.
    int headings = 0;
    // Only visible headings count. A hidden leftover of the old list may still be a child of the
    // page, but two lists on screen at once would give 2.
    for (const QWidget *heading : shown->findChildren<QWidget *>(QStringLiteral("budgetCategoryHeading")))
        headings += heading->isVisible() ? 1 : 0;
    EXPECT_EQ(headings, 1);
    // After the reorder, index 1 is 200, so the toast below must name that category.
    shown->removeBudget(shown->entries()[1].budget);
    drainEvents();
    EXPECT_EQ(toasts.messages.last(),
              QStringLiteral("%1预算已删除").arg(BillTypeManager::instance().typeOfTid(200).fullname()));
    EXPECT_EQ(shown->entries().size(), 1);
}

TEST_F(BudgetPagesTest, ADragMovesTheSubRowUnderThePointerAndDeleteRemovesTheFocusedOne)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    const QDateTime march = midnight(2024, 3, 1);
    store(2, 100, 50, march, 0);
    store(2, 101, 30, march, 0);
    store(2, 102, 20, march, 1);
    BudgetManagerPage *shown = page();
    // The rows are looked up anew on each call, because a reorder or a mode change can rebuild
    // them and leave earlier pointers stale.
    const auto subRows
        = [shown] { return shown->cards().first()->findChildren<QWidget *>(QStringLiteral("budgetSubRow")); };
    ASSERT_EQ(subRows().size(), 2);
    QWidget *first = subRows().at(0);
    QWidget *second = subRows().at(1);
    // Mouse events carry positions local to the widget that receives them, so the second row's
    // centre is converted through global coordinates into the first row's system.
    const QPoint target = first->mapFromGlobal(second->mapToGlobal(second->rect().center()));
    QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
    // The move is built by hand so that it reports the left button as held while naming no button
    // as its cause, which is how Qt describes a drag.
    QMouseEvent moving(QEvent::MouseMove, QPointF(target), first->mapToGlobal(QPointF(target)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first, &moving);
    // The release goes to the row that was pressed, as Qt keeps sending mouse events to that
    // widget until the button is let go.
    QTest::mouseRelease(first, Qt::LeftButton, {}, target);
    drainEvents();
    ASSERT_EQ(shown->entries().first().subs.size(), 2);
    EXPECT_EQ(*shown->entries().first().subs[0].tid, 102);
    EXPECT_EQ(shown->entries().first().subs[0].sort, 0);
    EXPECT_EQ(shown->entries().first().subs[1].sort, 1);

    // Outside removal mode Delete does nothing.
    QTest::keyClick(subRows().at(0), Qt::Key_Delete);
    drainEvents();
    EXPECT_EQ(shown->entries().first().subs.size(), 2);
    shown->removalMode().set(true);
    drainEvents();
    // After the drag the first row is 102, so deleting it leaves 101.
    QTest::keyClick(subRows().at(0), Qt::Key_Delete);
    drainEvents();
    ASSERT_EQ(shown->entries().size(), 1);
    ASSERT_EQ(shown->entries().first().subs.size(), 1);
    EXPECT_EQ(*shown->entries().first().subs[0].tid, 101);
}

TEST_F(BudgetPagesTest, TheSettingSheetStoresTheWholeSettingAndShowsTheStartOnlyWhileAnOptionIsOn)
{
    // The 9 o'clock matters: the start stored below is the exact moment the option was switched
    // on, not midnight of that day.
    ScopedFixedClock clock(at(2024, 3, 15, 9));
    BudgetController controller(true, 1, 2);
    auto *sheet = new BudgetSettingSheet(&controller, window.get());
    sheet->resize(400, 600);
    sheet->QWidget::show();
    drainEvents();
    QWidget *startRow = sheet->findChild<QWidget *>(QStringLiteral("budgetStartRow"));
    EXPECT_FALSE(startRow->isVisible());
    // The option is passed as a pointer to the setting's member, so one function serves carry,
    // income and deduct. Awaiting it guarantees the setting is stored before it is read back.
    awaitTask(sheet->setOption(&BudgetSetting::carry, true));
    drainEvents();
    BudgetSetting stored = BudgetSetting::stored(2);
    EXPECT_TRUE(stored.carry);
    EXPECT_FALSE(stored.income || stored.deduct);
    EXPECT_EQ(stored.start, at(2024, 3, 15, 9));
    EXPECT_TRUE(startRow->isVisible());
    EXPECT_TRUE(sheet->findChild<ZyCupertinoSwitch *>(QStringLiteral("budgetCarrySwitch"))->value());

    // The clock moves on so that a start overwritten with the current time would differ from the
    // one stored in March.
    clock.set(at(2024, 4, 1));
    awaitTask(sheet->setOption(&BudgetSetting::carry, false));
    drainEvents();
    stored = BudgetSetting::stored(2);
    EXPECT_FALSE(stored.carry);
    EXPECT_EQ(stored.start, at(2024, 3, 15, 9)) << "a switch keeps the start";
    // No option is on any more, so the row disappears although its value remains stored.
    EXPECT_FALSE(startRow->isVisible());

    // The total kind has no periods, so copying from another period and deleting the current one
    // are not offered. Only deleting everything remains.
    BudgetController total(true, 1, 0);
    auto *totalSheet = new BudgetSettingSheet(&total, window.get());
    EXPECT_EQ(totalSheet->findChild<QWidget *>(QStringLiteral("budgetCopyOther")), nullptr);
    EXPECT_EQ(totalSheet->findChild<QWidget *>(QStringLiteral("budgetDeleteCurrent")), nullptr);
    EXPECT_NE(totalSheet->findChild<QWidget *>(QStringLiteral("budgetDeleteAll")), nullptr);
}

TEST_F(BudgetPagesTest, TheTypeSheetAsksForACategoryAndSavesWhatWasTyped)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    // There is no category in this bean, so saving stops with a toast asking for one.
    const BudgetBean blank {.type = 2, .bid = 1, .date = midnight(2024, 3, 1)};
    auto *sheet = new BudgetTypeSheet(blank, window.get());
    sheet->QWidget::show();
    drainEvents();
    awaitTask(sheet->onSave());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择分类"));

    BudgetBean chosen = blank;
    chosen.tid = 200;
    auto *typed = new BudgetTypeSheet(chosen, window.get());
    typed->QWidget::show();
    drainEvents();
    // An amount of 0 shows as an empty field, so the typed digits do not end up behind a zero.
    EXPECT_TRUE(typed->amountField()->text().isEmpty());
    QTest::keyClicks(typed->amountField(), QStringLiteral("12.5"));
    QTest::keyClick(typed->amountField(), Qt::Key_Return);
    // Enter starts the save without handing back a task to await, so the test polls the stored row
    // through a newly made manager.
    processEventsUntil([&] {
        return BudgetManager(false, 1, 2, midnight(2024, 3, 1))
            .getBookTypeBudget(200, midnight(2024, 3, 1))
            .has_value();
    });
    EXPECT_EQ(BudgetManager(false, 1, 2, midnight(2024, 3, 1)).getBookTypeBudget(200, midnight(2024, 3, 1))->amount,
              12.5);

    // An empty field saves 0 from the button, never from Enter.
    BudgetBean other = blank;
    other.tid = 100;
    auto *empty = new BudgetTypeSheet(other, window.get());
    empty->QWidget::show();
    QTest::keyClick(empty->amountField(), Qt::Key_Return);
    drainEvents();
    EXPECT_FALSE(BudgetManager(false, 1, 2, midnight(2024, 3, 1)).getBookTypeBudget(100, midnight(2024, 3, 1)));
    // The button path stores a real row with amount 0, which is different from having no row, as
    // was the case just above.
    awaitTask(empty->onSave());
    EXPECT_EQ(BudgetManager(false, 1, 2, midnight(2024, 3, 1)).getBookTypeBudget(100, midnight(2024, 3, 1))->amount, 0);

    const BudgetBean saved
        = *BudgetManager(false, 1, 2, midnight(2024, 3, 1)).getBookTypeBudget(200, midnight(2024, 3, 1));
    auto *edit = new BudgetTypeSheet(saved, window.get());
    EXPECT_EQ(edit->amountField()->text(), QStringLiteral("12.5"));
}

TEST_F(BudgetPagesTest, ATypedCategoryAmountReplacesTheStoredOne)
{
    // 12.5 typed as 30 was kept as 12.530.
    ScopedFixedClock clock(at(2024, 3, 15));
    const BudgetManager rows(false, 1, 2, midnight(2024, 3, 1));
    const BudgetBean stored = awaitTask(rows.createOrUpdateBudget(
        BudgetBean {.type = 2, .bid = 1, .tid = 200, .amount = 12.5, .date = midnight(2024, 3, 1)}));
    // The task is kept and not awaited yet, because it finishes only when the sheet closes and the
    // sheet still has to be operated.
    QCoro::Task<std::optional<BudgetBean>> editing = BudgetTypeSheet::show(window.get(), stored);
    auto *sheet = window.settledView<BudgetTypeSheet>();
    ASSERT_NE(sheet, nullptr);
    QLineEdit *amount = sheet->amountField();
    QTest::mouseClick(amount, Qt::LeftButton, {}, amount->rect().center());
    ASSERT_TRUE(amount->hasFocus());
    // The selection may come after the click itself, so it is awaited. Typing before that would
    // insert the digits into the old text.
    ASSERT_TRUE(processEventsUntil([&] { return amount->selectedText() == QStringLiteral("12.5"); }));
    // The keys go to whichever widget has the focus, as real typing would, and not directly to the
    // field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The sheet must close by itself after Enter. Only then is the finished task moved into
    // awaitTask, which picks up its result.
    ASSERT_TRUE(processEventsUntil([&] { return editing.isReady(); }));
    awaitTask(std::move(editing));
    EXPECT_EQ(rows.getBookTypeBudget(200, midnight(2024, 3, 1))->amount, 30);
}

TEST_F(BudgetPagesTest, TheChooserOffersEveryOtherPeriodOnceNewestFirst)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    store(2, std::nullopt, 100, midnight(2024, 1, 1));
    store(2, 200, 50, midnight(2024, 1, 1));
    store(2, 200, 50, midnight(2024, 2, 1));
    store(2, 200, 50, midnight(2024, 3, 1));
    store(2, 200, 50, midnight(2023, 11, 1), 0, 2);
    store(0, 200, 50, std::nullopt);
    const BudgetController controller(true, 1, 2);
    // January has two rows and appears once. March is the controller's own period, November
    // belongs to book 2, and the undated row is of the total kind, so all three are left out.
    EXPECT_EQ(OtherBudgetDateChoose::periods(controller),
              (QList<QDateTime> {midnight(2024, 2, 1), midnight(2024, 1, 1)}));
}

TEST_F(BudgetPagesTest, ControllerStepsKeysAndTitles)
{
    ScopedFixedClock clock(at(2025, 3, 15));
    useStartDay(10);
    BudgetController month(true, 1, 2);
    // The date of a month period is always the first of its month; the start day shows only in the
    // description and in the range covered.
    EXPECT_EQ(month.date.get(), midnight(2025, 3, 1));
    EXPECT_EQ(month.dateDescription(), QStringLiteral("3.10 ~ 4.9"));
    // Stepping forward from December has to carry into the next year.
    month.date.set(midnight(2024, 12, 1));
    month.onNextDate(true);
    EXPECT_EQ(month.date.get(), midnight(2025, 1, 1));
    // A week steps by seven days, here across the turn of the year: 29 December plus 7 is 5
    // January.
    BudgetController week(false, 1, 3, midnight(2025, 12, 29));
    week.onNextDate(true);
    EXPECT_EQ(week.date.get(), midnight(2026, 1, 5));
    BudgetController year(false, 1, 1, midnight(2025, 1, 1));
    year.onNextDate(false);
    EXPECT_EQ(year.date.get(), midnight(2024, 1, 1));
    // Another book's start day moves a month period only.
    useStartDay(1);
    BudgetController other(true, 1, 2);
    // 5 March comes before the new start day 10, so it belongs to the period from 10 February to 9
    // March, whose date is 1 February.
    clock.set(at(2025, 3, 5));
    BookManager::instance().setBookListForTest({[] {
                                                    BillBookBean book = makeBook(1);
                                                    book.extend2 = QStringLiteral("10");
                                                    return book;
                                                }(),
                                                makeBook(2)});
    // Replacing the book list alone does not move an existing controller; this call makes it work
    // out its period again.
    other.onBookChanged(1);
    EXPECT_EQ(other.date.get(), midnight(2025, 2, 1));
}

TEST_F(BudgetPagesTest, TheDetailPageListsTheCountedExpensesOfItsHalfOpenPeriod)
{
    useStartDay(25);
    const BudgetBean march {.type = 2, .bid = 1, .tid = 100, .amount = 300, .date = midnight(2024, 3, 1)};
    // With start day 25 the March period runs from 25 March up to, but not including, 25 April.
    const BillDateRange range = BudgetDetailPage::range(march);
    EXPECT_EQ(range.start, midnight(2024, 3, 25));
    EXPECT_EQ(range.end, midnight(2024, 4, 25));
    // A total budget has no dates, so its range is the default one with no bounds.
    EXPECT_EQ(BudgetDetailPage::range(BudgetBean {.type = 0, .bid = 1}), BillDateRange {});

    // Only this bill and the next one count. 101 is a sub-category of the budgeted 100, and the
    // bill lies exactly on the start, which is included.
    const qint64 inside = spend(at(2024, 3, 25), 10, 101);
    // The last millisecond before the end still belongs to the period, while the bill at midnight
    // on the 25th below does not.
    const qint64 lastMoment = spend(QDateTime(QDate(2024, 4, 24), QTime(23, 59, 59, 999)), 11, 100);
    spend(at(2024, 4, 25), 12, 100);
    spend(at(2024, 3, 24, 23), 13, 100);
    // This bill and the next two lie within the period and are left out for one reason each:
    // excluded from the budget, excluded from statistics, or a category outside 100.
    spend(at(2024, 3, 28), 14, 100, true);
    spend(at(2024, 3, 28), 15, 100, std::nullopt, true);
    spend(at(2024, 3, 28), 16, 200);
    auto *detail = new BudgetDetailPage(march, std::nullopt, true, window.get());
    detail->resize(420, 800);
    detail->QWidget::show();
    // The list is filled in steps, so it is read only once the repository reports that nothing
    // more is to come.
    processEventsUntil([&] { return detail->repository()->noMore().get(); });
    QList<qint64> rids;
    for (const BillBean &bill : detail->repository()->billList())
        rids.append(*bill.rid);
    // The newest bill comes first, so the later one leads although it was saved second.
    EXPECT_EQ(rids, (QList<qint64> {lastMoment, inside}));
    // Book, kind, category and period start are all part of the key, so budgets that differ in one
    // of them do not share a page key.
    EXPECT_EQ(BudgetDetailPage::pageKey(march),
              QStringLiteral("budget_detail_null_1_2_100_%1").arg(midnight(2024, 3, 1).toMSecsSinceEpoch()));
}

// Extends the page fixture with a third sub-category and a scripted confirm dialog, so that saving
// can ask its question without a real dialog on screen.
class BudgetBatchEditTest : public BudgetPagesTest
{
protected:
    void SetUp() override
    {
        // The base installs its own category list, so the larger one has to be set after it.
        BudgetPagesTest::SetUp();
        // 100 has three sub-categories; 200 stands alone.
        BillTypeManager::instance().setTypesForTest({makeType(100, 2, 0, 0), makeType(101, 2, 0, 100),
                                                     makeType(102, 2, 0, 100), makeType(103, 2, 0, 100),
                                                     makeType(200, 2, 1, 0)});
        // Each question is recorded, and the next prepared answer is used up from the front. With
        // no answer left the dialog returns nothing, as if it had been closed without a choice.
        setConfirmDialogPresenter([this](const QString &, const QString &message, const QString &,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            questions.append(message);
            co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The presenter captures this fixture, so it must be removed before the fixture goes away.
        setConfirmDialogPresenter({});
        BudgetPagesTest::TearDown();
    }

    QStringList questions;
    QList<std::optional<bool>> answers;
};

TEST_F(BudgetBatchEditTest, AmountsFollowTheParentRuleAndTheInputRule)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    const QDateTime march = midnight(2024, 3, 1);
    store(2, 100, 800, march);
    store(2, 101, 300, march);
    store(2, 102, 400, march);
    BudgetController controller(true, 1, 2);
    BudgetBatchEditPage page(BudgetBean {.type = 2, .bid = 1, .date = march}, &controller);
    // The page holds the controller, so this reference is valid only as long as the page lives.
    BudgetBatchEditController &edit = *page.controller();
    EXPECT_EQ(page.fieldOf(100)->text(), QStringLiteral("800"));
    EXPECT_EQ(page.fieldOf(101)->text(), QStringLiteral("300"));
    EXPECT_TRUE(page.fieldOf(103)->text().isEmpty());
    EXPECT_EQ(page.fieldOf(103)->placeholderText(), QStringLiteral("点击输入"));
    EXPECT_FALSE(edit.hasUnsavedChanges());

    // The subs now add up to 300 + 400 + 200 = 900, more than the parent's 800, so the parent
    // follows.
    edit.setAmount(103, 200);
    EXPECT_EQ(edit.amounts.get().value(100), 900) << "raised to its sub-categories' sum";
    // The sum drops to 100 + 400 + 200 = 700, and the parent stays at 900.
    edit.setAmount(101, 100);
    EXPECT_EQ(edit.amounts.get().value(100), 900) << "never lowered";
    edit.setAmount(102, 0);
    EXPECT_FALSE(edit.amounts.get().contains(102)) << "0 is no budget";
    EXPECT_TRUE(edit.hasUnsavedChanges());

    // The parent without an amount gets none.
    edit.setAmount(100, std::nullopt);
    // Even 5000 in a sub-category does not bring the cleared parent back: only an existing amount
    // is raised.
    edit.setAmount(101, 5000);
    EXPECT_FALSE(edit.amounts.get().contains(100));

    // The check runs on half-typed text, so a lone point has to pass, or an amount such as .5
    // could not be started. A second point, a letter or a sign is refused.
    for (const auto &[text, accepted] : std::initializer_list<std::pair<const char *, bool>> {
             {"", true}, {"12.5", true}, {"12.5.", false}, {"12a", false}, {".", true}, {"-3", false}}) {
        EXPECT_EQ(BudgetBatchEditController::acceptsAmountText(QString::fromUtf8(text)), accepted) << text;
    }
    // The keys arrive one by one: the second point and the x are refused, and the earlier 12.5
    // stays both in the field and in the amounts.
    QTest::keyClicks(page.fieldOf(200), QStringLiteral("12.5.x"));
    EXPECT_EQ(page.fieldOf(200)->text(), QStringLiteral("12.5"));
    EXPECT_EQ(edit.amounts.get().value(200), 12.5);
}

// A category's line tells what it spent and, with a budget of its own, what
// is left or overspent; without one nothing is overspent.
TEST_F(BudgetBatchEditTest, TheFigureLineSaysOverspentOnlyAgainstABudgetOfItsOwn)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    const QDateTime march = midnight(2024, 3, 1);
    store(2, 100, 800, march);
    store(2, 101, 30, march);
    spend(at(2024, 3, 10), 50, 101);
    spend(at(2024, 3, 11), 40, 102);
    BudgetController controller(true, 1, 2);
    BudgetBatchEditPage page(BudgetBean {.type = 2, .bid = 1, .date = march}, &controller);
    // The spent figures load after the page is built, so each line is awaited by the amount it
    // must contain.
    ASSERT_TRUE(processEventsUntil([&] { return page.figureLineOf(102).contains(QStringLiteral("40")); }));
    ASSERT_TRUE(processEventsUntil([&] { return page.figureLineOf(101).contains(QStringLiteral("50")); }));
    // 101 spent 50 of its 30, so 20 is overspent. 102 spent 40 without a budget, and the parent's
    // 800 does not stand in for one.
    EXPECT_TRUE(page.figureLineOf(101).contains(QStringLiteral("超支 20"))) << page.figureLineOf(101).toStdString();
    EXPECT_FALSE(page.figureLineOf(102).contains(QStringLiteral("超支"))) << page.figureLineOf(102).toStdString();
    EXPECT_FALSE(page.figureLineOf(103).contains(QStringLiteral("超支")));
}

TEST_F(BudgetBatchEditTest, SavingWritesOneBatchAndAsksOnlyWhenTheBookBudgetWouldNotFollow)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    const QDateTime march = midnight(2024, 3, 1);
    BudgetController controller(true, 1, 2);
    const BudgetBean blank {.type = 2, .bid = 1, .date = march};
    {
        // The block ends this controller's life before the next one starts, so the second reads
        // its amounts from the stored rows.
        BudgetBatchEditController edit(blank, &controller);
        edit.setAmount(200, 120);
        edit.setAmount(101, 30);
        answers = {false};
        // Declining the question does not cancel the save: the result is still true and both
        // category rows are written.
        EXPECT_TRUE(awaitTask(edit.onSave()));
        EXPECT_EQ(questions, QStringList {QStringLiteral("是否同步更新总预算为分类预算的总和")});
        EXPECT_FALSE(controller.rows().getBookBudget(march)) << "\"否\" leaves the period without a book budget";
        EXPECT_EQ(controller.rows().getBookTypeBudgets(march).size(), 2);
        EXPECT_FALSE(edit.hasUnsavedChanges());
    }
    // The book budget equals 120 + 30, the sum of the saved rows.
    store(2, std::nullopt, 150, march);
    questions.clear();
    {
        BudgetBatchEditController edit(blank, &controller);
        EXPECT_TRUE(awaitTask(edit.onSave()));
        EXPECT_TRUE(questions.isEmpty()) << "nothing changed and the book budget exists";
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("保存成功"));

        // Clearing lowers the sum to 0 while the book budget is still 150, so the question comes
        // up again.
        edit.clearAll();
        answers = {true};
        EXPECT_TRUE(awaitTask(edit.onSave()));
        EXPECT_TRUE(controller.rows().getBookTypeBudgets(march).isEmpty());
        // Agreeing sets the book budget to the new sum of 0 and keeps its row, whereas the cleared
        // category rows are gone.
        EXPECT_EQ(controller.rows().getBookBudget(march)->amount, 0);
    }
    // The total kind works on the undated rows and has no period bar.
    BudgetController total(true, 1, 0);
    BudgetBatchEditPage page(BudgetBean {.type = 0, .bid = 1}, &total);
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("budgetBatchPeriodRow")), nullptr);
    page.controller()->setAmount(200, 10);
    answers = {true};
    EXPECT_TRUE(awaitTask(page.controller()->onSave()));
    // Without a date the lookup addresses the undated rows, where both the category amount and the
    // synchronised book budget of 10 must land.
    EXPECT_EQ(total.rows().getBookTypeBudgets(std::nullopt).size(), 1);
    EXPECT_EQ(total.rows().getBookBudget(std::nullopt)->amount, 10);
}

TEST_F(BudgetBatchEditTest, SwitchingThePeriodReloadsAndMovesTheSharedController)
{
    ScopedFixedClock clock(at(2024, 3, 15));
    store(2, 200, 70, midnight(2024, 2, 1));
    BudgetController controller(true, 1, 2);
    BudgetBatchEditController edit(BudgetBean {.type = 2, .bid = 1, .date = midnight(2024, 3, 1)}, &controller);
    // An unsaved 5 for March makes it visible whether the switch really reloads or merely keeps
    // the edited map.
    edit.setAmount(200, 5);
    // The step goes through the controller shared with the budgets page, so its date moves too.
    // February's stored 70 replaces the 5 and becomes the new baseline, which is why nothing
    // counts as unsaved.
    edit.onNextDate(false);
    EXPECT_EQ(controller.date.get(), midnight(2024, 2, 1));
    EXPECT_EQ(edit.amounts.get().value(200), 70);
    EXPECT_FALSE(edit.hasUnsavedChanges());
}

} // namespace BudgetPageTests
