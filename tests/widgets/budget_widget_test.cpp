// The budget panel on a seeded database: its figures, ring and labels
// against amounts worked out here, the options it reads, the member form,
// setting the amount through the number dialog, and the averages.
#include "widgets/budget_widget.h"

#include "app/app_theme.h"
#include "common/clock.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/local_times.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/widget_actions.h"
#include "widgets/budget_statistics_tip.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/material_colors.h"
#include "widgets/progress_ring.h"
#include "widgets/tip_bubble.h"
#include "widgets/tip_summary_view.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using namespace DictionaryBuilders;

// Expected amounts go through the app's own formatter, so the tests fix the figures and leave the
// currency format open.
QString budgetMoney(double value)
{
    return NumExtension::numCurrencyWithCode(value);
}

// Gives the panel tests a database, one book whose months start on the 1st, an initialised
// key-value store and a recorder for toasts. A test stores its bills, budgets and options first
// and builds the panel last, because the panel loads its figures when it is shown.
class BudgetPanelTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class has to set up the database before anything below uses it.
        ManagerDatabaseTest::SetUp();
        BudgetManager::clearCreatingStatesForTest();
        useBook(1);
        awaitTask(KVManager::instance().init());
        // Registers the address of a fixture member, so TearDown must withdraw it before the
        // fixture is destroyed.
        setToastPresenter(&toasts);
    }

    void TearDown() override
    {
        setToastPresenter(nullptr);
        // A test's dialog presenter may hold references to its local variables, which are gone by
        // now, so it must not stay registered.
        setNumberDialogPresenter({});
        ManagerDatabaseTest::TearDown();
    }

    // Replaces the whole book list with book 1. The start day of its months travels as text in
    // extend2, and an sBid makes it a shared book.
    static void useBook(int startDay, std::optional<QString> sBid = std::nullopt)
    {
        BillBookBean book = makeBook(1, sBid);
        book.extend2 = QString::number(startDay);
        BookManager::instance().setBookListForTest({book});
    }

    // Saves a bill of book 1, with type 2 for income and type 1 otherwise, and returns the id that
    // the member shares refer to. A panel already on screen is told about it by a separate
    // announcement of the table.
    static qint64 bill(int income, const QDateTime &time, double amount)
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = income == BillKind::income ? 2 : 1;
        bill.income = income;
        bill.amount = amount;
        bill.billTime = time;
        return saveBill(bill);
    }

    // Options are kept per budget type, so a second call for the same type overwrites the first.
    // It waits for the write to finish, and a panel built afterwards reads the new values. The
    // deduct flag is not set here.
    static void storeOptions(qint64 type, bool income, bool carry, const QDateTime &start)
    {
        BudgetSetting setting;
        setting.income = income;
        setting.carry = carry;
        setting.start = start;
        awaitTask(
            KVManager::instance().writeObject(BudgetSetting::storageKey(type), std::optional<BudgetSetting>(setting)));
    }

    // A shown panel once its first figures are in.
    static std::unique_ptr<Budget> panel(BudgetOptions options)
    {
        // The panel has no parent, so the returned pointer owns it and it goes at the end of the
        // caller's scope.
        auto widget = std::make_unique<Budget>(std::move(options));
        widget->resize(360, widget->sizeHint().height());
        widget->show();
        // Lets the loads that start on showing finish; read earlier, the figures could still be
        // the empty ones.
        drainEvents();
        return widget;
    }

    // A monthly budget of book 1, keyed to the first day of the month. It carries no budgetId and
    // is not written to the database: a test that needs the row inserts it. An amount above 0
    // counts as set even without an id; at 0 the id tells a stored budget from an unset one.
    static BudgetBean march(double amount)
    {
        return {.type = 2, .bid = 1, .amount = amount, .date = midnight(2024, 3, 1)};
    }

    RecordingToasts toasts;
};

