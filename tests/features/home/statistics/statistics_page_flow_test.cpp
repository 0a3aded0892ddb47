// The bills table in the main window the application builds: the header's
// column vetoes and sort taps, the column dialog, the keyboard walk over the
// rows, batch mode with its refusals, and Escape under a dialog.
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/home/statistics/statistics_grid_header.h"
#include "features/home/statistics/statistics_page.h"

#include "app/pimo_app.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/main_window_test.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/checkbox/zy_checkbox_v2.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace StatisticsPageFlowTests {

// Null when no widget of the application has the focus.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// A fatal check in a helper ends only the helper, so after a missing widget the test records the
// failure and goes on. Events are processed once before returning; results that take longer have
// to be polled for by the caller.
void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    QApplication::processEvents();
}

// Sends the key to whichever widget really has the focus, not to a chosen one, so the tests also
// prove that the focus is where a user's key press would need it.
void key(Qt::Key pressed)
{
    ASSERT_NE(focused(), nullptr) << "no control holds the keyboard";
    QTest::keyClick(focused(), pressed);
    QApplication::processEvents();
}

// Runs against the whole main window with three bills of the current month. SetUp returns only
// once the statistics page is visible and its grid has three rows, so the tests can use page and
// controller at once.
class StatisticsPageFlow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The key-value store may hold a layout or grouping from before; both are dropped while no
        // window is open, so the page starts with its defaults.
        KeyValueStore::instance().remove(QLatin1String(StatisticsController::kGridLayoutKey));
        KeyValueStore::instance().remove(QLatin1String(StatisticsController::kMonthGroupKey));
        // Steps back to the first of the month: on the 17th it adds 1 - 17 = -16 days. The bills
        // therefore always lie in the current month.
        const QDate first = QDate::currentDate().addDays(1 - QDate::currentDate().day());
        for (const double amount : {30.0, 20.0, 10.0}) {
            BillBean bill;
            bill.income = 2;
            bill.bid = 1;
            bill.tid = 1;
            bill.amount = amount;
            // The amount doubles as the minute, giving 08:30, 08:20 and 08:10, so no two bills
            // share a time and rids.first() is the latest one.
            bill.billTime = QDateTime(first, QTime(8, int(amount)));
            rids.append(saveBill(bill));
        }
        openMainWindow();
        drainEvents();
        HomeShellController::find()->changeTab(Shell::AppPage::statistics);
        // The page is looked up again on each round, because it may not exist right after the tab
        // change; the null check guards the calls behind it.
        ASSERT_TRUE(processEventsUntil([this] {
            page = app->findChild<StatisticsPage *>();
            return page && page->isVisible() && page->grid()->model()->rowCount() == 3;
        }));
        controller = page->controller();
    }

    // Null both when there is no dialog host yet and when the host has nothing open, so callers
    // can use it as "no dialog".
    ZyDialogRoute *topDialog() const
    {
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        return host ? host->top() : nullptr;
    }

    // Both point into the main window and are valid only while it is open. The rids are in the
    // order of saving: 30, 20, 10.
    StatisticsPage *page = nullptr;
    StatisticsController *controller = nullptr;
    QList<qint64> rids;
};

