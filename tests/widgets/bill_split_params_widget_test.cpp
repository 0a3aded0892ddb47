// The chips of a split part: which chips a part gets, and what each chip
// writes into the part from its chooser's answer.
#include "widgets/bill_split_params_widget.h"

#include "common/toast.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/await_task.h"
#include "support/cash_fixture.h"
#include "support/dictionary_builders.h"
#include "support/recording_toasts.h"
#include "widgets/bill_params_button.h"

#include <gtest/gtest.h>

namespace {

using Menu = BillEditMenu;

// Chip lists hold plain integers because the project chip has no BillEditMenu value, so the
// expected menus are converted to match.
QList<int> rows(std::initializer_list<Menu> menus)
{
    QList<int> result;
    for (const Menu menu : menus)
        result.append(int(menu));
    return result;
}

TEST(BillSplitChipsTest, AssemblyFollowsOrderBookAndKind)
{
    // Contact is left out on purpose of this list, so where a case expects that chip it must come
    // from hasContact and not from the configured order.
    const QList<Menu> full {Menu::time,     Menu::book,    Menu::cash,      Menu::payer,    Menu::member,
                            Menu::tag,      Menu::baoxiao, Menu::shouxufei, Menu::more,     Menu::picture,
                            Menu::discount, Menu::invoice, Menu::bnpl,      Menu::merchant, Menu::fav};
    const QList<Menu> noPayer {Menu::book, Menu::member, Menu::tag};
    struct Case
    {
        const char *name;
        BillSplitChips::Inputs inputs;
        QList<int> chips;
    };
    // Built in steps since the project chip can't go through rows(). It belongs directly after the
    // reimbursement chip, not at the end.
    QList<int> withProject = rows({Menu::book, Menu::cash, Menu::payer, Menu::member, Menu::tag, Menu::baoxiao});
    withProject.append(BillSplitChips::kProjectChip);
    withProject += rows({Menu::more, Menu::picture, Menu::discount});
    // Inputs that a case doesn't name keep their defaults, which describe an expense in a plain
    // book. In the shared book the part is reimbursable, yet no project chip appears, because the
    // reimbursement chip it follows is gone.
    const Case cases[] = {
        {"an expense: no date, fee, invoice, pay-later, merchant or template chip",
         {.order = full},
         rows({Menu::book, Menu::cash, Menu::payer, Menu::member, Menu::tag, Menu::baoxiao, Menu::more, Menu::picture,
               Menu::discount})},
        {"a reimbursable part: the project follows the reimbursement chip",
         {.order = full, .canReimbursement = true},
         withProject},
        {"a transfer",
         {.order = full, .income = BillKind::transfer},
         rows({Menu::book, Menu::tag, Menu::picture, Menu::discount})},
        {"a transfer with a contact gets it back after the removals",
         {.order = full, .income = BillKind::transfer, .hasContact = true},
         rows({Menu::book, Menu::tag, Menu::picture, Menu::discount, Menu::contact})},
        {"an AA book puts the payer first",
         {.order = noPayer, .aaBook = true},
         rows({Menu::payer, Menu::book, Menu::member, Menu::tag})},
        {"a shared book: no reimbursement or contact",
         {.order = {Menu::book, Menu::baoxiao, Menu::contact, Menu::tag}, .sharedBook = true, .canReimbursement = true},
         rows({Menu::book, Menu::tag})},
        {"a shared book with a contact",
         {.order = {Menu::book}, .sharedBook = true, .hasContact = true},
         rows({Menu::book, Menu::contact})},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(BillSplitChips::assemble(test.inputs), test.chips);
    }
}

// Gives each test a recording toast presenter, a CNY account with id 1, a USD account with id 3
// and the chooser services to replace. A test sets a chooser, builds a strip, taps a chip and
// reads what was reported.
class BillSplitParamsWidgetTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        setBaseCurrency(QStringLiteral("CNY"), true);
        CashBean wallet = account(1, 100);
        addAccount(wallet);
        CashBean dollars = account(3, 100);
        dollars.currency = QStringLiteral("USD");
        addAccount(dollars);
        startManager();
        // The services are one shared instance, so a copy is kept to undo the choosers a test
        // installs.
        saved = BillSplitParamsServices::instance();
    }

    void TearDown() override
    {
        BillSplitParamsServices::instance() = saved;
        // The presenter points at a member of this fixture, so it must be unset before the fixture
        // is destroyed.
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // A part without an rid, so it counts as new. It uses the CNY account, and both amounts are
    // 30.
    static BillBean part()
    {
        BillBean bill;
        bill.bid = 1;
        bill.tid = 1;
        bill.cid = 1;
        bill.amount = 30;
        bill.currencyAmount = 30;
        return bill;
    }

    // The strip over `bill`, with every report kept.
    std::unique_ptr<BillSplitParamsWidget> strip(BillBean bill, QList<Menu> order = {Menu::book, Menu::cash})
    {
        // The callback captures the fixture, so a strip must not outlive it. The tests keep their
        // strips in local variables.
        return std::make_unique<BillSplitParamsWidget>(order, bill,
                                                       [this](const BillBean &changed) { reports.append(changed); });
    }

    // Makes a chooser that ignores its arguments and returns a fixed answer, with nullopt standing
    // for a closed chooser. The first template argument is the result type, the others must match
    // the chooser's parameters. The coroutine reads the value from the lambda itself, so the
    // installed chooser must stay in place until its task has finished.
    template<class T, class... Args> static auto answer(std::optional<T> value)
    {
        return [value](Args...) -> QCoro::Task<std::optional<T>> { co_return value; };
    }

    RecordingToasts toasts;
    BillSplitParamsServices saved;
    QList<BillBean> reports;
};

} // namespace

