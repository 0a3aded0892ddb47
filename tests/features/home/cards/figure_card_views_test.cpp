// The dashboard's figure cards over a seeded database: each figure against
// the answer worked out here from the seeded rows.
#include "features/home/cards/figure_card_view.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/clock.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/target_day_manager.h"
#include "features/home/cards/account_card_views.h"
#include "features/home/cards/book_card_views.h"
#include "features/home/cards/budget_card_views.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/cards/card_views.h"
#include "features/home/cards/statistics_card_views.h"
#include "features/home/cards/target_day_card_views.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/cash_statistics_tip.h"
#include "widgets/number_animation.h"
#include "widgets/progress_ring.h"
#include "widgets/tip_bubble.h"
#include "widgets/tip_summary_view.h"

#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DictionaryBuilders;

namespace {

// The milliseconds are there for the period tests, which put bills on the last instant before a
// month turns.
QDateTime figureAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// Holds the steps the card tests share: set the book, seed bills and members, build a card from
// its JSON form, then read either a figure of the view or the texts it painted. The figure and the
// text are checked apart, because a correct number can still be shown with the wrong label.
class FigureCardViewsTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // The registry and the view builders have to be filled before build() runs, which looks up
        // the card by its type and then the view that belongs to the card.
        HomeRegistryInit::initialize();
        registerCardViews();
        // Type 20 is an expense type and 21 an income type; bill() falls back to them when no type
        // is given.
        BillTypeManager::instance().setTypesForTest({makeType(20, 2), makeType(21, 1)});
        useBook(1, 1);
    }

    // Replaces the whole book list with book 1. The start day is the day of the month on which the
    // book's month begins, and the book type decides whether the Book3 card has a settlement
    // button.
    static void useBook(int startDay, qint64 bookType)
    {
        BillBookBean book = makeBook(1);
        book.setStartDay(startDay);
        book.bookType = bookType;
        BookManager::instance().setBookListForTest({book});
    }

    static qint64 bill(int income, const QDateTime &time, double amount, std::optional<double> refund = {},
                       qint64 tid = 0)
    {
        BillBean bill;
        bill.bid = 1;
        // A tid of 0 stands for "not given" and picks the type that fits the kind of bill, so a
        // bill never ends up under a type of the other kind by default.
        bill.tid = tid ? tid : (income == BillKind::income ? 21 : 20);
        bill.income = income;
        bill.amount = amount;
        bill.refundAmount = refund;
        bill.billTime = time;
        // The id is returned so that a seed can attach member shares to the bill. The bill is
        // expected to have an id once it is stored.
        return *BillController::instance().createOrUpdateBill(bill, false).rid;
    }

    // Member rows, then the member cache read again.
    static void addMembers(const QString &rows)
    {
        sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES ") + rows);
        // The reload is awaited, since a card built right afterwards may ask the member cache.
        awaitTask(MemberManager::instance().init());
    }

    // The card of this JSON form for book 1, and its view, shown and settled.
    struct Built
    {
        // The order of the two members matters: they are destroyed in reverse, so the view goes
        // before the card it was built from.
        std::unique_ptr<BaseCard> card;
        std::unique_ptr<QWidget> view;

        // The cast is unchecked. The caller has to name the view class that belongs to the card
        // type in the JSON.
        template<class View> View &as() const { return *static_cast<View *>(view.get()); }
    };

    static Built build(const QString &json, bool config = false)
    {
        const HomeCardBean bean = HomeCardBean::fromJson(nlohmann::ordered_json::parse(json.toStdString()));
        Built built;
        // The card is made for book 1, the one book that useBook() installs and bill() writes to.
        built.card = instanceOf(bean.type, 1, bean.params);
        CardBuildArgs args;
        args.width = 200;
        args.shape = bean.shape;
        args.config = config;
        built.view.reset(CardViews::instance().build(*built.card, args));
        // The height is asked from the view for the same width of 200, so each shape gets its own
        // proportions and the painted layout is the real one.
        built.view->resize(200, built.view->heightForWidth(200));
        built.view->show();
        // Lets the queries and updates queued by building and showing run, so the figures can be
        // read as soon as build() returns.
        drainEvents();
        return built;
    }

    static QStringList painted(const Built &built)
    {
        // Grabbing paints the view at once, even if no paint event has come yet, and the texts are
        // read after that. The view has to be a FigureCardView for the cast to hold.
        built.view->grab();
        return static_cast<FigureCardView *>(built.view.get())->shownTexts();
    }
};

} // namespace

