// The reimbursement screens as a real X server shows them inside the main
// window, light and dark: the page on both tabs with a selection, the
// archive, the settings, the project manager in edit mode and its editor,
// the project chooser, the batch sheet, the refund page in both modes, the
// project page expanded and collapsed on both tabs, and the combined
// reimbursement sheet. What the screen holds where a page lies must be what
// the page paints; each picture is kept under build/tests/screen for a
// person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/reimburse/commbine_reimburse_sheet.h"
#include "features/functions/reimburse/multi_reimburse_sheet.h"
#include "features/functions/reimburse/refund_page.h"
#include "features/functions/reimburse/reimburse_bill_list.h"
#include "features/functions/reimburse/reimburse_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_controller.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "features/functions/reimburse/reimburse_group_edit_sheet.h"
#include "features/functions/reimburse/reimburse_group_manager_page.h"
#include "features/functions/reimburse/reimburse_group_sheet.h"
#include "features/functions/reimburse/reimburse_manager_page.h"
#include "features/functions/reimburse/reimburse_setting_page.h"
#include "features/home/home_shell_controller.h"
#include "support/test_environment.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/dialogs/zy_dialog.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

namespace {

// Fixture for one long walk through the screens. Its two fields are filled by seed(), which the
// test calls itself once the window is open; before that `pending_` is empty and must not be asked
// for its first entry.
class ReimburseScreenTest : public AppearanceScreenTest
{
protected:
    // Stores one reimbursable expense and returns the stored bean, not the one built here, so that
    // callers can dereference its `rid`. Without a `project` the bill belongs to no group and
    // counts among the pending ones.
    BillBean expense(double amount, const QString &remark, const QDateTime &time, std::optional<qint64> project)
    {
        BillBean bill;
        bill.tid = 20;
        bill.bid = 1;
        bill.income = BillKind::expense;
        bill.amount = amount;
        bill.canReimbursement = true;
        bill.remark = remark;
        bill.reimburseGroup = project;
        bill.billTime = time;
        bill = BillController::instance().createOrUpdateBill(bill, false);
        bill.loadAll();
        return bill;
    }

