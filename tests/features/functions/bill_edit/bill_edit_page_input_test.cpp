// The bill edit page's wiring: keypad to amount, the combined-payment key
// filter, closing with and without the save question, tag chips, the kind
// switch and the remark suggestions, on a real database.
#include "features/functions/bill_edit/bill_edit_page.h"

#include "app/data_center.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/bill_edit/bill_amount_remark_row.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "widgets/bill_remark_match_overlay.h"
#include "core/managers/bill_remark_suggestions.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <memory>

namespace {

using namespace DictionaryBuilders;

// The names are Chinese text, so the literal is decoded as UTF-8. The search tests match on these
// names, and a wrong decoding would make them find nothing.
BillTypeBean namedType(qint64 tid, qint64 income, const char *name)
{
    BillTypeBean type = makeType(tid, income);
    type.name = QString::fromUtf8(name);
    return type;
}

// Fixture for the page tests. The managers are process-wide singletons, so whatever SetUp loads
// into them would still be there for the next test. TearDown therefore empties each list again,
// and does so before the base class takes its own part down.
class BillEditPageInput : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        BookManager::instance().setBookListForTest({makeBook(1)});
        // The types differ by one trait each, so a search shows which filter worked. Of the four
        // whose name contains 午餐, 20 is a plain expense, 21 is income, 60 belongs to the shared
        // book S5 and 23 is marked as removed. Type 22 is an expense whose name does not match.
        BillTypeBean sharedFood = namedType(60, 2, "午餐共享");
        sharedFood.sTid = QStringLiteral("T60");
        sharedFood.sBid = QStringLiteral("S5");
        BillTypeBean removed = namedType(23, 2, "午餐旧");
        removed.del = 1;
        BillTypeManager::instance().setTypesForTest({namedType(20, 2, "午餐"), namedType(21, 1, "午餐补贴"),
                                                     namedType(22, 2, "交通"), sharedFood, removed});
        CashManager::instance().setCashes({makeCash(7), makeCash(8)});
        DataCenter::instance().currentBookId().set(1);
        // The presenter is given the address of a fixture member, so TearDown has to reset it
        // before the fixture object is destroyed.
        setToastPresenter(&toasts);
    }

    void TearDown() override
    {
        setToastPresenter(nullptr);
        // By now the test body has returned and its local page is gone, so the registry is emptied
        // after the page that used it.
        PageControllerRegistry::instance().clear();
        TagManager::instance().setTags({});
        CashManager::instance().setCashes({});
        BillTypeManager::instance().setTypesForTest({});
        BookManager::instance().setBookListForTest({});
        FreshDatabaseTest::TearDown();
    }

    // A new expense without a rid, in the book and under the type that SetUp loads. Left out, the
    // amount stays absent, which is not the same as an amount of zero.
    static BillBean expense(std::optional<double> amount = std::nullopt)
    {
        BillBean bill;
        bill.income = 2;
        bill.bid = 1;
        bill.tid = 20;
        bill.amount = amount;
        return bill;
    }

    // Opens the page as a plain top-level widget, without a dialog around it, and returns once the
    // controller has settled and pending events have run. The caller owns the page, and it must be
    // closed by destroying it, not by a dialog result.
    std::unique_ptr<BillEditPage> openPage(std::optional<BillBean> bill)
    {
        BillEditPageArgs args;
        args.bill = std::move(bill);
        auto page = std::make_unique<BillEditPage>(std::move(args));
        page->resize(900, 620);
        // The qualified call is needed because BillEditPage has its own static show() taking a
        // window and arguments, which hides the one inherited from QWidget.
        page->QWidget::show();
        // Keyboard focus needs an active window; the focus tests rely on this.
        QApplication::setActiveWindow(page.get());
        awaitTask(page->ctl().settled());
        QApplication::processEvents();
        return page;
    }

    // Taps the on-screen keyboard key by key, so every character goes through the page's key
    // handling as a user's tap would. It appends to the current expression; tests that need a
    // known start call setExpress with an empty string first.
    static void type(BillEditPage &page, const QString &keys)
    {
        for (const QChar key : keys)
            page.keyboard()->onKeyTap(key);
    }

    RecordingToasts toasts;
};

