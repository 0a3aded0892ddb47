// The filter shell over a recording page: its buttons and search bar, the
// rows and chips of the bar with their delete bubble on a hand-driven clock,
// popups that close only once the page answered, the book popup's pending
// ticks, the quick ranges and the keyboard path through search, the account
// popup and the row's clear button.
#include "widgets/bill_list_filter/bill_filter_shell.h"

#include "core/controllers/page_controller_registry.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/bill_list_filter/choose_popup_panel.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/bill_list_filter/filter_controls.h"
#include "widgets/bill_list_filter/hover_delete_chip.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/search_bar_widget.h"
#include "widgets/zy_arrow_popup_trigger.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// A page callback that stays pending until the test lets it finish.
class BillFilterShellGate : public QObject
{
    Q_OBJECT
public:
    bool closed = false;
    // closed is cleared before the signal goes out, so a callback started by a resumed one does
    // not wait again. The signal is not remembered: emitted with no callback waiting it is lost,
    // so a test sets closed before the click that starts the callback.
    void open()
    {
        closed = false;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

class BillFilterShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CashBean wallet;
        wallet.cid = 5;
        wallet.name = QStringLiteral("钱包");
        CashBean bank;
        bank.cid = 6;
        bank.name = QStringLiteral("银行卡");
        CashManager::instance().setCashes({wallet, bank});
        window = std::make_unique<QWidget>();
        window->resize(1300, 700);
    }
    void TearDown() override
    {
        // The shell is a child of window and dies with it, so the pointer is cleared first.
        // Resetting window here, and not leaving it to the fixture's destructor, has the widgets
        // gone before the registry drops the filter state.
        shell = nullptr;
        window.reset();
        PageControllerRegistry::instance().remove<BillFilterUiController>();
    }

    BillFilterShellCallbacks::Callback recorder(const QString &name)
    {
        // The name goes into calls on entry and into done at the end, so a name in calls alone
        // means the page has yet to answer. With the gate open the task runs through at once, and
        // done can be checked straight after a click. The captures live in the callback object,
        // not in the coroutine, so that object has to outlive a waiting call.
        return [this, name](BillFilterUiController &) -> QCoro::Task<> {
            calls.append(name);
            if (gate.closed)
                co_await qCoro(&gate, &BillFilterShellGate::opened);
            done.append(name);
        };
    }

    BillFilterShell &build(QStringList keys = BillFilterShell::statisticsFilterKeys())
    {
        BillFilterShellOptions options;
        options.filterKeys = std::move(keys);
        options.allPayerLabel = QStringLiteral("全部收付人");
        options.searchFocusRequest = &focusRequest;
        BillFilterShellCallbacks &c = options.callbacks;
        c.onCashConfirmed = recorder(QStringLiteral("cash"));
        c.onBillBookConfirmed = recorder(QStringLiteral("book"));
        c.onTimeRangeConfirmed = recorder(QStringLiteral("time"));
        c.onExcludeBudgetConfirmed = recorder(QStringLiteral("budget"));
        c.onBnplConfirmed = recorder(QStringLiteral("bnpl"));
        c.onClearCashBar = recorder(QStringLiteral("clearCash"));
        c.onResetAll = recorder(QStringLiteral("resetAll"));
        c.onSearchDebounced = recorder(QStringLiteral("searchDebounced"));
        c.onSearchSubmitted = recorder(QStringLiteral("searchSubmitted"));
        shell = new BillFilterShell(options, window.get());
        shell->resize(window->size());
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        return *shell;
    }

    BillFilterUiController &filter() { return *shell->filterState(); }

    // Brings the bar's rows and chips in line with the filter. The first round of events handles
    // what a filter change has queued, the second what the rebuild itself queues. Tests fetch
    // row() and chips() after this call, not before.
    void settle()
    {
        QApplication::processEvents();
        shell->rebuildNow();
        QApplication::processEvents();
    }