TEST_F(BudgetPanelTest, FiguresRingAndLabelsFollowTheSpending)
{
    // Puts today inside the budget month that march describes, and has to stay in scope while
    // panels are built.
    const ScopedFixedClock clock(at(2024, 3, 11));
    struct Case
    {
        double amount;
        double spent;
        // The used share before any cap: 1250 of 1000 is 1.25. The percent text shows it in full
        // while the ring stops at 1.
        double used;
        QString percent;
        bool overspent;
        bool stored = true;
    } const cases[] = {
        {1000, 400, 0.4, QStringLiteral("40%"), false},
        {1000, 1250, 1.25, QStringLiteral("125%"), true},
        {900, 300, 1.0 / 3, QStringLiteral("33.3%"), false},
        // A stored budget of 0: nothing is available, so any spending uses it
        // all up and overspends (a full amber ring, not 0 % beside "已超支").
        {0, 50, 1, QStringLiteral("100%"), true},
        {0, 0, 0, QStringLiteral("0%"), false},
        // No budget set at all: the unset state, whatever was spent.
        {0, 50, 0, QStringLiteral("0%"), false, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::to_string(item.amount + item.spent) + (item.stored ? "" : " unset"));
        // The cases share one database, so bills left from the case before would add to the
        // spending.
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        bill(BillKind::expense, at(2024, 3, 2), item.spent);
        bill(BillKind::expense, at(2024, 2, 28), 77); // the month before
        BudgetBean budget = march(item.amount);
        // Any id marks the budget as stored; this is what separates the two rows with amount 0 and
        // 50 spent.
        if (item.stored)
            budget.budgetId = 7;
        const auto widget = panel({.budget = budget});
        EXPECT_DOUBLE_EQ(widget->statistics().payout, item.spent);
        EXPECT_EQ(widget->spentText(), budgetMoney(item.spent));
        // An overspent amount is shown without a sign, and the label tells the direction: 1000
        // less 1250 reads as 250 under the overspent label.
        EXPECT_EQ(widget->remainingText(), item.stored ? budgetMoney(std::abs(item.amount - item.spent))
                                                       : translate(QStringLiteral("未设置")));
        EXPECT_EQ(widget->remainingLabel(),
                  item.overspent ? translate(QStringLiteral("已超支")) : translate(QStringLiteral("剩余额度")));
        EXPECT_EQ(widget->remainingColor(), item.overspent ? AppTheme::googleRed() : AppTheme::googleGreen());
        EXPECT_NEAR(widget->ring()->value(), std::min(item.used, 1.0), 1e-9);
        EXPECT_EQ(widget->ring()->centreText(), item.percent);
        // The ring turns amber once all is used up, whereas the remaining figure turns red only
        // when overspent.
        EXPECT_EQ(widget->ringColor(), item.used >= 1 ? MaterialColors::budgetAmber() : AppTheme::googleGreen());
        // The amount text reads as unset for a budget of 0 even if that 0 is stored, unlike the
        // remaining figure above.
        EXPECT_EQ(widget->amountText(),
                  item.amount == 0 ? translate(QStringLiteral("未设置")) : budgetMoney(item.amount));
    }
}

TEST_F(BudgetPanelTest, FiguresFollowNewBills)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    const auto widget = panel({.budget = march(1000), .color = QColor(Qt::blue)});
    EXPECT_EQ(widget->spentText(), budgetMoney(0));
    bill(BillKind::expense, at(2024, 3, 5), 120);
    // Saving the bill does not count on reaching the open panel by itself: announcing the table
    // makes it reload, and draining the events lets the new figures arrive.
    dbInstance().changeListener().announce(QStringLiteral("bill_record"));
    drainEvents();
    EXPECT_EQ(widget->spentText(), budgetMoney(120));
    EXPECT_EQ(widget->remainingText(), budgetMoney(880));
    // The card's colour takes the place of green.
    EXPECT_EQ(widget->remainingColor(), QColor(Qt::blue));
    EXPECT_EQ(widget->ringColor(), QColor(Qt::blue));
}

