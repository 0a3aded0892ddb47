// The account row and the asset summary on the balances the account manager
// works out from a seeded database, and the row's texts, ring and marks.
#include "widgets/cash_card_in_list.h"

#include "app/app_theme.h"
#include "common/clock.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/dictionary_builders.h"
#include "support/sized_widget.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"
#include "widgets/cash_statistics_tip.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/progress_ring.h"
#include "widgets/rotated_corner_decoration.h"
#include "widgets/tip_bubble.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Expected amounts go through the application's own formatter, so the comparisons check which
// figure is shown and not how it is written.
QString cardMoney(double value)
{
    return NumExtension::numCurrencyWithCode(value);
}

CashBean plainAccount(const QString &name, double amount)
{
    CashBean cash;
    cash.cid = 1;
    cash.name = name;
    cash.amount = amount;
    return cash;
}

// The limit doubles as the amount, and spending is stored as a negative bill total: a limit of
// 3000 with 100 spent gives amount 3000 and billTotal -100.
CashBean creditCard(double limit, double spent)
{
    CashBean cash = plainAccount(QStringLiteral("信用卡"), limit);
    cash.isCredit = true;
    cash.creditLimit = limit;
    cash.billTotal = -spent;
    return cash;
}

// No layout manages the row here, so it gets the height that belongs to its width by hand. The
// checks on nameRect, bookRect and remarkRect depend on that geometry.
std::unique_ptr<CashCardInList> row(CashCardInListOptions options, int width = 360)
{
    auto widget = std::make_unique<CashCardInList>(std::move(options));
    widget->resize(width, widget->heightForWidth(width));
    return widget;
}

// Accounts, loans, pending pay-later and reimbursable bills of book 1, with
// the balances the manager publishes for them.
class AssetSummaryTest : public CashPassTest
{
protected:
    // The base class prepares the database first and the manager starts last, when accounts, bills
    // and the loan are already stored. The expected figures are 1200 in assets, 300 in debts, 45
    // to pay later, 600 lent and 80 to be reimbursed.
    void SetUp() override
    {
        CashPassTest::SetUp();
        BookManager::instance().setBookListForTest({DictionaryBuilders::makeBook(1)});
        addAccount(account(1, 1000, 1));
        // Income of 200 on the opening 1000 makes the balance of account 1 come to 1200.
        saveBill(bill(1, BillKind::income, 2, 200));
        CashBean card = account(2, 5000, 1);
        card.isCredit = true;
        card.creditLimit = 5000;
        addAccount(card);
        // Spending 300 of the card's 5000 leaves 4700 available and a debt of 300.
        saveBill(bill(2, BillKind::expense, 1, 300));
        // The 400 of this hidden account must stay out of the totals: the summary expects assets
        // of 1200, not 1600.
        CashBean hidden = account(3, 400, 1);
        hidden.state = CashCardInList::kHiddenState;
        addAccount(hidden);
        // The loan is inserted with plain SQL, and its two bills of 1000 and 400 follow. Together
        // they must come out as the 600 lent that the summary expects.
        sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date, bid) VALUES "
                                     "(1, '7', 2, 1000, 1, 1000, 1)"));
        saveBill(loanBill(1, 502, 1000));
        saveBill(loanBill(1, 508, 400));
        // This bill names no account, so it changes neither balance. Its payState is what brings
        // the 45 into the pay-later line.
        BillBean later = bill(std::nullopt, BillKind::expense, 1, 45);
        later.payState = 1;
        saveBill(later);
        // Also without an account: the 80 shows up as an amount to be reimbursed and not as a
        // lower balance.
        BillBean reimbursable = bill(std::nullopt, BillKind::expense, 1, 80);
        reimbursable.canReimbursement = true;
        saveBill(reimbursable);
        startManager();
    }

    // Takes the account from the statistics the manager publishes, so the rows are tested with
    // computed balances and not with the seeded ones. An id that is not listed fails the test, yet
    // an empty bean is returned and the caller runs on.
    static CashBean listed(qint64 cid)
    {
        for (const CashBean &cash : manager().statistics().get().cashs) {
            if (cash.cid == cid)
                return cash;
        }
        ADD_FAILURE() << "account " << cid << " not listed";
        return {};
    }
};

