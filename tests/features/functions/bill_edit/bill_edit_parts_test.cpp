// The transfer view and the parameter strip of the bill editor, bound to a
// started controller on a fresh database.
#include "features/functions/bill_edit/bill_edit_parts.h"

#include "app/data_center.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_default_params.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_amount_visibility.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_parts_services.h"
#include "features/functions/bill_edit/bill_params_strip.h"
#include "features/functions/bill_edit/bill_transfer_view.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/click_sound_recorder.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/bill_params_button.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/lock_container.h"
#include "widgets/pull_down_menu.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/zy_arrow_popup_trigger.h"
#include "widgets/zy_cupertino_switch.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace DictionaryBuilders;
using M = BillEditMenu;

// Gives each test two books, two accounts and one controller whose dialogs are answered from
// queues. A test calls open() for the controller, place() for the view bound to it, then acts on
// either side and calls settle() before reading the widgets. Much of the setup goes into
// singletons that outlive the fixture, so whatever SetUp() changes there has to be undone in
// TearDown().
class BillEditPartsTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, as the key-value manager and the invoice test work on the
        // database it prepares.
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        BillBookBean local = makeBook(1);
        local.name = QStringLiteral("日常");
        BillBookBean aa = makeBook(6, QStringLiteral("S6"));
        // Book 6 has type 1, which is what locks the transfer view and refuses a saved transfer.
        // Book 1 leaves the type unset and serves as the local book.
        aa.bookType = 1;
        aa.name = QStringLiteral("旅行");
        BookManager::instance().setBookListForTest({local, aa});
        BillTypeManager::instance().setTypesForTest({makeType(20, 2), makeType(21, 1)});
        CashBean wallet = makeCash(7);
        wallet.name = QStringLiteral("钱包");
        // Wallet 7 holds 50 and shows as "钱包(50.00)"; card 8 gets no amount here and shows 0.00.
        wallet.amount = 50;
        CashBean card = makeCash(8);
        card.name = QStringLiteral("储蓄卡");
        card.cardNo = QStringLiteral("6222020200112233");
        CashManager::instance().setCashes({wallet, card});
        DataCenter::instance().currentBookId().set(1);
        // Defaults that leave the account, members, payer and tags alone.
        BillDefaultParams quiet;
        quiet.cash = 0;
        quiet.member = QString();
        quiet.payer = 0;
        quiet.tag = QString();
        quiet.billType = -1;
        // The defaults are stored per book, keyed by the book id as text, so both books need an
        // entry for the quiet values to hold after a change of book.
        BillDefaultParams::saveSetting({{QStringLiteral("1"), quiet}, {QStringLiteral("6"), quiet}});
        // Waits until the defaults are written, so that no write is still pending when a test
        // opens its controller.
        awaitTask(KVManager::instance().waitForPendingWrites());
        setToastPresenter(&toasts);

        BillEditPartsServices &services = BillEditPartsServices::instance();
        // The copy has to be taken before the choosers below are replaced, or TearDown() would put
        // the test's own answers back.
        saved = services;
        services.chooseTransferCash
            = [this](QWidget *, CashChooseSheet::Inputs inputs) { return answerCash(std::move(inputs)); };
        services.choosePaidTime = [this](QWidget *, QDateTime, bool) { return answerPaidTime(); };
    }

    void TearDown() override
    {
        // The views go before the controller they show.
        for (const QPointer<QWidget> &view : std::as_const(placed))
            delete view.data();
        // The choosers installed in SetUp() capture this fixture, which is destroyed after the
        // test. Putting the saved set back keeps the singleton from calling into a dead object;
        // the toast presenter is cleared for the same reason.
        BillEditPartsServices::instance() = saved;
        setToastPresenter(nullptr);
        CashAmountVisibility::setShown(true);
        // No page exists here to take the controller out of the registry, so the one that open()
        // registered is removed by hand. It must come after the views are deleted, as they are
        // bound to it.
        PageControllerRegistry::instance().clear();
        CashManager::instance().setCashes({});
        MemberManager::instance().setMembers({});
        BillTypeManager::instance().setTypesForTest({});
        BookManager::instance().setBookListForTest({});
        ProfileBean profile = DataCenter::instance().profile().get();
        // Only the bill settings are reset; the rest of the profile is written back as it was
        // read.
        profile.bill_setting = BillSetting();
        DataCenter::instance().profile().set(profile);
        FreshDatabaseTest::TearDown();
    }

    // Registers the controller and waits until it has settled, so a test never starts while its
    // loading is under way. The returned reference stays valid until the registry is cleared in
    // TearDown().
    static BillEditController &open(BillBean bill)
    {
        // The account is pinned, so that the book's defaults keep a given one.
        BillEditController &ctl = PageControllerRegistry::instance().put(
            std::make_unique<BillEditController>(bill, false, std::nullopt, std::nullopt, true, true));
        awaitTask(ctl.settled());
        return ctl;
    }

    // Makes a bill without row id or amount, in the local book unless another is given. Kind 2
    // serves the parameter strip tests and kind 3 the transfer tests.
    static BillBean bill(int income, std::optional<qint64> bid = 1)
    {
        BillBean made;
        made.income = income;
        made.bid = bid;
        return made;
    }

    // Puts the view into the shown window, which it needs for focus and mouse events, and
    // remembers it for TearDown(). The cast is unchecked, so View has to be the type that the
    // create function really returned.
    template<class View> View *place(QWidget *view)
    {
        auto *column = static_cast<QVBoxLayout *>(window.get()->layout());
        column->insertWidget(1, view);
        view->show();
        placed.append(view);
        QApplication::processEvents();
        return static_cast<View *>(view);
    }

    // Records what the chooser was asked and hands out the next queued answer. An empty queue
    // counts as a dismissed dialog, so a test that only counts requests need not queue anything.
    QCoro::Task<std::optional<CashBean>> answerCash(CashChooseSheet::Inputs inputs)
    {
        asked.append(inputs);
        std::optional<CashBean> next = answers.isEmpty() ? std::nullopt : answers.takeFirst();
        co_return next;
    }

    // Counts the request and answers with paidTime; while that is unset, the answer is that of a
    // dismissed picker.
    QCoro::Task<std::optional<QDateTime>> answerPaidTime()
    {
        ++paidTimeAsked;
        std::optional<QDateTime> answer = paidTime;
        co_return answer;
    }

    // Runs one pass of pending events, enough for queued updates of the views. Anything that needs
    // time, such as a closing pop-up, is awaited with processEventsUntil() instead.
    static void settle() { QApplication::processEvents(); }

    RecordingToasts toasts;
    ClickSoundRecorder sounds;
    BillEditPartsServices saved;
    QList<CashChooseSheet::Inputs> asked;
    QList<std::optional<CashBean>> answers;
    std::optional<QDateTime> paidTime;
    int paidTimeAsked = 0;
    // Guarded pointers: a view that was already destroyed with its parent reads as null, and
    // deleting null does nothing.
    QList<QPointer<QWidget>> placed;
    // Declared last and therefore destroyed first, before the recorders and queues above it.
    DialogTestWindow window {QSize(800, 700)};
};