    // This toggles, so the popup must be closed beforehand. It returns the content once the
    // overlay has settled, or nullptr when the trigger is missing, the wait runs out or the
    // content is not a View. EXPECT_NE with a plain return is used because ASSERT_NE does not
    // compile in a function that returns a value.
    template<class View> View *openPopup(const QString &key)
    {
        ZyArrowPopupTrigger *trigger = shell->trigger(key);
        EXPECT_NE(trigger, nullptr);
        if (!trigger)
            return nullptr;
        trigger->togglePopup();
        if (!processEventsUntil([trigger] { return trigger->overlay() && trigger->overlay()->isSettled(); }))
            return nullptr;
        return qobject_cast<View *>(trigger->overlay()->content());
    }

    // The shell's callbacks and options point at gate, calls, done and focusRequest, so these are
    // declared before window and outlive it.
    BillFilterShellGate gate;
    QStringList calls;
    QStringList done;
    Observable<int> focusRequest {0};
    std::unique_ptr<QWidget> window;
    BillFilterShell *shell = nullptr;
};

TEST_F(BillFilterShellTest, ButtonsFollowTheKeysAndTheSearchBarTheWidth)
{
    BillFilterShell &s = build({QStringLiteral("time"), QStringLiteral("nonsense"), QStringLiteral("cash")});
    // An unknown key is dropped without leaving a gap, and the others keep the order given.
    EXPECT_EQ(s.buttonKeys(), (QStringList {QStringLiteral("time"), QStringLiteral("cash")}));
    EXPECT_EQ(s.filterButton(QStringLiteral("cash"))->label(), QStringLiteral("全部账户"));
    EXPECT_FALSE(s.filterBar()->isVisible());
    // The steps are at 1200 and 1500, each belonging to the wider side. The fixture's window of
    // 1300 lies between them, hence the 260 below.
    for (const auto &[width, bar] : {std::pair {1500, 380}, {1499, 260}, {1200, 260}, {1199, 230}})
        EXPECT_EQ(BillFilterShell::searchBarWidthFor(width), bar) << width;
    EXPECT_EQ(s.searchBar()->width(), 260);
}

TEST_F(BillFilterShellTest, QuickRangesNormaliseDayZeroAndTheChipShowsTheLastDay)
{
    struct Case
    {
        const char *label;
        QDate today;
        QDate first;
        QDate last;
    };
    // Today is passed in, so the results do not hang on the clock. The dates sit at the edges: 下月
    // from December has to reach January 2025, 上月 from January goes back to December 2024, and
    // February 2024 ends on the 29th.
    const QList<Case> cases {
        {"下月", QDate(2024, 12, 15), QDate(2025, 1, 1), QDate(2025, 1, 31)},
        {"上月", QDate(2025, 1, 10), QDate(2024, 12, 1), QDate(2024, 12, 31)},
        {"当月", QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"去年", QDate(2024, 2, 10), QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {"今年", QDate(2024, 2, 10), QDate(2024, 1, 1), QDate(2024, 12, 31)},
    };
    for (const Case &c : cases) {
        const auto [first, last] = BillFilterShell::quickRangeDays(QString::fromUtf8(c.label), c.today);
        EXPECT_EQ(first, c.first) << c.label;
        EXPECT_EQ(last, c.last) << c.label;
    }
    BillFilterShell &s = build();
    // The caller names the last day itself. 31 January is stored as 1 February 00:00 and the chip
    // turns that back into 31 January, so a reader of filterEndTime has to treat it as exclusive.
    filter().updateFilterTimeRange(QDate(2025, 1, 1).startOfDay(), QDate(2025, 1, 31).startOfDay());
    // The stored end is the next period's first instant.
    EXPECT_EQ(*filter().filterEndTime.get(), QDate(2025, 2, 1).startOfDay());
    settle();
    ASSERT_NE(s.row(QStringLiteral("时间")), nullptr);
    const QList<HoverDeleteChip *> chips = s.chips();
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips.first()->label(), QStringLiteral("2025年01月01日 至 2025年01月31日"));
    EXPECT_FALSE(chips.first()->hasBubbleEnabled());
    EXPECT_EQ(s.filterButton(QStringLiteral("time"))->label(), QStringLiteral("时间范围"));
    EXPECT_EQ(BillFilterShell::timeRangeChipText(QDate(2024, 3, 3).startOfDay(), std::nullopt),
              QStringLiteral("2024年03月03日 至 ∞"));
}

