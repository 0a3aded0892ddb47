// Periodic bills and installment plans on a real database: the save of the
// periodic-bill editor with its checks and immediate generation, the date
// rows, the cards' texts and actions, the totals over the installment tab,
// the column rule of the card lists and the account's installment page.
#include "features/functions/recycle_bill/recycle_bill_edit_page.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/toast.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/recycle_bill/recycle_bill_cards.h"
#include "features/functions/recycle_bill/recycle_bill_figures.h"
#include "features/functions/recycle_bill/recycle_bill_list_page.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/scoped_time_zone.h"
#include "support/swipe_rows.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/text_field_dialog_use.h"
#include "support/widget_actions.h"
#include "widgets/animation/floating_action_bubble.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_icon_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace RecycleBillTests {

using namespace DictionaryBuilders;

// With no time zone given, Qt takes the parts as local time, so these dates mean whatever zone the
// machine or a ScopedTimeZone sets. The hour defaults to midnight, which is also when the daily
// bills of these tests fall due.
QDateTime recycleTestAt(int y, int m, int d, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

// Keeps the toasts and whether the loading indicator is up.
class RecycleTestToasts : public ToastPresenter
{
public:
    // Only the text is kept, in the order shown. Tests compare the whole list, so an extra toast
    // fails them just as a missing one does.
    void showInfoBar(const QString &message, int, bool, InfoBarSeverity) override { messages.append(message); }
    void showLoading(const QString &) override { loading = true; }
    void hideLoading() override { loading = false; }
    bool isLoadingShown() const override { return loading; }
    QStringList messages;
    bool loading = false;
};

// The shared ground of the database tests: local books 1 and 3, book 5 shared under S5, type 20
// for expenses, type 21 for income, type 497 for transfers, and accounts 7 and 8 of no shared book
// beside account 9 of S5. The cases below name these ids directly, so changing one here changes
// what they test.
class RecycleBillTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture starts first here and ends last in TearDown, so the presenter and the
        // lists installed in between live wholly inside its span.
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        BillBookBean daily = makeBook(1);
        daily.name = QStringLiteral("日常");
        BillBookBean travel = makeBook(3);
        travel.name = QStringLiteral("旅行");
        // The third book carries the same S5 as account 9, which lets a transfer from account 7 to
        // account 9 count as one that crosses books.
        BookManager::instance().setBookListForTest({daily, travel, makeBook(5, QStringLiteral("S5"))});
        BillTypeBean food = makeType(20, 2);
        food.name = QStringLiteral("餐饮");
        BillTypeBean salary = makeType(21, 1);
        salary.name = QStringLiteral("工资");
        // Type 497 is the one the save gives to a transfer, which is entered without a type of its
        // own.
        BillTypeManager::instance().setTypesForTest({food, salary, makeType(497, 3)});
        CashBean wallet = makeCash(7);
        CashBean card = makeCash(8);
        CashBean sharedCash = makeCash(9);
        sharedCash.sBid = QStringLiteral("S5");
        CashManager::instance().setCashes({wallet, card, sharedCash});
        // The current book outlives a single test, and one test below changes it, so each test
        // starts again from book 1.
        DataCenter::instance().currentBookId().set(1);
        // Events of any kind are gathered here for the whole test; broadEvents() picks out the
        // broad ones afterwards.
        AppEventBus::instance().listen<EventBill>(&context, [this](const EventBill &event) { events.append(event); });
    }

    // Puts the process-wide objects back, because the managers and the presenter hook live longer
    // than one test and would hand its data to the next one.
    void TearDown() override
    {
        // The presenter is a member of this fixture and dies with it, so the global pointer must
        // be cleared before that.
        setToastPresenter(nullptr);
        // A test's observer may capture that test's locals by reference. Clearing it here also
        // covers a test that an ASSERT ended early.
        InstallmentEditPage::setOpenObserver({});
        CashManager::instance().setCashes({});
        BillTypeManager::instance().setTypesForTest({});
        BookManager::instance().setBookListForTest({});
        FreshDatabaseTest::TearDown();
    }

    // Direct access to the connection, used to read rows without going through the controllers and
    // to drop a table when a test needs a write to fail.
    static SqlConnection &sql() { return dbInstance().database(); }

    // Ordered by rbid, so a test that has just saved a record can take last() as the newest one.
    static QList<RecycleBillBean> storedRecords()
    {
        QList<RecycleBillBean> found;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("SELECT * FROM recycle_bill ORDER BY rbid")))
            found.append(RecycleBillDao::fromRow(row));
        return found;
    }

    // An empty result means the row is gone, which is how the delete test tells a removed record
    // from one that was kept.
    static std::optional<RecycleBillBean> storedRecord(qint64 rbid)
    {
        const QList<SqlRow> rows
            = sql().rawQuery(QStringLiteral("SELECT * FROM recycle_bill WHERE rbid = ?1"), {rbid});
        if (rows.isEmpty())
            return std::nullopt;
        return RecycleBillDao::fromRow(rows.first());
    }

    // The first result a watched query delivers.
    template<class T> static T firstOf(WatchedQuery<T> &query)
    {
        // Value-initialised because this is also what the caller gets when nothing arrives before
        // the wait gives up. A caller therefore can't tell a missing result from a default one
        // unless it expects something else.
        T found {};
        bool heard = false;
        // Declared after the two locals the callback writes to, so it is destroyed before them.
        QObject listener;
        query.listen(&listener, [&](const T &value) {
            found = value;
            heard = true;
        });
        processEventsUntil([&] { return heard; });
        return found;
    }

    // Counts by the link a bill holds to its record, so the figure can still be taken after the
    // record itself has been deleted.
    static qsizetype billsOf(std::optional<qint64> rbid)
    {
        return BillController::instance().queryBills(BillQuery {.where = {.rbid = rbid}}).size();
    }

    qsizetype broadEvents()
    {
        // Pending events are delivered first, otherwise an event still in the queue would be
        // missed. The count runs from the start of the test, since the list is not cleared in
        // between.
        drainEvents();
        return std::count_if(events.begin(), events.end(),
                             [](const EventBill &event) { return event.kind == BillChange::broad; });
    }

    // A daily expense of 12 in the food type from `start`.
    static RecycleBillBean dailyExpense(const QDateTime &start)
    {
        // The record has no rbid, so the editor treats it as new. State 0 is a running record, and
        // with one bill a day the expected counts are simply the days from the start to the fixed
        // clock's day, both included.
        RecycleBillBean record;
        record.bill.income = BillKind::expense;
        record.bill.bid = 1;
        record.bill.tid = 20;
        record.bill.amount = 12.0;
        record.date = RecycleDate {RecycleUnit::day, {1}};
        record.startDate = start;
        record.state = 0;
        record.sort = 0;
        return record;
    }

    // Installed by address in SetUp, so it has to stay a member that lives as long as the test
    // does.
    RecycleTestToasts toasts;
    QObject context;
    QList<EventBill> events;
};