// ---- transfer view ----

TEST_F(BillEditPartsTest, TransferCardsShowTheAmountsAndTheFeeSourceFlips)
{
    BillEditController &ctl = open(bill(3));
    auto *view = place<BillTransferView>(createBillTransferView(ctl, window.get()));
    ctl.amount().set(100);
    settle();
    EXPECT_EQ(view->outCard()->amountText(), QStringLiteral("-100.00"));
    EXPECT_EQ(view->inCard()->amountText(), QStringLiteral("+100.00"));
    EXPECT_TRUE(view->feeRow()->isHidden()) << "no fee, no fee source";

    ctl.feeAmount().set(2);
    settle();
    EXPECT_FALSE(view->feeRow()->isHidden());
    // The fee is paid on top by the outgoing account: 100 + 2 leaves it, and the incoming side
    // still gets 100.
    EXPECT_EQ(view->outCard()->amountText(), QStringLiteral("-102.00"));
    EXPECT_TRUE(view->feeFromCashOption()->isChecked());

    QTest::mouseClick(view->feeFromAmountOption(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(ctl.feeFromAmount().get());
    EXPECT_TRUE(view->feeFromAmountOption()->isChecked());
    EXPECT_FALSE(view->feeFromCashOption()->isChecked());
    EXPECT_EQ(view->outCard()->amountText(), QStringLiteral("-100.00"));
    // Now the fee comes out of the amount itself: 100 leaves the account and 100 - 2 = 98 arrives.
    EXPECT_EQ(view->inCard()->amountText(), QStringLiteral("+98.00"));
    // Either option flips the source.
    QTest::mouseClick(view->feeFromAmountOption(), Qt::LeftButton);
    EXPECT_FALSE(ctl.feeFromAmount().get());
}

TEST_F(BillEditPartsTest, ChoosingBothSidesRefusesTheSameAccountAndSwaps)
{
    BillEditController &ctl = open(bill(3));
    auto *view = place<BillTransferView>(createBillTransferView(ctl, window.get()));
    const CashBean wallet = CashManager::instance().cashOf(7);
    const CashBean card = CashManager::instance().cashOf(8);

    answers = {wallet};
    awaitTask(view->chooseOut());
    // The request is read by index below, so the test stops here if the chooser was not asked
    // exactly once.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].bid, 1) << "the outgoing side keeps to the book";
    EXPECT_TRUE(asked[0].localOnly);
    EXPECT_FALSE(asked[0].mustChoose);
    EXPECT_EQ(ctl.bill().get().cid, std::optional<qint64>(7));
    // The choice is kept twice, as an id on the bill and as a whole account on the controller.
    // Both are checked here and below, as the two must not drift apart.
    EXPECT_EQ(ctl.cash().get()->cid, std::optional<qint64>(7));

    // Offers account 7 again, which is already the outgoing side, so the choice has to be refused
    // with a toast and leave both the account and the id unset.
    answers = {wallet};
    awaitTask(view->chooseIn());
    EXPECT_EQ(asked[1].bid, 0) << "in a local book the incoming side is not filtered";
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("转入转出不能为同一个账户")});
    EXPECT_FALSE(ctl.toCash().get().has_value());
    EXPECT_FALSE(ctl.bill().get().toCid.has_value());

    answers = {std::nullopt};
    awaitTask(view->chooseIn());
    EXPECT_FALSE(ctl.toCash().get().has_value()) << "a dismissed chooser changes nothing";

    answers = {card};
    awaitTask(view->chooseIn());
    EXPECT_EQ(ctl.bill().get().toCid, std::optional<qint64>(8));
    settle();
    EXPECT_EQ(view->inCard()->nameLine(), QStringLiteral("储蓄卡(0.00)"));
    // The card number is shown in groups of four digits with two spaces between them.
    EXPECT_EQ(view->inCard()->cardNoLine(), QStringLiteral("6222  0202  0011  2233"));

    QTest::mouseClick(view->swapButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ctl.bill().get().cid, std::optional<qint64>(8));
    EXPECT_EQ(ctl.bill().get().toCid, std::optional<qint64>(7));
    EXPECT_EQ(ctl.cash().get()->name, QStringLiteral("储蓄卡"));
    EXPECT_EQ(ctl.toCash().get()->name, QStringLiteral("钱包"));

    // With only the outgoing side set, a swap moves it to the incoming side.
    ctl.toCash().set(std::nullopt);
    // The id has to be cleared on the bill as well as the account on the controller, or the
    // incoming side would be only half empty. After the swap above the outgoing side is account 8,
    // and that is the id expected on the incoming side below.
    BillBean oneSided = ctl.bill().get();
    oneSided.toCid.reset();
    ctl.bill().replace(oneSided);
    awaitTask(view->swapCash());
    EXPECT_FALSE(ctl.bill().get().cid.has_value());
    EXPECT_FALSE(ctl.cash().get().has_value());
    EXPECT_EQ(ctl.bill().get().toCid, std::optional<qint64>(8));
    settle();
    EXPECT_EQ(view->outCard()->nameLine(), QStringLiteral("转出账户")) << "an empty side shows its title";
}