TEST_F(BillFilterShellTest, ALoneChipHasNoBubbleAndTheBubbleFollowsItsTimers)
{
    // Set up before the shell so that its delays run on this clock and move with advance() alone;
    // 119 and 120 ms can then be told apart exactly.
    ScopedManualTimers timers;
    BillFilterShell &s = build();
    filter().updateCashFilters({5});
    settle();
    ASSERT_EQ(s.chips().size(), 1);
    EXPECT_FALSE(s.chips().first()->hasBubbleEnabled());

    filter().updateCashFilters({5, 6});
    settle();
    const QList<HoverDeleteChip *> chips = s.chips();
    ASSERT_EQ(chips.size(), 2);
    HoverDeleteChip *chip = chips.first();
    EXPECT_TRUE(chip->hasBubbleEnabled() && chips.last()->hasBubbleEnabled());
    // Passing over in less than 120 ms shows nothing.
    chip->showBubbleSoon();
    timers.advance(119);
    chip->hideBubbleSoon();
    timers.advance(500);
    EXPECT_EQ(chip->bubble(), nullptr);
    // Resting on it shows it; reaching the bubble within 150 ms keeps it.
    chip->showBubbleSoon();
    timers.advance(120);
    ASSERT_NE(chip->bubble(), nullptr);
    EXPECT_TRUE(chip->isHovered());
    chip->hideBubbleSoon();
    timers.advance(100);
    // The enter event comes 100 ms into the 150 ms wait and cancels the removal; without it the
    // bubble would be gone 50 ms later.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(chip->bubble(), &enter);
    timers.advance(1000);
    ASSERT_NE(chip->bubble(), nullptr);
    // Leaving the bubble removes it 150 ms later.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chip->bubble(), &leave);
    timers.advance(149);
    EXPECT_NE(chip->bubble(), nullptr);
    timers.advance(1);
    EXPECT_EQ(chip->bubble(), nullptr);
    EXPECT_FALSE(chip->isHovered());

    // The bubble's button deletes that id alone and awaits the page.
    chip->showBubbleSoon();
    timers.advance(120);
    ASSERT_NE(chip->bubble(), nullptr);
    QTest::mouseClick(chip->bubble(), Qt::LeftButton, {}, chip->bubble()->rect().center());
    // The first chip stood for id 5, so 6 stays. Deleting runs the same callback as confirming the
    // account popup, while the two updateCashFilters calls above left no entry in done: setting
    // the filter from code does not call the page.
    EXPECT_EQ(filter().filterCids.get(), (QList<qint64> {6}));
    EXPECT_EQ(done, (QStringList {QStringLiteral("cash")}));
}

TEST_F(BillFilterShellTest, AChoicePopupClosesOnlyOnceThePageAnswered)
{
    build();
    auto *panel = openPopup<ChoosePopupPanel>(QStringLiteral("cash"));
    ASSERT_NE(panel, nullptr);
    auto *sheet = qobject_cast<FilterCashChooseSheet *>(panel->sheet());
    ASSERT_NE(sheet, nullptr);
    sheet->toggle(6);
    // Closed before the click, so that the page callback stops halfway. The filter already holds 6
    // by then and the name is in calls, but the popup has to stay open, even after a round of
    // events, until gate.open() lets the callback end.
    gate.closed = true;
    clickCentre(panel->confirmButton());
    EXPECT_EQ(filter().filterCids.get(), (QList<qint64> {6}));
    EXPECT_EQ(calls, (QStringList {QStringLiteral("cash")}));
    QApplication::processEvents();
    EXPECT_TRUE(shell->trigger(QStringLiteral("cash"))->isOpen());
    gate.open();
    EXPECT_TRUE(processEventsUntil([this] { return !shell->trigger(QStringLiteral("cash"))->isOpen(); }));
    EXPECT_EQ(shell->filterButton(QStringLiteral("cash"))->label(), QStringLiteral("选择账户"));

    // "重置" in the panel and closing without "确定" changes nothing.
    panel = openPopup<ChoosePopupPanel>(QStringLiteral("cash"));
    ASSERT_NE(panel, nullptr);
    clickCentre(panel->resetButton());
    shell->trigger(QStringLiteral("cash"))->dismissRoute();
    QApplication::processEvents();
    EXPECT_EQ(filter().filterCids.get(), (QList<qint64> {6}));
}