// ---- the save ----

TEST_F(RecycleBillTest, SaveGeneratesTheDueBillsAtOnceWithOneBroadEvent)
{
    // The number of due bills depends on the present day. With the clock held at 20 June, 15:00,
    // it stays 20 - 13 + 1 = 8 whenever the test runs.
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 6, 13)));
    EXPECT_TRUE(awaitTask(page.onSaveBtn()));
    const QList<RecycleBillBean> stored = storedRecords();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].state, 0);
    // 13th to 20th, each at midnight.
    EXPECT_EQ(billsOf(stored[0].rbid), 8);
    // Eight bills were written, yet listeners hear of them once, so a page that reloads on a broad
    // event reloads a single time.
    EXPECT_EQ(broadEvents(), 1);
    EXPECT_FALSE(toasts.loading);
}

TEST_F(RecycleBillTest, TheNameTypedInItsDialogIsStoredWithTheRecord)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    DialogTestWindow window;
    // On the heap because the layout makes it a child of the window, which its dialog needs to
    // open over.
    auto *page = new RecycleBillEditPage(dailyExpense(recycleTestAt(2024, 6, 13)));
    window.get()->layout()->addWidget(page);
    drainEvents();
    // The helper gets a label, a way to open the dialog, the text it should start with and a way
    // to read the value back. Nothing in this test types the name itself: the "Kept on" checked
    // further down is what the helper leaves behind.
    checkTextFieldDialogUse(window,
                            {"name",
                             [page] { clickInside(page->findChild<QWidget *>(QStringLiteral("recycleNameRow"))); },
                             QString(), [page] { return page->record().name.value_or(QString()); }});
    EXPECT_TRUE(awaitTask(page->onSaveBtn()));
    const QList<RecycleBillBean> stored = storedRecords();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, std::optional<QString>(QStringLiteral("Kept on")));
    // The page is deleted only once the window has no dialog left. Deleting it by hand before the
    // window goes is fine for Qt, since a child takes itself off its parent's list.
    window.waitUntilClear();
    delete page;
}

TEST_F(RecycleBillTest, SaveWithAFutureStartWritesTheRecordOnly)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    // The start lies five days after the fixed now, so nothing is due yet. The record must still
    // be stored, and with no bill written there is no broad event either.
    RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 6, 25)));
    EXPECT_TRUE(awaitTask(page.onSaveBtn()));
    const QList<RecycleBillBean> stored = storedRecords();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(billsOf(stored[0].rbid), 0);
    EXPECT_EQ(broadEvents(), 0);
}

TEST_F(RecycleBillTest, SavingAnEndedRecordReactivatesItUnlessItsEndHasPassed)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    const struct
    {
        const char *name;
        QDateTime end;
        // Saving makes an ended record run again, but generation ends it once more if its end date
        // is behind. From 18 June with now on the 20th, an end on the 30th gives the bills of the
        // 18th, 19th and 20th and state 0; an end on the 19th gives two bills and state 1.
        qint64 stateAfter;
        qsizetype bills;
    } cases[] = {
        {"end ahead", recycleTestAt(2024, 6, 30), 0, 3},
        {"end passed", recycleTestAt(2024, 6, 19), 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecycleBillBean ended = dailyExpense(recycleTestAt(2024, 6, 18));
        ended.endDate = c.end;
        ended.state = 1;
        // Stored directly first, because the returned record carries the rbid that makes the page
        // below an edit and not a new entry.
        ended = RecycleController::instance().updateRecycleBill(ended);
        RecycleBillEditPage page(ended);
        EXPECT_FALSE(page.isNew());
        EXPECT_TRUE(awaitTask(page.onSaveBtn()));
        // Read by its own rbid, since the record of the previous case is still in the table.
        const std::optional<RecycleBillBean> after = storedRecord(*ended.rbid);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->state, c.stateAfter);
        EXPECT_EQ(billsOf(ended.rbid), c.bills);
    }
}

TEST_F(RecycleBillTest, RefusedSaveWritesNothingAndKeepsTheForm)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    const struct
    {
        const char *name;
        int income;
        std::optional<qint64> tid;
        std::optional<qint64> cid;
        std::optional<qint64> toCid;
        std::optional<qint64> bid;
        // The text the refusal must show. The first transfer lacks its receiving account, the
        // second goes from account 7 to account 9 of the shared book S5, and the expense has no
        // type; each case breaks one rule so that its message can't come from another.
        QString message;
    } cases[] = {
        {"transfer without in-account", BillKind::transfer, std::nullopt, 7, std::nullopt, 1,
         QStringLiteral("请选择转入转出账户")},
        {"shared transfer across books", BillKind::transfer, std::nullopt, 7, 9, 5,
         QStringLiteral("共享账本不支持跨账本转账")},
        {"expense without a type", BillKind::expense, std::nullopt, 7, std::nullopt, 1,
         QStringLiteral("请选择账单分类")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter keeps toasts for the whole test, so they are cleared to let each case
        // check for exactly one message.
        toasts.messages.clear();
        RecycleBillEditPage page(std::nullopt);
        BillBean bill = page.form().formBill.get();
        bill.income = c.income;
        bill.tid = c.tid;
        bill.cid = c.cid;
        bill.toCid = c.toCid;
        bill.bid = c.bid;
        // Replacing the whole bill stands in for the user's choices in the form, including
        // combinations its rows might not offer.
        page.form().formBill.replace(bill);
        EXPECT_FALSE(awaitTask(page.onSaveBtn()));
        EXPECT_EQ(toasts.messages, QStringList {c.message});
        // The table is never cleared between cases, so this also holds that the earlier cases
        // wrote nothing.
        EXPECT_TRUE(storedRecords().isEmpty());
        EXPECT_FALSE(toasts.loading);
        // The form shows what the user chose, not the attempt's clean-up.
        EXPECT_EQ(page.form().formBill.get().tid, c.tid);
        EXPECT_EQ(page.form().formBill.get().bid, c.bid);
    }
}

TEST_F(RecycleBillTest, FailingWriteHidesTheIndicatorSaysSoAndKeepsThePage)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 6, 13)));
    // Dropped after the page is built, so that only the save meets the missing table. The form
    // passes its checks and the failure comes from the write itself.
    sql().execute(QStringLiteral("DROP TABLE recycle_bill"));
    EXPECT_FALSE(awaitTask(page.onSaveBtn()));
    EXPECT_FALSE(toasts.loading);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("保存失败")});
    EXPECT_EQ(page.form().formBill.get().tid, std::optional<qint64>(20));
    // A failed write must not leave the page believing it edits a stored record, or trying again
    // would no longer be the save of a new one.
    EXPECT_TRUE(page.isNew());
}