TEST_F(AssetSummaryTest, RowsShowTheBalancesOfTheManager)
{
    const auto asset = row({.cash = listed(1)});
    EXPECT_EQ(asset->amountText(), cardMoney(1000 + 200));
    EXPECT_TRUE(asset->availableText().isEmpty());

    const auto card = row({.cash = listed(2)});
    // A credit card shows what is owed, -300, as its amount; the 4700 still open goes into the
    // separate available text.
    EXPECT_EQ(card->amountText(), cardMoney(-300));
    EXPECT_EQ(card->availableText(), translate(QStringLiteral("可用 ")) + cardMoney(5000 - 300));
    ASSERT_NE(card->ring(), nullptr);
    // The ring shows the used share of the limit, 300 / 5000 = 0.06, which is still in the green
    // range.
    EXPECT_DOUBLE_EQ(card->ring()->value(), 300.0 / 5000);
    EXPECT_EQ(card->ringColor(), AppTheme::googleGreen());
}

TEST_F(AssetSummaryTest, SummaryBreaksTheNetAssetsDown)
{
    const CashStatistics totals = manager().statistics().get();
    using Row = CashStatisticsTip::Row;
    const Row assets {translate(QStringLiteral("资产账户")), cardMoney(1200)};
    // The minus sign is put in front of a formatted positive amount, because debts are kept as
    // positive totals and turned into deductions for display.
    const Row debts {translate(QStringLiteral("负债账户")), QLatin1Char('-') + cardMoney(300)};
    const Row later {translate(QStringLiteral("先用后付")), QLatin1Char('-') + cardMoney(45)};

    // Loans present but their block off: they neither show nor count.
    const CashStatisticsTip::Options plain {.statistics = totals};
    EXPECT_EQ(CashStatisticsTip::rows(plain), (QList<Row> {assets, debts, later}));
    // 1200 - 300 - 45 = 855. The 600 lent is in the totals, but with showLoan off it must not
    // reach the sum either.
    EXPECT_DOUBLE_EQ(CashStatisticsTip::netAssets(plain), 1200 - 300 - 45);

    const CashStatisticsTip::Options all {
        .statistics = totals, .showLoan = true, .showReimburse = true, .showGold = true, .showFixedDeposit = true};
    // Nothing was borrowed, and there is no gold or deposit: no lines.
    EXPECT_EQ(CashStatisticsTip::rows(all),
              (QList<Row> {assets,
                           debts,
                           later,
                           {translate(QStringLiteral("借出")), cardMoney(600)},
                           {translate(QStringLiteral("未报销")), cardMoney(80)}}));
    // With the blocks switched on, money lent and open reimbursements count as assets: 1200 - 345
    // + 600 + 80 = 1535.
    const double net = 1200 - (300 + 45) + 600 + 80;
    EXPECT_DOUBLE_EQ(CashStatisticsTip::netAssets(all), net);
    EXPECT_EQ(CashStatisticsTip::netRow(all), (Row {translate(QStringLiteral("净资产")), cardMoney(net)}));
    // The accounts page's figure with every switch on is the same sum.
    EXPECT_DOUBLE_EQ(manager().netAssetsWithSwitches(totals), net);
}

TEST(CashStatisticsTip, OnlyAssetsGiveOneLineAndTheSameNet)
{
    CashStatistics totals;
    totals.posAmount = 88.5;
    // An amount this close to zero must count as nothing: although showLoan is on, no loan line
    // appears and the net stays at 88.5.
    totals.loanIn = 0.0000001;
    const CashStatisticsTip::Options options {.statistics = totals, .showLoan = true};
    EXPECT_EQ(CashStatisticsTip::rows(options),
              (QList<CashStatisticsTip::Row> {{translate(QStringLiteral("资产账户")), cardMoney(88.5)}}));
    EXPECT_EQ(CashStatisticsTip::netRow(options).value, cardMoney(88.5));
}