TEST_F(BillEditPartsTest, TransferViewIsReachedWithTheKeyboard)
{
    BillEditController &ctl = open(bill(3));
    auto *view = place<BillTransferView>(createBillTransferView(ctl, window.get()));
    // Without a fee the source row is hidden, and a hidden widget is skipped by Tab; the last step
    // of the walk needs the row to be there.
    ctl.feeAmount().set(1);
    settle();
    view->outCard()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->outCard(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->swapButton());
    QTest::keyClick(view->swapButton(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->inCard());
    QTest::keyClick(view->inCard(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->feeFromCashOption());

    QTest::keyClick(view->inCard(), Qt::Key_Return);
    QTest::keyClick(view->outCard(), Qt::Key_Space);
    settle();
    // No answers are queued, so both choosers count as dismissed and the bill stays as it was;
    // only the number of requests matters.
    EXPECT_EQ(asked.size(), 2) << "Enter and Space open the chooser";
    QTest::keyClick(view->feeFromAmountOption(), Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return ctl.feeFromAmount().get(); }));
}

TEST_F(BillEditPartsTest, AnAABookLocksTheTransferView)
{
    BillEditController &ctl = open(bill(3, 6));
    auto *view = place<BillTransferView>(createBillTransferView(ctl, window.get()));
    ASSERT_EQ(ctl.book().get().bookType, std::optional<qint64>(1));
    EXPECT_TRUE(view->lock()->isLocked());
    EXPECT_EQ(view->lock()->options().text, QStringLiteral("AA和共享账本不允许记录转账"));
    // Translates the centre of the card into the lock's coordinates, because childAt() expects a
    // point in the widget it is called on. It returns the visible child found there, which would
    // be the card itself if nothing lay over it.
    const QPoint onCard = view->outCard()->mapTo(view->lock(), view->outCard()->rect().center());
    QWidget *hit = view->lock()->childAt(onCard);
    EXPECT_NE(hit, view->outCard()) << "the lock lies over the cards";
    // The covering layer stops the mouse but not Tab, so the card also has to give up its focus
    // policy while locked.
    EXPECT_EQ(view->outCard()->focusPolicy(), Qt::NoFocus);
    // Called directly, past the covering layer: the actions themselves have to refuse in a locked
    // book, and no chooser may be asked.
    awaitTask(view->chooseOut());
    awaitTask(view->swapCash());
    EXPECT_TRUE(asked.isEmpty());

    // Back in a local book the view opens again.
    awaitTask(ctl.onBookChanged(BookManager::instance().bookOf(1)));
    settle();
    EXPECT_FALSE(view->lock()->isLocked());
}