TEST_F(RecycleBillTest, PrepareNormalisesTheTemplate)
{
    // prepare() changes this record in place, and the same one goes through all three calls. The
    // later calls therefore also show that values left by the earlier bill are replaced or
    // cleared.
    RecycleBillBean record;
    record.state = 1;
    BillBean transfer;
    transfer.income = BillKind::transfer;
    transfer.cid = 7;
    transfer.toCid = 8;
    transfer.contact = 3;
    transfer.merchantId = 4;
    // An empty return means the bill was accepted. The transfer came without type, book or amount
    // and gets 497, 1 and 0.0, loses contact and merchant, and the record's state goes from 1 back
    // to 0.
    EXPECT_EQ(RecycleBillSave::prepare(record, transfer, QStringLiteral("rent")), std::nullopt);
    EXPECT_EQ(record.bill.tid, std::optional<qint64>(497));
    EXPECT_EQ(record.bill.bid, std::optional<qint64>(1));
    EXPECT_EQ(record.bill.amount, std::optional<double>(0.0));
    EXPECT_EQ(record.bill.contact, std::nullopt);
    EXPECT_EQ(record.bill.merchantId, std::nullopt);
    EXPECT_EQ(record.bill.remark, std::optional<QString>(QStringLiteral("rent")));
    EXPECT_EQ(record.state, 0);

    BillBean income;
    income.income = BillKind::income;
    income.tid = 21;
    income.bid = 3;
    income.toCid = 8;
    income.excludeBudget = true;
    income.amount = 5.0;
    income.contact = 3;
    // An income has no receiving account and no place in a budget, so both fields are emptied. In
    // a local book the contact stays, and a book or amount that is already set is left alone.
    EXPECT_EQ(RecycleBillSave::prepare(record, income, QString()), std::nullopt);
    EXPECT_EQ(record.bill.toCid, std::nullopt);
    EXPECT_EQ(record.bill.excludeBudget, std::nullopt);
    EXPECT_EQ(record.bill.contact, std::optional<qint64>(3));
    EXPECT_EQ(record.bill.bid, std::optional<qint64>(3));
    EXPECT_EQ(record.bill.amount, std::optional<double>(5.0));

    // Copied from the bill as it was entered, not from the prepared one, so excludeBudget is still
    // true here. An expense keeps that flag, while a bill of a shared book loses its contact and
    // merchant.
    BillBean sharedExpense = income;
    sharedExpense.income = BillKind::expense;
    sharedExpense.tid = 20;
    sharedExpense.bid = 5;
    sharedExpense.sBid = QStringLiteral("S5");
    sharedExpense.merchantId = 4;
    EXPECT_EQ(RecycleBillSave::prepare(record, sharedExpense, QString()), std::nullopt);
    EXPECT_EQ(record.bill.contact, std::nullopt);
    EXPECT_EQ(record.bill.merchantId, std::nullopt);
    EXPECT_EQ(record.bill.excludeBudget, std::optional<bool>(true));
}

// ---- the editor's rows ----

TEST_F(RecycleBillTest, NewRecordStartsDailyTodayInALocalBook)
{
    // The time of 15:30 is there on purpose: the start date below is expected at midnight, so it
    // shows that the editor drops the time of day.
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15, 30));
    const struct
    {
        qint64 current;
        // The book the new record starts in. Local book 3 is taken as it is, while 0, which is no
        // book, and the shared book 5 both fall back to book 1.
        qint64 expected;
    } cases[] = {{0, 1}, {5, 1}, {3, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        // Set before the page is built, because the new record has its book as soon as the
        // constructor is done.
        DataCenter::instance().currentBookId().set(c.current);
        RecycleBillEditPage page(std::nullopt);
        EXPECT_TRUE(page.isNew());
        EXPECT_EQ(page.record().bill.bid, std::optional<qint64>(c.expected));
        EXPECT_EQ(page.record().bill.income, BillKind::expense);
        EXPECT_EQ(page.record().startDate, std::optional<QDateTime>(recycleTestAt(2024, 6, 20)));
        EXPECT_EQ(page.record().date, (RecycleDate {RecycleUnit::day, {1}}));
        EXPECT_EQ(page.title(), QStringLiteral("添加周期记账"));
    }
}

TEST_F(RecycleBillTest, DateRowsRefuseCrossedDatesAndDismissingTheEndClearsIt)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 6, 10)));
    // The end is one day before the start of 10 June. A refused date returns false, shows its
    // toast and leaves the record as it was.
    EXPECT_FALSE(page.setEndDate(recycleTestAt(2024, 6, 9)));
    // value() gives an empty string when no toast came, so a missing message fails the comparison
    // and doesn't run past the end of the list.
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("结束日期不能早于开始日期"));
    EXPECT_EQ(page.record().endDate, std::nullopt);
    EXPECT_TRUE(page.setEndDate(recycleTestAt(2024, 6, 30)));
    // The same rule from the other side: with the end now on 30 June, a start on 1 July is refused
    // and the 10th stays.
    EXPECT_FALSE(page.setStartDate(recycleTestAt(2024, 7, 1)));
    EXPECT_EQ(toasts.messages.value(1), QStringLiteral("开始日期不能晚于结束日期"));
    EXPECT_EQ(page.record().startDate, std::optional<QDateTime>(recycleTestAt(2024, 6, 10)));
    // An empty end is a valid choice that means the record never ends, so it is accepted and not
    // treated as a cancelled change.
    EXPECT_TRUE(page.setEndDate(std::nullopt));
    EXPECT_EQ(page.endDateText(), QStringLiteral("不填表示永不结束"));
    // An empty name is stored as no name at all, which lets the card fall back to the name of the
    // bill's type.
    page.setName(QString());
    EXPECT_EQ(page.record().name, std::nullopt);
}

TEST_F(RecycleBillTest, StartDateShowsItsTimeOnlyOffWholeDays)
{
    // Whether the time shows depends on UTC days, so the zone must be fixed before the dates below
    // are made. At eight hours ahead, local midnight on 5 March is 16:00 UTC the day before and
    // shows its time, while 08:00 local is a UTC midnight and does not.
    const ScopedTimeZone zone("Asia/Shanghai");
    // UTC midnight is 08:00 here: whole days since the epoch, so no time.
    const QDateTime utcMidnight = QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC).toLocalTime();
    EXPECT_FALSE(RecycleBillFigures::startDateShowsHours(utcMidnight));
    EXPECT_TRUE(RecycleBillFigures::startDateShowsHours(recycleTestAt(2024, 3, 5)));
    EXPECT_TRUE(RecycleBillFigures::startDateShowsHours(recycleTestAt(2024, 3, 5, 9, 15)));
    RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 3, 5, 9, 15)));
    EXPECT_TRUE(page.startDateText().contains(QStringLiteral("09:15"))) << page.startDateText().toStdString();
    page.setStartDate(utcMidnight);
    EXPECT_FALSE(page.startDateText().contains(QStringLiteral("08:00"))) << page.startDateText().toStdString();
}