TEST_F(BudgetPanelTest, IncomeCountsOnlyFromTheOptionsStart)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    bill(BillKind::expense, at(2024, 3, 2), 400);
    bill(BillKind::income, at(2024, 3, 3), 100);
    struct Case
    {
        QDateTime start;
        bool counted;
    } const cases[] = {
        {at(2024, 2, 10), true},
        // Any day of March starts from March's own period.
        {at(2024, 3, 20), true},
        {at(2024, 4, 2), false},
    };
    // Counted income adds to what is left: 1000 - 400 + 100 = 700, against 600 without it.
    for (const Case &item : cases) {
        SCOPED_TRACE(item.start.toString(Qt::ISODate).toStdString());
        // Has to come before the panel is built, since it overwrites the options of the case
        // before.
        storeOptions(2, true, false, item.start);
        const auto widget = panel({.budget = march(1000)});
        EXPECT_EQ(widget->countsIncome(), item.counted);
        EXPECT_EQ(widget->remainingText(), budgetMoney(item.counted ? 700 : 600));
    }
}

TEST_F(BudgetPanelTest, CarriedRemainderRaisesWhatIsLeft)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    // The panel is handed only the March budget, so February must exist as a row for its remainder
    // to be found.
    DB::instance().database().dao<BudgetDao>().insertFn(
        {.type = 2, .bid = 1, .amount = 500, .date = midnight(2024, 2, 1)});
    DB::instance().database().dao<BudgetDao>().insertFn(march(1000));
    bill(BillKind::expense, at(2024, 2, 10), 200); // February leaves 300
    bill(BillKind::expense, at(2024, 3, 4), 650);
    // The start lies in February, which brings that month's 500 - 200 = 300 into the carry. Income
    // stays off.
    storeOptions(2, false, true, at(2024, 2, 1));
    const auto widget = panel({.budget = march(1000)});
    EXPECT_DOUBLE_EQ(widget->statistics().carry, 300);
    EXPECT_EQ(widget->remainingText(), budgetMoney(1000 + 300 - 650));
    // Used share of what was available: 650 of 1300.
    EXPECT_DOUBLE_EQ(widget->ring()->value(), 0.5);
}

// The options' start is keyed to its budget month once: with months from the
// 10th, a start of 15 February walks from the month keyed 1 February, not
// from January.
TEST_F(BudgetPanelTest, LaterStartDaysKeyTheOptionsStartOnce)
{
    const ScopedFixedClock clock(at(2024, 3, 20));
    // Months now run from the 10th: the one keyed 1 February covers 10 February to 9 March, and
    // today, 20 March, falls in the one keyed 1 March.
    useBook(10);
    DB::instance().database().dao<BudgetDao>().insertFn({.type = 2, .bid = 1, .amount = 500, .date = midnight(2024, 2, 1)});
    DB::instance().database().dao<BudgetDao>().insertFn(march(500));
    // Falls in the period from 10 January to 9 February, which has no budget row. If the walk
    // began there, these 100 could reach the carried or deducted figure.
    bill(BillKind::expense, at(2024, 1, 20), 100); // January's budget month, before the options
    bill(BillKind::expense, at(2024, 2, 20), 200); // February leaves 300
    // Built by hand because this test needs the deduct flag, which storeOptions leaves alone.
    BudgetSetting setting;
    setting.carry = true;
    setting.deduct = true;
    setting.start = at(2024, 2, 15);
    awaitTask(KVManager::instance().writeObject(BudgetSetting::storageKey(2), std::optional<BudgetSetting>(setting)));
    // The dashboard card and the budget page have to agree: 500 - 200 = 300 carried and nothing
    // deducted.
    for (const bool homeCard : {false, true}) {
        const auto widget = panel({.budget = march(500), .homeCard = homeCard});
        EXPECT_DOUBLE_EQ(widget->statistics().carry, 300) << homeCard;
        EXPECT_DOUBLE_EQ(widget->statistics().deduct, 0) << homeCard;
    }
}