TEST(BillEditPageAmount, ExpressionsGiveTheirValueOrZero)
{
    // A trailing operator is ignored, so "12+" is 12, while an open bracket makes the whole
    // expression 0: "2*(3" gives 0, not 2 or 6. Division by zero also gives 0 and not infinity.
    const struct
    {
        const char *express;
        double amount;
    } cases[] = {
        {"", 0},        {"12", 12},  {"12+", 12},  {"12-", 12},   {"12+3*2", 18}, {"(1+2", 0},
        {"(1+2)*3", 9}, {"1/0", 0},  {"3.5", 3.5}, {"2*(3", 0},   {"0.1+0.2", 0.3},
    };
    // Compared with a tolerance because 0.1+0.2 in binary floating point is not exactly 0.3.
    for (const auto &c : cases)
        EXPECT_NEAR(BillEditPage::amountOfExpression(QString::fromUtf8(c.express)), c.amount, 1e-9) << c.express;
}

TEST(BillEditPageAmount, KindSwitchShowsRefundsAndReimbursementsAsExpenses)
{
    // The switch has three segments, so the kinds 4 and 5 and a bill without a kind all fall back
    // to 2. Only 1, 2 and 3 show as themselves. A missing kind prints as -1 in a failure.
    const std::pair<std::optional<qint64>, qint64> cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 2}, {5, 2}, {std::nullopt, 2}};
    for (const auto &[income, shown] : cases)
        EXPECT_EQ(BillEditPage::kindSwitchValue(income), shown) << income.value_or(-1);
}

TEST_F(BillEditPageInput, TypingUpdatesAmountBillAndMemberSplit)
{
    BillBean bill = expense();
    // The split starts with a total of 0, so any later total can only come from the typed amount.
    bill.members = BillMembers::fromMembers({1, 2}, 0);
    auto page = openPage(bill);
    BillEditController &ctl = page->ctl();
    // Clears what the page opened with; otherwise the keys below would be appended to it.
    ctl.setExpress(QString());

    type(*page, QStringLiteral("12+"));
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 12);
    EXPECT_EQ(ctl.bill().get().amount, std::optional<double>(12));
    ASSERT_TRUE(ctl.bill().get().members.has_value());
    EXPECT_DOUBLE_EQ(ctl.bill().get().members->total, 12) << "a split of two follows the new total";
    EXPECT_DOUBLE_EQ(ctl.bill().get().members->sumAmount(), 12);
    EXPECT_EQ(page->amountRow()->expressionText(), QStringLiteral("12+"));

    // An open bracket is worth nothing until it is closed.
    type(*page, QStringLiteral("(3"));
    // The expression is now "12+(3". The value drops to 0 as a whole and does not stay at the 12
    // reached before; the closing bracket then makes it 12+3 = 15.
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 0);
    EXPECT_EQ(ctl.bill().get().amount, std::optional<double>(0));
    type(*page, QStringLiteral(")"));
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 15);
    EXPECT_DOUBLE_EQ(ctl.bill().get().members->total, 15);

    // The amount listeners hear every expression, even one of equal value.
    int heard = 0;
    // The next key turns "12+(3)" into "12+(3)+", which is still worth 15. A listener that was
    // skipped for equal values would leave the count at 0.
    ctl.amount().listen(page.get(), [&heard](double) { ++heard; });
    type(*page, QStringLiteral("+"));
    EXPECT_EQ(heard, 1);
}

// Keys typed while another control of the page holds the focus reach the
// amount; the remark field keeps its own.
TEST_F(BillEditPageInput, DigitsTypedAnywhereOnThePageGoToTheAmount)
{
    auto page = openPage(expense());
    BillEditController &ctl = page->ctl();
    ctl.setExpress(QString());
    QWidget *typeGrid = page->typeWidget(0);
    typeGrid->setFocusPolicy(Qt::StrongFocus);
    typeGrid->setFocus();
    // The focus may sit on the grid or on one of its children, so the keys below go to whichever
    // widget really holds it.
    ASSERT_TRUE(typeGrid->hasFocus() || typeGrid->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12+3"));
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 15);

    // If this key leaked to the amount, the expression would become "12+34" and the amount 46; it
    // has to stay 15 while the remark takes the 4.
    page->remarkField()->setFocus();
    QTest::keyClicks(page->remarkField(), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 15);
    EXPECT_EQ(page->remarkField()->toPlainText(), QStringLiteral("4"));
}