// The overview's hide-amounts switch is the one the cards follow.
TEST_F(BillEditPartsTest, TransferCardsFollowTheOverviewsHiddenAmounts)
{
    BillBean transfer = bill(3);
    // The outgoing account is set before the controller opens, so its name and balance are there
    // from the start.
    transfer.cid = 7;
    BillEditController &ctl = open(transfer);
    auto *view = place<BillTransferView>(createBillTransferView(ctl, window.get()));
    EXPECT_EQ(view->outCard()->nameLine(), QStringLiteral("钱包(50.00)"));

    CashAmountVisibility::setShown(false);
    settle();
    EXPECT_EQ(view->outCard()->nameLine(), QStringLiteral("钱包"));
    // The old device key has no say any more.
    KeyValueStore::instance().write(QStringLiteral("cash_show_amount_flag"), true);
    // The value written says "show" while the shared switch says "hide"; a card that still read
    // the key would bring the balance back.
    settle();
    EXPECT_EQ(view->outCard()->nameLine(), QStringLiteral("钱包"));

    CashAmountVisibility::setShown(true);
    settle();
    EXPECT_EQ(view->outCard()->nameLine(), QStringLiteral("钱包(50.00)"));
}

// ---- parameter strip ----

TEST_F(BillEditPartsTest, StripRowsFollowTheBillsKindAtOnce)
{
    BillEditController &ctl = open(bill(2));
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    // The expected rows come from the same rules the strip uses, then lose those without a
    // chooser. The test thus keeps to the default menu list if that changes, and checks order as
    // well as content.
    const QList<M> expense
        = BillParamRules::stripMenus(BillSetting::defaultEditMenus(), ctl.book().get(), ctl.bill().get());
    QList<int> rows;
    for (M menu : expense)
        if (BillParamsStrip::hasChooser(int(menu)))
            rows.append(int(menu));
    EXPECT_EQ(strip->shownRows(), rows);
    EXPECT_EQ(strip->button(M::book)->label(), QStringLiteral("日常"));
    EXPECT_EQ(strip->button(M::cash)->label(), QStringLiteral("无账户"));
    EXPECT_EQ(strip->button(M::member)->label(), QStringLiteral("无成员"));
    EXPECT_FALSE(strip->photoButton()->isHidden()) << "the photo button closes the strip without a picture row";
    EXPECT_DOUBLE_EQ(strip->button(M::tag)->pillHeight(), 31.2);

    BillBean transfer = ctl.bill().get();
    transfer.income = 3;
    // Replaces the bill in the open strip instead of opening a new one; the rows have to change
    // with it, the fee row coming in and the account row going.
    ctl.bill().replace(transfer);
    settle();
    EXPECT_TRUE(strip->shownRows().contains(int(M::shouxufei)));
    // button() gives null for a row that is not shown, which is how an absent row is told apart
    // from one that is hidden.
    EXPECT_EQ(strip->button(M::cash), nullptr);
    EXPECT_EQ(strip->button(M::shouxufei)->label(), QStringLiteral("手续费"));

    // The fee pad: a confirmed value, then "取消" back to no fee.
    strip->onFeeEntered(3);
    settle();
    EXPECT_DOUBLE_EQ(ctl.feeAmount().get(), 3);
    EXPECT_EQ(strip->button(M::shouxufei)->label(), QStringLiteral("手续费3.00"));
    // An empty result stands for the cancel choice of the pad and sets the fee to 0, not back to
    // the 3 entered before.
    strip->onFeeEntered(std::nullopt);
    EXPECT_DOUBLE_EQ(ctl.feeAmount().get(), 0);
}