TEST_F(BudgetPanelTest, DashboardCardOfASharedBookLeavesTheUsersOptionsOut)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    // The sBid makes book 1 a shared one; it replaces the plain book from SetUp.
    useBook(1, QStringLiteral("shared-1"));
    bill(BillKind::expense, at(2024, 3, 2), 400);
    bill(BillKind::income, at(2024, 3, 3), 100);
    storeOptions(2, true, false, at(2024, 1, 1));

    // The card ignores the stored options, so the income of 100 is left out: 1000 - 400 = 600.
    const auto card = panel({.budget = march(1000), .homeCard = true});
    EXPECT_FALSE(card->countsIncome());
    EXPECT_EQ(card->remainingText(), budgetMoney(600));
    // A shared book's amount is shown, not offered for change.
    EXPECT_EQ(card->amountButton(), nullptr);

    // The page reads the same options and does count the income, which gives 700. It offers no
    // amount button either, because the book is shared.
    const auto page = panel({.budget = march(1000)});
    EXPECT_TRUE(page->countsIncome());
    EXPECT_EQ(page->remainingText(), budgetMoney(700));
    EXPECT_EQ(page->amountButton(), nullptr);
}

TEST_F(BudgetPanelTest, MemberBudgetCountsTheMembersShareOnly)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (4, 'cai'), (5, 'dan')"));
    const qint64 shared = bill(BillKind::expense, at(2024, 3, 2), 100);
    // The bill of 100 is split into 30 and 70. The bound bill id is used in both rows through the
    // numbered placeholder.
    sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, 4, 30), "
                                 "(?1, 5, 70)"),
                  {shared});
    // Neither this income nor the stored income and carry options may touch a member's budget: 200
    // - 30 = 170 is left, where counted income would give 670.
    bill(BillKind::income, at(2024, 3, 3), 500);
    storeOptions(2, true, true, at(2024, 1, 1));
    const auto widget = panel({.budget = march(200), .memberId = 4});
    EXPECT_EQ(widget->spentText(), budgetMoney(30));
    EXPECT_EQ(widget->remainingText(), budgetMoney(170));
    EXPECT_EQ(widget->amountButton(), nullptr);
}

TEST_F(BudgetPanelTest, TitleAndPeriodText)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    struct Case
    {
        qint64 type;
        int startDay;
        bool homeCard;
        // On a dashboard card the month and year starting on the 1st show no dates, nor does the
        // total budget. A month from the 10th and a week do, and the month on the budget page
        // shows them in any case.
        bool showsDate;
    } const cases[] = {
        {2, 1, false, true}, {2, 1, true, false}, {2, 10, true, true},
        {3, 1, true, true},  {1, 1, true, false}, {0, 1, true, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.type * 100 + item.startDay * 10 + item.homeCard);
        useBook(item.startDay);
        BudgetBean budget {.type = item.type, .bid = 1, .amount = 10};
        // A week is keyed to its Monday, here 11 March, a year to 1 January and a month to its
        // first day. The total budget has no date at all.
        if (item.type != 0)
            budget.date = item.type == 3 ? midnight(2024, 3, 11) : midnight(2024, item.type == 1 ? 1 : 3, 1);
        // Never shown and no events pumped: the title and the period text are ready from
        // construction.
        const Budget widget({.budget = budget, .homeCard = item.homeCard});
        // The prefix belongs to dashboard cards of a period; the total budget goes without it.
        const QString prefix = item.homeCard && item.type != 0 ? translate(QStringLiteral("本1")) : QString();
        EXPECT_EQ(widget.titleText(), prefix + budgetTitle(item.type));
        EXPECT_EQ(widget.dateText().isEmpty(), !item.showsDate);
        if (item.showsDate) {
            EXPECT_EQ(widget.dateText(), budgetDateDesc(item.type, budget.date, item.startDay));
        }
    }
}