// Inside the dialog's box a control that fills its own background counts as
// opaque, so nothing is painted behind it; one that then paints only its
// content leaves the window beneath showing through. The page's controls
// paint on its panes instead.
TEST_F(BillEditPageInput, NoControlOfThePageFillsItsOwnBackground)
{
    // Run for an expense and for a transfer, since the two kinds can show different controls.
    for (const qint64 kind : {2, 3}) {
        BillBean bill = expense();
        bill.income = kind;
        auto page = openPage(bill);
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            // Visibility is asked relative to the page, so controls on hidden pages and panes are
            // passed over.
            if (!widget->isVisibleTo(page.get()))
                continue;
            // Builds the chain of class and object names from the widget outwards to the page,
            // innermost first, so that a failure tells which control is meant.
            QString path;
            for (QWidget *up = widget; up && up != page.get(); up = up->parentWidget())
                path += QStringLiteral("/") + QString::fromUtf8(up->metaObject()->className()) + up->objectName();
            EXPECT_FALSE(widget->autoFillBackground()) << path.toStdString();
        }
        // The same order as at the end of a test: the page is destroyed first, then the registry
        // is emptied, before the second kind opens its own page.
        page.reset();
        PageControllerRegistry::instance().clear();
    }
}

TEST_F(BillEditPageInput, ACombinedPaymentLetsOnlyAgainAndSaveThrough)
{
    auto page = openPage(expense());
    BillEditController &ctl = page->ctl();
    ctl.setExpress(QStringLiteral("30"));
    PaymentCashGroup group;
    // The two payments of 10 and 20 add up to the 30 already in the expression, so the group and
    // the typed amount agree.
    group.payments = {PaymentCash {}, PaymentCash {}};
    group.payments[0].cid = 7;
    group.payments[0].amount = 10;
    group.payments[1].cid = 8;
    group.payments[1].amount = 20;
    group.recompute();
    ctl.paymentCashGroup().set(group);
    // Read after the group is set, so the loop below compares against the amount that holds under
    // a combined payment and sees only what the keys do.
    const double amount = ctl.amount().get();

    for (const QChar key : {u'5', u'C', u'+', u'.'}) {
        // Cleared for every key, so the comparison below means exactly one message for each
        // refused tap.
        toasts.messages.clear();
        page->keyboard()->onKeyTap(key);
        EXPECT_EQ(ctl.keyboardController().express, QStringLiteral("30")) << QString(key).toStdString();
        EXPECT_DOUBLE_EQ(ctl.amount().get(), amount);
        EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("组合收付款请在账户选择中设置金额")});
    }
    page->keyboard()->onKeyLongPress(u'C');
    EXPECT_EQ(ctl.keyboardController().express, QStringLiteral("30")) << "a held C is refused as well";
    toasts.messages.clear();
    // The filter is asked directly instead of tapping, so the again and save actions do not run.
    // Only an explicit false means refusal; both an empty answer and true let the key through.
    for (const QString &key : {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("s")})
        EXPECT_NE(page->keyFilter(key), std::optional<bool>(false)) << key.toStdString();
    EXPECT_TRUE(toasts.messages.isEmpty());

    // Without the combined payment the keys are the user's again.
    ctl.paymentCashGroup().set(std::nullopt);
    // The refused keys left no trace, so the 5 is added to the untouched "30" and gives 305.
    page->keyboard()->onKeyTap(u'5');
    EXPECT_EQ(ctl.keyboardController().express, QStringLiteral("305"));
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 305);
}