TEST_F(BillFilterShellTest, BookTicksWaitForTheConfirm)
{
    BillBookBean daily;
    daily.bid = 1;
    daily.name = QStringLiteral("日常");
    BillBookBean trip;
    trip.bid = 2;
    trip.name = QStringLiteral("旅行");
    BookManager::instance().setBookListForTest({daily, trip});
    build();
    auto *popup = openPopup<QWidget>(QStringLiteral("book"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(shell->openedPopups().contains(QStringLiteral("book")));
    EXPECT_TRUE(shell->filterButton(QStringLiteral("book"))->isOpened());
    clickCentre(popup->findChild<QWidget *>(QStringLiteral("BookTile_1")));
    clickCentre(popup->findChild<QWidget *>(QStringLiteral("BookTile_2")));
    // Closing any other way drops the ticks.
    shell->trigger(QStringLiteral("book"))->dismissRoute();
    EXPECT_TRUE(processEventsUntil([this] { return !shell->openedPopups().contains(QStringLiteral("book")); }));
    EXPECT_TRUE(filter().filterBillBook.get().isEmpty());
    EXPECT_TRUE(calls.isEmpty());

    // The content is fetched again, as the first popup was closed and its pointer must not be
    // reused.
    popup = openPopup<QWidget>(QStringLiteral("book"));
    ASSERT_NE(popup, nullptr);
    clickCentre(popup->findChild<QWidget *>(QStringLiteral("BookSelectAll")));
    // Ticking all books is still pending, so the filter stays empty up to the confirm. done then
    // holds a single book entry, which shows that the dropped first round told the page nothing.
    EXPECT_TRUE(filter().filterBillBook.get().isEmpty());
    clickCentre(popup->findChild<QWidget *>(QStringLiteral("BookConfirm")));
    EXPECT_TRUE(processEventsUntil([this] { return !shell->trigger(QStringLiteral("book"))->isOpen(); }));
    EXPECT_TRUE(filter().filterBillBook.get().contains(1) && filter().filterBillBook.get().contains(2));
    EXPECT_EQ(done, (QStringList {QStringLiteral("book")}));
}

TEST_F(BillFilterShellTest, BudgetAndPayStateOptionsSetTheFilterAndTheLabels)
{
    build();
    auto *budget = openPopup<QWidget>(QStringLiteral("budget"));
    ASSERT_NE(budget, nullptr);
    auto *unlimited = budget->findChild<FilterOptionTile *>(QStringLiteral("BudgetOption_无限制"));
    ASSERT_NE(unlimited, nullptr);
    // With nothing chosen the budget popup marks 无限制, whereas the pay state popup further down
    // marks none of its four options.
    EXPECT_TRUE(unlimited->isHighlighted());
    clickCentre(budget->findChild<QWidget *>(QStringLiteral("BudgetOption_是")));
    EXPECT_TRUE(processEventsUntil([this] { return !shell->trigger(QStringLiteral("budget"))->isOpen(); }));
    EXPECT_EQ(filter().filterExcludeBudget.get(), std::optional<bool>(true));
    EXPECT_EQ(shell->filterButton(QStringLiteral("budget"))->label(), QStringLiteral("不计入预算:是"));

    auto *bnpl = openPopup<QWidget>(QStringLiteral("bnpl"));
    ASSERT_NE(bnpl, nullptr);
    for (const char *label : {"无限制", "全部", "已支付", "待支付"})
        EXPECT_FALSE(bnpl->findChild<FilterOptionTile *>(QStringLiteral("BnplOption_") + QString::fromUtf8(label))
                         ->isHighlighted());
    clickCentre(bnpl->findChild<QWidget *>(QStringLiteral("BnplOption_全部")));
    EXPECT_TRUE(processEventsUntil([this] { return !shell->trigger(QStringLiteral("bnpl"))->isOpen(); }));
    // 全部 sets the two states 2 and 1 together; the lists are compared element by element, so this
    // order counts.
    EXPECT_EQ(filter().filterPayStates.get(), (QList<qint64> {2, 1}));
    EXPECT_EQ(shell->filterButton(QStringLiteral("bnpl"))->label(), QStringLiteral("先用后付:全部"));
    settle();
    ASSERT_NE(shell->row(QStringLiteral("先用后付")), nullptr);
    ASSERT_NE(shell->row(QStringLiteral("不计入预算")), nullptr);
}

TEST_F(BillFilterShellTest, ResetAllAnswersAtOnceAndTheEmptiedSearchHalfASecondLater)
{
    ScopedManualTimers timers;
    BillFilterShell &s = build();
    s.searchBar()->editor()->setFocus();
    QTest::keyClicks(s.searchBar()->editor(), QStringLiteral("%"));
    timers.advance(500);
    EXPECT_EQ(done, (QStringList {QStringLiteral("searchDebounced")}));
    EXPECT_EQ(filter().searchKey.get(), QStringLiteral("%"));
    filter().updateCashFilters({5});
    settle();
    // The reset reaches the page, the search text and the account filter at once. Emptying the
    // text counts as an edit, so it starts the 500 ms wait anew and the page hears searchDebounced
    // a second time, after resetAll.
    clickCentre(s.resetAllButton());
    EXPECT_EQ(done.last(), QStringLiteral("resetAll"));
    EXPECT_TRUE(s.searchBar()->text().isEmpty());
    EXPECT_TRUE(filter().filterCids.get().isEmpty());
    timers.advance(499);
    EXPECT_EQ(done.count(QStringLiteral("searchDebounced")), 1);
    timers.advance(1);
    EXPECT_EQ(done.count(QStringLiteral("searchDebounced")), 2);
}

TEST_F(BillFilterShellTest, TheKeyboardSearchesOpensTheAccountsTicksConfirmsAndClears)
{
    BillFilterShell &s = build();
    QLineEdit *editor = s.searchBar()->editor();
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(done, (QStringList {QStringLiteral("searchSubmitted")}));

    FilterAnchorButton *cash = s.filterButton(QStringLiteral("cash"));
    cash->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cash, Qt::Key_Return);
    ZyArrowPopupTrigger *trigger = s.trigger(QStringLiteral("cash"));
    ASSERT_TRUE(processEventsUntil([trigger] { return trigger->overlay() && trigger->overlay()->isSettled(); }));
    // Moves the focus on with Tab until a widget fits. The current one is tried first, so no Tab
    // is sent if it already fits, and the limit of 20 makes an unreachable widget fail the test
    // where an endless loop would hang it.
    const auto tabTo = [](const std::function<bool(QWidget *)> &wanted) {
        for (int i = 0; i < 20; ++i) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && wanted(focus))
                return true;
            QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key_Tab);
        }
        return false;
    };
    ASSERT_TRUE(tabTo([](QWidget *w) { return qobject_cast<FilterChoiceView *>(w) != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(tabTo([](QWidget *w) { return w->objectName() == QStringLiteral("PanelConfirm"); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([trigger] { return !trigger->isOpen(); }));
    // Space acted on the entry the view starts on, which gives id 0, neither of the two accounts
    // from SetUp.
    EXPECT_EQ(filter().filterCids.get(), (QList<qint64> {0}));
    settle();

    FilterDisplayArea *row = s.row(QStringLiteral("账户"));
    ASSERT_NE(row, nullptr);
    row->clearButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row->clearButton(), Qt::Key_Space);
    EXPECT_TRUE(filter().filterCids.get().isEmpty());
    // The row's clear button has a callback of its own, clearCash, where a chip's delete reports
    // cash.
    EXPECT_EQ(done.last(), QStringLiteral("clearCash"));
}

TEST_F(BillFilterShellTest, TheFilterStateLivesAsLongAsTheShell)
{
    build();
    EXPECT_EQ(PageControllerRegistry::instance().find<BillFilterUiController>(), shell->filterState());
    // Deleting the shell by hand also takes it out of window's children, so TearDown does not
    // delete it twice. find() gives nullptr before TearDown's remove has run, so it is the shell's
    // end that takes the state out of the registry.
    delete shell;
    shell = nullptr;
    EXPECT_EQ(PageControllerRegistry::instance().find<BillFilterUiController>(), nullptr);
}

} // namespace

#include "bill_filter_shell_test.moc"