// ---- the lists and cards ----

TEST(RecycleBillFigures, ColumnsFollowTheWidth)
{
    // The gaps between columns are 10 wide and are taken off before dividing: 900 gives (900 - 10)
    // / 2 = 445 and 1000 gives (1000 - 20) / 3. The pair 899 and 900 pins the exact width at which
    // the second column appears.
    const struct
    {
        double width;
        int columns;
        double cardWidth;
    } cases[] = {{899, 1, 899}, {900, 2, 445}, {1000, 3, (1000 - 20) / 3.0}, {4000, 6, (4000 - 50) / 6.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(RecycleBillFigures::columnCount(c.width), c.columns);
        EXPECT_DOUBLE_EQ(RecycleBillFigures::cardWidth(c.width, c.columns), c.cardWidth);
    }
}

// A plain card of the flow tests: 60 high, taking the focus, named by its
// position.
QWidget *recycleTestCard(int index)
{
    auto *card = new QWidget;
    // With the flow's gap of 10 a row takes 70 pixels, and the heights, scroll ranges and built
    // counts expected below are worked out from that.
    card->setMinimumHeight(60);
    card->setFocusPolicy(Qt::StrongFocus);
    card->setObjectName(QString::number(index));
    return card;
}

TEST_F(RecycleBillTest, CardFlowLaysCardsOutInColumns)
{
    RecycleCardFlow flow;
    flow.setItems(nullptr, 5, &recycleTestCard, nullptr);
    flow.resize(1000, 400);
    flow.show();
    // The columns are laid out while events are handled, so positions read before this would not
    // be settled.
    QApplication::processEvents();
    // Without a scroll area every card is built.
    ASSERT_EQ(flow.builtCount(), 5);
    const auto card = [&](int index) { return flow.builtCard(index); };
    EXPECT_EQ(flow.columns(), 3);
    EXPECT_EQ(card(1)->y(), card(0)->y());
    EXPECT_GT(card(3)->y(), card(0)->y());
    // (1000 - 20) / 3 is 326.67, but widgets have whole-pixel sizes, hence the tolerance of one.
    EXPECT_NEAR(card(0)->width(), 326, 1);
    // Five cards in three columns make two rows and one gap, 130 in all. In one column the same
    // cards need five rows and four gaps, 340.
    EXPECT_EQ(flow.heightForWidth(1000), 60 + 10 + 60);
    flow.resize(899, 400);
    QApplication::processEvents();
    EXPECT_EQ(flow.columns(), 1);
    EXPECT_GT(card(1)->y(), card(0)->y());
    EXPECT_EQ(flow.heightForWidth(899), 5 * 60 + 4 * 10);
}

TEST_F(RecycleBillTest, CardFlowBuildsOnlyTheRowsNearTheViewAndTabsThroughTheWholeList)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *flow = new RecycleCardFlow;
    column->addWidget(flow);
    column->addStretch(1);
    area.setWidget(body);
    // Given before the items, because a flow without a scroll area builds all its cards, which
    // would be a thousand here.
    flow->setScrollArea(&area);
    int builds = 0;
    flow->setItems(
        nullptr, 1000,
        [&](int index) {
            // Counts constructions, not living cards, so a card that is dropped and built again
            // counts twice.
            ++builds;
            return recycleTestCard(index);
        },
        nullptr);
    area.resize(1000, 400);
    area.show();
    // Qt gives the keyboard focus only to widgets of the active window, and the Tab steps below
    // depend on it.
    QApplication::setActiveWindow(&area);
    QScrollBar *bar = area.verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return flow->builtCount() > 0; }));
    drainEvents();
    // 334 rows of 60 and their gaps.
    EXPECT_EQ(bar->maximum(), 334 * 60 + 333 * 10 - area.viewport()->height());
    // The view and 200 pixels below it: 9 rows of 3.
    EXPECT_EQ(flow->builtCount(), 27);
    EXPECT_TRUE(flow->builtCard(0));
    EXPECT_FALSE(flow->builtCard(999));

    // Far from the view, only the card holding the focus stays.
    flow->builtCard(1)->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == flow->builtCard(1); }));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(processEventsUntil([&] { return flow->builtCard(999) != nullptr; }));
    EXPECT_FALSE(flow->builtCard(0));
    // Destroying the card that holds the focus would lose the user's place in the list, so it
    // outlives its row.
    EXPECT_TRUE(flow->builtCard(1));
    // A loose limit, since rows on either side of the view may be built. It would fail if the jump
    // built the rows it passed over.
    EXPECT_LE(flow->builtCount(), 60);

    // Tab walks the list in order, building and scrolling as it goes.
    bar->setValue(0);
    ASSERT_TRUE(processEventsUntil([&] { return flow->builtCard(0) != nullptr; }));
    flow->builtCard(0)->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == flow->builtCard(0); }));
    // The target is looked up again at every step, because the focus moves on and the card that
    // had it may be gone by then.
    for (int step = 0; step < 40; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    // Forty steps from card 0 lead to card 40 in row 13, whose top is at 13 * 70 = 910. That is
    // far below the first view, so the list must have built and scrolled to it, without skipping a
    // card.
    EXPECT_EQ(focused->objectName(), QStringLiteral("40"));
    const QRect inView(focused->mapTo(area.viewport(), QPoint(0, 0)), focused->size());
    // The card must be in view as a whole; scrolling until just its edge shows is not enough.
    EXPECT_TRUE(area.viewport()->rect().contains(inView));
    QTest::keyClick(focused, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("39"));
    // Far from the start now, so its first rows were dropped again.
    EXPECT_FALSE(flow->builtCard(0));
    // Even with the jump to the end, the way back and the Tab walk, this stays far below one
    // construction for each of the 1000 cards.
    EXPECT_LT(builds, 200);
}