TEST(CashStatisticsTip, ClickOpensTheSummaryBelowAndAnotherClickClosesIt)
{
    QWidget window;
    window.resize(400, 400);
    auto *column = new QVBoxLayout(&window);
    CashStatistics totals;
    totals.posAmount = 1000;
    totals.negAmount = 200;
    auto *tip = new CashStatisticsTip(new QLabel(QStringLiteral("800.00")), {.statistics = totals});
    column->addWidget(tip, 0, Qt::AlignTop | Qt::AlignHCenter);
    // Counts taps that reach the widget behind the bubble's layer; it has to stay 0 to the end.
    int behind = 0;
    auto *below = new ZyGestureDetector(new SizedWidget(QSize(380, 60)), [&] { ++behind; });
    column->addWidget(below, 0, Qt::AlignBottom);
    window.show();
    // The geometry read below is only meaningful once the window is on screen and its layout has
    // run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(tip->anchor()->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(tip->anchor(), Qt::LeftButton, {}, tip->anchor()->rect().center());
    TipBubble *bubble = tip->bubble();
    ASSERT_NE(bubble, nullptr);
    // Ends the opening fade at once, so the test does not depend on the animation's timing.
    bubble->finishFade();
    EXPECT_EQ(bubble->openedDirection(), TipBubbleOptions::Direction::down);
    // The anchor's rectangle is mapped to window coordinates to be comparable with bubbleRect().
    const QRect anchorRect(tip->anchor()->mapTo(&window, QPoint()), tip->anchor()->size());
    EXPECT_GT(bubble->bubbleRect().top(), anchorRect.bottom());
    EXPECT_EQ(bubble->content()->width(), CashStatisticsTip::kWidth);
    // The arrow points at the anchor's middle.
    EXPECT_TRUE(bubble->shapePath().contains(QPointF(anchorRect.center().x(), bubble->bubbleRect().top() + 3)));

    // A click outside closes it and reaches nothing behind.
    QTest::mouseClick(bubble->layer(), Qt::LeftButton, {}, below->mapTo(&window, below->rect().center()));
    // QTest delivers a click straight to the widget it is given. It was therefore sent to the
    // layer, at the place where the detector lies underneath, as the topmost widget would get it.
    EXPECT_TRUE(bubble->isClosing());
    // The QPointer turns null when the bubble is deleted, so waiting for it proves that closing
    // ends in deletion and does not just hide the bubble. The tap counter is read after that, when
    // pending events have had their chance.
    QPointer<TipBubble> closing(bubble);
    EXPECT_TRUE(processEventsUntil([&] { return closing.isNull(); }));
    EXPECT_EQ(behind, 0);
}

TEST(CashCardInList, CreditLineAndBookNameFollowTheOptions)
{
    // The book manager is a shared instance, so the test installs its own list, in which id 7 has
    // a known name. The lambda is called on the spot to set that name inside the initializer.
    BookManager::instance().setBookListForTest({[] {
        BillBookBean book = DictionaryBuilders::makeBook(7);
        book.name = QStringLiteral("家庭账本");
        return book;
    }()});
    CashBean card = creditCard(3000, 100);
    card.bid = 7;
    const auto withBook = row({.cash = card, .showBook = true});
    EXPECT_TRUE(
        withBook->creditInfoText().startsWith(QStringLiteral("家庭账本 · ") + translate(QStringLiteral("[信用卡]"))));
    // A credit card carries the book name inside its credit line, so the separate book line must
    // take no space.
    EXPECT_TRUE(withBook->bookRect().isEmpty());
    const auto withoutBook = row({.cash = card});
    EXPECT_TRUE(withoutBook->creditInfoText().startsWith(translate(QStringLiteral("[信用卡]"))));

    CashBean plain = plainAccount(QStringLiteral("现金"), 50);
    plain.bid = 7;
    const auto plainWithBook = row({.cash = plain, .showBook = true});
    EXPECT_EQ(plainWithBook->bookText(), QStringLiteral("家庭账本"));
    // Its own line, under the name.
    EXPECT_GE(plainWithBook->bookRect().top(), plainWithBook->nameRect().bottom());
}

TEST(CashCardInList, MaskedAmountsHideBalanceAndAvailableCredit)
{
    const auto masked = row({.cash = creditCard(3000, 100), .hideAmount = true});
    EXPECT_EQ(masked->amountText(), QStringLiteral("＊＊＊＊"));
    // The available credit is dropped entirely instead of being masked, since masking the balance
    // alone would still let it be worked out from the limit.
    EXPECT_TRUE(masked->availableText().isEmpty());
}