TEST_F(BillEditPageInput, RemovingTagChipsHidesTheStripWithTheLast)
{
    auto page = openPage(expense());
    BillEditController &ctl = page->ctl();
    TagBean breakfast(QStringLiteral("早餐"));
    breakfast.tagId = 31;
    TagBean trip(QStringLiteral("出差"));
    trip.tagId = 32;
    trip.color = QColor(Qt::darkCyan);
    // Replaces the whole selection at once. The events that follow let the strip build its chips
    // before they are counted and clicked.
    ctl.selectedTags().set({breakfast, trip});
    QApplication::processEvents();
    ASSERT_FALSE(page->tagsStrip()->isHidden());
    ASSERT_EQ(page->tagChips().size(), 2);

    // A click on a chip removes its tag from the controller's selection, and tagsTouched records
    // that the user changed the tags.
    clickCentre(page->tagChips().first());
    ASSERT_EQ(ctl.selectedTags().get().size(), 1);
    EXPECT_EQ(ctl.selectedTags().get().first().name, QStringLiteral("出差"));
    EXPECT_TRUE(ctl.tagsTouched);
    EXPECT_FALSE(page->tagsStrip()->isHidden());
    QApplication::processEvents();
    // The chips are fetched again after the events have run, because the list read before the
    // click no longer matches the selection.
    ASSERT_EQ(page->tagChips().size(), 1);
    clickCentre(page->tagChips().first());
    EXPECT_TRUE(ctl.selectedTags().get().isEmpty());
    EXPECT_TRUE(page->tagsStrip()->isHidden());
}

TEST_F(BillEditPageInput, KindSwitchChoosesTheTabAndFollowsTheBill)
{
    auto page = openPage(expense());
    BillEditController &ctl = page->ctl();
    ZySlidingControl *kinds = page->kindSwitch();
    EXPECT_EQ(kinds->value().value<qint64>(), 2);
    const QStringList labels {kinds->labelText(0), kinds->labelText(1), kinds->labelText(2)};
    EXPECT_EQ(labels, (QStringList {QStringLiteral("支出"), QStringLiteral("收入"), QStringLiteral("转账")}));

    // A tap on each segment, by its place in the row.
    const int third = kinds->width() / 3;
    // Each entry is segment, tab and kind value. Tabs run expense, income, transfer, but the kind
    // values are 2, 1 and 3, so a tab index must not be used as a kind. The expense segment comes
    // last because the page already opens on it and a first click there would change nothing.
    for (const auto &[segment, tab, shown] : {std::tuple {1, 1, 1}, std::tuple {2, 2, 3}, std::tuple {0, 0, 2}}) {
        // Aims at the middle of a segment: with a width of 300 a third is 100, and segment 1 is
        // clicked at x = 150.
        QTest::mouseClick(kinds, Qt::LeftButton, {}, QPoint(third * segment + third / 2, kinds->height() / 2));
        EXPECT_EQ(ctl.tabIndex().get(), tab);
        // The tab controller moves over time, so the shown page is read only once the change has
        // finished.
        ASSERT_TRUE(processEventsUntil([&] { return !page->tabController().indexIsChanging(); }));
        EXPECT_EQ(page->typePages()->currentIndex(), tab);
        EXPECT_EQ(kinds->value().value<qint64>(), shown);
    }
}

TEST_F(BillEditPageInput, ExchangeHintAndRateTitles)
{
    const CurrencyBean cny(QStringLiteral("CNY"));
    CurrencyBean usd(QStringLiteral("USD"));
    usd.unit = QStringLiteral("$");
    EXPECT_EQ(BillAmountRemarkRow::exchangeHint(true, usd, usd, 10, 7.1), QString()) << "the same currency";
    EXPECT_EQ(BillAmountRemarkRow::exchangeHint(false, usd, cny, 10, 7.1), QString()) << "multi-currency off";
    EXPECT_EQ(BillAmountRemarkRow::exchangeHint(true, std::nullopt, cny, 10, 7.1), QString());
    // With an amount of 0 there is nothing to convert, so the hint gives the rate instead. The
    // rate is rounded to at most six decimals without trailing zeros, so 7.1234567 becomes
    // 7.123457, and a missing rate counts as 1.
    EXPECT_EQ(BillAmountRemarkRow::exchangeHint(true, usd, cny, 0, 7.10), QStringLiteral("汇率 7.1"));
    EXPECT_EQ(BillAmountRemarkRow::exchangeHint(true, usd, cny, 0, 7.1234567), QStringLiteral("汇率 7.123457"));
    EXPECT_EQ(BillAmountRemarkRow::exchangeHint(true, usd, cny, 0, std::nullopt), QStringLiteral("汇率 1"));
    // 10 at a rate of 7.1 is 71. Only the sign in front and the digits are checked, which leaves
    // the number's formatting open.
    const QString converted = BillAmountRemarkRow::exchangeHint(true, usd, cny, 10, 7.1);
    EXPECT_TRUE(converted.startsWith(QStringLiteral("≈ "))) << converted.toStdString();
    EXPECT_TRUE(converted.contains(QStringLiteral("71"))) << converted.toStdString();

    // Without an account the title speaks of the base currency. Once cid is set, the kind decides:
    // 2 is a deduction, 1 a transfer in, 3 a transfer out.
    BillBean bill;
    bill.income = 2;
    EXPECT_EQ(BillAmountRemarkRow::rateDialogTitle(bill), QStringLiteral("本位币金额"));
    bill.cid = 7;
    EXPECT_EQ(BillAmountRemarkRow::rateDialogTitle(bill), QStringLiteral("扣款金额"));
    bill.income = 1;
    EXPECT_EQ(BillAmountRemarkRow::rateDialogTitle(bill), QStringLiteral("转入金额"));
    bill.income = 3;
    EXPECT_EQ(BillAmountRemarkRow::rateDialogTitle(bill), QStringLiteral("转出金额"));

    // A plain number or an empty text is not worth a line of its own; an operator between numbers
    // is what makes the expression show.
    EXPECT_FALSE(BillAmountRemarkRow::showsExpression(QStringLiteral("12.5")));
    EXPECT_FALSE(BillAmountRemarkRow::showsExpression(QString()));
    EXPECT_TRUE(BillAmountRemarkRow::showsExpression(QStringLiteral("12+3")));
}