// One table of figures: the clock, the book's month start, what is stored,
// the card, and the figure the card must show.
TEST_F(FigureCardViewsTest, FiguresOfSeededBills)
{
    // The seed is a function because it must run inside the loop, after the tables are emptied and
    // the clock is set. The figure is one too, since each card type offers its number through a
    // different method.
    struct Case
    {
        const char *name;
        QDateTime now;
        int startDay;
        std::function<void()> seed;
        QString card;
        std::function<double(const Built &)> figure;
        double expected;
        // A text the card must paint, when given.
        QString shows;
    };
    // Shared by the two cases about the book's start day, which read the same figure.
    const auto incomePayout = [](const Built &b) { return b.as<IncomeCardView>().payout(); };
    const Case cases[] = {
        {"start day 25 on the 10th: from the 25th up to the 24th's last millisecond",
         figureAt(2024, 4, 10, 12),
         25,
         [] {
             // Only 100 and 7 lie inside, which makes 107. Taking in a neighbouring bill would
             // give 1107 or 2107, so the wrong sum also tells which bound slipped.
             bill(BillKind::expense, figureAt(2024, 3, 24, 23, 59, 59, 999), 1000); // the month before
             bill(BillKind::expense, figureAt(2024, 3, 25), 100);
             bill(BillKind::expense, figureAt(2024, 4, 24, 23, 59, 59, 999), 7); // the period's last instant
             bill(BillKind::expense, figureAt(2024, 4, 25), 2000); // the next period
         },
         QStringLiteral(R"({"type":"CardType.income_amount","shape":"CardShape.square3",)"
                        R"("params":{"param_date_key":"TimeEnum.month"}})"),
         incomePayout,
         107,
         {}},
        {"start day 10 on the 5th: the month that began in the previous calendar month",
         figureAt(2024, 3, 5, 9),
         10,
         [] {
             // The month runs from 10 February to 9 March, so 40 + 2 = 42 counts. Reading the
             // calendar month of March would give 2 + 3000 instead.
             bill(BillKind::expense, figureAt(2024, 2, 9, 23), 1000);
             bill(BillKind::expense, figureAt(2024, 2, 10), 40);
             bill(BillKind::expense, figureAt(2024, 3, 9, 23, 59, 59, 999), 2);
             bill(BillKind::expense, figureAt(2024, 3, 10), 3000);
         },
         QStringLiteral(R"({"type":"CardType.income_amount","shape":"CardShape.rectangle2",)"
                        R"("params":{"param_date_key":"TimeEnum.month"}})"),
         incomePayout,
         42,
         {}},
        {"period all has no bounds",
         figureAt(2024, 4, 10, 12),
         1,
         [] {
             // The clock stands in 2024, so one bill lies far back and one in the future; both
             // must count, 5 + 6 = 11.
             bill(BillKind::income, figureAt(2001, 1, 1), 5);
             bill(BillKind::income, figureAt(2030, 1, 1), 6);
         },
         QStringLiteral(R"({"type":"CardType.income_amount","shape":"CardShape.square4",)"
                        R"("params":{"param_date_key":"TimeEnum.all"}})"),
         [](const Built &b) { return b.as<IncomeCardView>().income(); },
         11,
         {}},
        {"refunds lower each bill but never below 0",
         figureAt(2024, 4, 10, 12),
         1,
         [] {
             // The first bill is refunded by more than it cost and counts as 0, the second counts
             // as 30 - 10 = 20. Without the floor the first would add -30 and the total would be
             // -10.
             bill(BillKind::expense, figureAt(2024, 4, 2), 50, 80);
             bill(BillKind::expense, figureAt(2024, 4, 3), 30, 10);
         },
         QStringLiteral(R"({"type":"CardType.type_amount","shape":"CardShape.square3",)"
                        R"("params":{"param_bill_type_key":"20","param_date_key":"TimeEnum.month"}})"),
         [](const Built &b) { return b.as<TypeCardView>().total(); },
         20,
         {}},
        {"1200 spent of a budget of 1000 is 200 overspent", figureAt(2024, 4, 10, 12), 1,
         [] {
             // The budget is stored for the month that starts on 1 April. The remainder is 1000 -
             // 1200 = -200, while the painted text drops the sign and says "overspent" with 200.
             sql().execute(
                 QStringLiteral("INSERT INTO budget (type, bid, amount, sort, date) VALUES (2, 1, 1000, 0, ?1)"),
                 {figureAt(2024, 4, 1).toMSecsSinceEpoch()});
             bill(BillKind::expense, figureAt(2024, 4, 2), 1200);
         },
         QStringLiteral(R"({"type":"CardType.book","shape":"CardShape.rectangle",)"
                        R"("params":{"param_date_key":"TimeEnum.month","param_book_data_key":"5"}})"),
         [](const Built &b) { return b.as<BookCardView>().remain(); }, -200,
         translate(QStringLiteral("超支")) + QLatin1Char(' ') + NumExtension::numCurrencyWithCode(200)},
        {"a member's share of a split bill", figureAt(2024, 4, 10, 12), 1,
         [] {
             addMembers(QStringLiteral("(4, 'cai'), (5, 'dan')"));
             // Both share rows use ?1, so the single bound id links member 4 with 30 and member 5
             // with 70 to the same bill. The card for member 4 must show 30, neither the full 100
             // nor the other share.
             const qint64 shared = bill(BillKind::expense, figureAt(2024, 4, 2), 100);
             sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES "
                                          "(?1, 4, 30), (?1, 5, 70)"),
                           {shared});
         },
         QStringLiteral(R"({"type":"CardType.member_budget","shape":"CardShape.square3",)"
                        R"("params":{"member":"4","param_date_key":"TimeEnum.month","param_amount_key":"100"}})"),
         [](const Built &b) { return b.as<MemberBudgetCardView>().spent(); }, 30,
         translate(QStringLiteral("剩余")) + QStringLiteral(" (") + translate(QStringLiteral("月")) + ')'},
        {"91.25 of 200 is 45 %, cut, not rounded", figureAt(2024, 4, 10, 12), 1,
         [] {
             // The stored budget of 200 counts and not the 500 in the card's parameters: 91.25 /
             // 200 = 0.45625, where 500 would give 0.1825. Rounding would print 46%, so the
             // expected 45% shows the cut.
             sql().execute(QStringLiteral("INSERT INTO budget (type, bid, tid, amount, sort, date) "
                                          "VALUES (2, 1, 20, 200, 0, ?1)"),
                           {figureAt(2024, 4, 1).toMSecsSinceEpoch()});
             bill(BillKind::expense, figureAt(2024, 4, 2), 91.25);
         },
         QStringLiteral(R"({"type":"CardType.type_budget","shape":"CardShape.square3",)"
                        R"("params":{"param_bill_type_only_payout":"20","param_date_key":"TimeEnum.month",)"
                        R"("param_amount_key":"500"}})"),
         [](const Built &b) { return b.as<TypeBudgetCardView>().standing().used; }, 0.45625, QStringLiteral("45%")},
        {"a budget of 0 with spending is used up and overspent by what was spent", figureAt(2024, 4, 10, 12), 1,
         [] {
             addMembers(QStringLiteral("(4, 'cai')"));
             // Spending divided by a budget of 0 has no value, so the used part is set to 1, a
             // full ring, and the label switches to overspent.
             const qint64 shared = bill(BillKind::expense, figureAt(2024, 4, 2), 50);
             sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, 4, 50)"),
                           {shared});
         },
         QStringLiteral(R"({"type":"CardType.member_budget","shape":"CardShape.square3",)"
                        R"("params":{"member":"4","param_date_key":"TimeEnum.month","param_amount_key":"0"}})"),
         [](const Built &b) { return b.as<MemberBudgetCardView>().standing().used; }, 1,
         translate(QStringLiteral("已超支")) + QStringLiteral(" (") + translate(QStringLiteral("月")) + ')'},
        {"a saving plan 1200 of 1000 is over its target", figureAt(2024, 4, 10, 12), 1,
         [] {
             // With no records the saved sum is the start money alone, 1200. For a plan of type 2
             // the interval money is the target, here 1000, so the plan is past it.
             sql().execute(QStringLiteral("INSERT INTO saving_bank (savingId, name, type, intervalMoney, startMoney, "
                                          "records) VALUES (3, 'trip', 2, 1000, 1200, '[]')"));
         },
         QStringLiteral(R"({"type":"CardType.saving_bank","shape":"CardShape.square3",)"
                        R"("params":{"param_saving_bank_key":"3"}})"),
         [](const Built &b) { return b.as<SavingBankCardView>().saved(); }, 1200, translate(QStringLiteral("已超额"))},
        {"archived plans never count in the total", figureAt(2024, 4, 10, 12), 1,
         [] {
             // The card names no plan and so adds them up. The second plan has its del mark set,
             // which leaves 40; counting it would give 100.
             sql().execute(QStringLiteral("INSERT INTO saving_bank (name, type, intervalMoney, startMoney, del, "
                                          "records) VALUES ('a', 2, 100, 40, NULL, '[]'), ('b', 2, 100, 60, 1, '[]')"));
         },
         QStringLiteral(R"({"type":"CardType.saving_bank","shape":"CardShape.square4"})"),
         [](const Built &b) { return b.as<SavingBankCardView>().saved(); }, 40, translate(QStringLiteral("已存入"))},
        {"a deleted plan shows the empty card", figureAt(2024, 4, 10, 12), 1, [] {},
         QStringLiteral(R"({"type":"CardType.saving_bank","shape":"CardShape.square3",)"
                        R"("params":{"param_saving_bank_key":"99"}})"),
         [](const Built &b) { return double(b.as<SavingBankCardView>().plan().has_value()); }, 0,
         translate(QStringLiteral("无数据"))},
    };
    // The cases share one database and the same managers, so each round first clears what the
    // round before left behind.
    for (const Case &item : cases) {
        // Adds the name of the case to a failure message, which would otherwise point at the same
        // line for each row of the table.
        SCOPED_TRACE(item.name);
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        sql().execute(QStringLiteral("DELETE FROM bill_member_rel"));
        sql().execute(QStringLiteral("DELETE FROM budget"));
        sql().execute(QStringLiteral("DELETE FROM member"));
        sql().execute(QStringLiteral("DELETE FROM saving_bank"));
        // This state lives in the manager and not in the database, so emptying the budget table
        // does not reset it.
        BudgetManager::clearCreatingStatesForTest();
        // The clock is fixed before the seed and the card, because the card works out its period
        // from the current time. It is released at the end of the round.
        const ScopedFixedClock clock(item.now);
        // The start day has to be in place before the card is built, as it shifts the bounds of
        // the month. The book type is 0 here, unlike the 1 from SetUp.
        useBook(item.startDay, 0);
        item.seed();
        const Built built = build(item.card);
        // Some figures are fractions such as 0.45625, so they are compared within a small
        // tolerance.
        EXPECT_NEAR(item.figure(built), item.expected, 1e-9);
        if (!item.shows.isEmpty())
            EXPECT_TRUE(painted(built).contains(item.shows)) << painted(built).join(QLatin1Char('|')).toStdString();
    }
}