TEST_F(BudgetPanelTest, AmountButtonAsksAndStoresTheNewAmount)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    bill(BillKind::expense, at(2024, 3, 2), 400);
    QList<NumberDialogRequest> requests;
    std::optional<double> answer = 1500;
    // Takes the place of the real dialog. It captures by reference, so a later change to answer
    // decides what the next click gets back.
    setNumberDialogPresenter([&](NumberDialogRequest request) -> QCoro::Task<std::optional<double>> {
        requests.append(request);
        co_return answer;
    });
    const auto widget = panel({.budget = march(1000)});
    ASSERT_NE(widget->amountButton(), nullptr);
    clickCentre(widget->amountButton());
    // Storing is asynchronous and the toast tells that it succeeded; the drain after it lets the
    // panel take over the new amount.
    ASSERT_TRUE(processEventsUntil([&] { return !toasts.messages.isEmpty(); }));
    drainEvents();

    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().title, widget->titleText());
    EXPECT_EQ(requests.first().placeholder, translate(QStringLiteral("请输入预算金额")));
    EXPECT_EQ(toasts.messages, QStringList {translate(QStringLiteral("设置成功"))});
    // Reads through a newly built manager, so the check is on what was stored and not on what the
    // widget shows.
    const std::optional<BudgetBean> stored
        = BudgetManager(false, 1, 2, midnight(2024, 3, 1)).getBookBudget(midnight(2024, 3, 1));
    ASSERT_TRUE(stored.has_value());
    EXPECT_DOUBLE_EQ(stored->amount, 1500);
    EXPECT_EQ(widget->amountText(), budgetMoney(1500));
    // The 400 already spent still counts against the new amount: 1500 - 400 = 1100.
    EXPECT_EQ(widget->remainingText(), budgetMoney(1100));

    // A dismissed dialog and a negative number change nothing.
    for (const std::optional<double> refused : {std::optional<double>(), std::optional<double>(-5)}) {
        answer = refused;
        clickCentre(widget->amountButton());
        // A refused answer raises no toast that could be waited for, so the events are simply
        // drained.
        drainEvents();
    }
    // The dialog was asked all three times, but only the first answer led to a toast and a stored
    // amount.
    EXPECT_EQ(requests.size(), 3);
    EXPECT_EQ(toasts.messages.size(), 1);
    EXPECT_DOUBLE_EQ(BudgetManager(false, 1, 2, midnight(2024, 3, 1)).getBookBudget(midnight(2024, 3, 1))->amount,
                     1500);
}

TEST_F(BudgetPanelTest, TitleRowAndRemainingFigureReportTheirTaps)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    int titleTaps = 0;
    QWidget *anchor = nullptr;
    std::optional<BudgetStatistics> shown;
    // The opener is static and so shared by all panels. It refers to locals of this test and must
    // be taken out before they go.
    Budget::setStatisticsTipOpener([&](QWidget *at, const BudgetStatistics &statistics, const BudgetSetting &,
                                       const std::optional<QDateTime> &start) {
        anchor = at;
        shown = statistics;
        EXPECT_EQ(start, midnight(2024, 3, 1));
    });
    bill(BillKind::expense, at(2024, 3, 2), 250);
    const auto widget = panel({.budget = march(1000), .onTap = [&] { ++titleTaps; }});
    QTest::mouseClick(widget->titleRow(), Qt::LeftButton, {}, QPoint(10, 15));
    clickCentre(widget->remainingBlock());
    // An empty opener brings back the standard summary, which the second tap below relies on.
    Budget::setStatisticsTipOpener({});
    // The tap on the remaining figure must not also count as a tap on the title.
    EXPECT_EQ(titleTaps, 1);
    EXPECT_EQ(anchor, widget->remainingBlock());
    ASSERT_TRUE(shown.has_value());
    EXPECT_DOUBLE_EQ(shown->payout, 250);
    // Without another opener the tap opens the standard summary, once.
    clickCentre(widget->remainingBlock());
    // Searches anew on each call, as the bubble appears through the event loop; a size of exactly
    // 1 also catches a second one.
    const auto bubbles = [&] { return widget->window()->findChildren<TipBubble *>(); };
    ASSERT_TRUE(processEventsUntil([&] { return bubbles().size() == 1; }));
    const auto *summary = dynamic_cast<const TipSummaryView *>(bubbles().first()->content());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->result(),
              (TipSummaryRow {translate(QStringLiteral("剩余额度")), NumExtension::numCurrencyWithCode(750),
                             AppTheme::googleGreen()}));
    bubbles().first()->close();
}