TEST_F(RecycleBillTest, ReorderWritesSortByPosition)
{
    QList<RecycleBillBean> records;
    for (const char *name : {"a", "b", "c"}) {
        RecycleBillBean record = dailyExpense(recycleTestAt(2030, 1, 1));
        record.name = QString::fromLatin1(name);
        // The same value for all three, so the order read back can only come from storeOrder().
        // The start in 2030 keeps the records running.
        record.sort = 7;
        records.append(RecycleController::instance().updateRecycleBill(record));
    }
    EXPECT_TRUE(PeriodicCard::storeOrder({records[2], records[0], records[1]}));
    // Read through the controller's list of running records, so this checks the order the page
    // would show and not just the stored numbers.
    const QList<RecycleBillBean> listed = firstOf(*RecycleController::instance().recycleBillsAsStream(0));
    QStringList names;
    QList<qint64> sorts;
    for (const RecycleBillBean &record : listed) {
        names.append(record.name.value_or(QString()));
        // A record without a sort value turns into -1, which no position can be, so it fails the
        // comparison below.
        sorts.append(record.sort.value_or(-1));
    }
    EXPECT_EQ(names, (QStringList {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(sorts, (QList<qint64> {0, 1, 2}));

    QList<InstallmentBean> plans;
    for (int index = 0; index < 3; ++index) {
        // The amounts 100, 200 and 300 serve as names for the plans when their order is read back.
        InstallmentBean plan = InstallmentCalculator::from(0, 100.0 * (index + 1));
        plan.periods = 3;
        plan.sort = 9;
        plans.append(RecycleController::instance().updateInstallment(plan));
    }
    EXPECT_TRUE(InstallmentCard::storeOrder({plans[1], plans[2], plans[0]}));
    QList<double> amounts;
    QList<qint64> planSorts;
    for (const InstallmentBean &plan : RecycleController::instance().installmentsOfState(0)) {
        amounts.append(plan.amount);
        planSorts.append(plan.sort);
    }
    EXPECT_EQ(amounts, (QList<double> {200, 300, 100}));
    EXPECT_EQ(planSorts, (QList<qint64> {0, 1, 2}));
}

TEST_F(RecycleBillTest, DeleteKeepsOrRemovesTheGeneratedBillsAndSaysWhenItFails)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    for (const bool withBills : {false, true}) {
        SCOPED_TRACE(withBills);
        RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 6, 18)));
        ASSERT_TRUE(awaitTask(page.onSaveBtn()));
        // The record of the first round is deleted by the end of that round, so the last one is
        // the record just saved.
        const RecycleBillBean saved = storedRecords().last();
        ASSERT_EQ(billsOf(saved.rbid), 3);
        EXPECT_TRUE(PeriodicCard::deleteRecord(saved, withBills));
        // The bills are counted by the deleted record's rbid: without the option its three bills
        // of the 18th to the 20th stay in the book, with it they go too.
        EXPECT_EQ(billsOf(saved.rbid), withBills ? 0 : 3);
        EXPECT_FALSE(storedRecord(*saved.rbid));
    }
    RecycleBillBean kept = RecycleController::instance().updateRecycleBill(dailyExpense(recycleTestAt(2030, 1, 1)));
    toasts.messages.clear();
    // Makes the removal of the bills fail while the record's own table is intact. The record must
    // then stay as well, so a delete that fails halfway doesn't leave bills behind without their
    // record.
    sql().execute(QStringLiteral("DROP TABLE bill_record"));
    EXPECT_FALSE(PeriodicCard::deleteRecord(kept, true));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("删除失败")});
    EXPECT_TRUE(storedRecord(*kept.rbid));
}

TEST_F(RecycleBillTest, PeriodicContentNamesTheTypeAndCountsItsBillsLive)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 6, 19)));
    ASSERT_TRUE(awaitTask(page.onSaveBtn()));
    const RecycleBillBean saved = storedRecords().last();
    // Declared before the content that is handed its address, so it is destroyed after it.
    RecycleGeneratedCounts counts;
    PeriodicContent content(saved, &counts);
    // The record was saved without a name, so the card takes the name of type 20.
    EXPECT_EQ(content.findChild<QLabel *>(QStringLiteral("periodicName"))->text(), QStringLiteral("餐饮"));
    ASSERT_TRUE(processEventsUntil([&] { return content.generatedCount() == 2; }));
    EXPECT_EQ(content.countLabel()->text(), PeriodicContent::generatedText(2));
    BillBean extra = saved.bill.copy();
    // The link to the record is what makes this copied bill count. The figure then goes from 2 to
    // 3 on the same card, with no reload asked for by the test.
    extra.rbid = saved.rbid;
    extra.billTime = recycleTestAt(2024, 6, 20, 12);
    BillController::instance().createOrUpdateBill(extra);
    EXPECT_TRUE(processEventsUntil([&] { return content.generatedCount() == 3; }));
}

TEST_F(RecycleBillTest, SwipeCellTakesTheDeleteAndEditKeysAndTheHoverButtons)
{
    QStringList ran;
    SwipeActionCell cell(
        new QLabel(QStringLiteral("row")),
        {{AppIcon::deleteOutline, Qt::red, QStringLiteral("删除"), [&] { ran.append(QStringLiteral("delete")); }},
         {AppIcon::edit, Qt::blue, QStringLiteral("编辑"), [&] { ran.append(QStringLiteral("edit")); }},
         {AppIcon::sort, Qt::gray, QStringLiteral("排序"), [&] { ran.append(QStringLiteral("sort")); }}},
        [&] { ran.append(QStringLiteral("tap")); }, {});
    cell.resize(300, 80);
    cell.show();
    // The keys work while the buttons are hidden. Delete runs the delete action, Return the edit
    // action and not the tap, and Space the tap, so a keyboard user reaches each of them without
    // sliding the row.
    QTest::keyClick(&cell, Qt::Key_Delete);
    QTest::keyClick(&cell, Qt::Key_Return);
    QTest::keyClick(&cell, Qt::Key_Space);
    cell.setActionsShown(true);
    ASSERT_EQ(cell.actionButtons().size(), 3);
    QTest::mouseClick(cell.actionButtons()[2], Qt::LeftButton);
    EXPECT_EQ(ran, (QStringList {QStringLiteral("delete"), QStringLiteral("edit"), QStringLiteral("tap"),
                                 QStringLiteral("sort")}));
    // Every action closes the row first.
    EXPECT_FALSE(cell.actionsShown());
}