// Net assets: each counting switch off takes its term away; a deleted
// account falls back to them.
TEST_F(FigureCardViewsTest, NetAssetsFollowTheSwitches)
{
    // The terms differ in size, so a missing or doubled one shows in the sum. Debts are 100 + 50 +
    // 25 = 175, which leaves 825 as the base; loans add 300 - 200 = 100.
    CashStatistics statistics;
    statistics.posAmount = 1000;
    statistics.negAmount = 100;
    statistics.installmentAmount = 50;
    statistics.bnplAmount = 25;
    statistics.loanOut = 300;
    statistics.loanIn = 200;
    statistics.unreimbursed = 40;
    statistics.goldAmount = 500;
    statistics.fixedDeposit = 700;
    CashManager &manager = CashManager::instance();
    // The statistics are set on the manager directly, so no accounts or bills have to be stored
    // for this test.
    manager.statistics().set(statistics);
    const Built built = build(QStringLiteral(R"({"type":"CardType.cash","shape":"CardShape.square3",)"
                                             R"("params":{"param_cash_key":"99"}})"));
    auto &view = built.as<CashCardView>();
    EXPECT_TRUE(view.isNetAssets());
    const double base = 1000 - (100 + 50 + 25);
    // All switches on: 825 + 100 + 40 + 500 + 700 = 2165.
    EXPECT_DOUBLE_EQ(view.amount(), base + 100 + 40 + 500 + 700);
    // The view is not built again. It has to pick up the switch by itself, here dropping the net
    // loans of 100 to reach 2065.
    manager.loanReckon().set(false);
    EXPECT_DOUBLE_EQ(view.amount(), base + 40 + 500 + 700);
    manager.unbaoxiaoReckonToCash().set(false);
    manager.goldStat().set(false);
    manager.fixedDepositReckon().set(false);
    EXPECT_DOUBLE_EQ(view.amount(), base);
    // The painted text is checked as well, so a change of a switch must reach the picture and not
    // just the figure.
    EXPECT_TRUE(painted(built).contains(NumExtension::numCurrencyWithCode(base)));
    // The switches belong to a manager that outlives the test, so they are put back for the tests
    // that follow.
    manager.loanReckon().set(true);
    manager.unbaoxiaoReckonToCash().set(true);
    manager.goldStat().set(true);
    manager.fixedDepositReckon().set(true);
}