TEST_F(StatisticsPageFlow, HeaderVetoesSortTapsAndTheColumnDialog)
{
    StatisticsGridHeader &header = *page->gridHeader();
    AccountDataSource &source = *controller->accountDataSource();
    // Looks the index up afresh on each call, because drops and batch mode move the columns. An
    // unknown id gives -1.
    const auto columnOf
        = [&source](const char *id) { return int(source.effectiveColumnIds().indexOf(QString::fromLatin1(id))); };
    // Outside batch mode "amount" may go first; the order is stored later.
    ASSERT_TRUE(header.dropColumn(columnOf("amount"), 0));
    EXPECT_EQ(controller->gridColumnOrder().first(), QStringLiteral("amount"));
    // Only the start of the stored text is compared, so the other columns and anything stored
    // after them do not matter.
    ASSERT_TRUE(processEventsUntil([] {
        return KeyValueStore::instance()
            .readString(QLatin1String(StatisticsController::kGridLayoutKey))
            .startsWith(QStringLiteral(R"({"order":["amount")"));
    }));

    // Batch mode puts the selection column in front, which moves every other column one to the
    // right: "amount" goes from 0 to 1.
    controller->setStatisticsBatchEditMode(true);
    ASSERT_TRUE(processEventsUntil(
        [&] { return source.effectiveColumnIds().first() == AccountDataSource::batchSelectColumn; }));
    struct Drop
    {
        int from;
        int to;
        bool accepted;
    };
    // Column 0 can neither be dragged away (0 to 2) nor pushed aside (2 to 0); the move from 2 to
    // 1 stays among the ordinary columns and is accepted. It really changes the order, so later
    // indices must come from columnOf().
    for (const Drop &d : QList<Drop> {{0, 2, false}, {2, 0, false}, {2, 1, true}})
        EXPECT_EQ(header.dropColumn(d.from, d.to), d.accepted) << d.from << "->" << d.to;
    // The selection column keeps its 44 whatever the drag.
    header.resizeSection(0, 120);
    EXPECT_EQ(header.sectionSize(0), 44);
    // Each column keeps its own bounds: "tag" at most 320.
    header.resizeSection(columnOf("tag"), 900);
    EXPECT_EQ(header.sectionSize(columnOf("tag")), 320);
    // What the controller keeps is the limited width, not the 900 that was asked for.
    EXPECT_EQ(controller->gridColumnWidths().value(QStringLiteral("tag")), 320);
    controller->setStatisticsBatchEditMode(false);
    ASSERT_TRUE(processEventsUntil(
        [&] { return source.effectiveColumnIds().first() != AccountDataSource::batchSelectColumn; }));

    // Three taps on "time": ascending, descending, unsorted.
    AccountGridView &grid = *page->grid();
    // One index serves all three taps, as sorting moves rows and not columns.
    const int time = columnOf("time");
    QList<std::optional<Qt::SortOrder>> seen;
    for (int tap = 0; tap < 3; ++tap) {
        grid.tapHeader(time);
        // Records the state after each tap, with no value standing for "unsorted", so the whole
        // cycle is compared in one go.
        seen.append(grid.sortState() ? std::optional(grid.sortState()->second) : std::nullopt);
    }
    EXPECT_EQ(seen, (QList<std::optional<Qt::SortOrder>> {Qt::AscendingOrder, Qt::DescendingOrder, std::nullopt}));
    // "name" takes no sort.
    grid.tapHeader(columnOf("name"));
    EXPECT_FALSE(grid.sortState().has_value());

    // The column dialog: untick everything but one, which stays; confirm
    // keeps the default order.
    QCoro::Task<> dialog = page->showColumnVisibilityDialog();
    ZyDialogRoute *route = nullptr;
    // Waits until the dialog has settled as well as opened, so that the clicks meet its controls
    // in their final place.
    ASSERT_TRUE(processEventsUntil([&] { return (route = topDialog()) && route->isSettled(); }));
    for (const QString &id : AccountDataSource::defaultColumnIds()) {
        if (id != QStringLiteral("remark") && id != QStringLiteral("time"))
            click(route->findChild<ZyTextButton *>(QStringLiteral("statisticsColumnChip_") + id));
    }
    // Leaves "time" as the only ticked column, so the next click is the one that has to be
    // ignored.
    click(route->findChild<ZyTextButton *>(QStringLiteral("statisticsColumnChip_remark")));
    click(route->findChild<ZyTextButton *>(QStringLiteral("statisticsColumnChip_time")));
    // The last ticked column cannot be unticked.
    const auto ticked = [route] {
        // The boxes are searched for on each call and not held, so the count also fits if the
        // dialog rebuilds them after a click.
        int count = 0;
        for (ZyCheckboxV2 *box : route->findChildren<ZyCheckboxV2 *>())
            count += box->value() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(ticked(), 1);
    click(route->findChild<ZyTextButton *>(QStringLiteral("statisticsColumnChip_remark")));
    click(route->findChild<ZyCupertinoButton *>(QStringLiteral("statisticsColumnConfirm")));
    ASSERT_TRUE(processEventsUntil([this] { return !topDialog(); }));
    // Hidden columns leave the stored order altogether, so the earlier order that began with
    // "amount" is replaced by just these two ids.
    EXPECT_EQ(controller->gridColumnOrder(), (QStringList {QStringLiteral("time"), QStringLiteral("remark")}));
}

TEST_F(StatisticsPageFlow, KeysWalkTheRowsTickInBatchModeAndEscapeStaysUnderADialog)
{
    RecordingToasts toasts;
    // The presenter is global while toasts is a local of this test, so the last line sets it back
    // to nullptr before the object goes.
    setToastPresenter(&toasts);
    AccountGridView &grid = *page->grid();
    QList<qint64> opened;
    // Records the request itself, so the check on Return does not depend on what the detail view
    // shows.
    QObject::connect(controller, &StatisticsController::billDetailRequested, page,
                     [&opened](const BillBean &bill) { opened.append(bill.rid.value_or(0)); });
    grid.setFocus();
    ASSERT_TRUE(processEventsUntil([&grid] { return grid.hasFocus(); }));
    // Taking the keyboard puts it on the first row.
    EXPECT_EQ(grid.keyboardRow(), 0);
    // Three presses from row 0 in a grid of three rows: 1, 2, and the third stays on 2, as the
    // walk does not wrap around.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(grid.keyboardRow(), 2);
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    // The keyboard is on row 1 after the Up. The expected rid is read through the data source,
    // because the row order is the grid's and not that of saving.
    EXPECT_EQ(opened.first(), *controller->accountDataSource()->billAtEffectiveDataRowIndex(1)->rid);
    // Close the detail sheet it opened.
    if (ZyDialogRoute *sheet = topDialog(); sheet) {
        closeZyDialog(sheet->content());
        ASSERT_TRUE(processEventsUntil([this] { return !topDialog(); }));
    }

    // Delete with nothing ticked is refused.
    controller->setStatisticsBatchEditMode(true);
    ASSERT_TRUE(processEventsUntil([this] { return page->actionBar()->isVisible(); }));
    click(page->actionBar()->findChild<ZyTextButton *>(QStringLiteral("statisticsBatchDelete")));
    ASSERT_TRUE(processEventsUntil([&toasts] { return !toasts.messages.isEmpty(); }));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择账单"));
    EXPECT_EQ(topDialog(), nullptr);

    // The click on the action bar may have taken the focus, and key() would then send Up and Space
    // elsewhere.
    grid.setFocus();
    ASSERT_TRUE(processEventsUntil([&grid] { return grid.hasFocus(); }));
    key(Qt::Key_Up);
    key(Qt::Key_Space);
    // Counts the ticks without naming the row, so the check holds wherever the keyboard stood.
    EXPECT_EQ(controller->batchSelection.get().size(), 1);

    // The delete question is open: Escape answers the dialog, not the page.
    click(page->actionBar()->findChild<ZyTextButton *>(QStringLiteral("statisticsBatchDelete")));
    ZyDialogRoute *question = nullptr;
    // With one bill ticked the same button now opens a question, where it gave the refusal toast
    // before.
    ASSERT_TRUE(processEventsUntil([&] { return (question = topDialog()) && question->isSettled(); }));
    grid.setFocus();
    // Sent to the grid directly and not through key(), because the dialog may hold the focus; the
    // grid has to receive Escape while a dialog is open above it.
    QTest::keyClick(&grid, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(controller->statisticsBatchEditMode.get());
    // Both outcomes are accepted: Escape may have closed the question already, or it is closed
    // here. Either way the delete was not confirmed, so the mode, the tick and the three bills
    // must remain.
    if (topDialog())
        closeZyDialog(question->content());
    ASSERT_TRUE(processEventsUntil([this] { return !topDialog(); }));
    EXPECT_TRUE(controller->statisticsBatchEditMode.get());
    EXPECT_EQ(controller->batchSelection.get().size(), 1);
    // Nothing was deleted.
    EXPECT_EQ(controller->filteredBills().size(), 3);

    // On the page itself Escape ends batch mode and its ticks.
    grid.setFocus();
    ASSERT_TRUE(processEventsUntil([&grid] { return grid.hasFocus(); }));
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller->statisticsBatchEditMode.get());
    // Leaving the mode has to clear the ticks as well; otherwise they would still be there when
    // batch mode is entered again.
    EXPECT_TRUE(controller->batchSelection.get().isEmpty());
    // Outside batch mode Escape changes nothing.
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller->statisticsBatchEditMode.get());
    setToastPresenter(nullptr);
}

