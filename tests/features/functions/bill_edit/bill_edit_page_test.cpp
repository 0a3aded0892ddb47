/*
 * Opens the real bill editor page in a window and checks what happens between it, its controller
 * and the shared page registry. A controller is either found in the registry and adopted or built
 * by the page, and in both cases it leaves the registry when the page closes. In between, the
 * tests follow changes both ways between tab bar and controller, and from the profile, the input
 * method and the remark text into the page. The registry and the data center are singletons, so
 * each page has to be gone before the next one opens. The last test needs no page and builds
 * controllers directly.
 */
#include "features/functions/bill_edit/bill_edit_page.h"

#include "app/data_center.h"
#include "core/controllers/page_controller_registry.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "support/test_environment.h"
#include "widgets/focus_node.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputMethod>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// Kind 2 is the one shown on tab 0. The default amount of 0 also keeps isAutoMode() false, so a
// test has to pass an amount to get it.
BillBean expense(double amount = 0)
{
    BillBean bill;
    bill.income = 2;
    bill.amount = amount;
    return bill;
}

std::unique_ptr<BillEditPage> openPage(BillEditPageArgs args)
{
    auto page = std::make_unique<BillEditPage>(std::move(args));
    page->resize(500, 400);
    page->QWidget::show();
    // Qt gives keyboard focus only inside the active window, so the remark focus check further
    // down depends on this call and on the event pass after it.
    QApplication::setActiveWindow(page.get());
    QApplication::processEvents();
    return page;
}

TEST(BillEditPage, BuildsOrAdoptsTheOneController)
{
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    BillBean income;
    income.income = 1;
    {
        BillEditPageArgs args;
        args.bill = income;
        // Without a type, only a pinned kind outlives the book's default kind.
        args.pinIncome = true;
        args.initialInvoiceId = 77;
        args.initialBillTime = QDateTime(QDate(2026, 5, 1), QTime(9, 30));
        args.category = QStringLiteral("kept only");
        auto page = openPage(args);
        BillEditController *built = registry.find<BillEditController>();
        // An assertion that stops the test, because the pointer is dereferenced right below.
        ASSERT_EQ(built, &page->ctl());
        EXPECT_EQ(built->tabIndex().get(), 1) << "started before the page went on";
        EXPECT_EQ(page->tabController().index(), 1);
        EXPECT_EQ(built->invoiceId().get(), std::optional<qint64>(77));
        // The opening time dates only a bill that the page makes itself.
        EXPECT_NE(built->bill().get().billTime, args.initialBillTime);
        EXPECT_TRUE(built->bill().get().billTime.has_value());
        EXPECT_EQ(page->args().category, QVariant(QStringLiteral("kept only")));
    }
    EXPECT_FALSE(registry.isRegistered<BillEditController>()) << "closing the page removes its controller";

    // An opener's controller is adopted; an invoice id is linked on it, and
    // without one its link stays.
    for (const std::optional<qint64> invoice : {std::optional<qint64>(5), std::optional<qint64>()}) {
        // The registry owns this controller. The page of the previous round is destroyed at the
        // end of the loop body and takes its controller along, so each round registers into an
        // empty slot.
        BillEditController &opened = registry.put(
            std::make_unique<BillEditController>(expense(), false, std::nullopt, 3, false, false));
        BillEditPageArgs args;
        args.initialInvoiceId = invoice;
        auto page = openPage(args);
        EXPECT_EQ(&page->ctl(), &opened);
        // The controller starts with invoice 3. Opening with 5 gives 5; opening without an id
        // falls back to value_or(3), the link it already had.
        EXPECT_EQ(opened.invoiceId().get(), std::optional<qint64>(invoice.value_or(3)));
    }
    EXPECT_FALSE(registry.isRegistered<BillEditController>());
}