// ---- closing ----

class BillEditPageClosing : public BillEditPageInput
{
protected:
    // Saves a bill and returns it as read back from the database. The page then starts from the
    // stored form, so differences between a built and a loaded bill cannot pass for a user's
    // change.
    BillBean storedBill()
    {
        BillBean bill = expense(25);
        bill.remark = QStringLiteral("午饭");
        bill.billTime = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
        bill.rid = saveBill(bill);
        return *DB::instance().database().dao<BillDao>().findBillWithRid(*bill.rid);
    }

    // Shows the page in the window and hands back the running task. The task finishes only when
    // the page closes, so a test must close the page before awaiting it. The page member stays
    // null if no page appeared, which callers check first.
    QCoro::Task<std::optional<BillBean>> open(DialogTestWindow &window, BillBean bill)
    {
        BillEditPageArgs args;
        args.bill = bill;
        QCoro::Task<std::optional<BillBean>> shown = BillEditPage::show(window.get(), args);
        page = window.settledView<BillEditPage>();
        if (page)
            awaitTask(page->ctl().settled());
        return shown;
    }

    // Reads the row afresh from the database. The rid must belong to a stored bill, since the
    // result is dereferenced unchecked.
    static std::optional<QString> storedRemark(qint64 rid)
    {
        return DB::instance().database().dao<BillDao>().findBillWithRid(rid)->remark;
    }

    // A guarded pointer, because the window's dialog decides when the page is destroyed; it turns
    // null by itself at that point.
    QPointer<BillEditPage> page;
};

TEST_F(BillEditPageClosing, UnchangedOrNewBillsCloseAtOnce)
{
    DialogTestWindow window;
    for (const bool stored : {true, false}) {
        BillBean bill = stored ? storedBill() : expense(8);
        // A stored bill as it was, a new one with nothing typed over what it
        // opened with (a typed amount or remark asks first).
        QCoro::Task<std::optional<BillBean>> shown = open(window, bill);
        ASSERT_NE(page, nullptr);
        window.pressEscape();
        // An empty result means that the page closed without handing back a saved bill.
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
        window.waitUntilClear();
        EXPECT_TRUE(window.routes().isEmpty()) << "no question for " << (stored ? "a stored" : "a new") << " bill";
    }
}

