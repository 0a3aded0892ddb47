// The recurring bills page as a user meets it in the main window the
// application builds: reached from the More page's rail, a periodic bill
// added in its editor (a type picked in the chooser) and saved, all by keys
// alone; the new record's card then shows in the list with its first bill.
#include "features/functions/recycle_bill/recycle_bill_list_page.h"

#include "app/pimo_app.h"
#include "core/controllers/recycle_controller.h"
#include "features/functions/recycle_bill/recycle_bill_cards.h"
#include "features/functions/recycle_bill/recycle_bill_edit_page.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "support/keyboard_flow.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/sheet/bill_type_choose_sheet.h"

#include <gtest/gtest.h>


namespace RecycleBillFlowTests {

using namespace KeyboardFlow;

class RecycleBillPageFlow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        openMainWindow();
        drainEvents();
        HomeShellController::find()->changeTab(Shell::AppPage::more);
        ASSERT_TRUE(processEventsUntil([this] {
            more = app->findChild<OverviewMore *>(QStringLiteral("OverviewMore"));
            return more && more->isVisible() && more->rail();
        }));
    }

    ZyDialogRoute *settledDialog() const
    {
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        ZyDialogRoute *route = host ? host->top() : nullptr;
        return route && route->isSettled() ? route : nullptr;
    }

    template<class View> View *dialogShowing() const
    {
        ZyDialogRoute *route = settledDialog();
        if (!route)
            return nullptr;
        if (auto *view = qobject_cast<View *>(route->content()))
            return view;
        return route->content()->findChild<View *>();
    }

    OverviewMore *more = nullptr;
};

TEST_F(RecycleBillPageFlow, AddAPeriodicBillFromTheMorePageByKeysAlone)
{
    // The rail's "周期/分期" entry takes Enter.
    auto *entry = more->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.recycleBill"));
    ASSERT_NE(entry, nullptr);
    entry->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(key(Qt::Key_Return));
    RecycleBillListPage *page = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        page = app->findChild<RecycleBillListPage *>();
        return page && page->isVisible();
    }));
    EXPECT_EQ(more->selectedEntry(), MoreEntry::recycleBill);
    EXPECT_TRUE(page->periodicTab()->records().isEmpty());

    // Into the page with Tab; Ctrl+N opens the editor of a new periodic bill.
    for (int step = 0; step < 60 && focused() && !page->isAncestorOf(focused()); ++step)
        ASSERT_TRUE(key(Qt::Key_Tab));
    ASSERT_TRUE(focused() && page->isAncestorOf(focused()));
    ASSERT_TRUE(key(Qt::Key_N, Qt::ControlModifier));
    RecycleBillEditPage *editor = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (editor = dialogShowing<RecycleBillEditPage>()) != nullptr; }));
    EXPECT_TRUE(editor->isNew());
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));

    // The type row opens the chooser; the arrows and Enter pick a type (a
    // type with sub-types opens its bubble first, Down walks into it).
    QWidget *typeRow = editor->findChild<QWidget *>(QStringLiteral("BillFormType"));
    ASSERT_NE(typeRow, nullptr);
    ASSERT_TRUE(tabTo(typeRow));
    ASSERT_TRUE(key(Qt::Key_Return));
    BillTypeChooseSheet *sheet = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (sheet = dialogShowing<BillTypeChooseSheet>()) != nullptr; }));
    BillTypeChooseGrid *grid = sheet->topGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(processEventsUntil([grid] { return grid->hasFocus(); }));
    ASSERT_TRUE(key(Qt::Key_Right));
    ASSERT_TRUE(key(Qt::Key_Return));
    if (app->findChild<BillTypeChooseSheet *>() && grid->bubble()) {
        ASSERT_TRUE(key(Qt::Key_Down));
        ASSERT_TRUE(key(Qt::Key_Return));
    }
    ASSERT_TRUE(processEventsUntil([&] { return !app->findChild<BillTypeChooseSheet *>(); }));
    ASSERT_TRUE(processEventsUntil([&] { return editor->form().formBill.get().tid.has_value(); }));
    const qint64 tid = *editor->form().formBill.get().tid;

    // "保 存" by the keyboard: the record is written, today's bill booked and
    // the editor closes.
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));
    // The form's "保 存" or the dialog's save action, whichever Tab meets
    // first.
    const auto onSave = [] {
        for (const QWidget *up = focused(); up && !up->isWindow(); up = up->parentWidget())
            if (up->objectName() == QStringLiteral("recycleSave") || up->objectName() == QStringLiteral("recycleSaveAction"))
                return true;
        return false;
    };
    for (int step = 0; step < 150 && focused() && !onSave(); ++step)
        ASSERT_TRUE(key(Qt::Key_Tab));
    ASSERT_TRUE(onSave()) << (focused() ? focused()->metaObject()->className() : "none");
    ASSERT_TRUE(key(Qt::Key_Return));
    ASSERT_TRUE(processEventsUntil([&] { return !app->findChild<RecycleBillEditPage *>(); }));

    // Its card shows in the list, named after the type, with its first bill.
    ASSERT_TRUE(processEventsUntil([&] { return page->periodicTab()->records().size() == 1; }));
    const RecycleBillBean saved = page->periodicTab()->records().first();
    EXPECT_EQ(saved.bill.tid, tid);
    PeriodicContent *content = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget *card = page->periodicTab()->flow()->builtCard(0);
        content = card ? card->findChild<PeriodicContent *>() : nullptr;
        return content && content->isVisible() && content->generatedCount() == 1;
    }));
    EXPECT_EQ(content->record().rbid, saved.rbid);
    EXPECT_EQ(PeriodicContent::displayName(content->record()), PeriodicContent::displayName(saved));
}

} // namespace RecycleBillFlowTests
