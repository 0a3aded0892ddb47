// The bill list's batch mode in the main window the application builds, by
// keys alone: three rows ticked, their tags set in the batch edit dialog,
// then one of them deleted.
#include "features/functions/bill/bill_list_page.h"

#include "app/pimo_app.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "features/functions/bill/bill_list_bottom.h"
#include "features/functions/bill/bill_multi_edit.h"
#include "support/bill_fixture.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/sheet/tag_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace BillListBatchFlowTests {

// Asked anew at every use, since each key may move the focus; null when no widget of the
// application has it.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// Sends the key to whatever holds the focus, not to a control the test names, so a focus in the
// wrong place shows up as a wrong result. A failed ASSERT leaves only this function, and the test
// goes on.
void key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_NE(focused(), nullptr) << "no control holds the keyboard";
    QTest::keyClick(focused(), pressed, modifiers);
    QApplication::processEvents();
}

// Presses Tab until the target has the focus, and returns true at once if it already has. The
// limit of 60 steps ends the walk when the focus circles without meeting the target; a lost focus
// ends it too, and both give false.
bool tabTo(const QWidget *target)
{
    for (int step = 0; step < 60 && focused() && focused() != target; ++step) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    return focused() == target;
}

class BillListBatchFlow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A group and its one tag.
        DB::instance().sql().execute(
            QStringLiteral("INSERT INTO tag (tagId, type, name, sort) VALUES (1, 1, 'work', 0)"));
        // The father column puts tag 2 under group 1. Its id is the "2" expected in the bills at
        // the end of the batch edit.
        DB::instance().sql().execute(
            QStringLiteral("INSERT INTO tag (tagId, type, name, sort, father) VALUES (2, 1, 'trip', 0, 1)"));
        for (const double amount : {30.0, 20.0, 10.0}) {
            BillBean bill;
            bill.income = 2;
            bill.bid = 1;
            bill.tid = 1;
            bill.amount = amount;
            // The amount doubles as the age in minutes: 30.0 gives 1800 seconds, so the bills lie
            // 30, 20 and 10 minutes back and no two share a time.
            bill.billTime = QDateTime::currentDateTime().addSecs(-int(amount) * 60);
            rids.append(saveBill(bill));
        }
        // Opened only after the rows are written, so that whatever the window loads at its start
        // already finds them.
        openMainWindow();
        drainEvents();
    }

    // May return null, so callers check it before use.
    ZyDialogRoute *topDialog() const
    {
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        return host ? host->top() : nullptr;
    }

    // Waits until the top dialog has settled and holds a view of the wanted type, as a child or as
    // the content itself. The view is looked up afresh on each poll, so a dialog that is closing
    // or of another type is not returned by mistake; null means the wait ran out.
    template<class View> View *settledTop() const
    {
        View *view = nullptr;
        processEventsUntil([&] {
            ZyDialogRoute *route = topDialog();
            view = route && route->isSettled() ? route->findChild<View *>() : nullptr;
            if (!view && route && route->isSettled())
                view = qobject_cast<View *>(route->content());
            return view != nullptr;
        });
        return view;
    }

    // The ids in the order of saving, oldest bill first.
    QList<qint64> rids;
};

TEST_F(BillListBatchFlow, TickThreeSetTheirTagsAndDeleteOneByKeys)
{
    BillQueryFilter filter;
    filter.bids = {1};
    auto *page = new BillListPage(filter);
    ZyDialogOptions options;
    options.showHeader = false;
    // The task ends with the dialog, so it is kept and not awaited: waiting for it here would stop
    // the test before the first key.
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(app.get(), page, options);
    Q_UNUSED(shown);
    // The rows and the bar may come after the page itself, so the bar's pointer is read only once
    // both are there.
    ASSERT_TRUE(processEventsUntil([&] { return page->listView()->billModel()->rowCount() == 3 && page->bottom(); }));
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));
    BillListBottom *bar = page->bottom();

    // "批量编辑" turns the rows into tick boxes; Space ticks the row the
    // keyboard stands on.
    ASSERT_TRUE(tabTo(bar->batchEditButton()));
    key(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->state().selectionMode.get(); }));
    ASSERT_TRUE(tabTo(page->listView()));
    // Space toggles, so a row met twice would be unticked again; a selection of 3 after three
    // rounds shows that each Space met a different row.
    for (int row = 0; row < 3; ++row) {
        key(Qt::Key_Down);
        key(Qt::Key_Space);
    }
    ASSERT_EQ(page->state().selection.get().size(), 3);

    // "修改" opens the batch dialog; the tag chip, a tag ticked, Escape, and
    // the confirm button writes the tags.
    ASSERT_TRUE(tabTo(bar->editButton()));
    key(Qt::Key_Return);
    BillMultiEdit *dialog = settledTop<BillMultiEdit>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));
    ASSERT_TRUE(tabTo(dialog->chipOf(MultiParam::tag)));
    key(Qt::Key_Return);
    TagChipsView *chips = settledTop<TagChipsView>();
    ASSERT_NE(chips, nullptr);
    ASSERT_TRUE(processEventsUntil([chips] { return chips->hasFocus(); }));
    // Home makes the start independent of where the keyboard stood, so Space ticks the first chip.
    key(Qt::Key_Home);
    key(Qt::Key_Space);
    key(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return dialog->state().isChosen(MultiParam::tag); }));
    // The tag dialog must have left the top first; otherwise the Tab keys below would walk through
    // the dialog that is closing.
    ASSERT_TRUE(processEventsUntil([&] { return topDialog() && topDialog()->content() == dialog; }));
    ASSERT_TRUE(processEventsUntil([] { return focused() != nullptr; }));
    ASSERT_TRUE(tabTo(dialog->confirmButton()->button()));
    key(Qt::Key_Return);
    // From here on the dialog is destroyed and its pointer must not be used again.
    ASSERT_TRUE(processEventsUntil([&] { return !app->findChild<BillMultiEdit *>(); }));
    for (const qint64 rid : rids)
        EXPECT_EQ(BillController::instance().billOf(rid)->tags, QStringLiteral("2")) << rid;
    EXPECT_EQ(page->state().selection.get().size(), 3) << "the selection and the mode stay";

    // Ctrl+A on a full selection clears it; one row ticked, Delete asks and
    // Enter confirms.
    ASSERT_TRUE(tabTo(page->listView()));
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return page->state().selection.get().isEmpty(); }));
    // The keyboard still stands on a row after the selection was cleared, so no arrow key is
    // needed first.
    key(Qt::Key_Space);
    ASSERT_EQ(page->state().selection.get().size(), 1);
    // Copied now, because the deletion empties the selection it is read from.
    const qint64 doomed = *page->state().selection.get().cbegin();
    key(Qt::Key_Delete);
    AlertDialogView *ask = settledTop<AlertDialogView>();
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(processEventsUntil([&] {
        ZyDialogRoute *route = topDialog();
        // The focus may be on the route itself or on something inside it. Without this wait, the
        // Tab keys could still start from the list behind the question.
        return focused() && route && (route == focused() || route->isAncestorOf(focused()));
    })) << "the question takes the keyboard";
    ASSERT_TRUE(tabTo(ask->okButton()));
    key(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->listView()->billModel()->rowCount() == 2; }));
    EXPECT_FALSE(BillController::instance().billOf(doomed).has_value());
    EXPECT_TRUE(page->state().selection.get().isEmpty());
}

} // namespace BillListBatchFlowTests
