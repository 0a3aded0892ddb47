// The daily receipt's controller on a real database: its settings in both
// stores, the bills its query takes for a period, and sharing the picture.
#include "features/functions/daily_bill/daily_bill_controller.h"

#include "common/app_folders.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/recording_toasts.h"
#include "support/scripted_save_dialog.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/user_file_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace DailyBillControllerTests {

// Seeds a fresh database and both settings stores, opens the controller on them and checks what it
// loads, stores, sums and saves. Tests write bills through store() and storeCombined(), get the
// controller from open(), change its observable values and read the summary or the stored text
// back. The controller, the stores and the managers are reached through singletons that outlive a
// single test, so SetUp resets what the tests rely on and TearDown takes the controller away while
// the database still exists. Settings are split: the view options go to KVManager, while the
// receipt's background, text colour and border go to KeyValueStore.
class DailyBillControllerTest : public FreshDatabaseTest
{
protected:
    // The base class comes first because the stores and managers set up after it need its
    // database. A test that adds its own setup should do so after this has run.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // Awaited so that the store is ready before a controller reads its settings from it.
        awaitTask(KVManager::instance().init());
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/receipt_store"));
        // The same store path is opened for each test, so values left by an earlier one are
        // removed here. Without this, the check that loading wrote no border key could fail on a
        // leftover.
        for (const char *key : {DailyBillController::kReceiptBgKey, DailyBillController::kReceiptTextColorKey,
                                DailyBillController::kReceiptBgBorderKey})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
        // The managers are singletons, so their lists are loaded again for this test before
        // types() is read below.
        BillTypeManager::instance().reload();
        BookManager::instance().reload();
        // Takes the first top-level category of income value 2. A missing parent counts as 0, and
        // the test on expenseTid keeps later matches from replacing the first.
        for (const BillTypeBean &type : BillTypeManager::instance().types()) {
            if (type.income == 2 && !type.fatherTid.value_or(0) && !expenseTid)
                expenseTid = *type.tid;
        }
        // A fatal failure here makes gtest skip the test body, so no test runs with category 0.
        // TearDown still runs.
        ASSERT_GT(expenseTid, 0);
        // The presenter keeps pointing at a member of this fixture, which is why TearDown clears
        // it before the fixture is destroyed.
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // The controller goes first, so that it can start no further writes once the wait below
        // begins.
        PageControllerRegistry::instance().remove<DailyBillController>();
        setToastPresenter(nullptr);
        // Writes already queued must finish before the base class takes the database down.
        awaitTask(KVManager::instance().waitForPendingWrites());
        FreshDatabaseTest::TearDown();
    }

    // The registry owns the controller. The reference is valid until remove<DailyBillController>()
    // is called, either by the test itself or by TearDown, so it must not be kept beyond that.
    DailyBillController &open(qint64 bookId = 1)
    {
        return PageControllerRegistry::instance().put(std::make_unique<DailyBillController>(bookId));
    }
    // Saves a plain bill in book 1 unless told otherwise and returns its id, which callers use to
    // link parts or to address the row in SQL.
    qint64 store(int kind, qint64 tid, double amount, const QDateTime &time, qint64 bid = 1)
    {
        BillBean bill;
        bill.bid = bid;
        bill.income = kind;
        bill.tid = tid;
        bill.amount = amount;
        bill.billTime = time;
        return saveBill(bill);
    }
    // A combined payment of 50 on `day` (its head of `tid`) with parts of 10
    // and 15 (of `partTid`).
    void storeCombined(qint64 tid, qint64 partTid, const QDate &day)
    {
        // The parts are saved before the head because saveCombined() takes their ids.
        const qint64 partA = store(BillKind::expense, partTid, 10, QDateTime(day, QTime(14, 0)));
        const qint64 partB = store(BillKind::expense, partTid, 15, QDateTime(day, QTime(14, 0)));
        BillBean head;
        head.bid = 1;
        head.income = BillKind::expense;
        head.tid = tid;
        head.amount = 50;
        head.billTime = QDateTime(day, QTime(14, 30));
        saveCombined(head, {partA, partB});
    }
    // Setting a value on the controller gives the caller nothing to await, so pending writes are
    // waited for before the read. Otherwise the old text could be seen. An empty optional means
    // that the key has no value.
    static std::optional<QString> stored(const char *key)
    {
        awaitTask(KVManager::instance().waitForPendingWrites());
        return KVManager::instance().read<QString>(QString::fromLatin1(key));
    }

    // Zero means that no category has been found yet; the search in SetUp depends on this start
    // value.
    qint64 expenseTid = 0;
    RecordingToasts toasts;
};