// The summary's lines follow the options: income only where it counts from
// the period's start, carried and deducted amounts only where the options
// carry or deduct; below zero the result is the negative remainder in red.
TEST(BudgetSummaryTip, LinesFollowTheOptions)
{
    const QDateTime march = midnight(2024, 3, 1);
    // The result adds the carried and takes off the deducted amount even where the options show no
    // line for them: 1000 + 50 - 20 - 1200 = -170. Only the income depends on the options, and
    // counting its 300 gives 130.
    BudgetStatistics figures;
    figures.amount = 1000;
    figures.payout = 1200;
    figures.income = 300;
    figures.carry = 50;
    figures.deduct = 20;
    const auto money = [](double value) { return NumExtension::numCurrencyWithCode(value); };
    const auto labels = [](const QList<TipSummaryRow> &rows) {
        QStringList names;
        for (const TipSummaryRow &row : rows)
            names.append(row.label);
        return names;
    };
    struct Case
    {
        const char *name;
        bool income;
        bool carry;
        bool deduct;
        // Compared as it stands with the period's first day: 5 March is later than 1 March, so the
        // income drops out. In the panel test above a start of 20 March still counts, because
        // there it is first taken back to its period.
        QDateTime start;
        QStringList lines;
        TipSummaryRow result;
    };
    const QString budget = translate(QStringLiteral("本期预算"));
    const QString income = translate(QStringLiteral("本期收入"));
    const QString spent = translate(QStringLiteral("本期支出"));
    const QString carried = translate(QStringLiteral("往期结转"));
    const QString deducted = translate(QStringLiteral("往期扣除"));
    const QList<Case> cases {
        {"plain", false, false, false, march, {budget, spent}, {translate(QStringLiteral("已超支")), money(-170), AppTheme::googleRed()}},
        {"income from before",
         true,
         false,
         false,
         midnight(2024, 2, 1),
         {budget, income, spent},
         {translate(QStringLiteral("剩余额度")), money(130), AppTheme::googleGreen()}},
        {"income from later",
         true,
         false,
         false,
         midnight(2024, 3, 5),
         {budget, spent},
         {translate(QStringLiteral("已超支")), money(-170), AppTheme::googleRed()}},
        {"carry and deduct",
         false,
         true,
         true,
         march,
         {budget, spent, carried, deducted},
         {translate(QStringLiteral("已超支")), money(-170), AppTheme::googleRed()}},
    };
    for (const Case &item : cases) {
        BudgetSetting setting;
        setting.income = item.income;
        setting.carry = item.carry;
        setting.deduct = item.deduct;
        setting.start = item.start;
        const QList<TipSummaryRow> rows = BudgetStatisticsTip::rows(figures, setting, march);
        EXPECT_EQ(labels(rows), item.lines) << item.name;
        EXPECT_EQ(BudgetStatisticsTip::resultRow(figures, setting, march), item.result) << item.name;
        // The deducted amount is the last line and carries its own minus sign, although the figure
        // itself is stored as a positive 20.
        if (item.deduct)
            EXPECT_EQ(rows.last().value, QLatin1Char('-') + money(20)) << item.name;
    }
}

