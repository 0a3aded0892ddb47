// The budget manager on a real database: period keys, titles and labels,
// the reads of one period, the current period filled from the latest
// earlier one, and saving with the sum-up into the parent category and book
// budgets, asking before a larger amount is lowered.
#include "core/managers/budget_manager.h"

#include "app/data_center.h"
#include "common/app_locale.h"
#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Builds a local time that is midnight unless told otherwise. The stored period keys checked here
// are such midnights, so an expected key can be written as day(2024, 2, 1) and compared as it is.
QDateTime day(int year, int month, int dayOfMonth, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, minute));
}

// Book 1 starts its budget month on `startDay`.
void useStartDay(int startDay)
{
    BillBookBean book = makeBook(1);
    // The start day is kept as decimal text in the book's extend2, so 25 becomes "25". A test that
    // calls this again after SetUp works with the later start day.
    book.extend2 = QString::number(startDay);
    BookManager::instance().setBookListForTest({book});
}

// Gives each test book 1 with start day 1, a small category tree and a scripted confirm dialog. A
// test queues the replies in `answers` and reads what was asked from `questions`; `insert`
// arranges rows without the manager, and `rows` shows what the manager made of them.
class BudgetManagerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // The creating states outlive a single manager: a period filled once is not filled again
        // by a new manager in the same run. Without this reset, one test's filling could keep a
        // later test's period empty.
        BudgetManager::clearCreatingStatesForTest();
        useStartDay(1);
        // 100 and 200 are top-level categories; 101, 102 belong to 100.
        BillTypeManager::instance().setTypesForTest(
            {makeType(100, 2, 0, 0), makeType(101, 2, 0, 100), makeType(102, 2, 0, 100), makeType(200, 2, 0, 0)});
        // Records each question as title|message|ok|cancel, so one string comparison covers the
        // wording and both button labels. The lambda holds `this` and must not stay installed
        // beyond the fixture's life.
        setConfirmDialogPresenter([this](const QString &title, const QString &message, const QString &okText,
                                         const QString &cancelText) -> QCoro::Task<std::optional<bool>> {
            questions.append(title + u'|' + message + u'|' + okText + u'|' + cancelText);
            // Replies are used up in order. With none left the dialog ends as dismissed, so an
            // unexpected question does not block the test but still shows up in `questions`.
            std::optional<bool> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
            co_return answer;
        });
    }

    void TearDown() override
    {
        // Drops the presenter that points at this fixture before the fixture is destroyed.
        setConfirmDialogPresenter({});
        ManagerDatabaseTest::TearDown();
    }

    // Writes through the DAO alone, so no sum-up runs and no question is asked, and the test
    // chooses both time stamps. A missing `tid` makes a book budget, a missing `date` a row
    // without a period. The returned id serves to recognise the row in later reads.
    static qint64 insert(qint64 type, std::optional<qint64> tid, double amount, std::optional<QDateTime> date,
                         const QDateTime &updateTime, qint64 bid = 1)
    {
        BudgetBean budget {.type = type, .bid = bid, .tid = tid, .amount = amount, .date = date};
        budget.updateTime = updateTime;
        budget.createTime = updateTime;
        return DB::instance().database().dao<BudgetDao>().insertFn(budget);
    }

    // Every row as "tid:amount@yyyy-MM-dd", book budgets as "book", in id order.
    static QStringList rows()
    {
        // Covers the whole table, other books and kinds included, but the text names neither;
        // tests that mix them tell the rows apart by amount. Id order puts copied rows after the
        // ones they came from, while a row replaced in place keeps its position.
        QStringList texts;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("SELECT * FROM budget ORDER BY budgetId"))) {
            const BudgetBean budget = BudgetDao::fromRow(row);
            texts.append((budget.tid ? QString::number(*budget.tid) : QStringLiteral("book")) + u':'
                         + QString::number(budget.amount) + u'@'
                         + (budget.date ? budget.date->date().toString(Qt::ISODate) : QStringLiteral("none")));
        }
        return texts;
    }

    QStringList questions;
    QList<std::optional<bool>> answers;
};