TEST_F(RecycleBillTest, OneGroupedCountGivesEveryRecordItsOwnFigure)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    QList<RecycleBillBean> saved;
    // The starts are out of order so that each record has a figure of its own: with now on the
    // 20th they give 3, 6 and 1 bills. Equal or sorted figures could hide a mix-up between
    // records.
    for (const int day : {18, 15, 20}) {
        RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 6, day)));
        ASSERT_TRUE(awaitTask(page.onSaveBtn()));
        saved.append(storedRecords().last());
    }
    const RecycleBillBean idle = RecycleController::instance().updateRecycleBill(dailyExpense(recycleTestAt(2030, 1, 1)));
    // A bill of no record is counted for none.
    BillBean loose = saved[0].bill.copy();
    loose.billTime = recycleTestAt(2024, 6, 20, 9);
    BillController::instance().createOrUpdateBill(loose);
    // Counts one record with its own query, as a second opinion on the grouped read. A missing
    // result becomes -1, which can't match a real count.
    const auto direct = [](const RecycleBillBean &record) {
        BillWhereFilter where;
        where.rbid = record.rbid;
        return qint64(firstOf(*BillController::instance().queryAmount(where, BillSql::count)).value_or(-1));
    };

    RecycleGeneratedCounts counts;
    // The cards share the one counts object by address and, being declared after it, are destroyed
    // first.
    std::vector<std::unique_ptr<PeriodicContent>> cards;
    for (const RecycleBillBean &record : saved)
        cards.push_back(std::make_unique<PeriodicContent>(record, &counts));
    ASSERT_TRUE(processEventsUntil([&] { return counts.isLoaded(); }));
    const QList<qint64> expected {3, 6, 1};
    for (int index = 0; index < int(saved.size()); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(counts.countOf(saved[index].rbid), expected[index]);
        EXPECT_EQ(counts.countOf(saved[index].rbid), direct(saved[index]));
        EXPECT_EQ(cards[index]->countLabel()->text(), PeriodicContent::generatedText(expected[index]));
    }
    EXPECT_EQ(counts.countOf(idle.rbid), 0);
    // Asking for no record gives 0 even though a bill without a record exists, so such bills must
    // not be gathered under an empty id.
    EXPECT_EQ(counts.countOf(std::nullopt), 0);

    // One bill generated for the second record: one read, one figure moves.
    int reads = 0;
    // Connected after the first load, so only reads caused by the new bill are counted.
    QObject::connect(&counts, &RecycleGeneratedCounts::changed, &context, [&] { ++reads; });
    BillBean extra = saved[1].bill.copy();
    extra.rbid = saved[1].rbid;
    extra.billTime = recycleTestAt(2024, 6, 20, 12);
    BillController::instance().createOrUpdateBill(extra);
    ASSERT_TRUE(processEventsUntil([&] { return cards[1]->generatedCount() == 7; }));
    // Lets any further read happen before the check, otherwise a second one still waiting in the
    // queue would go unnoticed.
    drainEvents();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(counts.countOf(saved[1].rbid), direct(saved[1]));
    EXPECT_EQ(cards[0]->generatedCount(), 3);
    EXPECT_EQ(cards[2]->generatedCount(), 1);
    EXPECT_EQ(cards[1]->countLabel()->text(), PeriodicContent::generatedText(7));
}

TEST_F(RecycleBillTest, PeriodicTabBuildsTheCardsInViewWithTheirCounts)
{
    const ScopedFixedClock clock(recycleTestAt(2024, 6, 20, 15));
    RecycleBillEditPage page(dailyExpense(recycleTestAt(2024, 6, 18)));
    ASSERT_TRUE(awaitTask(page.onSaveBtn()));
    for (int index = 0; index < 35; ++index) {
        RecycleBillBean record = dailyExpense(recycleTestAt(2030, 1, 1));
        // The saved record has sort 0 and these follow with 1 to 35, so it is sure to be the first
        // card. It is also the one with bills to count, three of them from the 18th to the 20th.
        record.sort = index + 1;
        RecycleController::instance().updateRecycleBill(record);
    }
    PeriodicTab tab;
    tab.resize(1000, 600);
    tab.show();
    // The records and the cards don't have to arrive together, so the wait asks for both before a
    // card is touched.
    ASSERT_TRUE(processEventsUntil([&] { return tab.records().size() == 36 && tab.flow()->builtCard(0); }));
    EXPECT_LT(tab.flow()->builtCount(), 36);
    auto *first = tab.flow()->builtCard(0)->findChild<PeriodicContent *>();
    ASSERT_TRUE(first);
    ASSERT_TRUE(processEventsUntil([&] { return first->generatedCount() == 3; }));
    // A card built late keeps its actions.
    auto *cell = tab.flow()->builtCard(0)->findChild<SwipeActionCell *>();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->actionButtons().size(), 3);
}

// ---- installments ----

// 1,200 over 12 periods with 3 booked, last run on the 5th of May.
InstallmentBean recycleTestPlan(int paid, int periods = 12)
{
    // The amount is 100 for each period, so whatever the number of periods one instalment is 100
    // and the sums below can be read off directly.
    InstallmentBean plan = InstallmentCalculator::from(0, 100.0 * periods);
    plan.periods = periods;
    plan.date = recycleTestAt(2024, 1, 5);
    QStringList rids;
    for (int index = 1; index <= paid; ++index)
        rids.append(QString::number(index));
    // The booked bills are kept as a comma-separated list of ids: three paid periods give "1,2,3",
    // and none gives an empty text.
    plan.rids = rids.join(QLatin1Char(','));
    plan.paidAmount = 100.0 * paid;
    // The same for any number of paid periods, so the next due date is 5 June unless a test
    // changes it.
    plan.lastExcuteDate = recycleTestAt(2024, 5, 5);
    return plan;
}