TEST_F(BillEditPageClosing, ChangedBillsAskAndADeclineClosesWithoutSaving)
{
    DialogTestWindow window;
    // One stored bill serves both rounds. That works only because declining leaves the row as it
    // was, which the checks at the end of each round confirm.
    const BillBean bill = storedBill();
    // By Escape after a remark change, and by the close button after an
    // amount change.
    for (const bool byEscape : {true, false}) {
        QCoro::Task<std::optional<BillBean>> shown = open(window, bill);
        ASSERT_NE(page, nullptr);
        if (byEscape) {
            page->remarkField()->setFocus();
            page->remarkField()->insertPlainText(QStringLiteral("加"));
        } else {
            // Cleared first, so the typed amount is 99 and differs from the stored 25.
            page->ctl().setExpress(QString());
            type(*page, QStringLiteral("99"));
        }
        if (byEscape)
            window.pressEscape();
        else
            clickCentre(page->closeButton());
        // Two routes mean that the question lies on top of the page, which is still open beneath
        // it.
        ASSERT_TRUE(processEventsUntil([&] { return window.routes().size() == 2; }));
        auto *question = window.settledView<AlertDialogView>();
        ASSERT_NE(question, nullptr);
        // Declining to save still closes the page: the task ends with no bill, and both the remark
        // and the amount are read back unchanged.
        clickCentre(question->cancelButton());
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
        window.waitUntilClear();
        EXPECT_EQ(storedRemark(*bill.rid), std::optional<QString>(QStringLiteral("午饭")));
        EXPECT_EQ(DB::instance().database().dao<BillDao>().findBillWithRid(*bill.rid)->amount, std::optional<double>(25));
    }
}

// ---- remark suggestions ----

TEST(BillRemarkSuggestions, PatternTakesWildcardsLiterally)
{
    // The percent sign, the underscore and the backslash each get a backslash in front, and the
    // result is wrapped in percent signs to match anywhere. The backslash needs it too, or one at
    // the end would escape the closing percent sign. An empty text gives a pattern that matches
    // any remark.
    EXPECT_EQ(BillRemarkSuggestions::containsPattern(QStringLiteral("a%b_c\\")), QStringLiteral("%a\\%b\\_c\\\\%"));
    EXPECT_EQ(BillRemarkSuggestions::containsPattern(QString()), QStringLiteral("%%"));
}

TEST_F(BillEditPageInput, HistoryIsDistinctNewestFirstAndTakesSpecialsLiterally)
{
    int minute = 0;
    // Every stored bill is one minute later than the one before, starting at 08:01, so newest
    // first is simply the reverse of the order of the calls.
    auto store = [&minute](const QString &remark, qint64 tid) {
        BillBean bill;
        bill.income = 2;
        bill.bid = 1;
        bill.tid = tid;
        bill.amount = 1;
        bill.remark = remark;
        bill.billTime = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(60 * ++minute);
        saveBill(bill);
    };
    for (int i = 0; i < 12; ++i)
        store(QStringLiteral("咖啡%1").arg(i), 20);
    store(QStringLiteral("咖啡0"), 20);  // again: one entry, now the newest
    store(QStringLiteral("咖啡0"), 22);  // the same remark under another type
    store(QStringLiteral("满100%减"), 20);
    store(QStringLiteral("满100减"), 20);
    store(QStringLiteral("a_b"), 20);
    store(QStringLiteral("axb"), 20);

    const QList<RemarkHistoryEntry> coffee = BillRemarkSuggestions::findHistory(QStringLiteral("咖啡"));
    // There are 14 coffee bills but 13 distinct pairs of remark and type, since 咖啡0 under type 20
    // occurs twice. The list stops at 10. The pair under type 22 was stored last, then the
    // repeated one under 20, then 咖啡11.
    ASSERT_EQ(coffee.size(), 10);
    EXPECT_EQ(coffee.at(0), (RemarkHistoryEntry {QStringLiteral("咖啡0"), 22}));
    EXPECT_EQ(coffee.at(1), (RemarkHistoryEntry {QStringLiteral("咖啡0"), 20}));
    EXPECT_EQ(coffee.at(2).remark, QStringLiteral("咖啡11"));

    // Taken as a wildcard, the percent sign would find every remark stored above; taken literally
    // it finds one. The same goes for the underscore, and "a_b" must not find "axb".
    const QList<RemarkHistoryEntry> percent = BillRemarkSuggestions::findHistory(QStringLiteral("%"));
    ASSERT_EQ(percent.size(), 1);
    EXPECT_EQ(percent.first().remark, QStringLiteral("满100%减"));
    const QList<RemarkHistoryEntry> underscore = BillRemarkSuggestions::findHistory(QStringLiteral("_"));
    ASSERT_EQ(underscore.size(), 1);
    EXPECT_EQ(underscore.first().remark, QStringLiteral("a_b"));
    EXPECT_TRUE(BillRemarkSuggestions::findHistory(QStringLiteral("'); DROP TABLE bill_record; --")).isEmpty());
    EXPECT_EQ(BillRemarkSuggestions::findHistory(QStringLiteral("a_b")).size(), 1);
}