TEST_F(DailyBillControllerTest, DefaultsAndStoredSettingsLoadWithoutWritingBack)
{
    {
        // The inner scope ends the life of this reference together with the controller, which is
        // removed on its last line.
        DailyBillController &fresh = open();
        EXPECT_EQ(fresh.viewMode.get(), 0);
        EXPECT_FALSE(fresh.hideIncome.get());
        EXPECT_EQ(fresh.categoryType.get(), 0);
        EXPECT_EQ(fresh.sortType.get(), 1);
        EXPECT_FALSE(fresh.showEntrance.get());
        EXPECT_TRUE(fresh.receiptBg.get().isEmpty());
        // The colour is laid out as alpha, red, green, blue, so this is fully opaque black.
        EXPECT_EQ(fresh.receiptTextColor.get().rgba(), 0xFF000000);
        EXPECT_TRUE(fresh.receiptBgBorder.get());
        // Only the range is checked, not a particular number: the serial has at most six digits.
        EXPECT_GE(fresh.receiptSerial(), 0);
        EXPECT_LE(fresh.receiptSerial(), 999998);
        EXPECT_TRUE(receiptSlogans().contains(fresh.slogan()));
        // Loading wrote nothing.
        EXPECT_FALSE(stored(DailyBillController::kSortTypeKey));
        EXPECT_FALSE(stored(DailyBillController::kEntranceKey));
        EXPECT_FALSE(KeyValueStore::instance().hasData(QString::fromLatin1(DailyBillController::kReceiptBgBorderKey)));
        // Removed so that the second open() builds a new controller, which has to read the values
        // stored below.
        PageControllerRegistry::instance().remove<DailyBillController>();
    }
    awaitTask(KVManager::instance().write(QString::fromLatin1(DailyBillController::kViewModeKey), QStringLiteral("2")));
    // A text other than 1 is used on purpose: the flag must also load as true from "yes".
    awaitTask(
        KVManager::instance().write(QString::fromLatin1(DailyBillController::kHideIncomeKey), QStringLiteral("yes")));
    awaitTask(
        KVManager::instance().write(QString::fromLatin1(DailyBillController::kSortTypeKey), QStringLiteral("abc")));
    awaitTask(KVManager::instance().write(QString::fromLatin1(DailyBillController::kEntranceKey), QStringLiteral("1")));
    // Alpha 0x80 is 128 and red 0xFF is 255, hence QColor(255, 0, 0, 128) below. The number,
    // 2164195328, does not fit a signed 32-bit integer, so it is written as qint64.
    KeyValueStore::instance().write(QString::fromLatin1(DailyBillController::kReceiptTextColorKey), qint64(0x80FF0000));
    KeyValueStore::instance().write(QString::fromLatin1(DailyBillController::kReceiptBgBorderKey), false);
    DailyBillController &loaded = open();
    EXPECT_EQ(loaded.viewMode.get(), 2);
    EXPECT_TRUE(loaded.hideIncome.get());
    // A text that is no number counts as absent.
    EXPECT_EQ(loaded.sortType.get(), 1);
    EXPECT_TRUE(loaded.showEntrance.get());
    EXPECT_EQ(loaded.receiptTextColor.get(), QColor(255, 0, 0, 128));
    EXPECT_FALSE(loaded.receiptBgBorder.get());
    // Falling back to the default must not overwrite the unreadable text in the store.
    EXPECT_EQ(stored(DailyBillController::kSortTypeKey), QStringLiteral("abc"));
}