TEST(RecycleBillFigures, InstallmentTotalsByDueMonth)
{
    const auto oneToOne = [](const QString &) { return 1.0; };
    InstallmentBean lastPeriod = recycleTestPlan(11);
    InstallmentBean startsNextMonth = recycleTestPlan(0);
    // With no last run the first due date is the plan's own start date, which the next two plans
    // move to either side of the test's now.
    startsNextMonth.lastExcuteDate.reset();
    startsNextMonth.date = recycleTestAt(2024, 7, 1);
    InstallmentBean startedThisMonth = startsNextMonth;
    startedThisMonth.date = recycleTestAt(2024, 6, 2);
    InstallmentBean dollars = recycleTestPlan(3);
    dollars.currency = QStringLiteral("USD");
    // The rate is units per base currency, so amounts are divided by it: 900 dollars at 0.5 become
    // 1800, and an instalment of 100 becomes 200.
    const auto halfPerBase = [](const QString &code) { return code == QStringLiteral("USD") ? 0.5 : 1.0; };
    // With 3 of 12 paid, 1200 - 300 = 900 is left. On 3 June the due date of the 5th is still
    // ahead, so June and July each owe 100. From the due moment itself on, that date no longer
    // counts and both months show 0. With 11 paid just one instalment is left, so July owes
    // nothing.
    const struct
    {
        const char *name;
        InstallmentBean plan;
        QDateTime now;
        RecycleBillFigures::RateOf rates;
        RecycleBillFigures::InstallmentTotals expected;
    } cases[] = {
        {"before the due day", recycleTestPlan(3), recycleTestAt(2024, 6, 3), oneToOne, {900, 100, 100}},
        {"at the due moment", recycleTestPlan(3), recycleTestAt(2024, 6, 5), oneToOne, {900, 0, 0}},
        {"after the due day", recycleTestPlan(3), recycleTestAt(2024, 6, 20), oneToOne, {900, 0, 0}},
        {"last period", lastPeriod, recycleTestAt(2024, 6, 3), oneToOne, {100, 100, 0}},
        {"starts next month", startsNextMonth, recycleTestAt(2024, 6, 20), oneToOne, {1200, 0, 100}},
        {"started earlier this month", startedThisMonth, recycleTestAt(2024, 6, 20), oneToOne, {1200, 0, 0}},
        {"another currency", dollars, recycleTestAt(2024, 6, 3), halfPerBase, {1800, 200, 200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecycleBillFigures::InstallmentTotals totals
            = RecycleBillFigures::installmentTotals({c.plan}, c.now, c.rates);
        EXPECT_DOUBLE_EQ(totals.totalDue, c.expected.totalDue);
        EXPECT_DOUBLE_EQ(totals.dueThisMonth, c.expected.dueThisMonth);
        EXPECT_DOUBLE_EQ(totals.dueNextMonth, c.expected.dueNextMonth);
    }
    // A due date on the next month's 1st at 00:00 belongs to next month.
    InstallmentBean onTheFirst = startsNextMonth;
    // One minute before the month changes, a plan due at the very start of July must fall under
    // next month and not under this one.
    const auto totals = RecycleBillFigures::installmentTotals({onTheFirst}, recycleTestAt(2024, 6, 30, 23, 59), oneToOne);
    EXPECT_DOUBLE_EQ(totals.dueThisMonth, 0);
    EXPECT_DOUBLE_EQ(totals.dueNextMonth, 100);
}

TEST(RecycleBillFigures, CardTexts)
{
    InstallmentBean mortgage = InstallmentCalculator::from(2);
    mortgage.amount = 1200000;
    // For type 2 this field holds the second loan's amount, and the text names it as such. For the
    // type 0 plan below the same field is shown as interest.
    mortgage.interest = 500000;
    EXPECT_EQ(RecycleBillFigures::installmentAmountText(mortgage), QStringLiteral("商业贷款 120万元, 公积金贷款 50万元"));
    mortgage.interest.reset();
    mortgage.amount = 1234500;
    // Large sums are given in units of ten thousand: 1234500 / 10000 = 123.45, while 1200000
    // becomes a plain 120 without decimals. With the second amount unset its part is left out
    // together with the comma.
    EXPECT_EQ(RecycleBillFigures::installmentAmountText(mortgage), QStringLiteral("商业贷款 123.45万元"));
    InstallmentBean consumer = InstallmentCalculator::from(0, 300.0);
    EXPECT_FALSE(RecycleBillFigures::installmentAmountText(consumer).contains(QStringLiteral(", ")));
    consumer.interest = 12;
    EXPECT_TRUE(RecycleBillFigures::installmentAmountText(consumer).contains(QStringLiteral(", 利息")));

    // At midnight the weekday is shown in place of the time, and at any other time of day the time
    // takes the place of the weekday.
    const QString midnight = RecycleBillFigures::periodDateText(recycleTestAt(2024, 3, 5), QStringLiteral("en"));
    EXPECT_EQ(midnight, QStringLiteral("2024-03-05 Tue"));
    EXPECT_EQ(RecycleBillFigures::periodDateText(recycleTestAt(2024, 3, 5, 8, 30), QStringLiteral("en")),
              QStringLiteral("2024-03-05 08:30"));
}

TEST(RecycleBillFigures, RepaymentStartsFromTheDebt)
{
    const struct
    {
        double balance;
        double amount;
        bool nothingOwed;
    } cases[] = {{-1234.5, 1234.5, false}, {250, 0, true}, {0, 0, true}, {-0.0000001, 0, true}};
    // A negative balance is a debt and turns into a positive amount to repay. Zero, a credit and a
    // debt as tiny as 0.0000001 all count as nothing owed, so a rounding remainder doesn't start a
    // repayment.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.balance);
        const RecycleBillFigures::RepaymentStart start = RecycleBillFigures::repaymentStart(c.balance);
        EXPECT_DOUBLE_EQ(start.amount, c.amount);
        EXPECT_EQ(start.nothingOwed, c.nothingOwed);
    }
}

TEST_F(RecycleBillTest, InstallmentContentShowsProgressOrTheRepaidTotal)
{
    InstallmentBean done = recycleTestPlan(12);
    done.interest = 60;
    // The state decides how the card looks, not the number of paid periods. The second plan below
    // has all 12 booked as well but is still shown as running.
    done.state = 1;
    InstallmentContent completed(done);
    EXPECT_EQ(completed.findChild<QLabel *>(QStringLiteral("installmentFigureLabel"))->text(),
              QStringLiteral("还款总额"));
    // The repaid total is the amount and the interest together, 1200 + 60.
    EXPECT_TRUE(completed.findChild<QLabel *>(QStringLiteral("installmentFigure"))->text().contains(QStringLiteral("1,260")));
    // A completed card has no such label at all, whereas a running one keeps it and leaves it
    // empty when no period is left.
    EXPECT_EQ(completed.findChild<QLabel *>(QStringLiteral("installmentNext")), nullptr);
    EXPECT_EQ(completed.findChild<QLabel *>(QStringLiteral("recycleStateBadge")), nullptr);

    InstallmentBean allBooked = recycleTestPlan(12);
    InstallmentContent running(allBooked);
    EXPECT_EQ(running.findChild<QLabel *>(QStringLiteral("installmentFigureLabel"))->text(),
              QStringLiteral("剩余待还"));
    EXPECT_TRUE(running.findChild<QLabel *>(QStringLiteral("installmentNext"))->text().isEmpty());
    EXPECT_EQ(running.findChild<QLabel *>(QStringLiteral("recycleStateBadge"))->text(), QStringLiteral("生效中"));
    EXPECT_EQ(running.findChild<QLabel *>(QStringLiteral("installmentPeriods"))->text(),
              QStringLiteral("分期数: 12 / 12 期"));
}

TEST_F(RecycleBillTest, AClickOnAnInstallmentCardOpensItsDetailAndOnlyADragSlidesItsActionsOut)
{
    DialogTestWindow window(QSize(900, 900));
    const QList<InstallmentBean> plans {recycleTestPlan(2), recycleTestPlan(5), recycleTestPlan(0)};
    QList<InstallmentCard *> cards;
    for (const InstallmentBean &plan : plans) {
        auto *card = new InstallmentCard(plan, plans);
        window.get()->layout()->addWidget(card);
        cards.append(card);
    }
    drainEvents();
    checkSwipeRowsTapOnClickAndOpenOnDrag(
        [&cards] {
            QList<SwipeActionCell *> cells;
            for (InstallmentCard *card : cards)
                cells.append(card->cell());
            return cells;
        },
        [&window] {
            ZyDialogRoute *opened = window.settledTop();
            // Worked out before Escape, because the dialog and the page inside it are gone once it
            // has closed.
            const bool detail = opened && opened->findChild<InstallmentDetailPage *>();
            if (opened)
                window.pressEscape();
            // The dialog must be fully gone before the helper goes on to the next row, or it would
            // still cover the cards.
            window.waitUntilClear();
            return detail;
        });
    // The cards are deleted while the window still exists, and each takes itself off its parent,
    // so the window doesn't delete them a second time.
    qDeleteAll(cards);
}

TEST_F(RecycleBillTest, AccountPageKeepsItsOwnPlansAndStartsRepaymentsFromTheDebt)
{
    for (const qint64 cid : {7, 8}) {
        InstallmentBean plan = InstallmentCalculator::from(0, 100.0, cid);
        plan.cid = cid;
        plan.periods = 2;
        RecycleController::instance().updateInstallment(plan);
    }
    // A completed plan of account 8, there to show that it has no effect on the page of account 7.
    InstallmentBean finished = InstallmentCalculator::from(0, 50.0, 8);
    finished.cid = 8;
    finished.periods = 1;
    finished.state = 1;
    RecycleController::instance().updateInstallment(finished);

    InstallmentTab tab(7, false);
    ASSERT_TRUE(processEventsUntil([&] { return tab.plans().size() == 1; }));
    EXPECT_EQ(tab.plans().first().cid, std::optional<qint64>(7));
    // Gives the query for completed plans time to deliver, so the check that follows doesn't pass
    // only because nothing had arrived yet.
    drainEvents();
    // Another account's completed plan brings no link here.
    EXPECT_FALSE(tab.hasCompleted());
    EXPECT_TRUE(tab.headerTexts().isEmpty());

    std::optional<InstallmentBean> opened;
    // Records the plan an edit page would start with, which lets the test check the values
    // startInstallment() hands over.
    InstallmentEditPage::setOpenObserver(
        [&](const InstallmentBean &plan, const std::optional<BillBean> &) { opened = plan; });
    CashBean debt = makeCash(7);
    debt.amount = -1234.5;
    CashInstallmentPage page(debt);
    awaitTask(page.startInstallment(1));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->type, 1);
    EXPECT_EQ(opened->cid, std::optional<qint64>(7));
    EXPECT_EQ(opened->templateBill.tid, std::optional<qint64>(498));
    // The balance of -1234.5 becomes the amount to repay, with its sign turned, and no toast
    // appears because there is a debt.
    EXPECT_DOUBLE_EQ(opened->amount, 1234.5);
    EXPECT_TRUE(toasts.messages.isEmpty());

    CashBean inCredit = makeCash(8);
    inCredit.amount = 20;
    CashInstallmentPage other(inCredit);
    awaitTask(other.startInstallment(1));
    // An account in credit still opens the editor, only with amount 0 and a notice. The value was
    // 1234.5 before, so the 0 also proves that the observer was called again.
    EXPECT_DOUBLE_EQ(opened->amount, 0);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("当前无需还款")});
    awaitTask(other.startInstallment(2));
    EXPECT_EQ(opened->type, 2);
    EXPECT_EQ(opened->cid, std::optional<qint64>(8));
    // Each kind of plan brings its own bill type: 498 for type 1 above and 496 for type 2.
    EXPECT_EQ(opened->templateBill.tid, std::optional<qint64>(496));
}