TEST_F(BillEditPartsTest, StripTakesItsConfigurationAndHeight)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.editMenu = {M::tag, M::picture, M::time};
    profile.bill_setting.menuButtonHeight = 60;
    // Has to be set before the strip is made, as nothing below rebuilds it.
    DataCenter::instance().profile().set(profile);
    BillBean withPhotos = bill(2);
    withPhotos.photos = QStringLiteral("a.png,b.png");
    BillEditController &ctl = open(withPhotos);
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    // The rows keep the order of the configured list.
    EXPECT_EQ(strip->shownRows(), (QList<int> {int(M::tag), int(M::picture), int(M::time)}));
    EXPECT_TRUE(strip->photoButton()->isHidden()) << "the picture row replaces the thumbnail";
    EXPECT_DOUBLE_EQ(strip->button(M::tag)->pillHeight(), 57.6);
    const BillParamsButton *picture = strip->button(M::picture);
    // Two photo names on the bill count as a value, so the row is highlighted and carries its
    // check mark.
    EXPECT_TRUE(picture->look().highlighted);
    EXPECT_TRUE(picture->look().checkTrailing);
}

// A row that opens another feature's chooser shows only once that chooser
// is installed; until then it is left out, not an empty bubble.
TEST_F(BillEditPartsTest, StripRowsWithoutTheirChooserAreLeftOut)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.editMenu = {M::tag, M::fav, M::contact, M::merchant, M::invoice};
    DataCenter::instance().profile().set(profile);
    BillEditPartsServices &services = BillEditPartsServices::instance();
    // An empty function means that no chooser is installed. All four are cleared here so the
    // result does not depend on what the services held before.
    services.templateChooser = {};
    services.contactChooser = {};
    services.merchantChooser = {};
    services.invoiceLinkPanel = {};
    BillEditController &ctl = open(bill(2));
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    EXPECT_EQ(strip->shownRows(), QList<int> {int(M::tag)});

    // The auto parameter lets one lambda fit choosers whose callbacks differ in type. The invoice
    // panel takes one argument more and needs its own below.
    const auto blank = [](const BillBean &, auto) -> QWidget * { return new QWidget; };
    services.templateChooser = blank;
    services.merchantChooser = blank;
    // Assigning a service is a plain write to a field, so the strip is told to work out its rows
    // again.
    strip->rebuild();
    // The new rows appear at their configured places, not in the order in which the choosers were
    // installed: fav and merchant now, contact between them later.
    EXPECT_EQ(strip->shownRows(), (QList<int> {int(M::tag), int(M::fav), int(M::merchant)}));
    services.contactChooser = blank;
    services.invoiceLinkPanel
        = [](const BillBean &, std::optional<InvoiceBean>, auto) -> QWidget * { return new QWidget; };
    strip->rebuild();
    EXPECT_EQ(strip->shownRows(),
              (QList<int> {int(M::tag), int(M::fav), int(M::contact), int(M::merchant), int(M::invoice)}));
}