TEST_F(BillSplitParamsWidgetTest, AccountMustBeInTheBillsCurrency)
{
    // Account 3 is in USD while the part is in CNY, so the choice is refused: no report, and a
    // toast that names the currency.
    BillSplitParamsServices::instance().chooseCash
        = answer<CashBean, QWidget *, std::optional<qint64>, int>(CashManager::instance().cashOf(3));
    auto view = strip(part());
    awaitTask(view->onCashTap());
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_EQ(toasts.messages.size(), 1);
    EXPECT_TRUE(toasts.messages.first().contains(QStringLiteral("USD")));

    BillSplitParamsServices::instance().chooseCash
        = answer<CashBean, QWidget *, std::optional<qint64>, int>(CashManager::instance().cashOf(1));
    BillBean other = part();
    // Without the account cleared, choosing account 1 would equal the starting value, and the
    // check on cid would prove nothing.
    other.cid.reset();
    auto second = strip(other);
    awaitTask(second->onCashTap());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().cid, 1);
}

TEST_F(BillSplitParamsWidgetTest, PayerMembersAndDiscount)
{
    MemberBean member;
    // The payer is stored as text, so member id 7 is expected as "7".
    member.mid = 7;
    BillSplitParamsServices::instance().choosePayer
        = answer<MemberBean, QWidget *, std::optional<QString>, qint64, QString, bool>(member);
    auto view = strip(part());
    awaitTask(view->onPayerTap());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last().payer, QStringLiteral("7"));

    // Closing the payer chooser clears the payer.
    BillSplitParamsServices::instance().choosePayer
        = answer<MemberBean, QWidget *, std::optional<QString>, qint64, QString, bool>(std::nullopt);
    awaitTask(view->onPayerTap());
    EXPECT_FALSE(reports.last().payer);

    // The "no member" choice clears the members; a fixed split of a part
    // without amount gives it the members' sum.
    BillMembers none;
    // A single entry with member id 0 means that no member was chosen, and it must not be stored
    // as a member.
    none.members = {BillMember {.mid = 0}};
    BillBean withMembers = part();
    withMembers.members = BillMembers::fromMember(7, 30);
    BillSplitParamsServices::instance().chooseMembers
        = answer<BillMembers, QWidget *, std::optional<QString>, bool, double, std::optional<BillMembers>>(none);
    auto members = strip(withMembers);
    awaitTask(members->onMemberTap());
    EXPECT_FALSE(reports.last().members);

    // All strips of a test add to the same list, so the count is taken just before the tap. The
    // discount chip may only show its message and must report nothing.
    const int before = int(reports.size());
    view->onDiscountTap();
    EXPECT_EQ(reports.size(), before);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("拆分账单不支持修改优惠金额"));
}

TEST_F(BillSplitParamsWidgetTest, ReimbursementOfANewPartFollowsItsStatisticsFlag)
{
    BillBean fresh = part();
    auto view = strip(fresh);
    view->onBaoxiaoTap();
    EXPECT_TRUE(reports.last().canReimbursement.value_or(false));
    EXPECT_TRUE(reports.last().noStatistics.value_or(false));
    // Starts from the last report, where reimbursement is already on, so this tap switches it off.
    auto again = strip(reports.last());
    again->onBaoxiaoTap();
    // The fallback is true, so an unset flag fails here: switching off has to write false.
    EXPECT_FALSE(reports.last().noStatistics.value_or(true));

    // A stored part keeps its statistics flag.
    BillBean stored = part();
    // An rid marks the part as stored.
    stored.rid = 5;
    auto storedView = strip(stored);
    storedView->onBaoxiaoTap();
    // The fallback is false, so both an untouched, unset flag and an explicit false pass.
    EXPECT_FALSE(reports.last().noStatistics.value_or(false));

    // The project chooser is not installed: nothing changes.
    const int before = int(reports.size());
    // An empty chooser must be skipped rather than called, and the tap still has to finish its
    // task.
    BillSplitParamsServices::instance().chooseProject = {};
    awaitTask(storedView->onProjectTap());
    EXPECT_EQ(reports.size(), before);
}

TEST_F(BillSplitParamsWidgetTest, StripEndsWithThePhotoWithoutThePictureChip)
{
    auto view = strip(part(), {Menu::time, Menu::book, Menu::tag});
    // The time chip is dropped for split parts although it is configured.
    EXPECT_EQ(view->chips(), rows({Menu::book, Menu::tag}));
    ASSERT_TRUE(view->photoButton());
    // Two chips and the photo button make three tab stops.
    EXPECT_EQ(view->tabStops().size(), 3);
    // With the picture chip configured, the strip has no separate photo button at its end.
    auto withPicture = strip(part(), {Menu::picture});
    EXPECT_FALSE(withPicture->photoButton());
    // Chips keep to 20..48 points.
    EXPECT_EQ(BillSplitParamsWidget::chipHeight(10), 20);
    EXPECT_EQ(BillSplitParamsWidget::chipHeight(60), 48);
    EXPECT_EQ(view->chip(Menu::book)->look().labelPixelSize, 12);
}