TEST_F(RecycleBillTest, InstallmentTabHeaderAndCompletedLink)
{
    InstallmentBean running = InstallmentCalculator::from(0, 600.0, 7);
    running.periods = 6;
    RecycleController::instance().updateInstallment(running);
    InstallmentBean finished = InstallmentCalculator::from(0, 50.0, 8);
    finished.periods = 1;
    finished.state = 1;
    RecycleController::instance().updateInstallment(finished);
    InstallmentTab tab(std::nullopt, true);
    // The completed plan is not among the listed ones but does switch the link on, so both queries
    // have to deliver before the header is read.
    ASSERT_TRUE(processEventsUntil([&] { return tab.plans().size() == 1 && tab.hasCompleted(); }));
    const QStringList header = tab.headerTexts();
    ASSERT_EQ(header.size(), 3);
    // Six unpaid instalments of 100. The completed plan's 50 must stay out of the sum, which would
    // otherwise read 650.
    EXPECT_TRUE(header[0].contains(QStringLiteral("600"))) << header[0].toStdString();
}

TEST_F(RecycleBillTest, QuickInstallmentEntrySwitchIsWrittenAtEachToggle)
{
    // With nothing written yet the entry counts as switched on.
    EXPECT_TRUE(InstallmentSettingPage::quickEntryEnabled());
    InstallmentSettingPage page;
    EXPECT_TRUE(awaitTask(page.setQuickEntry(false)));
    EXPECT_FALSE(InstallmentSettingPage::quickEntryEnabled());
    EXPECT_TRUE(awaitTask(page.setQuickEntry(true)));
    // Read straight from the store by its key, so this also holds the name under which the setting
    // is kept; under another name, a choice already stored would no longer be found.
    EXPECT_EQ(KVManager::instance().read<bool>(QStringLiteral("kv_quick_installment_entry")), std::optional<bool>(true));
}

TEST_F(RecycleBillTest, PeriodicTabLinksTheCompletedListOnlyWhenSomeEnded)
{
    {
        // This tab lives in its own scope and is gone before the ended record is stored, so the
        // next one is built fresh on a database that already has it.
        PeriodicTab tab;
        drainEvents();
        EXPECT_TRUE(tab.records().isEmpty());
        EXPECT_FALSE(tab.hasCompleted());
    }
    RecycleBillBean ended = dailyExpense(recycleTestAt(2030, 1, 1));
    ended.state = 1;
    RecycleController::instance().updateRecycleBill(ended);
    PeriodicTab tab;
    ASSERT_TRUE(processEventsUntil([&] { return tab.hasCompleted(); }));
    // The ended record turns the link on without joining the list, so a page with no running
    // records still leads to the completed ones.
    EXPECT_TRUE(tab.records().isEmpty());
    const auto *link = tab.findChild<RecycleCompletedLink *>();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isAvailable());
}

TEST_F(RecycleBillTest, MenuOpensOnlyOnTheInstallmentTabAndTabChangesCollapseIt)
{
    RecycleBillListPage page;
    page.resize(420, 700);
    page.show();
    // The page opens on the periodic tab, which has no settings of its own.
    EXPECT_FALSE(page.settingsButton()->isVisible());
    page.selectTab(1);
    EXPECT_TRUE(page.settingsButton()->isVisible());
    page.onMainButton();
    ASSERT_TRUE(processEventsUntil([&] { return page.isMenuExpanded(); }));
    page.selectTab(0);
    EXPECT_FALSE(page.settingsButton()->isVisible());
    // The menu closes with an animation, so the test waits until the bubble's value has come down
    // to 0 and not just for the flag.
    ASSERT_TRUE(processEventsUntil([&] { return !page.isMenuExpanded() && page.actionBubble()->value() == 0; }));
    page.selectTab(1);
    // Coming back to the tab must not bring back the menu that was open when it was left.
    EXPECT_FALSE(page.isMenuExpanded());
}

} // namespace RecycleBillTests