TEST(BudgetAverages, LinesOfEachKindOfPeriod)
{
    // Labels are given as UTF-16 literals and translated here, so they match whatever language is
    // active.
    const auto line = [](const char16_t *label, double value) {
        return Budget::AverageLine {translate(QString::fromUtf16(label)), value};
    };
    const BudgetPeriod march = BudgetStatistics::dateRange(2, midnight(2024, 3, 1), 1);
    const BudgetPeriod week = BudgetStatistics::dateRange(3, midnight(2024, 3, 11), 1);
    const BudgetPeriod year = BudgetStatistics::dateRange(1, midnight(2024, 1, 1), 1);
    struct Case
    {
        const char *name;
        qint64 type;
        BudgetPeriod period;
        // Handed in as an argument, so these cases need no fixed clock.
        QDateTime now;
        double spent;
        double remain;
        // Today counts both as spent and as left: on 11 March 220 / 11 = 20 and 420 / 21 = 20, on
        // the 31st 310 / 31 and 90 / 1. In the week, Wednesday gives 30 / 3 and 80 / 5. A negative
        // remainder yields 0, and a period that is over has a single line. A year counts in months
        // with the current one as a fraction: on 16 July 6 + 16/31 have passed, while in January
        // the divisor is at least 1.
        QList<Budget::AverageLine> expected;
    } const cases[] = {
        // Ten days behind, 21 to go (11 March counts).
        {"month running",
         2,
         march,
         at(2024, 3, 11),
         220,
         420,
         {line(u"本月日均消费", 20), line(u"剩余每日可消费", 20)}},
        {"last day of the month",
         2,
         march,
         at(2024, 3, 31, 20),
         310,
         90,
         {line(u"本月日均消费", 10), line(u"剩余每日可消费", 90)}},
        {"overspent", 2, march, at(2024, 3, 11), 220, -5, {line(u"本月日均消费", 20), line(u"剩余每日可消费", 0)}},
        {"past month", 2, march, at(2024, 4, 2), 310, 0, {line(u"日均消费", 10)}},
        {"week running", 3, week, at(2024, 3, 13), 30, 80, {line(u"本周日均消费", 10), line(u"剩余每日可消费", 16)}},
        // 15 January: the elapsed half month counts as one, 11 + 16/31 left.
        {"year in January",
         1,
         year,
         at(2024, 1, 15),
         300,
         1000,
         {line(u"本年平均每月消费", 300), line(u"剩余每月可消费", 1000 / (11 + 16.0 / 31))}},
        {"year in July",
         1,
         year,
         at(2024, 7, 16),
         975,
         0,
         {line(u"本年平均每月消费", 975 / (6 + 16.0 / 31)), line(u"剩余每月可消费", 0)}},
        {"another year", 1, year, at(2025, 2, 1), 1200, 50, {line(u"平均每月消费", 100)}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const QList<Budget::AverageLine> lines
            = Budget::averageLines(item.type, item.period.start, item.period, item.spent, item.remain, item.now);
        // Stops here on a wrong count, as the loop below indexes both lists by the same position.
        ASSERT_EQ(lines.size(), item.expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].label, item.expected[i].label);
            EXPECT_NEAR(lines[i].value, item.expected[i].value, 1e-9);
        }
    }
    // The total budget has neither a date nor a period to divide by, so no lines come back.
    EXPECT_TRUE(Budget::averageLines(0, std::nullopt, {}, 100, 0, at(2024, 1, 1)).isEmpty());
}

TEST_F(BudgetPanelTest, TotalBudgetShowsNoAverages)
{
    const ScopedFixedClock clock(at(2024, 3, 11));
    // Three years before the fixed date and still counted, because a total budget is not limited
    // to a period.
    bill(BillKind::expense, at(2021, 3, 2), 100);
    const auto total = panel({.budget = {.type = 0, .bid = 1, .amount = 500}});
    EXPECT_EQ(total->spentText(), budgetMoney(100));
    EXPECT_TRUE(total->averageLines().isEmpty());
    // A monthly budget under the same clock is still running, so it has both lines: the average so
    // far and what is left per day.
    const auto month = panel({.budget = march(500)});
    EXPECT_EQ(month->averageLines().size(), 2);
}

} // namespace