// A counted account in a currency no list has a rate for is left out of
// the net assets, and the card says so; one that is not counted is not.
TEST_F(FigureCardViewsTest, NetAssetsMarkAccountsWithoutARate)
{
    // The last argument says whether the account counts towards the total. An account without a
    // currency needs no rate.
    const auto account = [](qint64 cid, std::optional<QString> currency, bool reckon) {
        CashBean cash;
        cash.cid = cid;
        cash.name = QStringLiteral("account %1").arg(cid);
        cash.currency = std::move(currency);
        cash.reckon = reckon;
        return cash;
    };
    CashManager &manager = CashManager::instance();
    CashStatistics statistics;
    statistics.posAmount = 100;
    // Account 2 has a currency without a rate but is not counted, so nothing is missing from the
    // total and no note may appear.
    statistics.cashs = {account(1, std::nullopt, true), account(2, QStringLiteral("XQZ"), false)};
    manager.statistics().set(statistics);
    const Built built = build(QStringLiteral(R"({"type":"CardType.cash","shape":"CardShape.square3"})"));
    auto &view = built.as<CashCardView>();
    const QString note = translate(QStringLiteral("部分账户无汇率，未计入"));
    EXPECT_TRUE(view.uncountedNote().isEmpty());
    EXPECT_FALSE(painted(built).contains(note));

    // Account 3 uses the same currency and is counted, so now the total does leave something out.
    statistics.cashs.append(account(3, QStringLiteral("XQZ"), true));
    manager.statistics().set(statistics);
    // The currency is listed once, although two accounts use it; account 2 does not count.
    EXPECT_EQ(CashStatisticsTip::currenciesWithoutRate(statistics), QStringList {QStringLiteral("XQZ")});
    // The same view is read again after the statistics changed, so the note has to follow a live
    // update.
    EXPECT_EQ(view.uncountedNote(), note);
    EXPECT_TRUE(painted(built).contains(note));
    // Empty statistics replace the made-up accounts, since the manager is shared with other tests.
    manager.statistics().set(CashStatistics());
}