TEST_F(DailyBillControllerTest, ChangesAreStoredAndEmptyValuesRemoveTheirKeys)
{
    DailyBillController &c = open();
    c.showEntrance.set(true);
    // Flags are kept as the texts 1 and 0. Switching one off stores 0 and does not remove the key.
    EXPECT_EQ(stored(DailyBillController::kEntranceKey), QStringLiteral("1"));
    c.showEntrance.set(false);
    EXPECT_EQ(stored(DailyBillController::kEntranceKey), QStringLiteral("0"));
    c.hideIncome.set(true);
    c.categoryType.set(2);
    c.sortType.set(0);
    EXPECT_EQ(stored(DailyBillController::kHideIncomeKey), QStringLiteral("1"));
    EXPECT_EQ(stored(DailyBillController::kCategoryTypeKey), QStringLiteral("2"));
    EXPECT_EQ(stored(DailyBillController::kSortTypeKey), QStringLiteral("0"));

    KeyValueStore &device = KeyValueStore::instance();
    const QString colorKey = QString::fromLatin1(DailyBillController::kReceiptTextColorKey);
    c.receiptTextColor.set(QColor(0, 0, 255));
    // Opaque blue is 0xFF0000FF, or 4278190335, so it has to be read back as a 64-bit number.
    EXPECT_EQ(device.read(colorKey).get<qint64>(), qint64(0xFF0000FF));
    // Opaque black is the default text colour, and choosing it clears the key instead of storing
    // the number.
    c.receiptTextColor.set(QColor(Qt::black));
    EXPECT_FALSE(device.hasData(colorKey));
    const QString bgKey = QString::fromLatin1(DailyBillController::kReceiptBgKey);
    c.receiptBg.set(QStringLiteral("https://example.invalid/paper.png"));
    EXPECT_EQ(device.readString(bgKey), QStringLiteral("https://example.invalid/paper.png"));
    c.receiptBg.set(QString());
    EXPECT_FALSE(device.hasData(bgKey));
    // The border defaults to true, so false has to be stored to survive the next load.
    c.receiptBgBorder.set(false);
    EXPECT_FALSE(device.read(QString::fromLatin1(DailyBillController::kReceiptBgBorderKey)).get<bool>());
}