    // A trip whose three expenses were paid back 250 in one batch, with a
    // long list of later expenses so that its page can scroll, and three
    // pending bills outside any project.
    void seed()
    {
        CommonGroupBean row;
        row.type = 1;
        row.name = QStringLiteral("上海出差");
        row.date = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        // The returned bean is kept because its `cmgid` ties the expenses to the trip and later
        // opens the project page.
        trip_ = CommonGroupManager::instance().updateGroup(row);
        // A fresh bean, so that the second project does not inherit the trip's date.
        row = CommonGroupBean();
        row.type = 1;
        row.name = QStringLiteral("团建活动");
        CommonGroupManager::instance().updateGroup(row);
        const QStringList remarks {QStringLiteral("高铁"), QStringLiteral("酒店"), QStringLiteral("打车")};
        QList<BillBean> paid;
        for (int i = 0; i < 3; ++i)
            paid.append(expense(100, remarks[i], QDateTime(QDate(2026, 3, 2 + i), QTime(9, 30)), trip_.cmgid));
        // Each bill was 100, so the first two are paid back in full and the third only by half:
        // 100 + 100 + 50 = 250 out of 300. The date, 10 March, lies after the last of the three
        // expenses, 4 March.
        ReimburseController::multiRemiburse(paid, {{*paid[0].rid, 100.0}, {*paid[1].rid, 100.0}, {*paid[2].rid, 50.0}},
                                            std::nullopt, QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        // Amounts run from 20 to 43 and days from 1 to 24 February, one bill a day, so each row
        // differs from its neighbours in the picture.
        for (int i = 0; i < 24; ++i)
            expense(20 + i, QStringLiteral("餐费 %1").arg(i + 1), QDateTime(QDate(2026, 2, 1), QTime(12, 0)).addDays(i),
                    trip_.cmgid);
        // Gives 45.5, 65.5 and 85.5 on 10, 11 and 12 February. Ids are appended in the order of
        // creation, so `pending_.first()` is the bill whose remark ends in 1, which the test
        // relies on when it reads the row's text.
        for (int i = 0; i < 3; ++i)
            pending_.append(*expense(45.5 + 20 * i, QStringLiteral("客户午餐 %1").arg(i + 1),
                                     QDateTime(QDate(2026, 2, 10 + i), QTime(12, 15)), std::nullopt)
                                 .rid);
        // Comes after both projects and all bills have been written, so that what is reloaded
        // covers them.
        CommonGroupManager::instance().reload();
        drainEvents();
    }

    CommonGroupBean trip_;
    QList<qint64> pending_;
};

TEST_P(ReimburseScreenTest, EveryReimbursementScreenShowsWhatItPaints)
{
    openMainWindow();
    // The data goes in before the page is opened, so the page can find it when it first loads.
    seed();
    QCoro::Task<> opening = HomeShellController::goToMore(MoreEntry::reimburse);
    auto *page = waitForShown<ReimburseManagerPage>();
    ASSERT_NE(page, nullptr);
    // Being visible does not mean being filled: the rows are looked for only once the page counts
    // at least the three pending bills.
    ASSERT_TRUE(processEventsUntil([&] { return page->reimburseBillCount() >= 3; }));
    // The row of a pending bill reads its category and its remark, and its
    // box ticks with a click on it and with Space.
    ReimburseBillList *rows = nullptr;
    // The page can hold several lists. The one wanted is visible and has the first pending bill; a
    // negative row means that a list does not hold the bill.
    for (ReimburseBillList *list : page->findChildren<ReimburseBillList *>()) {
        if (list->isVisible() && list->rowOf(pending_.first()) >= 0)
            rows = list;
    }
    ASSERT_NE(rows, nullptr);
    const int row = rows->rowOf(pending_.first());
    const QString category = BillTypeManager::instance().typeOfTid(20).fullname();
    // With an empty category the prefix below would shrink to the remark and the check would no
    // longer prove that the category is shown.
    ASSERT_FALSE(category.isEmpty());
    EXPECT_TRUE(rows->textsAt(row).at(0).startsWith(category + QStringLiteral("  客户午餐 1  ")))
        << rows->textsAt(row).at(0).toStdString();
    const QRect box = rows->checkRect(row);
    // The click goes to the viewport, which receives the mouse in a scrolling view, 4 pixels in
    // from the box's left edge and at half its height. A box at (10, 40) that is 20 high is hit at
    // (14, 50).
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, box.topLeft() + QPoint(4, box.height() / 2));
    EXPECT_EQ(page->selectedIds(), (QList<qint64> {pending_.first()}));
    // The key goes to the list itself and has to undo the click's tick, so this also checks that
    // the clicked row is the one the keyboard acts on.
    QTest::keyClick(rows, Qt::Key_Space);
    EXPECT_TRUE(page->selectedIds().isEmpty());
    page->setSelected(pending_.first(), true);
    drainEvents();
    expectPageShown(page, QStringLiteral("reimburse-pending-selection"));
    // The tick is taken away before the tab changes, so that the following pictures start without
    // a selection.
    page->setSelected(pending_.first(), false);
    page->setTab(ReimburseController::reimbursedTab);
    drainEvents();
    expectPageShown(page, QStringLiteral("reimburse-reimbursed"));
    // Back to the first tab, because the dialogs that follow are opened over this page.
    page->setTab(ReimburseController::pending);
    drainEvents();

    ZyDialogOptions headless;
    headless.showHeader = false;
    QCoro::Task<std::optional<QVariant>> archive
        = showZyDialog(page, new ArchivedReimburseManagerPage(std::nullopt), headless);
    auto *archived = waitForShown<ArchivedReimburseManagerPage>();
    expectPageShown(archived, QStringLiteral("reimburse-archive"));
    // Every dialog is closed before the next one opens, so that a picture never holds the remains
    // of the one before.
    closeWithEscape(archived);

    ZyDialogOptions titled;
    titled.title = QStringLiteral("报销设置");
    QCoro::Task<std::optional<QVariant>> settings = showZyDialog(page, new ReimurseSettingPage, titled);
    auto *settingPage = waitForShown<ReimurseSettingPage>();
    expectPageShown(settingPage, QStringLiteral("reimburse-settings"));
    closeWithEscape(settingPage);

    QCoro::Task<> managing = ReimburseGroupManagerPage::show(page);
    auto *manager = waitForShown<ReimburseGroupManagerPage>();
    ASSERT_NE(manager, nullptr);
    manager->setEditing(true);
    drainEvents();
    expectPageShown(manager, QStringLiteral("reimburse-projects-editing"));
    // This editor is opened over the manager and not over the page, so the two are closed from the
    // top down: editor first, then manager.
    QCoro::Task<> editing = ReimburseGroupEditSheet::show(manager, trip_);
    auto *editor = waitForShown<ReimburseGroupEditSheet>();
    expectPageShown(editor, QStringLiteral("reimburse-project-editor"));
    closeWithEscape(editor);
    closeWithEscape(manager);