// A refused delete says so and leaves the ticks, batch mode and the bills
// as they were; the same delete goes through once nothing refuses it.
TEST_F(StatisticsPageFlow, AFailedDeleteSaysSoAndKeepsTheTicksAndTheMode)
{
    RecordingToasts toasts;
    setToastPresenter(&toasts);
    controller->setStatisticsBatchEditMode(true);
    ASSERT_TRUE(processEventsUntil([this] { return page->actionBar()->isVisible(); }));
    const qint64 ticked = rids.first();
    // Sets the tick on the controller directly, so this test does not depend on the keyboard or on
    // the row order.
    controller->batchSelection.set({ticked});
    // Goes through the real button and dialog and is used for both attempts. It returns when the
    // dialog has closed, which may be before the delete has finished, so callers poll for the
    // result.
    const auto confirmDelete = [this] {
        click(page->actionBar()->findChild<ZyTextButton *>(QStringLiteral("statisticsBatchDelete")));
        ZyDialogRoute *question = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (question = topDialog()) && question->isSettled(); }));
        auto *view = question->findChild<AlertDialogView *>();
        ASSERT_NE(view, nullptr);
        click(view->okButton());
        ASSERT_TRUE(processEventsUntil([this] { return !topDialog(); }));
    };

    // The trigger makes SQLite abort every DELETE on bill_record, so the failure comes from the
    // database itself and passes through the application's normal error path.
    DB::instance().sql().execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON bill_record "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    confirmDelete();
    ASSERT_TRUE(processEventsUntil([&toasts] { return toasts.messages.contains(QStringLiteral("删除失败")); }));
    EXPECT_TRUE(controller->statisticsBatchEditMode.get());
    EXPECT_EQ(controller->batchSelection.get(), QSet<qint64> {ticked});
    // Looks in two places: the bill still exists for BillController, and the page has not taken it
    // out of its own list.
    EXPECT_TRUE(BillController::instance().billOf(ticked).has_value());
    EXPECT_EQ(controller->filteredBills().size(), 3);

    // The tick from before is still set, so the second attempt starts from the state the failure
    // left behind, with no new selection.
    DB::instance().sql().execute(QStringLiteral("DROP TRIGGER refuse_delete"));
    confirmDelete();
    ASSERT_TRUE(processEventsUntil([this] { return controller->filteredBills().size() == 2; }));
    EXPECT_FALSE(BillController::instance().billOf(ticked).has_value());
    // After success the tick must go, as its rid no longer belongs to a bill.
    EXPECT_TRUE(controller->batchSelection.get().isEmpty());
    setToastPresenter(nullptr);
}

TEST_F(StatisticsPageFlow, ARequestWaitingForTheFilterStateIsAppliedOnALaterFrame)
{
    StatisticsNavIntent intent;
    // None of the three seeded bills was given an account, so account 77 empties the table, and an
    // empty table shows that the request took effect.
    intent.cids = QList<qint64> {77};
    intent.range = BillDateRange {};
    HomeShellController::find()->pendingStatisticsIntent.replace(intent);
    // Two separate waits: first the request is taken from the shell controller, then its accounts
    // reach the page's controller, which may happen on a later frame.
    ASSERT_TRUE(processEventsUntil([] { return !HomeShellController::find()->pendingStatisticsIntent.get(); }));
    ASSERT_TRUE(processEventsUntil([this] { return controller->filterCids == QList<qint64> {77}; }));
    EXPECT_TRUE(controller->filteredBills().isEmpty());
    // No bills: the grid stays with its header, the placeholder under it.
    EXPECT_EQ(page->gridArea(), page->grid());
    EXPECT_TRUE(page->grid()->horizontalHeader()->isVisible());
    EXPECT_EQ(page->grid()->model()->rowCount(), 0);
}

} // namespace StatisticsPageFlowTests