TEST_F(FigureCardViewsTest, SavingTargets)
{
    SavingBankBean fixed;
    fixed.type = 1;
    fixed.intervalMoney = 10;
    fixed.times = 52;
    fixed.increase = true;
    // The deposit grows by 10 each time: 10 * (1 + 2 + ... + 52) = 10 * 1378 = 13780.
    EXPECT_DOUBLE_EQ(SavingBankCardView::targetOf(fixed), 13780);
    fixed.increase = false;
    fixed.startMoney = 5;
    // Equal deposits plus the start money: 5 + 10 * 52 = 525.
    EXPECT_DOUBLE_EQ(SavingBankCardView::targetOf(fixed), 525);
    SavingBankBean free;
    free.type = 2;
    free.intervalMoney = 300;
    free.times = 4;
    // A free plan takes the interval money itself as its target; the 4 times are ignored, so it is
    // 300 and not 1200.
    EXPECT_DOUBLE_EQ(SavingBankCardView::targetOf(free), 300);
}

// A chosen day that is gone leaves the card empty; only id 0 takes the
// nearest day.
TEST_F(FigureCardViewsTest, DeletedDayIsNotReplacedByTheNearest)
{
    const ScopedFixedClock clock(figureAt(2024, 4, 10, 12));
    TargetDayBean soon;
    soon.targetId = 1;
    soon.name = QStringLiteral("soon");
    soon.date = figureAt(2024, 4, 12);
    // Day 1 is the only one there is, and the first card asks for day 7. Falling back to the
    // nearest would show "soon" under a choice the user did not make.
    TargetDayManager::instance().targetDays().set({soon});
    const Built chosen = build(QStringLiteral(R"({"type":"CardType.target_day","shape":"CardShape.square3",)"
                                              R"("params":{"param_target_day_key":"7"}})"));
    EXPECT_FALSE(chosen.as<TargetDayCardView>().day().has_value());
    EXPECT_TRUE(painted(chosen).contains(translate(QStringLiteral("无数据"))));
    // Without a day parameter the card is in its nearest-day mode and finds the day two days ahead
    // of the fixed clock.
    const Built nearest = build(QStringLiteral(R"({"type":"CardType.target_day","shape":"CardShape.square3"})"));
    ASSERT_TRUE(nearest.as<TargetDayCardView>().day().has_value());
    EXPECT_EQ(nearest.as<TargetDayCardView>().day()->name, QStringLiteral("soon"));
    TargetDayManager::instance().targetDays().set({});
    // The built view has to let go of the day when the list empties, not keep a copy on screen.
    EXPECT_FALSE(nearest.as<TargetDayCardView>().day().has_value());
}