// A month's key is the first day of the calendar month in which the budget month begins, not the
// start day itself. With start day 25, 24 January 2024 still belongs to the month begun on 25
// December and is keyed 2023-12-01, while 31 January is keyed 2024-01-01.
TEST(BudgetPeriodKeys, MonthsFollowTheStartDayWeeksBeginOnMondayYearsOnTheFirst)
{
    const struct
    {
        // Kind 2 is a month, 3 a week, 1 a year and 0 the total. The first three drop the time of
        // day; the total hands its date back unchanged.
        qint64 type;
        QDateTime date;
        // Only months look at the start day: the week and year rows that pass 25 still get their
        // Monday and 1 January.
        int startDay;
        QDateTime expected;
    } cases[] = {
        {2, day(2024, 1, 31, 18), 1, day(2024, 1, 1)},
        {2, day(2024, 1, 31), 25, day(2024, 1, 1)},
        {2, day(2024, 1, 24), 25, day(2023, 12, 1)},
        {2, day(2024, 3, 24, 23, 59), 25, day(2024, 2, 1)},
        {2, day(2024, 3, 25), 25, day(2024, 3, 1)},
        // Sunday belongs to the week of the Monday six days before.
        {3, day(2024, 3, 10, 12), 1, day(2024, 3, 4)},
        {3, day(2024, 3, 4, 9), 25, day(2024, 3, 4)},
        {3, day(2024, 1, 2), 1, day(2024, 1, 1)},
        {3, day(2023, 1, 1), 1, day(2022, 12, 26)},
        {1, day(2024, 8, 15, 14), 25, day(2024, 1, 1)},
        {0, day(2024, 8, 15, 14), 25, day(2024, 8, 15, 14)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(convertToBudgetDBDate(c.type, c.date, c.startDay), c.expected)
            << c.type << ' ' << c.date.toString(Qt::ISODate).toStdString() << " start " << c.startDay;
    }
}

TEST_F(BudgetManagerTest, TheCurrentPeriodIsKeyedForTheBooksStartDay)
{
    useStartDay(25);
    const struct
    {
        QDateTime now;
        qint64 type;
        QDateTime expected;
    } cases[] = {
        {day(2024, 3, 24, 10), 2, day(2024, 2, 1)},
        {day(2024, 3, 25, 10), 2, day(2024, 3, 1)},
        {day(2024, 3, 10, 10), 3, day(2024, 3, 4)},
        {day(2024, 3, 10, 10), 1, day(2024, 1, 1)},
    };
    ScopedFixedClock clock(cases[0].now);
    for (const auto &c : cases) {
        clock.set(c.now);
        // With the flag set, no date is passed: the key comes from the clock and the book's stored
        // start day. Moving the clock from 24 to 25 March therefore moves the month's key from 1
        // February to 1 March.
        EXPECT_EQ(BudgetManager(true, 1, c.type).date(), c.expected) << c.now.toString(Qt::ISODate).toStdString();
    }
    // Without the flag the given date stands, or now without one.
    EXPECT_EQ(BudgetManager(false, 1, 2, day(2023, 7, 9)).date(), day(2023, 7, 9));
    // The clock still stands at the last case, 10 March 10:00. That moment is taken as it is, time
    // of day included, and not turned into a period key.
    EXPECT_EQ(BudgetManager(false, 1, 2).date(), cases[3].now);
}

TEST(BudgetTexts, TitlesDescriptionsAndTimeParams)
{
    // The year matters to the month names below: March 2024 reads without its year because the
    // clock stands in 2024, while March 2023 carries it.
    ScopedFixedClock clock(day(2024, 6, 1, 12));
    // Month names in Chinese, whatever language the machine has.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.app_setting.language = QStringLiteral("zh_CN");
    DataCenter::instance().profile().set(profile);
    EXPECT_EQ(budgetTitle(2), QStringLiteral("月预算"));
    EXPECT_EQ(budgetTitle(0), QStringLiteral("总预算"));
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
    // The title is a translated pattern filled with the translated unit. This checks the
    // composition; the literal texts after it check that the English translations were really
    // found.
    EXPECT_EQ(budgetTitle(2), translateArgs(QStringLiteral("%s预算"), {translate(QStringLiteral("月"))}));
    EXPECT_EQ(budgetTitle(2), QStringLiteral("Month Budget"));
    EXPECT_EQ(budgetTitle(3), QStringLiteral("Week Budget"));
    // The descriptions below are expected in Chinese again, so the English translations have to go
    // first.
    TranslationService::instance().uninstall();

    const struct
    {
        qint64 type;
        std::optional<QDateTime> date;
        // A month starting on the 1st is named; any other start day gives a range up to the day
        // before the next start, so March with 25 reads 3.25 ~ 4.24. A week spans seven days, 3.4
        // ~ 3.10.
        int startDay;
        // Adds the year to both ends and pads month and day to two digits, as in 2024.12.30 ~
        // 2025.01.05. Without it a range across New Year shows no year: 12.2 ~ 1.1.
        bool year;
        const char16_t *expected;
    } cases[] = {
        {2, day(2024, 3, 1), 25, false, u"3.25 ~ 4.24"},
        {2, day(2024, 3, 1), 25, true, u"2024.03.25 ~ 2024.04.24"},
        {2, day(2023, 12, 1), 2, false, u"12.2 ~ 1.1"},
        {3, day(2024, 3, 4), 1, false, u"3.4 ~ 3.10"},
        {3, day(2024, 12, 30), 1, true, u"2024.12.30 ~ 2025.01.05"},
        {2, day(2024, 3, 1), 1, false, u"3月"},
        {2, day(2023, 3, 1), 1, false, u"2023年3月"},
        {1, day(2024, 1, 1), 1, false, u"2024年"},
        {0, day(2024, 1, 1), 1, false, u""},
        {2, std::nullopt, 1, false, u""},
        {5, day(2024, 1, 1), 1, false, u""},
    };
    // The total, an unknown kind and a missing date give an empty text, not an error.
    for (const auto &c : cases) {
        EXPECT_EQ(budgetDateDesc(c.type, c.date, c.startDay, c.year), QString::fromUtf16(c.expected))
            << c.type << " start " << c.startDay;
    }

    EXPECT_EQ(budgetTimeParam(1), TimeParam(TimeEnum::year));
    EXPECT_EQ(budgetTimeParam(2), TimeParam(TimeEnum::month));
    EXPECT_EQ(budgetTimeParam(3), TimeParam(TimeEnum::weekly));
    EXPECT_EQ(budgetTimeParam(0), TimeParam(TimeEnum::all));
    // An unknown kind falls back to the same range as the total.
    EXPECT_EQ(budgetTimeParam(9), TimeParam(TimeEnum::all));
}

TEST_F(BudgetManagerTest, ReadsSelectBookKindPeriodAndCategory)
{
    const QDateTime march = day(2024, 3, 1);
    const QDateTime stamp = day(2024, 3, 2);
    const qint64 book = insert(2, std::nullopt, 900, march, stamp);
    insert(2, std::nullopt, 800, day(2024, 2, 1), stamp);
    // A row without a date is a slot of its own, not a wildcard: asking with no date must find
    // this one, and asking for March must not.
    const qint64 total = insert(2, std::nullopt, 5000, std::nullopt, stamp);
    const qint64 food = insert(2, 101, 30, march, stamp);
    const qint64 snacks = insert(2, 102, 40, march, stamp);
    const qint64 travel = insert(2, 200, 70, march, stamp);
    const qint64 foodTotal = insert(2, 101, 300, std::nullopt, stamp);
    // Other books and kinds never answer.
    insert(2, 101, 1, march, stamp, 2);
    // Shares category and date with `food`, so its kind alone keeps it out, just as the row before
    // it differs from `food` in its book.
    insert(3, 101, 2, march, stamp);

    const BudgetManager manager(false, 1, 2, march);
    EXPECT_EQ(manager.getBookBudget(march)->budgetId, book);
    EXPECT_EQ(manager.getCurrentBookBudget()->budgetId, book);
    EXPECT_EQ(manager.getBookBudget(std::nullopt)->budgetId, total);
    // A plain read never falls back to an earlier period, although February and March have rows.
    // Filling belongs to the stream reads such as bookBudget.
    EXPECT_FALSE(manager.getBookBudget(day(2024, 4, 1)).has_value());
    EXPECT_EQ(manager.getBookTypeBudget(101, march)->budgetId, food);
    EXPECT_EQ(manager.getCurrentBookTypeBudget(101)->budgetId, food);
    EXPECT_EQ(manager.getBookTypeBudget(101, std::nullopt)->budgetId, foodTotal);
    EXPECT_EQ(idsOf(manager.getBookTypeBudgets(march), &BudgetBean::budgetId), (QList<qint64> {food, snacks, travel}));
    EXPECT_EQ(idsOf(manager.getBookTypeBudgets(std::nullopt), &BudgetBean::budgetId), QList<qint64> {foodTotal});
    EXPECT_EQ(idsOf(manager.getBookTypeBudgetsOfFatherTid(march, 100), &BudgetBean::budgetId),
              (QList<qint64> {food, snacks}));
    // Category 200 has a budget in March, but a parent is not listed among its own sub-categories.
    EXPECT_TRUE(manager.getBookTypeBudgetsOfFatherTid(march, 200).isEmpty());

    // The total kind reads the period-less rows whatever its date.
    insert(0, std::nullopt, 12, std::nullopt, stamp);
    const BudgetManager totals(false, 1, 0, march);
    EXPECT_EQ(totals.getCurrentBookBudget()->amount, 12);
}

TEST_F(BudgetManagerTest, TheCurrentPeriodCopiesTheLatestEarlierBookBudgetOnce)
{
    ScopedFixedClock clock(day(2024, 3, 24, 10));
    useStartDay(25);
    // The latest earlier budget is chosen by update time, not by period: January's 300 was last
    // updated on 5 January, December's 500 on 20 January, so 500 is copied.
    insert(2, std::nullopt, 300, day(2024, 1, 1), day(2024, 1, 5));
    insert(2, std::nullopt, 500, day(2023, 12, 1), day(2024, 1, 20));
    // Period-less and category rows are not book budgets of a period.
    insert(2, std::nullopt, 9000, std::nullopt, day(2024, 2, 28));
    // This row and the one before it carry the newest update time, 28 February, so either would
    // win if it were taken for a book budget of a period.
    insert(2, 101, 70, day(2024, 1, 1), day(2024, 2, 28));

    // 24 March with start day 25 is in the period keyed 1 February.
    const BudgetManager current(true, 1, 2);
    ASSERT_EQ(current.date(), day(2024, 2, 1));
    Emissions book(current.bookBudget());
    ASSERT_TRUE(book.latest().has_value());
    EXPECT_EQ(book.latest()->amount, 500);
    // The copy gets the current period's key and the clock's creation time, not those of its
    // source.
    EXPECT_EQ(book.latest()->date, day(2024, 2, 1));
    EXPECT_EQ(book.latest()->createTime, day(2024, 3, 24, 10));

    // A past period is never filled; nor is the current one again once its
    // copy was deleted in this run.
    Emissions past(BudgetManager(false, 1, 2, day(2023, 11, 1)).bookBudget());
    EXPECT_FALSE(past.latest().has_value());
    // Dates are stored as milliseconds since the epoch, hence the bound value. The raw delete
    // leaves the creating state untouched, and that state is what keeps the next manager from
    // copying the row again.
    sql().execute(QStringLiteral("DELETE FROM budget WHERE date = ?1"), {day(2024, 2, 1).toMSecsSinceEpoch()});
    Emissions again(BudgetManager(true, 1, 2).bookBudget());
    EXPECT_FALSE(again.latest().has_value());
    EXPECT_EQ(rows(),
              (QStringList {"book:300@2024-01-01", "book:500@2023-12-01", "book:9000@none", "101:70@2024-01-01"}));
}

TEST_F(BudgetManagerTest, TheCurrentPeriodCopiesEveryCategoryBudgetOfTheLatestPeriodWithoutSumUp)
{
    ScopedFixedClock clock(day(2024, 3, 10, 10));
    // Belongs to an older week and must stay behind: the copy takes the rows of one period, not
    // the newest row of each category.
    insert(3, 101, 10, day(2024, 2, 19), day(2024, 2, 20));
    insert(3, 101, 30, day(2024, 2, 26), day(2024, 2, 27));
    insert(3, 102, 40, day(2024, 2, 26), day(2024, 2, 26));

    const BudgetManager week(true, 1, 3);
    ASSERT_EQ(week.date(), day(2024, 3, 4));
    // Asking for category 102 alone copies the whole set of 26 February, 101 included.
    Emissions snacks(week.bookTypeBudget(102));
    ASSERT_TRUE(snacks.latest().has_value());
    EXPECT_EQ(snacks.latest()->amount, 40);
    EXPECT_EQ(rows(),
              (QStringList {"101:10@2024-02-19", "101:30@2024-02-26", "102:40@2024-02-26", "101:30@2024-03-04",
                            "102:40@2024-03-04"}));
    // Saving 30 and 40 one by one would have made a parent budget of 70 and a book budget. The
    // rows above show neither, so the copy bypasses the sum-up.
    EXPECT_TRUE(questions.isEmpty());

    // A period that already has category budgets gets nothing more.
    BudgetManager::clearCreatingStatesForTest();
    // With the creating states cleared, only the rows already present can stop a second filling.
    Emissions travel(BudgetManager(true, 1, 3).bookTypeBudget(200));
    EXPECT_FALSE(travel.latest().has_value());
    EXPECT_EQ(rows().size(), 5);
}

TEST_F(BudgetManagerTest, WhileTheDatabaseClosesReadsAnswerNothingAndCreateNothing)
{
    ScopedFixedClock clock(day(2024, 3, 10, 10));
    insert(2, std::nullopt, 500, day(2024, 2, 1), day(2024, 2, 2));
    insert(2, 101, 50, day(2024, 2, 1), day(2024, 2, 2));
    // March has a book budget, so the empty answer below comes from the closing and not from a
    // missing row. It has no category budget, so bookTypeBudget would otherwise have February's 50
    // to copy.
    insert(2, std::nullopt, 700, day(2024, 3, 1), day(2024, 3, 2));
    const BudgetManager manager(true, 1, 2);
    // Only the change streams are closed; the connection stays open, which lets `rows` check the
    // table at the end.
    DB::instance().streamController().close();

    EXPECT_FALSE(manager.getBookBudget(day(2024, 3, 1)).has_value());
    EXPECT_FALSE(manager.getBookTypeBudget(101, day(2024, 2, 1)).has_value());
    EXPECT_TRUE(manager.getBookTypeBudgets(day(2024, 2, 1)).isEmpty());
    EXPECT_TRUE(manager.getBookTypeBudgetsOfFatherTid(day(2024, 2, 1), 100).isEmpty());
    // The caller still gets a stream object, one that is already closed, and not a null pointer.
    EXPECT_TRUE(manager.bookBudget()->isClosed());
    EXPECT_TRUE(manager.bookTypeBudget(101)->isClosed());
    EXPECT_EQ(rows(), (QStringList {"book:500@2024-02-01", "101:50@2024-02-01", "book:700@2024-03-01"}));
}

TEST_F(BudgetManagerTest, SavingReplacesTheRowOfItsPeriodAndStampsIt)
{
    ScopedFixedClock clock(day(2024, 3, 10, 10));
    const BudgetManager manager(true, 1, 2);
    BudgetBean budget {.type = 2, .bid = 1, .amount = 100, .date = manager.date()};
    const BudgetBean saved = awaitTask(manager.createOrUpdateBudget(budget));
    ASSERT_TRUE(saved.budgetId.has_value());
    EXPECT_EQ(saved.createTime, day(2024, 3, 10, 10));

    // Moves the clock so that the two stamps can be told apart: a replacement renews updateTime
    // and keeps createTime.
    clock.set(day(2024, 3, 11, 8));
    budget.amount = 150;
    // `budget` never receives the id of the first save. The row to replace is found by book, kind,
    // category and period, so callers need not know it.
    const BudgetBean replaced = awaitTask(manager.createOrUpdateBudget(budget));
    EXPECT_EQ(replaced.budgetId, saved.budgetId);
    EXPECT_EQ(manager.getCurrentBookBudget()->updateTime, day(2024, 3, 11, 8));
    EXPECT_EQ(manager.getCurrentBookBudget()->createTime, day(2024, 3, 10, 10));
    EXPECT_EQ(rows(), QStringList {"book:150@2024-03-01"});

    // A budget of another book or kind is refused before anything is written.
    budget.bid = 2;
    EXPECT_THROW(awaitTask(manager.createOrUpdateBudget(budget)), ArgumentError);
    EXPECT_EQ(rows(), QStringList {"book:150@2024-03-01"});
}

TEST_F(BudgetManagerTest, CategoryBudgetsSumUpIntoParentAndBookAskingBeforeLowering)
{
    const QString parentQuestion = QStringLiteral("温馨提示|是否更新一级分类预算为二级分类预算的总和|是|否");
    const QString bookQuestion = QStringLiteral("温馨提示|是否更新总预算为分类预算的总和|是|否");
    const QDateTime march = day(2024, 3, 1);
    const BudgetManager manager(false, 1, 2, march);
    // The steps build on each other and their order matters. After the third, 101 has 50 and 102
    // has 40, so the parent is 90. Lowering 102 to 10 makes the sum 60, and "no" keeps 90; 101 at
    // 45 makes 55, and dismissing keeps 90 too. With 101 at 20 the sum is 30, and two yeses bring
    // first the parent and then the book down to it.
    const struct
    {
        const char *step;
        qint64 tid;
        double amount;
        QList<std::optional<bool>> answers;
        QStringList questions;
        // The budget of category 100 after the step, empty while there is none. A single
        // sub-category does not create it; the second one does.
        std::optional<double> parent;
        // The book budget after the step. Each top-level category counts with the larger of its
        // own amount and its sub-categories' sum: 100 against 30 gives 100, and 25 for category
        // 200 makes 125. Lowering 200 to 5 would make 105, but the refusal leaves 125.
        double book;
    } steps[] = {
        {"one sub-category alone makes no parent budget", 101, 30, {}, {}, std::nullopt, 30},
        {"the second creates the parent as their sum and raises the book", 102, 40, {}, {}, 70, 70},
        {"a larger sum raises both without asking", 101, 50, {}, {}, 90, 90},
        {"a smaller sum asks; no keeps the parent, and the book still covers it",
         102,
         10,
         {false},
         {parentQuestion},
         90,
         90},
        {"a dismissed question counts as no", 101, 45, {std::nullopt}, {parentQuestion}, 90, 90},
        {"yes lowers the parent, then the book is asked too",
         101,
         20,
         {true, true},
         {parentQuestion, bookQuestion},
         30,
         30},
        {"a top-level budget above its sub-categories counts for itself", 100, 100, {}, {}, 100, 100},
        {"a second top-level category adds to the book", 200, 25, {}, {}, 100, 125},
        {"lowering the book can be refused", 200, 5, {false}, {bookQuestion}, 100, 125},
    };
    for (const auto &s : steps) {
        // The presenter only appends, so earlier questions must go before each step. Assigning
        // `answers` also discards replies a step left unused.
        questions.clear();
        answers = s.answers;
        BudgetBean budget {.type = 2, .bid = 1, .tid = s.tid, .amount = s.amount, .date = march};
        const BudgetBean saved = awaitTask(manager.createOrUpdateBudget(budget));
        EXPECT_TRUE(saved.budgetId.has_value()) << s.step;
        // Compares the order as well, parent before book, and an empty list proves that the step
        // asked nothing.
        EXPECT_EQ(questions, s.questions) << s.step;
        const std::optional<BudgetBean> parent = manager.getBookTypeBudget(100, march);
        EXPECT_EQ(parent ? std::optional<double>(parent->amount) : std::nullopt, s.parent) << s.step;
        ASSERT_TRUE(manager.getBookBudget(march).has_value()) << s.step;
        EXPECT_EQ(manager.getBookBudget(march)->amount, s.book) << s.step;
    }
    // Categories 100, 101, 102 and 200: the repeated saves replaced rows and added none.
    EXPECT_EQ(manager.getBookTypeBudgets(march).size(), 4);
}

TEST_F(BudgetManagerTest, AParentSummedToZeroIsDeleted)
{
    const QDateTime week = day(2024, 3, 4);
    insert(3, 101, 0, week, week);
    insert(3, 102, 30, week, week);
    // Equals 0 + 30, the sum of its two sub-categories. Saving 102 as 0 brings that sum to 0,
    // which is lower and therefore asked about.
    insert(3, 100, 30, week, week);
    answers = {true};
    const BudgetManager manager(false, 1, 3, week);
    awaitTask(manager.createOrUpdateBudget(BudgetBean {.type = 3, .bid = 1, .tid = 102, .amount = 0, .date = week}));
    // Only the parent is asked about: the period had no book budget yet, so there was no larger
    // amount to lower.
    EXPECT_EQ(questions.size(), 1);
    // A parent whose sum is 0 is removed, while sub-category rows of 0 stay.
    EXPECT_FALSE(manager.getBookTypeBudget(100, week).has_value());
    // The book budget made for the sum is 0 as well.
    EXPECT_EQ(rows(), (QStringList {"101:0@2024-03-04", "102:0@2024-03-04", "book:0@2024-03-04"}));
}

// Expected totals follow the larger-of-both rule for each top-level category: 100 against 30 + 40
// stays 100, and 100 against 80 + 40 becomes 120. A parent without a budget still counts its
// sub-categories, so 30 + 50 makes 80.
TEST_F(BudgetManagerTest, TheBookBudgetMadeForCategoriesIsTheirTotal)
{
    const struct
    {
        const char *name;
        // Rows written directly, which leaves the period without a book budget until `saved` goes
        // through the manager.
        QList<std::pair<qint64, double>> arranged;
        std::pair<qint64, double> saved;
        double total;
    } cases[] = {
        {"own budget above its sub-categories", {{101, 30}, {102, 40}}, {100, 100}, 100},
        {"sub-categories above the own budget", {{101, 80}, {102, 40}}, {100, 100}, 120},
        {"sub-categories of a parent without budget, and another top level", {{101, 30}}, {200, 50}, 80},
        {"categories the cache does not know are left out", {{999, 70}, {101, 5}}, {200, 10}, 15},
    };
    int month = 1;
    for (const auto &c : cases) {
        // Each case gets a month of its own, so the rows of one never enter the total of another.
        const QDateTime period = day(2024, month++, 1);
        for (const auto &[tid, amount] : c.arranged)
            insert(2, tid, amount, period, period);
        const BudgetManager manager(false, 1, 2, period);
        awaitTask(manager.createOrUpdateBudget(
            BudgetBean {.type = 2, .bid = 1, .tid = c.saved.first, .amount = c.saved.second, .date = period}));
        ASSERT_TRUE(manager.getBookBudget(period).has_value()) << c.name;
        EXPECT_EQ(manager.getBookBudget(period)->amount, c.total) << c.name;
    }
    // A book budget that is created lowers nothing, so no case asks.
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(BudgetManagerTest, DeletingACategoryLowersTheSumsThatFollowedIt)
{
    const QDateTime march = day(2024, 3, 1);
    const BudgetManager manager(false, 1, 2, march);
    const qint64 snacks = insert(2, 101, 30, march, march);
    insert(2, 102, 20, march, march);
    insert(2, 100, 50, march, march); // equals its sub-categories
    insert(2, std::nullopt, 50, march, march); // equals the category total
    insert(2, 200, 10, day(2024, 4, 1), march);
    // Fetches the complete stored row by its id, since deleteBudget takes a budget and not an id.
    // The row must exist, because the result is dereferenced unchecked.
    const auto row = [](qint64 id) {
        return *DB::instance().database().dao<BudgetDao>().queryAdapter().query(
            QStringLiteral("SELECT * FROM budget WHERE budgetId = ?1"), {id}, &BudgetDao::fromRow);
    };

    // The parent's 50 equals 30 + 20 and the book's 50 equals the category total. Both therefore
    // count as following their parts and drop to 20; April is another period and stays.
    manager.deleteBudget(row(snacks));
    EXPECT_EQ(rows(), (QStringList {"102:20@2024-03-01", "100:20@2024-03-01", "book:20@2024-03-01",
                                    "200:10@2024-04-01"}));
    // The last sub-category takes the parent with it; the book budget stays at 0.
    manager.deleteBudget(*manager.getBookTypeBudget(102, march));
    EXPECT_EQ(rows(), (QStringList {"book:0@2024-03-01", "200:10@2024-04-01"}));

    // Sums the user set apart from their parts are left alone.
    insert(2, 101, 30, march, march);
    insert(2, 102, 20, march, march);
    insert(2, 100, 80, march, march);
    // 80 is not 30 + 20, so the parent counts as set by hand and keeps its amount when 101 goes.
    manager.deleteBudget(*manager.getBookTypeBudget(101, march));
    EXPECT_EQ(manager.getBookTypeBudget(100, march)->amount, 80);
    // Deleting adjusts the sums without asking, unlike a save that lowers them.
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(BudgetManagerTest, CopyingAndDeletingTouchOnlyThisBooksPeriod)
{
    const QDateTime feb = day(2024, 2, 1);
    const QDateTime march = day(2024, 3, 1);
    insert(2, std::nullopt, 300, feb, feb);
    insert(2, 101, 100, feb, feb);
    insert(2, 200, 200, feb, feb);
    insert(2, 200, 999, march, march); // replaced by the copy
    insert(2, 200, 7, march, march, 2);
    // A yearly budget of the same book and category, there to show that the kind limits copying
    // and deleting too.
    insert(1, 200, 8, day(2024, 1, 1), march);

    const BudgetManager manager(false, 1, 2, march);
    // The period's own rows go first: 999 disappears, and February's three rows are added as new
    // ones, which is why they come last in id order.
    manager.copyBudgets(feb);
    EXPECT_EQ(rows(), (QStringList {"book:300@2024-02-01", "101:100@2024-02-01", "200:200@2024-02-01",
                                    "200:7@2024-03-01", "200:8@2024-01-01", "book:300@2024-03-01",
                                    "101:100@2024-03-01", "200:200@2024-03-01"}));

    // Clears just the manager's period; the February source rows survive the deletion of their
    // copies.
    manager.deleteCurrentBudgets();
    EXPECT_EQ(rows(), (QStringList {"book:300@2024-02-01", "101:100@2024-02-01", "200:200@2024-02-01",
                                    "200:7@2024-03-01", "200:8@2024-01-01"}));
    // Another book's month and this book's years stay.
    manager.deleteBudgets();
    // deleteBudgets reaches across periods, so February is gone as well, but it keeps to this book
    // and this kind.
    EXPECT_EQ(rows(), (QStringList {"200:7@2024-03-01", "200:8@2024-01-01"}));
}

TEST_F(BudgetManagerTest, TypeBudgetsFollowTheirStoredOrder)
{
    ScopedFixedClock clock(day(2024, 3, 10, 10));
    const QDateTime march = day(2024, 3, 1);
    const BudgetManager manager(true, 1, 2);
    insert(2, 101, 10, march, march);
    insert(2, 200, 20, march, march);
    QList<BudgetBean> stored = manager.getBookTypeBudgets(march);
    // Puts 101 at index 0 and 200 at index 1 whatever order the read used, so each gets the
    // intended sort value. Category budgets always have a `tid`, which makes the dereference valid
    // here.
    std::sort(stored.begin(), stored.end(), [](const BudgetBean &a, const BudgetBean &b) { return *a.tid < *b.tid; });
    // The sort values reverse the insertion order, so getting 200 before 101 shows that the stored
    // order was used.
    stored[0].sort = 2;
    stored[1].sort = 1;
    manager.updateBudgets(stored);
    Emissions ordered(manager.typeBudgets());
    ASSERT_EQ(ordered.latest().size(), 2);
    EXPECT_EQ(*ordered.latest()[0].tid, 200);
    EXPECT_EQ(*ordered.latest()[1].tid, 101);
    EXPECT_TRUE(manager.isBookTypeBudgetsExist(march));
    // Updating rows in bulk does no sum-up: no book budget appears beside the two category
    // budgets.
    EXPECT_FALSE(manager.isBookBudgetExist(march));
    EXPECT_EQ(manager.allBudgets().size(), 2);
}

TEST(BudgetManagerWithoutDatabase, ReadsRaiseTheDatabasesStateError)
{
    // Closes the whole database, where the test on closing shuts only the change streams. There
    // reads answer nothing; here they raise an error.
    DB::instance().close();
    // Built outside the expectations, so construction with a given date has to work without a
    // database.
    const BudgetManager manager(false, 1, 2, day(2024, 3, 1));
    EXPECT_THROW(manager.getBookBudget(std::nullopt), StateError);
    // The error comes from the call itself, before a stream is returned.
    EXPECT_THROW(manager.bookBudget(), StateError);
}

} // namespace
