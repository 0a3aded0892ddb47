// The budget screens on a real display, light and dark: the manager, the
// book budget's detail page, the batch editor and the sheets each show on
// screen what the window paints, not what lies beneath them.
#include "screen/appearance_screen_test.h"
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/budget/budget_batch_edit_page.h"
#include "features/functions/budget/budget_detail_page.h"
#include "features/functions/budget/budget_manager_page.h"
#include "features/functions/budget/budget_sheets.h"
#include "features/home/app_page.h"
#include "features/home/home_shell_controller.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// Compares the whole window instead of one page, so a sheet is checked together with what lies
// around it. How many dialogs are open is read from the window's ZyDialogHost.
class BudgetScreenTest : public AppearanceScreenTest
{
protected:
    // May be null, which the wait in expectShown allows for; closeTop needs an open dialog.
    ZyDialogHost *host() const { return ZyDialogHost::of(app.get(), false); }

    // Waits until `count` dialogs stand settled, then checks that the screen
    // shows what the window paints.
    void expectShown(int count, const QString &what)
    {
        // A count of 0 passes at once, for pages that are no dialogs. Otherwise exactly that many
        // routes must stand and the top one be settled, since two pictures taken during an
        // animation could differ.
        ASSERT_TRUE(processEventsUntil([this, count] {
            return count == 0 || (host() && host()->routes().size() == count && host()->top()->isSettled());
        })) << what.toStdString();
        drainEvents();
        const QImage shown = grabShownWindow(app.get());
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double share = differingShare(shown, painted, deviceRect(shown, app.get(), app->rect()));
        EXPECT_LT(share, 0.02) << what.toStdString();
        // A failed comparison leaves its picture; a passed one does so only when PIMO_KEEP_SCREENS
        // is set.
        if (share >= 0.02 || qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
            keepPicture(shown, pictureName(what));
    }

    void closeTop()
    {
        // Counted before closing, since the route may leave the list only after later events, and
        // the next expectShown(1) relies on it being gone.
        const int before = int(host()->routes().size());
        host()->top()->close(std::nullopt);
        ASSERT_TRUE(processEventsUntil([this, before] { return int(host()->routes().size()) < before; }));
    }
};

// Shows the manager first, then the same page with budgets and a bill added, then three dialogs
// one after another, and last the detail page. The later steps go on using the manager found at
// the start.
TEST_P(BudgetScreenTest, ManagerDetailEditorAndSheetsShowOnScreen)
{
    openMainWindow();
    HomeShellController::goToMore(MoreEntry::budgetManager);
    BudgetManagerPage *manager = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        manager = app->findChild<BudgetManagerPage *>();
        return manager && manager->isVisible();
    }));
    expectShown(0, QStringLiteral("budget-manager"));

    // With category budgets, one of them with its sub-categories, and a
    // bill spent in one of them: the cards with their figures.
    {
        QList<BudgetBean> rows;
        const BudgetBean shape = manager->templateBudget();
        for (const BillTypeBean &type : BillTypeManager::instance().types()) {
            // Takes top-level types whose income is 2 and that have an id, and stops at three
            // rows, sub-category rows included: a first type with two sub-types fills all three,
            // and the remaining types are skipped.
            if (type.income != 2 || !type.tid || type.fatherTid.value_or(0) > 0 || rows.size() >= 3)
                continue;
            BudgetBean row = shape;
            row.tid = type.tid;
            // The first row gets 500. The amount grows with the rows so far, so after a type with
            // one sub-category row the next gets 500 + 100 * 2 = 700.
            row.amount = 500 + 100 * double(rows.size());
            row.sort = rows.size();
            rows.append(row);
            // True only right after the first top-level row, so only that type gets rows for its
            // sub-types, two at most.
            if (rows.size() == 1) {
                for (const BillTypeBean &sub : BillTypeManager::instance().subTypesOf(*type.tid).mid(0, 2)) {
                    BudgetBean subRow = shape;
                    subRow.tid = sub.tid;
                    subRow.amount = 120;
                    rows.append(subRow);
                }
            }
        }
        // An empty list would make rows.first() below invalid.
        ASSERT_FALSE(rows.isEmpty());
        DB::instance().database().dao<BudgetDao>().insertsFn(rows);
        BillBean bill;
        bill.bid = shape.bid;
        // The bill falls into the first budget's category, so the first card must come to show a
        // payout of 88.
        bill.tid = rows.first().tid;
        bill.income = BillKind::expense;
        bill.amount = 88;
        bill.billTime = Clock::now();
        BillController::instance().createOrUpdateBill(bill);
        // The figure is awaited, as the page may take in the new bill only through later events.
        // 88 is a whole number, which makes the exact comparison sound.
        ASSERT_TRUE(processEventsUntil([&] {
            const QList<TopTypeBudgetCard *> cards = manager->cards();
            return !cards.isEmpty() && cards.first()->statistics().payout == 88;
        }));
        expectShown(0, QStringLiteral("budget-manager-cards"));
    }

    QCoro::Task<> settings = BudgetSettingSheet::show(manager, manager->controller());
    expectShown(1, QStringLiteral("budget-settings"));
    closeTop();

    QCoro::Task<std::optional<BudgetBean>> type = BudgetTypeSheet::show(manager, manager->templateBudget());
    expectShown(1, QStringLiteral("budget-type-sheet"));
    closeTop();

    QCoro::Task<> batch = BudgetBatchEditPage::show(manager, manager->templateBudget(), manager->controller());
    expectShown(1, QStringLiteral("budget-batch-edit"));
    closeTop();

    // The detail page opens beside the manager.
    manager->openDetail(manager->templateBudget());
    // Looked up again on each pass, as the page may not exist yet when openDetail returns.
    ASSERT_TRUE(processEventsUntil([this] {
        const BudgetDetailPage *detail = app->findChild<BudgetDetailPage *>();
        return detail && detail->isVisible();
    }));
    expectShown(0, QStringLiteral("budget-detail"));
}

INSTANTIATE_TEST_SUITE_P(Appearance, BudgetScreenTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("dark") : std::string("light"); });

} // namespace