// The count is drawn in the bundled face, which has every digit; "今天"
// comes from the fallback.
TEST_F(FigureCardViewsTest, CountUsesTheBundledFace)
{
    const QString family = TargetDayFigureView::countFamily();
    EXPECT_EQ(family, QStringLiteral("Yusei Magic"));
    // If the count shared its family with the other numbers, a card falling back to the theme's
    // number font would go unnoticed.
    EXPECT_NE(family, AppTheme::instance().numberStyleFamily());
    const QFontMetrics metrics(QFont(family, 20));
    for (const QChar digit : QStringLiteral("0123456789"))
        EXPECT_TRUE(metrics.inFont(digit)) << int(digit.unicode());
}

// The day's blur softens its picture behind the count: stripes one pixel
// apart lose most of their contrast; without a blur they keep it.
TEST_F(FigureCardViewsTest, TargetDayBlursItsPicture)
{
    QImage stripes(200, 200, QImage::Format_RGB32);
    // Black and white columns one pixel wide are the finest pattern possible, so even a small blur
    // mixes neighbours into grey.
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    const QTemporaryDir scratch;
    const QString path = scratch.path() + QStringLiteral("/stripes.png");
    ASSERT_TRUE(stripes.save(path));
    // The file is moved out of the scratch folder, and the returned "file:" reference, not the old
    // path, is what the day stores as its background.
    const QString reference = FileUtil::moveFileToDocumentDir(path);
    ASSERT_TRUE(reference.startsWith(QStringLiteral("file:")));
    const ScopedFixedClock clock(figureAt(2024, 4, 10, 12));
    // Each call replaces the single day and builds a new card, so the two pictures differ in
    // nothing but the blur.
    const auto contrastWith = [&](double blur) {
        TargetDayBean day;
        day.targetId = 1;
        day.name = QStringLiteral("day");
        day.date = figureAt(2024, 5, 1);
        day.backgroundUri = reference;
        day.blur = blur;
        TargetDayManager::instance().targetDays().set({day});
        const Built built = build(QStringLiteral(R"({"type":"CardType.target_day","shape":"CardShape.square3",)"
                                                 R"("params":{"param_target_day_key":"1"}})"));
        const QImage shot = built.view->grab().toImage();
        // A row near the top edge, left of the text.
        int lowest = 255;
        // The start values are the wrong way round on purpose: the first pixel read then sets both
        // ends of the range.
        int highest = 0;
        // Forty neighbouring pixels cover about twenty stripes, so an unblurred row holds both
        // dark and light ones.
        for (int x = 20; x < 60; ++x) {
            const int grey = qGray(shot.pixel(x, 12));
            lowest = std::min(lowest, grey);
            highest = std::max(highest, grey);
        }
        return highest - lowest;
    };
    // The limits lie well apart and below the full 255, which leaves room for scaling and for
    // whatever the card paints over the picture.
    EXPECT_GT(contrastWith(0), 150);
    EXPECT_LT(contrastWith(8), 60);
    TargetDayManager::instance().targetDays().set({});
}

// The rectangle budget cards' amount block opens the budget's summary in
// place of the card's tap; the square layouts have no summary.
TEST_F(FigureCardViewsTest, BudgetAmountBlockOpensTheSummary)
{
    const ScopedFixedClock clock(figureAt(2024, 4, 10, 12));
    // There is spending in the period, so the card has something to set against its budget of 500.
    bill(BillKind::expense, figureAt(2024, 4, 3), 120);
    const Built row
        = build(QStringLiteral(R"({"type":"CardType.member_budget","shape":"CardShape.rectangle",)"
                               R"("params":{"param_date_key":"TimeEnum.month","param_amount_key":"500"}})"));
    auto &view = row.as<MemberBudgetCardView>();
    // Called for the painting and not for its result: the tip block is read after a paint, as is
    // done for the square card below.
    painted(row);
    ASSERT_FALSE(view.tipBlock().isEmpty());
    QTest::mouseClick(row.view.get(), Qt::LeftButton, {}, view.tipBlock().center().toPoint());
    // Searches the window afresh on each call, because the bubble appears some time after the
    // click and is not a child of the card itself that the test could hold on to.
    const auto bubbles = [&] { return row.view->window()->findChildren<TipBubble *>(); };
    ASSERT_TRUE(processEventsUntil([&] { return bubbles().size() == 1; }));
    // A dynamic_cast turns any other content into null, so the next line fails cleanly if the tap
    // opened something else.
    const auto *summary = dynamic_cast<const TipSummaryView *>(bubbles().first()->content());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->rows().first(),
              (TipSummaryRow {translate(QStringLiteral("本期预算")), NumExtension::numCurrencyWithCode(500)}));
    bubbles().first()->close();

    const Built square = build(QStringLiteral(R"({"type":"CardType.member_budget","shape":"CardShape.square3",)"
                                              R"("params":{"param_amount_key":"500"}})"));
    painted(square);
    // With an empty block there is no area that could take the tap away from the card, and asking
    // for the tip directly gives nothing either.
    EXPECT_TRUE(square.as<MemberBudgetCardView>().tipBlock().isEmpty());
    EXPECT_EQ(square.as<MemberBudgetCardView>().openTip(), nullptr);
}