TEST_F(BillEditPartsTest, ReimbursementBringsItsProjectRowAndTheStatisticsFlag)
{
    BillEditPartsServices::instance().reimburseGroupChooser
        = [](const BillBean &, auto) -> QWidget * { return new QWidget; };
    BillEditController &ctl = open(bill(2));
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    QTest::mouseClick(strip->button(M::baoxiao), Qt::LeftButton);
    settle();
    EXPECT_EQ(ctl.bill().get().canReimbursement, std::optional<bool>(true));
    EXPECT_EQ(ctl.bill().get().noStatistics, std::optional<bool>(true)) << "a new bill, the setting unset";
    const QList<int> rows = strip->shownRows();
    const qsizetype at = rows.indexOf(int(M::baoxiao));
    ASSERT_GE(at, 0);
    // The project row is read at the next index, so a row has to follow this one; the assertion
    // keeps rows[at + 1] within the list.
    ASSERT_LT(at + 1, rows.size());
    EXPECT_EQ(rows[at + 1], BillParamsStrip::kReimburseGroupRow);
    EXPECT_EQ(strip->button(BillParamsStrip::kReimburseGroupRow)->label(), QStringLiteral("项目-无"));
    EXPECT_EQ(strip->button(M::baoxiao)->label(), QStringLiteral("待报销"));
    EXPECT_TRUE(strip->button(M::baoxiao)->look().highlighted);

    QTest::mouseClick(strip->button(M::baoxiao), Qt::LeftButton);
    settle();
    // Switching back writes an explicit false, where the flag was unset before the first click.
    EXPECT_EQ(ctl.bill().get().noStatistics, std::optional<bool>(false));
    EXPECT_FALSE(strip->shownRows().contains(BillParamsStrip::kReimburseGroupRow));
}

TEST_F(BillEditPartsTest, ExclusionPopupWritesAtOnceStaysOpenAndEscapeClosesIt)
{
    BillEditController &ctl = open(bill(2));
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    ZyArrowPopupTrigger *more = strip->trigger(M::more);
    ASSERT_NE(more, nullptr);
    strip->button(M::more)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(strip->button(M::more), Qt::Key_Return);
    ASSERT_TRUE(more->isOpen()) << "Enter opens the pop-up";
    // The switches live in the content of the pop-up's overlay, not in the strip, and are found
    // there by object name.
    auto *statistics = more->overlay()->content()->findChild<ZyCupertinoSwitch *>(QStringLiteral("noStatisticsSwitch"));
    ASSERT_NE(statistics, nullptr);
    // Aims at the centre of the track, as the widget may be larger than the part that draws the
    // switch.
    QTest::mouseClick(statistics, Qt::LeftButton, {}, statistics->trackRect().center().toPoint());
    settle();
    EXPECT_EQ(ctl.bill().get().noStatistics, std::optional<bool>(true));
    // Only the flag that the user moved is marked as touched, so the two can be told apart later.
    EXPECT_TRUE(ctl.noStatisticsTouched);
    EXPECT_FALSE(ctl.excludeBudgetTouched);
    EXPECT_EQ(strip->button(M::more)->label(), QStringLiteral("不计入收支"));
    EXPECT_TRUE(more->isOpen()) << "the pop-up stays open while the strip follows the bill";

    // The switches follow the bill while open.
    BillBean changed = ctl.bill().get();
    // Starts from the current bill and so keeps the noStatistics set by the click; together with
    // the budget flag this gives the combined label checked below.
    changed.excludeBudget = true;
    ctl.bill().replace(changed);
    settle();
    auto *budget = more->overlay()->content()->findChild<ZyCupertinoSwitch *>(QStringLiteral("excludeBudgetSwitch"));
    EXPECT_TRUE(budget->value());
    EXPECT_EQ(strip->button(M::more)->label(), QStringLiteral("不计入预算&收支"));

    // The key goes to whatever holds the focus, which must be something inside the pop-up for
    // Escape to reach it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return !more->isOpen(); }));
}