    QCoro::Task<std::optional<CommonGroupBean>> choosing = ReimburseGroupSheet::show(page, trip_.cmgid, true);
    auto *chooser = waitForShown<ReimburseGroupSheet>();
    expectPageShown(chooser, QStringLiteral("reimburse-project-chooser"));
    closeWithEscape(chooser);

    MultiReimburseSheet::Inputs inputs;
    // All three pending bills go in, 196.5 in total. None of them was part of the batch that
    // seed() paid back.
    inputs.billIds = pending_;
    QCoro::Task<std::optional<bool>> batching = MultiReimburseSheet::show(page, inputs);
    auto *batch = waitForShown<MultiReimburseSheet>();
    expectPageShown(batch, QStringLiteral("reimburse-batch"));
    closeWithEscape(batch);

    // A copy of the stored bill. Dereferencing the result needs the bill to exist, which holds
    // since seed() created it and nothing above deletes it.
    BillBean source = *BillController::instance().billOf(pending_.first());
    QCoro::Task<std::optional<BillBean>> paying = RefundPage::show(page, source, std::nullopt);
    auto *reimbursing = waitForShown<RefundPage>();
    expectPageShown(reimbursing, QStringLiteral("reimburse-refund-page-reimbursement"));
    closeWithEscape(reimbursing);
    // The flag alone decides which of the two modes is shown: the same bill gives the
    // reimbursement page while it is true and the refund page once it is false. Only the local
    // copy changes.
    source.canReimbursement = false;
    QCoro::Task<std::optional<BillBean>> refunding = RefundPage::show(page, source, std::nullopt);
    auto *refund = waitForShown<RefundPage>();
    expectPageShown(refund, QStringLiteral("reimburse-refund-page-refund"));
    closeWithEscape(refund);

    QCoro::Task<> project = openReimburseGroupPage(page, *trip_.cmgid);
    auto *detail = waitForShown<ReimburseGroupDetailPage>();
    ASSERT_NE(detail, nullptr);
    // Waits for the list to overflow. With a maximum of 0 the scroll to the end below would not
    // move anything, and the collapsed picture would equal the expanded one.
    ASSERT_TRUE(processEventsUntil([&] { return detail->billList()->verticalScrollBar()->maximum() > 0; }));
    expectPageShown(detail, QStringLiteral("reimburse-project-expanded"));
    // Scrolling to the very end is what collapses the page's upper part; there is no separate call
    // for it.
    detail->billList()->verticalScrollBar()->setValue(detail->billList()->verticalScrollBar()->maximum());
    drainEvents();
    expectPageShown(detail, QStringLiteral("reimburse-project-collapsed"));
    detail->tabController()->setIndex(1);
    drainEvents();
    expectPageShown(detail, QStringLiteral("reimburse-project-invoices"));
    // Returns to the first tab, so that the combined sheet opens over the bills again.
    detail->tabController()->setIndex(0);
    drainEvents();

    // A second controller, owned by the test, serves only to find the bill that stands for the
    // batch; the page keeps its own.
    ReimburseGroupDetailController controller(ReimburseController::getGroupStats(trip_));
    controller.start();
    BillBean head;
    // The bills arrive after start(), so the search is repeated until one with the reimbursement
    // type turns up. `head` has no `rid` until then, which is what ends the wait. Were there
    // several matches, the last would win, but seed() makes just one batch.
    ASSERT_TRUE(processEventsUntil([&] {
        for (const BillBean &bill : controller.bills.get()) {
            if (bill.tid == SystemTid::reimbursement)
                head = bill;
        }
        return head.rid.has_value();
    }));
    // `head` is a copy, so it stays valid after the controller is closed.
    controller.close();
    QCoro::Task<> combined = CommbineReimburseSheet::showIn(detail, head);
    auto *sheet = waitForShown<CommbineReimburseSheet>();
    expectPageShown(sheet, QStringLiteral("reimburse-combined-sheet"));
    closeWithEscape(sheet);
    // The sheet lies over the project page, so the page is closed last.
    closeWithEscape(detail);
}

// The parameter is true for dark, and the name printer turns it into the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Appearance, ReimburseScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