// Book3: the unit keys, "？" before the first row, and the settlement
// button of AA books.
TEST_F(FigureCardViewsTest, Book3LabelsAndSettlement)
{
    const ScopedFixedClock clock(figureAt(2024, 4, 10, 12));
    useBook(1, 1);
    // The %1 is filled with a period for each card, so the cards in this test differ in their time
    // unit and share the same sources.
    const QString json = QStringLiteral(R"({"type":"CardType.book3","shape":"CardShape.rectangle",)"
                                        R"("params":{"param_date_key":"%1","datasource1":"1","datasource2":"0"}})");
    const Built month = build(json.arg(QStringLiteral("TimeEnum.month")));
    auto &view = month.as<Book3CardView>();
    EXPECT_EQ(view.unitText(), translate(QStringLiteral("月1")));
    // SetUp and the line above use book type 1, which brings the button; the same card for type 0
    // at the end has none.
    EXPECT_NE(view.settleButton(), nullptr);
    // Source 2 is switched off by its value 0 and source 3 is missing from the parameters. Outside
    // configuration both count as off.
    EXPECT_FALSE(view.sourceEnabled(2));
    EXPECT_FALSE(view.sourceEnabled(3));
    EXPECT_EQ(Book3CardView::sourceValue(std::nullopt, 1), QStringLiteral("？"));
    const Built year = build(json.arg(QStringLiteral("TimeEnum.year")));
    EXPECT_EQ(year.as<Book3CardView>().unitText(), translate(QStringLiteral("年1")));
    // The title comes from the fixed clock, so it stays 2024 whenever the test runs.
    EXPECT_EQ(year.as<Book3CardView>().titleText(), QStringLiteral("2024"));
    const Built editing = build(json.arg(QStringLiteral("TimeEnum.all")), true);
    EXPECT_TRUE(editing.as<Book3CardView>().sourceEnabled(3)); // unset: shown as a placeholder
    useBook(1, 0);
    const Built plain = build(json.arg(QStringLiteral("TimeEnum.all")));
    EXPECT_EQ(plain.as<Book3CardView>().settleButton(), nullptr);
}

// A saved bill updates the figure; a resize runs no query again.
TEST_F(FigureCardViewsTest, LiveFiguresFollowBillsAndNotResizes)
{
    const ScopedFixedClock clock(figureAt(2024, 4, 10, 12));
    const Built built = build(QStringLiteral(R"({"type":"CardType.income_amount","shape":"CardShape.square3",)"
                                             R"("params":{"param_date_key":"TimeEnum.month"}})"));
    auto &view = built.as<IncomeCardView>();
    EXPECT_DOUBLE_EQ(view.payout(), 0);
    // The count is taken after the card has opened its queries. It must be the same at the end, so
    // neither the new bill nor the resize may open another.
    const int opened = CardLiveQueries::openedCount();
    bill(BillKind::expense, figureAt(2024, 4, 3), 12.5);
    drainEvents();
    // The figure moves from 0 to 12.5 through the queries already open; the card is not built
    // again.
    EXPECT_DOUBLE_EQ(view.payout(), 12.5);
    // A new size gives a new layout and a repaint, which must work from the figures already held.
    built.view->resize(300, 300);
    drainEvents();
    EXPECT_EQ(CardLiveQueries::openedCount(), opened);
}