TEST_F(DailyBillControllerTest, AUnitChangeAlignsTheDateAndStepsReload)
{
    DailyBillController &c = open();
    // This is a Thursday afternoon, so aligning has to change both the day and the time.
    c.selectedDate.set(QDateTime(QDate(2024, 3, 14), QTime(16, 45)));
    c.viewMode.set(ReceiptUnit::week);
    EXPECT_EQ(stored(DailyBillController::kViewModeKey), QStringLiteral("1"));
    // The week starts on Monday, which puts 14 March 2024 back to 11 March at midnight.
    EXPECT_EQ(c.selectedDate.get(), QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
    // Despite its name the step follows the unit in use: in the week view it moves seven days,
    // from 11 to 18 March.
    c.switchToNextDay();
    EXPECT_EQ(c.selectedDate.get(), QDateTime(QDate(2024, 3, 18), QTime(0, 0)));
    EXPECT_TRUE(c.isShaking.get());
    // The flag falls back later through the event loop, so events have to be processed before it
    // can be seen to clear.
    processEventsUntil([&] { return !c.isShaking.get(); });
    c.viewMode.set(ReceiptUnit::year);
    EXPECT_EQ(c.selectedDate.get(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // No loadDailySummary() is called in this test: the unit change itself must have refreshed the
    // summary. A year's receipt number is just the year.
    EXPECT_EQ(c.summary.get().receiptNo, QStringLiteral("2024"));
    c.switchToPreviousDay();
    EXPECT_EQ(c.summary.get().receiptNo, QStringLiteral("2023"));
}

// The amounts differ widely, so a bill wrongly taken or missed shows in the total: 1000, 2000, 300
// and 999 belong to bills that must stay out.
TEST_F(DailyBillControllerTest, TheQueryTakesThePeriodsBillsOnly)
{
    const QDate day(2024, 3, 12);
    store(BillKind::expense, expenseTid, 12, QDateTime(day, QTime(9, 0)));
    // The last millisecond of the day is the day's.
    store(BillKind::expense, expenseTid, 3, QDateTime(day, QTime(23, 59, 59, 999)));
    // Midnight already belongs to the next day, so the period's end leaves this bill out, just as
    // its start leaves out the one a millisecond before the day begins.
    store(BillKind::expense, expenseTid, 1000, QDateTime(day.addDays(1), QTime(0, 0)));
    store(BillKind::expense, expenseTid, 2000, QDateTime(day.addDays(-1), QTime(23, 59, 59, 999)));
    store(BillKind::transfer, 497, 300, QDateTime(day, QTime(10, 0)));
    // The last argument puts this bill in book 2, so it is left out until the controller is
    // switched to all books.
    store(BillKind::expense, expenseTid, 50, QDateTime(day, QTime(11, 0)), 2);
    BillBean uncounted;
    uncounted.bid = 1;
    uncounted.income = BillKind::expense;
    uncounted.tid = expenseTid;
    uncounted.amount = 999;
    uncounted.billTime = QDateTime(day, QTime(12, 0));
    // This flag alone keeps the 999 out; date, book and category would all let it in.
    uncounted.noStatistics = true;
    saveBill(uncounted);
    // A refund lowers its bill and is not listed itself.
    BillBean origin;
    origin.bid = 1;
    origin.income = BillKind::expense;
    origin.tid = expenseTid;
    origin.amount = 20;
    origin.billTime = QDateTime(day, QTime(13, 0));
    // Copying the bill gives the refund the same book and time, so the date or the book cannot be
    // what keeps it off the list.
    BillBean refund = origin;
    refund.income = BillKind::income;
    refund.tid = SystemTid::refund;
    refund.amount = 5;
    saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
    // A combined payment counts once with its parts.
    storeCombined(expenseTid, expenseTid, day);

    DailyBillController &c = open(1);
    c.selectedDate.set(QDateTime(day, QTime(8, 0)));
    c.loadDailySummary();
    // The four are the bills of 12 and 3, the refunded one and the combined payment. The refund is
    // of the income kind, yet income must stay 0 because its 5 comes off the 20.
    const DailySummary &summary = c.summary.get();
    // 12 + 3 + (20 - 5) + (50 + 10 + 15).
    EXPECT_EQ(summary.billCount, 4);
    EXPECT_DOUBLE_EQ(summary.totalExpense, 105);
    EXPECT_DOUBLE_EQ(summary.totalIncome, 0);

    // All books: the other book's bill joins.
    c.bookId.set(0);
    c.loadDailySummary();
    // The 50 from book 2 brings the total from 105 to 155 and the count from 4 to 5.
    EXPECT_EQ(c.summary.get().billCount, 5);
    EXPECT_DOUBLE_EQ(c.summary.get().totalExpense, 155);
    EXPECT_EQ(c.selectedBook().name, QStringLiteral("总账本"));
}

// The receipt of a year as the page reads it (the bills taken together by
// category in one pass, the combined payments and refunded bills one by one)
// against the receipt of every bill loaded whole, for each way of naming and
// sorting the categories, with income shown and hidden: a seeded year of
// bills in top-level and sub-categories of both kinds, equal counts (ties of
// the sort by count keep the order the bills give), refunds, combined
// payments, money that cannot be read, bills of another book and the year's
// first and last millisecond, with the next year's first bill left out.
TEST_F(DailyBillControllerTest, AYearsReceiptReadTogetherIsThatOfItsBillsOneByOne)
{
    // Top-level categories of both kinds first, then sub-categories.
    QList<BillTypeBean> types;
    QList<BillTypeBean> subs;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (type.income != BillKind::expense && type.income != BillKind::income)
            continue;
        // Once six sub-categories are held, further ones fail this test and the next as well, so
        // none ends up among the top-level categories.
        if (type.fatherTid.value_or(0) > 0 && subs.size() < 6)
            subs.append(type);
        else if (type.fatherTid.value_or(0) <= 0 && types.size() < 10)
            types.append(type);
    }
    // Positions 0 to 5 are used by number below. Since the sub-categories are appended afterwards,
    // those six are top-level.
    ASSERT_GE(types.size(), 6);
    ASSERT_FALSE(subs.isEmpty());
    types.append(subs);
    const int year = 2024;
    // A fixed seed gives the same bills on each run, so a failure can be repeated.
    quint32 seed = 7;
    // A small generator returning 0 to below - 1. The unsigned product wraps at 32 bits, and the
    // shift drops the low bits, which vary least. From seed 7 the state becomes 3429651764,
    // shifted to 13397077, and with below = 16 the result is 5.
    const auto next = [&seed](quint32 below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int i = 0; i < 400; ++i) {
        const BillTypeBean &type = types.at(qsizetype(next(quint32(types.size()))));
        // 2024 is a leap year, so offsets 0 to 365 reach from 1 January to 31 December without
        // leaving it.
        const QDateTime time(QDate(year, 1, 1).addDays(next(366)), QTime(int(next(24)), int(next(60))));
        // Amounts run from 0.01 to 1000.00 and are never zero. The last argument spreads the bills
        // over books 1 and 2.
        store(type.income.value_or(BillKind::expense), *type.tid, double(next(100000)) / 100 + 0.01, time,
              1 + qint64(next(2)));
    }
    // Two categories with the same count, met in a known order.
    store(BillKind::expense, *types.at(0).tid, 5, QDateTime(QDate(year, 12, 31), QTime(23, 59, 59, 999)));
    store(BillKind::expense, *types.at(1).tid, 6, QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    store(BillKind::expense, *types.at(0).tid, 9999, QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
    // The amount field of a bill holds a number, so a normal row is saved first and its text is
    // then put in place by SQL.
    const qint64 unreadable = store(BillKind::expense, *types.at(2).tid, 1, QDateTime(QDate(year, 6, 1), QTime(9, 0)));
    dbInstance().database().execute(QStringLiteral("UPDATE bill_record SET amount = '12abc' WHERE rid = ?1"),
                                    {unreadable});
    // Each of the categories 3, 4 and 5 gets two refunded bills, one a month from March to August.
    // The refund grows with the bill, from 40 and 5.5 to 45 and 10.5, so 34.5 is left each time.
    for (int i = 0; i < 6; ++i) {
        BillBean origin;
        origin.bid = 1;
        origin.income = BillKind::expense;
        origin.tid = types.at(3 + i % 3).tid;
        origin.amount = 40 + i;
        origin.billTime = QDateTime(QDate(year, 3 + i, 9), QTime(13, 0));
        BillBean refund = origin;
        refund.income = BillKind::income;
        refund.tid = SystemTid::refund;
        refund.amount = 5.5 + i;
        saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
    }
    // The head and its parts are in different categories, so the two ways of reading must also
    // agree on where a combined payment's money is counted.
    storeCombined(*types.at(5).tid, *types.at(4).tid, QDate(year, 8, 2));

    // Book 0 stands for all books, matching the query below, which sets no book.
    DailyBillController &c = open(0);
    c.viewMode.set(ReceiptUnit::year);
    c.selectedDate.set(QDateTime(QDate(year, 5, 5), QTime(8, 0)));
    // The expected side takes its bounds from the controller's own date, so both sides cover the
    // same year. Any date within it would do.
    const ReceiptPeriod period = ReceiptPeriods::periodOf(c.selectedDate.get(), ReceiptUnit::year);
    BillQuery query;
    query.where.begin = period.start;
    query.where.end = period.end;
    query.where.noStatistics = false;
    // Parts and refunds are kept from appearing as rows of their own, as they belong to the bill
    // they are linked to.
    query.where.excludeSubCombine = true;
    query.excludeRefund = true;
    query.loadAll = true;
    const QList<BillBean> bills = BillController::instance().queryBills(query);
    // The loop alone seeds 400 bills, so this also needs some of those added after it and rules
    // out comparing two nearly empty receipts.
    ASSERT_GT(bills.size(), 400);
    // Two settings for income, three namings and three sort orders make 18 receipts, compared
    // against the same list of bills.
    for (const bool hide : {false, true}) {
        for (const int naming : {0, 1, 2}) {
            for (const int sorting : {0, 1, 2}) {
                c.hideIncome.set(hide);
                c.categoryType.set(naming);
                c.sortType.set(sorting);
                // Loaded explicitly after the three settings, so that the summary read next
                // reflects their final combination.
                c.loadDailySummary();
                const DailySummary &read = c.summary.get();
                const DailySummary expected
                    = DailySummary::fromBills(bills, c.selectedDate.get(), hide, naming, sorting, ReceiptUnit::year);
                // Added to each message, since the same checks run for many combinations and a
                // failure would not tell which one it was.
                const std::string name = "hide " + std::to_string(hide) + ", naming " + std::to_string(naming)
                    + ", sorting " + std::to_string(sorting);
                EXPECT_EQ(read.billCount, expected.billCount) << name;
                EXPECT_EQ(read.leftOut, expected.leftOut) << name;
                // Pins the value as well: the line above would also pass if both sides missed the
                // unreadable bill. It is an expense, so hiding income does not change the count.
                EXPECT_EQ(read.leftOut, 1) << name;
                // The two sides may add the amounts in a different order, and sums of doubles then
                // differ in their last digits.
                EXPECT_NEAR(read.totalExpense, expected.totalExpense, 1e-6) << name;
                EXPECT_NEAR(read.totalIncome, expected.totalIncome, 1e-6) << name;
                // Fatal, because the loop below uses one index for both lists.
                ASSERT_EQ(read.categories.size(), expected.categories.size()) << name;
                for (qsizetype i = 0; i < read.categories.size(); ++i) {
                    // Rows are compared by position, so the order is checked too, including that
                    // of categories with equal counts.
                    const CategorySummary &row = read.categories.at(i);
                    const CategorySummary &want = expected.categories.at(i);
                    EXPECT_EQ(row.name, want.name) << name << " row " << i;
                    EXPECT_EQ(row.income, want.income) << name << " row " << i;
                    EXPECT_EQ(row.count, want.count) << name << " row " << i;
                    EXPECT_NEAR(row.amount, want.amount, 1e-6) << name << " row " << i;
                    EXPECT_NEAR(row.maxAmount, want.maxAmount, 1e-6) << name << " row " << i;
                }
            }
        }
    }
}

TEST_F(DailyBillControllerTest, BalanceColourFollowsTheTextColourThenTheSign)
{
    DailyBillController &c = open();
    // Nothing is stored for this day, so the balance is zero and its sign picks neither side.
    c.selectedDate.set(QDateTime(QDate(2030, 1, 1), QTime(8, 0)));
    c.loadDailySummary();
    // With the text colour still at its default, the neutral colour is black at alpha 222. A
    // colour chosen by the user is returned unchanged, as checked next.
    EXPECT_EQ(c.getBalanceColor().rgba(), qRgba(0, 0, 0, 222));
    c.receiptTextColor.set(QColor(10, 20, 30));
    EXPECT_EQ(c.getBalanceColor(), QColor(10, 20, 30));
}

TEST_F(DailyBillControllerTest, TheReceiptPictureIsSavedWhereTheUserChooses)
{
    // Shared with the registry, so the test can still set the answer and look at the recorded
    // requests.
    auto saveDialog = std::make_shared<ScriptedSaveDialog>();
    PlatformRegistry::instance().registerPlugin(saveDialog);
    RecordingRevealer revealer;
    DailyBillController &c = open();
    c.selectedDate.set(QDateTime(QDate(2024, 3, 12), QTime(8, 0)));
    // Lists the folder anew on each call, so that its state before and after a share can be
    // compared.
    const auto privateFiles = [] { return QDir(appTemporaryPath()).entryList({QStringLiteral("*.png")}, QDir::Files); };

    // No boundary shown: the capture fails and says so, no dialog opens.
    awaitTask(c.shareReceipt());
    // The flag has to be cleared on failure too, not only after a picture was made.
    EXPECT_FALSE(c.isCapturing.get());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("分享失败")});
    EXPECT_TRUE(saveDialog->opened.isEmpty());

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *paper = new QLabel(QStringLiteral("receipt"));
    paper->setFixedSize(40, 20);
    // The boundary is tied to the controller's receiptKey, which is how shareReceipt() finds what
    // to render. The window is a local and goes before TearDown removes the controller, so the key
    // outlives the widget.
    auto *boundary = new CaptureWidget(paper, &c.receiptKey);
    layout->addWidget(boundary);
    window.show();
    bool sawCapturing = false;
    // The flag is false again by the time awaitTask() returns, so only a listener can notice that
    // it was on. Once set, sawCapturing stays set.
    c.isCapturing.listen(&window, [&](bool on) { sawCapturing = sawCapturing || on; });

    // Closed: nothing written anywhere (what other work left in the private
    // folder stays as it was).
    const QStringList privateBefore = privateFiles();
    // No saveTo has been set yet, so the scripted dialog answers as if the user had closed it.
    awaitTask(c.shareReceipt());
    // Fatal because the first entry is read next. The count of 1 also shows that the failed
    // capture opened no dialog.
    ASSERT_EQ(saveDialog->opened.size(), 1);
    // The date in the name is that of the receipt, 12 March 2024, and not the current day.
    EXPECT_EQ(saveDialog->opened[0].suggestedName, QStringLiteral("pimo_daily_bill_20240312.png"));
    EXPECT_EQ(saveDialog->opened[0].initialDirectory, UserFileSave::defaultFolder());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    EXPECT_EQ(privateFiles(), privateBefore);

    QTemporaryDir folder;
    // The chosen name has no extension; the saved file must get .png added.
    saveDialog->saveTo = folder.filePath(QStringLiteral("receipt"));
    awaitTask(c.shareReceipt());
    EXPECT_TRUE(sawCapturing);
    EXPECT_FALSE(c.isCapturing.get());
    const QString saved = folder.filePath(QStringLiteral("receipt.png"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已保存到: ") + saved);
    // Of the toasts so far only the one for the saved file carries an action. Running it must
    // reveal that very file.
    ASSERT_EQ(toasts.actions.size(), 1);
    toasts.actions.last().run();
    EXPECT_EQ(revealer.revealed, QStringList {saved});
    EXPECT_EQ(privateFiles(), privateBefore) << "nothing stays in the private folder";
    // Rendered at three pixels per point: read from the file's own PNG
    // header, not through the library that wrote it.
    QFile png(saved);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // A PNG starts with an 8-byte signature, then 4 bytes of length and the 4-byte name IHDR at
    // offset 12. Width and height follow at 16 and 20, so 24 bytes are enough.
    const QByteArray head = png.read(24);
    ASSERT_EQ(head.size(), 24);
    EXPECT_EQ(head.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.mid(12, 4), QByteArray("IHDR"));
    // PNG stores numbers with the highest byte first: 00 00 01 2C is 300. Each byte goes through
    // quint8 first because char may be signed, and 0x80 would otherwise spread ones over the upper
    // bits.
    const auto bigEndian = [&head](int at) {
        return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16)
            | (quint32(quint8(head[at + 2])) << 8) | quint32(quint8(head[at + 3]));
    };
    // Compared with the boundary and not with the label's 40 by 20, as the layout may give the
    // boundary more room.
    EXPECT_EQ(QSize(int(bigEndian(16)), int(bigEndian(20))), boundary->size() * 3);

    // A folder that cannot be written: a failure, told.
    saveDialog->saveTo = folder.filePath(QStringLiteral("no/such/folder/receipt.png"));
    // The capture succeeds here and only the writing fails, so the message differs from the one
    // for a failed capture.
    awaitTask(c.shareReceipt());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("保存失败"));
}

TEST_F(DailyBillControllerTest, APickedPictureIsCopiedIntoTheStoreAndOnlyStoreFilesAreDeleted)
{
    DailyBillController &c = open();
    const QString outside = testHomePath() + QStringLiteral("/outside.png");
    // The source lies outside the picture store, standing for a file of the user's own that must
    // survive each pick.
    QImage(4, 4, QImage::Format_ARGB32).save(outside);
    // A reference that is no store file is never deleted.
    c.receiptBg.set(QStringLiteral("file:../outside.png"));
    // Picking replaces the old background and deletes its file if the store holds it. The old
    // reference climbs out with ".." and names the very file being picked, so following it would
    // delete the user's picture.
    c.applyPickedBackground(outside);
    EXPECT_TRUE(QFile::exists(outside));
    const QString first = c.receiptBg.get();
    ASSERT_TRUE(first.startsWith(QStringLiteral("file:")));
    // Turns the reference into a path. It is kept now because the next pick replaces the
    // reference, and the old file must then be looked for.
    const std::optional<QString> firstFile = FileUtil::localImageFile(first);
    ASSERT_TRUE(firstFile);

    // Picking the same source again makes a new copy and drops the former one; the source itself
    // stays.
    c.applyPickedBackground(outside);
    EXPECT_FALSE(QFile::exists(*firstFile));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(FileUtil::localImageFile(c.receiptBg.get()));
    // A web picture is kept as its address.
    c.applyPickedBackground(QStringLiteral("https://example.invalid/bg.png"));
    // Neither copied nor given the file: prefix, so the value is the address exactly as picked.
    EXPECT_EQ(c.receiptBg.get(), QStringLiteral("https://example.invalid/bg.png"));
}

} // namespace DailyBillControllerTests