TEST_F(BillEditPartsTest, PayLaterMenuMovesTheAccountAndAsksForThePaymentDate)
{
    BillBean expense = bill(2);
    expense.cid = 7;
    BillEditController &ctl = open(expense);
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    QTest::mouseClick(strip->button(M::bnpl), Qt::LeftButton);
    ASSERT_NE(strip->bnplMenu(), nullptr);
    EXPECT_EQ(strip->bnplMenu()->entries().size(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The menu may already be destroyed or still be on its way out, so either state counts as
    // closed.
    EXPECT_TRUE(processEventsUntil([&] { return !strip->bnplMenu() || strip->bnplMenu()->isClosing(); }));

    awaitTask(strip->onBnplAction(BillParamRules::BnplAction::pending));
    settle();
    EXPECT_EQ(ctl.bill().get().payState, std::optional<qint64>(1));
    // Marking as pending moves account 7 from cid to bnplPreCid: nothing is charged to it yet, but
    // it is remembered for the payment.
    EXPECT_EQ(ctl.bill().get().bnplPreCid, std::optional<qint64>(7));
    EXPECT_FALSE(ctl.bill().get().cid.has_value());
    EXPECT_EQ(strip->button(M::cash)->label(), QStringLiteral("钱包")) << "the planned account stays shown";
    EXPECT_EQ(strip->button(M::bnpl)->label(), QStringLiteral("待支付"));
    EXPECT_TRUE(strip->button(M::bnpl)->look().highlighted);

    // Has to be queued before the action, which asks for the payment time while it runs.
    paidTime = QDateTime(QDate(2026, 2, 3), QTime(10, 0));
    awaitTask(strip->onBnplAction(BillParamRules::BnplAction::paid));
    EXPECT_EQ(ctl.bill().get().payState, std::optional<qint64>(2));
    // Paying brings the planned account 7 back into cid and stores the chosen time next to it.
    EXPECT_EQ(ctl.bill().get().cid, std::optional<qint64>(7));
    EXPECT_EQ(ctl.bill().get().bnplPaidTime, paidTime);

    awaitTask(strip->onBnplAction(BillParamRules::BnplAction::clear));
    EXPECT_FALSE(ctl.bill().get().payState.has_value());
    // Clearing drops the pay state but keeps the account, so the bill is again an ordinary one on
    // account 7.
    EXPECT_EQ(ctl.bill().get().cid, std::optional<qint64>(7));

    // Without an account "已支付" stops before the date picker.
    BillBean noAccount = ctl.bill().get();
    noAccount.cid.reset();
    ctl.bill().replace(noAccount);
    // The controller holds the account separately from the bill's id, so both are emptied to make
    // a bill that really has none.
    ctl.cash().set(std::nullopt);
    const int askedBefore = paidTimeAsked;
    awaitTask(strip->onBnplAction(BillParamRules::BnplAction::paid));
    // The counter shows that the picker was not even asked; checking the pay state alone would
    // also pass if it had been opened and dismissed.
    EXPECT_EQ(paidTimeAsked, askedBefore);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请先选择账户"));
    EXPECT_FALSE(ctl.bill().get().payState.has_value());
}

TEST_F(BillEditPartsTest, LinkingAnInvoiceFillsAnEmptyAmountOnly)
{
    BillEditPartsServices::instance().invoiceLinkPanel
        = [](const BillBean &, std::optional<InvoiceBean>, auto) -> QWidget * { return new QWidget; };
    InvoiceBean issued;
    issued.amount = 100;
    issued.status = 1;
    issued.invoiceTime = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    // The invoice is really stored, and the id given by the database is what the link is compared
    // with below.
    issued.invId = dbInstance().dao<InvoiceDao>().insertInvoice(issued);

    BillBean empty = bill(2);
    // Gives the bill a merchant to lose, as the issued invoice has none.
    empty.merchantId = 4;
    BillEditController &ctl = open(empty);
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    EXPECT_EQ(strip->button(M::invoice)->label(), QStringLiteral("发票"));
    awaitTask(strip->onInvoiceResult(issued));
    settle();
    EXPECT_EQ(ctl.invoiceId().get(), issued.invId);
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 100);
    EXPECT_EQ(ctl.bill().get().amount, std::optional<double>(100));
    EXPECT_FALSE(ctl.bill().get().merchantId.has_value()) << "an invoice without merchant clears the bill's";
    EXPECT_EQ(strip->button(M::invoice)->label(), QStringLiteral("已开票"));

    // The panel's reset unlinks it.
    InvoiceBean reset;
    // An id of 0 means "no invoice" in the panel's result; the controller's link ends up unset
    // rather than 0.
    reset.invId = 0;
    awaitTask(strip->onInvoiceResult(reset));
    settle();
    EXPECT_FALSE(ctl.invoiceId().get().has_value());
    EXPECT_EQ(strip->button(M::invoice)->label(), QStringLiteral("发票"));

    // A bill that has an amount keeps it and is only linked.
    BillBean fifty = ctl.bill().get();
    fifty.amount = 50;
    ctl.bill().replace(fifty);
    // The amount is held on the bill and on the controller, and both are set to 50 so that neither
    // counts as empty.
    ctl.amount().set(50);
    awaitTask(strip->onInvoiceResult(issued));
    EXPECT_EQ(ctl.invoiceId().get(), issued.invId);
    EXPECT_EQ(ctl.bill().get().amount, std::optional<double>(50));
}

TEST_F(BillEditPartsTest, PayerAndBookChoices)
{
    BillEditController &ctl = open(bill(2));
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    strip->onPayerChosen(notSelectedMember());
    settle();
    // Choosing "not selected" is stored as the text "0", not as an unset payer. Together with the
    // touched flag this records a deliberate choice of nobody.
    EXPECT_EQ(ctl.bill().get().payer, std::optional<QString>(QStringLiteral("0")));
    EXPECT_TRUE(ctl.payerTouched);
    EXPECT_EQ(strip->button(M::payer)->label(), QStringLiteral("付款人"));

    // A saved transfer does not move into an AA book.
    BillBean saved = ctl.bill().get();
    saved.income = 3;
    // A row id makes the bill a stored one, the case in which the move to book 6 is refused and
    // book 1 stays.
    saved.rid = 99;
    ctl.bill().replace(saved);
    strip->onBookChosen(BookManager::instance().bookOf(6));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("AA账本不支持记录转账账单"));
    EXPECT_EQ(ctl.book().get().bid, std::optional<qint64>(1));
}

TEST_F(BillEditPartsTest, StripButtonsAreReachedWithTabAndOpenWithTheKeyboard)
{
    BillEditController &ctl = open(bill(2));
    auto *strip = place<BillParamsStrip>(createBillParamsStrip(ctl, window.get()));
    const QList<int> rows = strip->shownRows();
    strip->button(rows.first())->setFocus(Qt::TabFocusReason);
    // Each Tab is sent to the widget that has the focus by then, so one wrong stop would also
    // shift the steps after it. The row in the message tells where the walk first went wrong.
    for (int i = 1; i < rows.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), strip->button(rows[i])) << "row " << rows[i];
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The photo button comes last, after all the rows.
    EXPECT_EQ(QApplication::focusWidget(), strip->photoButton());

    ZyArrowPopupTrigger *book = strip->trigger(M::book);
    strip->button(M::book)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(strip->button(M::book), Qt::Key_Space);
    EXPECT_TRUE(book->isOpen()) << "Space opens the book chooser";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return !book->isOpen(); }));
}

} // namespace