// Configuration mode takes no taps; on the dashboard Enter taps the card.
TEST_F(FigureCardViewsTest, TapsOnlyOutsideConfiguration)
{
    const QString json = QStringLiteral(R"({"type":"CardType.saving_bank","shape":"CardShape.square3"})");
    const Built editing = build(json, true);
    EXPECT_FALSE(static_cast<FigureCardView *>(editing.view.get())->isTappable());
    // Without a focus policy the card in configuration mode is skipped by the keyboard, while the
    // live one can be reached with Tab.
    EXPECT_EQ(editing.view->focusPolicy(), Qt::NoFocus);
    const Built live = build(json);
    EXPECT_TRUE(static_cast<FigureCardView *>(live.view.get())->isTappable());
    EXPECT_EQ(live.view->focusPolicy(), Qt::StrongFocus);
    int opened = 0;
    // The hook refers to a local counter, so it is cleared at the end of the test, before the
    // counter is gone.
    cardHooks().openSavingPlans = [&opened](QWidget *) { ++opened; };
    QTest::keyClick(live.view.get(), Qt::Key_Return);
    // Key and click go to the card in configuration mode and must leave the count at 1, the value
    // from Enter on the live card. The click on the live card then makes it 2.
    QTest::keyClick(editing.view.get(), Qt::Key_Return);
    QTest::mouseClick(editing.view.get(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    QTest::mouseClick(live.view.get(), Qt::LeftButton);
    EXPECT_EQ(opened, 2);
    cardHooks().openSavingPlans = {};
}

// The colours of a card follow a change of appearance while it is shown: a
// card built in light and switched to dark looks as one built in dark.
TEST_F(FigureCardViewsTest, CardsFollowTheAppearance)
{
    // With a fixed time the cards built one after another show the same dates, so any difference
    // between their pictures comes from the colours.
    const ScopedFixedClock clock(figureAt(2024, 4, 10, 12));
    const QString cards[] = {
        QStringLiteral(R"({"type":"CardType.budget","shape":"CardShape.rectangle","params":{"param_date_key":"TimeEnum.month"}})"),
        QStringLiteral(R"({"type":"CardType.type_budget","shape":"CardShape.rectangle","params":{"param_bill_type_key":"20"}})"),
        QStringLiteral(R"({"type":"CardType.member_budget","shape":"CardShape.square3"})"),
        QStringLiteral(R"({"type":"CardType.income_amount","shape":"CardShape.rectangle2","params":{"param_date_key":"TimeEnum.month"}})"),
        QStringLiteral(R"({"type":"CardType.type_amount","shape":"CardShape.square3","params":{"param_bill_type_key":"20","param_date_key":"TimeEnum.month"}})"),
        QStringLiteral(R"({"type":"CardType.member","shape":"CardShape.rectangle"})"),
        QStringLiteral(R"({"type":"CardType.book3","shape":"CardShape.rectangle"})"),
        QStringLiteral(R"({"type":"CardType.book","shape":"CardShape.rectangle"})"),
        QStringLiteral(R"({"type":"CardType.cash","shape":"CardShape.square4"})"),
        QStringLiteral(R"({"type":"CardType.saving_bank","shape":"CardShape.square3"})"),
        QStringLiteral(R"({"type":"CardType.target_day","shape":"CardShape.rectangle2"})"),
        QStringLiteral(R"({"type":"CardType.share_target_day","shape":"CardShape.square3"})"),
    };
    // The picture once every ring and count has run to its end.
    const auto settled = [](const Built &built) {
        // A ring or count caught half-way would differ between two grabs of the same card, so both
        // are put at their last frame before the picture is taken.
        for (ProgressRing *ring : built.view->findChildren<ProgressRing *>())
            ring->finishAnimation();
        for (NumberAnimation *count : built.view->findChildren<NumberAnimation *>())
            count->showFrameForPreview(1);
        return built.view->grab().toImage();
    };
    // Gives the expense and budget cards a figure above 0, so that more than their empty state is
    // compared.
    bill(BillKind::expense, figureAt(2024, 4, 3), 12.5);
    for (const QString &json : cards) {
        useDarkAppearance(false);
        // Built while light is on, then kept and shown through the switch, so any colour it stored
        // when it was built would show up in the comparison.
        const Built switched = build(json);
        useDarkAppearance(true);
        // Lets the queued style changes and updates reach the shown card before it is grabbed.
        drainEvents();
        const QImage after = settled(switched);
        // The reference is a second card from the same JSON that has known nothing but dark.
        // Pictures are compared pixel by pixel, so size and content have to match too.
        const Built dark = build(json);
        const QImage expected = settled(dark);
        EXPECT_EQ(after, expected) << json.toStdString();
        // The light picture differs, or the comparison would show nothing.
        useDarkAppearance(false);
        // The round ends with light switched on again, which is also the state the next card and
        // later tests start from.
        const Built light = build(json);
        EXPECT_NE(settled(light), expected) << json.toStdString();
    }
}