TEST_F(BillEditPageInput, MatchedTypesFollowKindBookAndCase)
{
    const QList<BillTypeBean> &types = BillTypeManager::instance().types();
    BillBookBean local = makeBook(1);
    // The shared book is told apart by its id S5, which type 60 carries as its sBid. In that book
    // only its own types are offered, so the local type 20 drops out.
    BillBookBean shared = makeBook(5, QStringLiteral("S5"));
    EXPECT_EQ(tidsOf(BillRemarkSuggestions::matchTypes(types, QStringLiteral("午餐"), 2, local)), QList<qint64> {20})
        << "no shared or removed types in a local book";
    EXPECT_EQ(tidsOf(BillRemarkSuggestions::matchTypes(types, QStringLiteral("午餐"), 1, local)), QList<qint64> {21});
    EXPECT_EQ(tidsOf(BillRemarkSuggestions::matchTypes(types, QStringLiteral("午餐"), 2, shared)), QList<qint64> {60});
    EXPECT_TRUE(BillRemarkSuggestions::matchTypes(types, QStringLiteral("午餐"), 3, local).isEmpty());
    // This replaces the whole list, so it is fetched again for the search. "taxi" does not find
    // "Taxi": type names are matched with regard to case.
    BillTypeManager::instance().setTypesForTest({namedType(30, 2, "Taxi")});
    EXPECT_TRUE(
        BillRemarkSuggestions::matchTypes(BillTypeManager::instance().types(), QStringLiteral("taxi"), 2, local)
            .isEmpty());
}

TEST_F(BillEditPageInput, SuggestionsFillTheRemarkOrTheType)
{
    BillBean earlier = expense(3);
    // The earlier bill is an income while the page opens on an expense, so picking its entry has
    // to change the tab as well as the type and remark.
    earlier.tid = 21;
    earlier.income = 1;
    earlier.remark = QStringLiteral("午餐报销");
    saveBill(earlier);
    auto page = openPage(expense());
    BillEditController &ctl = page->ctl();
    ASSERT_EQ(ctl.tabIndex().get(), 0);

    page->remarkField()->setFocus();
    page->remarkField()->insertPlainText(QStringLiteral("午餐"));
    auto *overlay = qobject_cast<BillRemarkMatchOverlay *>(page->matchOverlay());
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->historyRows().size(), 1);
    // History is not limited to the page's kind, but the types are: 21 also contains 午餐 and is
    // left out because it is an income type.
    EXPECT_EQ(tidsOf(overlay->options().types), QList<qint64> {20});
    const QRect field(page->remarkField()->mapTo(page.get(), QPoint(0, 0)), page->remarkField()->size());
    EXPECT_EQ(overlay->card()->x(), field.left());
    // QRect::bottom() is the last row inside the rectangle, so one is added to reach the first row
    // below it. A field from y = 100 with a height of 40 has its bottom at 139, and the gap is
    // counted from 140.
    EXPECT_EQ(overlay->card()->y(), field.bottom() + 1 + BillRemarkMatchOverlay::kGap);
    EXPECT_LE(overlay->card()->width(), field.width());
    EXPECT_GE(overlay->card()->height(), BillRemarkMatchOverlay::kMinSide);

    // The income entry of an expense: its type, the income tab, its remark.
    clickCentre(overlay->historyRows().first());
    awaitTask(ctl.settled());
    EXPECT_EQ(ctl.tabIndex().get(), 1);
    EXPECT_EQ(ctl.bill().get().tid, std::optional<qint64>(21));
    EXPECT_EQ(ctl.remarkController().get(), QStringLiteral("午餐报销"));
    // The cursor ends up behind the filled-in text, at position 4 here, so the user can go on
    // typing.
    EXPECT_EQ(page->remarkField()->textCursor().position(), QStringLiteral("午餐报销").size());
    EXPECT_TRUE(processEventsUntil([&] { return page->matchOverlay() == nullptr; }));

    // A type chip: that type and an empty remark.
    ctl.tabIndex().set(0);
    ASSERT_TRUE(processEventsUntil([&] { return !page->tabController().indexIsChanging(); }));
    page->remarkField()->clear();
    // This matches the type 交通 but not the stored remark 午餐报销, so the pop-up has a chip and no
    // history.
    page->remarkField()->insertPlainText(QStringLiteral("交"));
    overlay = qobject_cast<BillRemarkMatchOverlay *>(page->matchOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->historyRows().isEmpty());
    ASSERT_EQ(overlay->typeChips().size(), 1);
    clickCentre(overlay->typeChips().first());
    awaitTask(ctl.settled());
    EXPECT_EQ(ctl.bill().get().tid, std::optional<qint64>(22));
    EXPECT_EQ(ctl.remarkController().get(), QString());
    EXPECT_EQ(page->matchOverlay(), nullptr);

    // Nothing found, or nothing typed: no pop-up.
    page->remarkField()->insertPlainText(QStringLiteral("无此"));
    EXPECT_EQ(page->matchOverlay(), nullptr);
}