TEST(CashCardInList, RingIsFullAndRedWhenTheLimitIsUsedUp)
{
    // 3000 is exactly the limit and 3500 goes past it: 3500 / 3000 would be about 1.17, so the
    // ring's value has to be capped at 1.
    for (const double spent : {3000.0, 3500.0}) {
        const auto full = row({.cash = creditCard(3000, spent)});
        EXPECT_DOUBLE_EQ(full->ring()->value(), 1.0) << spent;
        EXPECT_EQ(full->ringColor(), AppTheme::googleRed()) << spent;
    }
    // An account without credit has no ring at all, which callers must check for before using the
    // pointer.
    EXPECT_EQ(row({.cash = plainAccount(QStringLiteral("现金"), 5)})->ring(), nullptr);
}

TEST(CashCardInList, StateMarksArchivedAndHiddenAccountsWhenAsked)
{
    // Fixes the appearance before anything is painted, because the ribbon's colour is checked
    // below.
    useDarkAppearance(false);
    // State 4 is neither the hidden nor the archived state, so like an absent state it gets no
    // mark even when marks are asked for.
    struct Case
    {
        std::optional<qint64> state;
        bool showStateMark;
        QString label;
    } const cases[] = {
        {CashCardInList::kHiddenState, true, translate(QStringLiteral("已隐藏"))},
        {CashCardInList::kArchivedState, true, translate(QStringLiteral("已归档"))},
        {CashCardInList::kHiddenState, false, {}},
        {std::nullopt, true, {}},
        {4, true, {}},
    };
    for (const Case &item : cases) {
        // Packs both inputs into one number for the failure message: state 4 with marks on gives
        // 41, an absent state with marks on gives -9.
        SCOPED_TRACE(item.state.value_or(-1) * 10 + item.showStateMark);
        CashBean cash = plainAccount(QStringLiteral("备用金"), 10);
        cash.state = item.state;
        const auto widget = row({.cash = cash, .showStateMark = item.showStateMark});
        const std::optional<RotatedCornerDecoration> badge = widget->stateMark();
        // Has to be an ASSERT: the badge is dereferenced further down whenever a label is
        // expected.
        ASSERT_EQ(badge.has_value(), !item.label.isEmpty());
        // Inside the ribbon across the bottom-right corner.
        const QImage picture = paintedAlone(*widget);
        const QColor ribbon = picture.pixelColor(widget->width() - 21, widget->height() - 10);
        if (!badge) {
            // The row is painted alone on a clear picture, so with no ribbon this spot keeps alpha
            // 0.
            EXPECT_EQ(ribbon.alpha(), 0);
            continue;
        }
        EXPECT_EQ(badge->textSpan().text, item.label);
        EXPECT_EQ(badge->geometry().alignment, BadgeAlignment::bottomRight);
        EXPECT_GT(ribbon.alpha(), 150);
        EXPECT_LT(std::abs(ribbon.red() - ribbon.blue()), 12); // grey
    }
}

TEST(CashCardInList, ForeignCurrencyCarriesItsSymbol)
{
    NumFormatSettings settings = NumExtension::currentSettings();
    // With the general currency setting off, the difference from the plain amount below must come
    // from the account's own currency.
    ASSERT_FALSE(settings.currencyEnable);
    CashBean cash = plainAccount(QStringLiteral("美元账户"), 100);
    cash.currency = QStringLiteral("USD");
    const auto widget = row({.cash = cash});
    EXPECT_EQ(widget->amountText(), NumExtension::numCurrencyWithCode(100, QStringLiteral("USD"), true));
    EXPECT_NE(widget->amountText(), cardMoney(100));
}

TEST(CashCardInList, NotCountedChipAndRowHeight)
{
    CashBean cash = plainAccount(QStringLiteral("现金"), 10);
    const auto counted = row({.cash = cash});
    EXPECT_FALSE(counted->showsNotCountedChip());
    // Padding 8 above and below the 40-point icon and details.
    EXPECT_EQ(counted->height(), 56);
    // The first row left reckon at its default and showed no chip, so this change alone has to
    // bring the chip up.
    cash.reckon = false;
    cash.remark = QStringLiteral("一段很长很长的备注，用来看它是否只占一行并以省略号结尾");
    const auto notCounted = row({.cash = cash});
    EXPECT_TRUE(notCounted->showsNotCountedChip());
    EXPECT_FALSE(notCounted->remarkRect().isEmpty());
    EXPECT_GE(notCounted->remarkRect().top(), notCounted->nameRect().bottom() + 4);
    // The remark is far longer than the row is wide; a height of at most 20 means it was kept to
    // one line and not wrapped.
    EXPECT_LE(notCounted->remarkRect().height(), 20);
}

} // namespace