TEST(BillEditPage, KindTabsAndControllerFollowEachOtherOnce)
{
    BillEditPageArgs args;
    args.bill = expense();
    auto page = openPage(args);
    ASSERT_EQ(page->tabController().index(), 0);
    BillEditController &ctl = page->ctl();
    KindTabController &tabs = page->tabController();
    QList<int> kinds;
    // Records each kind change in order, so the checks below catch a repeated or an intermediate
    // value as well as a wrong final one.
    ctl.tabIndex().listen(page.get(), [&kinds](int kind) { kinds.append(kind); });

    // From code (a template applied): the tab bar moves, animated.
    ctl.tabIndex().set(2);
    EXPECT_EQ(tabs.index(), 2);
    EXPECT_TRUE(tabs.indexIsChanging());
    ASSERT_TRUE(processEventsUntil([&] { return !tabs.indexIsChanging(); }));
    EXPECT_EQ(kinds, QList<int> {2}) << "the settled tab does not set the kind again";
    // Tab 2 is stored as kind 3; the tab index and the stored kind are different numberings.
    EXPECT_EQ(ctl.bill().get().income, std::optional<qint64>(3));

    // A tap: the kind changes once the move has settled, and only once.
    tabs.animateTo(1);
    EXPECT_EQ(kinds, QList<int> {2}) << "nothing while the tabs move";
    ASSERT_TRUE(processEventsUntil([&] { return !tabs.indexIsChanging(); }));
    EXPECT_EQ(kinds, (QList<int> {2, 1}));
    EXPECT_EQ(ctl.bill().get().income, std::optional<qint64>(1));
    tabs.animateTo(0);
    tabs.animateTo(2); // a second tap before the first move settles
    ASSERT_TRUE(processEventsUntil([&] { return !tabs.indexIsChanging(); }));
    // The last settled tab was 1. Tab 0 is given up before it settles, so just 2 is appended and 0
    // never reaches the listener.
    EXPECT_EQ(kinds, (QList<int> {2, 1, 2}));
}

TEST(BillEditPage, ProfileKeyboardAndRemarkListeners)
{
    auto page = openPage({});
    const int before = page->profileRebuilds();
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.calc = !profile.bill_setting.calc;
    DataCenter::instance().profile().replace(profile);
    EXPECT_EQ(page->profileRebuilds(), before + 1) << "any profile change rebuilds the page";

    // The keyboard reported hidden: the remark lets go and the overlay goes.
    page->remarkField()->setFocus();
    auto *overlay = new QWidget;
    page->showMatchOverlay(overlay);
    // A guarded pointer, since the page may delete the overlay at once or merely hide it first;
    // the check below accepts both.
    QPointer<QWidget> shown = overlay;
    ASSERT_TRUE(processEventsUntil([&] { return page->ctl().remarkFocusNode().hasFocus(); }));
    // Raises the signal by name, without a real on-screen keyboard. The signal carries no value.
    QMetaObject::invokeMethod(QGuiApplication::inputMethod(), "visibleChanged");
    EXPECT_EQ(page->matchOverlay(), nullptr);
    EXPECT_FALSE(page->ctl().remarkFocusNode().hasFocus());
    EXPECT_TRUE(shown.isNull() || shown->isHidden());

    // Long remarks show the expand button.
    EXPECT_FALSE(page->showExpandButton().get());
    page->ctl().remarkController().set(QStringLiteral("一行\n二行\n三行\n四行"));
    EXPECT_EQ(page->remarkField()->toPlainText(), QStringLiteral("一行\n二行\n三行\n四行"));
    EXPECT_TRUE(processEventsUntil([&] { return page->showExpandButton().get(); }));
}

TEST(BillEditPage, ClosingTakesTheOverlayAndTheControllerAway)
{
    auto page = openPage({});
    auto *overlay = new QWidget;
    page->showMatchOverlay(overlay);
    QPointer<QWidget> shown = overlay;
    QPointer<BillEditController> controller = &page->ctl();
    page.reset();
    // The controller is gone as soon as reset() returns, while the overlay may still need a pass
    // of the event loop.
    EXPECT_TRUE(controller.isNull());
    EXPECT_TRUE(processEventsUntil([&] { return shown.isNull(); }));
    auto next = openPage({});
    EXPECT_EQ(PageControllerRegistry::instance().find<BillEditController>(), &next->ctl())
        << "a fresh controller for the next page";
}

TEST(BillEditController, AutoModeNeedsANewBillOpenedWithAnAmountAndNotACopy)
{
    EXPECT_TRUE(BillEditController(expense(12), false, std::nullopt, std::nullopt, false, false).isAutoMode());
    // Each refusal changes one thing against the line above that passes: the copy flag here, then
    // an amount of 0, then a stored row id.
    EXPECT_FALSE(BillEditController(expense(12), true, std::nullopt, std::nullopt, false, false).isAutoMode());
    EXPECT_FALSE(BillEditController(expense(0), false, std::nullopt, std::nullopt, false, false).isAutoMode());
    BillBean stored = expense(12);
    stored.rid = 4;
    EXPECT_FALSE(BillEditController(stored, false, std::nullopt, std::nullopt, false, false).isAutoMode());
    EXPECT_EQ(BillEditController::tabOfIncome(2), 0);
    EXPECT_EQ(BillEditController::tabOfIncome(1), 1);
    // Kinds 2 and 1 have their own tabs; an unknown kind such as 5 and a missing kind both land on
    // tab 2.
    EXPECT_EQ(BillEditController::tabOfIncome(5), 2);
    EXPECT_EQ(BillEditController::tabOfIncome(std::nullopt), 2);
}

} // namespace