TEST_F(BillEditPageInput, ATransferGetsHistoryOnlyAndKeepsItsType)
{
    BillBean earlier = expense(3);
    earlier.remark = QStringLiteral("午餐");
    saveBill(earlier);
    BillBean transfer;
    transfer.income = 3;
    transfer.bid = 1;
    auto page = openPage(transfer);
    BillEditController &ctl = page->ctl();
    // Without a type the book's kind wins at the start; the user switches.
    ctl.tabIndex().set(2);
    ASSERT_TRUE(processEventsUntil([&] { return !page->tabController().indexIsChanging(); }));
    ASSERT_EQ(ctl.bill().get().income, 3);
    // Remembered as it stands, with or without a value. The history entry comes from an expense of
    // type 20, and choosing it must fill in the remark without bringing that type along.
    const std::optional<qint64> tid = ctl.bill().get().tid;
    page->remarkField()->setFocus();
    page->remarkField()->insertPlainText(QStringLiteral("午"));
    auto *overlay = qobject_cast<BillRemarkMatchOverlay *>(page->matchOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->typeChips().isEmpty());
    clickCentre(overlay->historyRows().first());
    awaitTask(ctl.settled());
    EXPECT_EQ(ctl.bill().get().tid, tid);
    EXPECT_EQ(ctl.tabIndex().get(), 2);
    EXPECT_EQ(ctl.remarkController().get(), QStringLiteral("午餐"));
}

// Pictures of the whole page for looking at (saved when PIMO_SHOT_DIR names
// a folder): a stored expense with tags, an expression and a remark.
TEST_F(BillEditPageInput, PaintsInLightAndDark)
{
    QList<QImage> shots;
    for (const bool dark : {false, true}) {
        useDarkAppearance(dark);
        BillBean bill = expense(25);
        bill.rid = saveBill(bill);
        auto page = openPage(bill);
        TagBean breakfast(QStringLiteral("早餐"));
        TagBean trip(QStringLiteral("出差"));
        trip.color = QColor(0xFF2E7D32);
        page->ctl().selectedTags().set({breakfast, trip});
        page->ctl().remarkController().set(QStringLiteral("和同事一起的午饭"));
        page->ctl().setExpress(QString());
        // The expression is worth 25, the same as the stored amount, so the picture shows an
        // expression next to a matching bill.
        type(*page, QStringLiteral("12+13"));
        QApplication::processEvents();
        const QImage shot = page->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_FALSE(page->amountRow()->expressionText().isEmpty());
        if (const QByteArray folder = qgetenv("PIMO_SHOT_DIR"); !folder.isEmpty())
            shot.save(QString::fromLocal8Bit(folder) + (dark ? QStringLiteral("/bill_edit_dark.png")
                                                              : QStringLiteral("/bill_edit_light.png")));
        shots.append(shot);
    }
    // The appearance outlives this test, so it is set back to light for the ones that follow.
    useDarkAppearance(false);
    // A pixel near the corner is compared, where the page's background is expected and not one of
    // its controls.
    EXPECT_NE(shots.at(0).pixelColor(4, 4), shots.at(1).pixelColor(4, 4)) << "the page follows the appearance";
}

} // namespace
