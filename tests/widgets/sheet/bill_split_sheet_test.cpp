// The split sheet, the split edit dialog and the relation sheet on a seeded
// database, driven by the keyboard and the buttons a user presses.
#include "widgets/sheet/bill_relation_sheet.h"
#include "widgets/sheet/bill_split_edit_dialog.h"
#include "widgets/sheet/bill_split_sheet.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_split_writes.h"
#include "core/managers/bill_type_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/bill_remark_match_overlay.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/sheet/titled_sheet_dialog.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

namespace {

constexpr qint64 kSplitExpenseType = 30;

// Gives each test a new database, one known bill type and a recorder for toasts. The helpers store
// bills directly, without the split logic, so a test sets up both sides of a family itself.
class BillSplitScreensTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // The type is put straight into the manager, so the bills stored under its id can be
        // resolved without rows for types in the database.
        BillTypeManager::instance().setTypesForTest({DictionaryBuilders::makeType(kSplitExpenseType, 2)});
    }

    void TearDown() override
    {
        BillTypeManager::instance().setTypesForTest({});
        setToastPresenter(nullptr);
        // Page controllers are held in a global registry. They are dropped before the base class
        // takes the database down, so none carries over into the next test.
        PageControllerRegistry::instance().clear();
        FreshDatabaseTest::TearDown();
    }

    // Writes a bill whose three amounts are all the given net value and returns the bean with its
    // new rid. The bean is a snapshot: later changes in the database show up only through
    // reread(). Storing a part does not lower the parent's amount.
    static BillBean stored(double net, std::optional<qint64> splitFrom = std::nullopt,
                           std::optional<QString> relationId = std::nullopt, std::optional<QString> remark = {})
    {
        BillBean bill;
        bill.tid = kSplitExpenseType;
        bill.amount = net;
        bill.currencyAmount = net;
        bill.payAmount = net;
        // A fixed time, so that the stored rows do not depend on when the test runs.
        bill.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
        bill.relationId = relationId;
        bill.remark = remark;
        // The split mark is set on parts alone. A test that needs it on the parent has to set it
        // there.
        if (splitFrom) {
            bill.splitFrom = splitFrom;
            bill.splitted = true;
        }
        bill.rid = saveBill(bill);
        return bill;
    }

    // The row must exist, since the optional is dereferenced unchecked. Tests that expect a
    // deleted bill ask billOf() directly.
    static BillBean reread(qint64 rid) { return *BillController::instance().billOf(rid); }

    template<class W> static void showOffscreen(W &widget)
    {
        widget.resize(400, 700);
        // Must be set before showing. The widget then counts as visible and is laid out, but no
        // window appears on the screen.
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        // The qualified call picks QWidget's show() even when the widget's class declares another
        // function of that name.
        widget.QWidget::show();
    }

    static void click(QWidget *button)
    {
        // A failed assertion here leaves this helper only; the calling test runs on to its next
        // check.
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    RecordingToasts toasts;
};

} // namespace

TEST_F(BillSplitScreensTest, SheetOnAPartShowsTheFamilyAndDeletesInTwoTaps)
{
    BillBean parent = stored(40);
    // The parent was stored as an ordinary bill, so its split mark is added by hand to match the
    // two parts saved below.
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET splitted = 1 WHERE rid = ?1"), {*parent.rid});
    const BillBean first = stored(30, parent.rid);
    stored(30, parent.rid);
    BillBean entry = reread(*first.rid);
    entry.loadSplitRelation();

    BillSplitSheet sheet(entry);
    showOffscreen(sheet);
    BillSplitController &controller = sheet.controller();
    // The sheet was opened on a part, yet it gathers the family under the parent's rid.
    EXPECT_EQ(controller.familyKey(), *parent.rid);
    ASSERT_TRUE(processEventsUntil([&] { return controller.splitBills().get().size() == 2; }));
    EXPECT_EQ(controller.parentBill().get().rid, parent.rid);
    // The parent's remaining 40 and two parts of 30 make the original 100.
    EXPECT_DOUBLE_EQ(controller.totalAmount(), 100.0);
    // The buttons follow the controller's list with a delay, so they are waited for separately.
    ASSERT_TRUE(processEventsUntil([&] { return sheet.deleteButtons().size() == 2; }));

    // The first tap arms, the cancel button disarms.
    click(sheet.deleteButtons().first());
    ASSERT_TRUE(controller.confirmingDeleteRid().get());
    // Arming changes the buttons of the row: the second one becomes the cancel button, recognised
    // by its object name.
    ASSERT_TRUE(processEventsUntil([&] {
        return !sheet.secondButtons().isEmpty()
            && sheet.secondButtons().first()->objectName() == QStringLiteral("splitSheetCancel");
    }));
    click(sheet.secondButtons().first());
    EXPECT_FALSE(controller.confirmingDeleteRid().get());

    // Escape (the dialog's dismissal) first disarms an armed deletion and
    // keeps the sheet; only then does it close.
    auto *guard = sheet.findChild<ZyDialogDismissGuardHolder *>();
    ASSERT_NE(guard, nullptr);
    click(sheet.deleteButtons().first());
    ASSERT_TRUE(controller.confirmingDeleteRid().get());
    // The first request to dismiss is refused and used up by disarming; the second finds nothing
    // armed and is allowed.
    EXPECT_FALSE(awaitTask(guard->allowsDismiss()));
    EXPECT_FALSE(controller.confirmingDeleteRid().get());
    EXPECT_TRUE(awaitTask(guard->allowsDismiss()));
    ASSERT_TRUE(processEventsUntil([&] { return sheet.deleteButtons().size() == 2; }));

    // Two taps delete the part; its amount goes back to the parent.
    const BillBean listed = controller.splitBills().get().first();
    controller.onDeleteBill(listed);
    EXPECT_TRUE(BillController::instance().billOf(*listed.rid));
    controller.onDeleteBill(listed);
    EXPECT_FALSE(BillController::instance().billOf(*listed.rid));
    ASSERT_TRUE(processEventsUntil([&] { return controller.splitBills().get().size() == 1; }));
    // The deleted part's 30 returns to the parent's 40; the other part keeps its own 30.
    EXPECT_DOUBLE_EQ(BillSplitWrites::netAmount(reread(*parent.rid)), 70.0);
}

TEST_F(BillSplitScreensTest, NeverSplitBillShowsTheAddButton)
{
    const BillBean bill = stored(50);
    BillSplitSheet sheet(bill);
    showOffscreen(sheet);
    // With no split family, the bill itself takes the place of the parent.
    processEventsUntil([&] { return sheet.controller().parentBill().get().rid == bill.rid; });
    EXPECT_TRUE(sheet.controller().splitBills().get().isEmpty());
    EXPECT_TRUE(sheet.deleteButtons().isEmpty());
    ASSERT_TRUE(sheet.addButton());
}

TEST_F(BillSplitScreensTest, KeyboardSplitsANewPart)
{
    const BillBean parent = stored(100);
    // On the heap because a successful save makes the dialog delete itself; the guarded pointer
    // turns null when that happens.
    QPointer<BillSplitEditDialog> dialog = new BillSplitEditDialog(parent, std::nullopt);
    showOffscreen(*dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("账单拆分"));
    // The new part starts with the parent's book and time. The test supplies the type, and
    // replace() hands the changed copy back to the controller.
    BillBean bill = dialog->controller().editingBill().get();
    EXPECT_EQ(bill.bid, parent.bid);
    EXPECT_EQ(bill.billTime, parent.billTime);
    bill.tid = kSplitExpenseType;
    dialog->controller().editingBill().replace(bill);

    // The typed digits go to the dialog itself: 3 and then 0 make 30, and Return saves.
    dialog->setFocus();
    QTest::keyClick(dialog.data(), Qt::Key_3);
    QTest::keyClick(dialog.data(), Qt::Key_0);
    EXPECT_DOUBLE_EQ(dialog->controller().splitAmount().get(), 30.0);
    QTest::keyClick(dialog.data(), Qt::Key_Return);
    // Queries the database anew at each call, so the wait below sees the part as soon as it is
    // stored.
    const auto parts
        = [&] { return BillController::instance().queryBills(BillQuery {.where = {.splitFrom = parent.rid}}); };
    ASSERT_TRUE(processEventsUntil([&] { return parts().size() == 1; }));
    // Outside a dialog window the saved dialog deletes itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_DOUBLE_EQ(BillSplitWrites::netAmount(parts().first()), 30.0);
    EXPECT_DOUBLE_EQ(BillSplitWrites::netAmount(reread(*parent.rid)), 70.0);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("拆分成功")));
}

TEST_F(BillSplitScreensTest, EditingAPartStartsFromItsGrossAmountAndRefusesTooMuch)
{
    BillBean parent = stored(70);
    BillBean part = stored(20, parent.rid);
    // With a discount of 10, the part's net 20 stands for a gross 30, and the gross amount is what
    // the dialog offers for editing.
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET discount = 10 WHERE rid = ?1"), {*part.rid});
    part = reread(*part.rid);
    // A local object is fine here because the save below is refused, so the dialog does not delete
    // itself.
    BillSplitEditDialog dialog(reread(*parent.rid), part);
    showOffscreen(dialog);
    EXPECT_DOUBLE_EQ(dialog.controller().splitAmount().get(), 30.0);
    EXPECT_EQ(dialog.controller().keyboardController().express, QStringLiteral("30"));
    // While a part is edited, its own net amount counts as available again: the parent's 70 and
    // the part's 20 make 90. The 95 entered next is above that.
    EXPECT_DOUBLE_EQ(dialog.controller().maxSplitAmount(), 90.0);
    dialog.controller().updateSplitAmount(QStringLiteral("95"));
    dialog.controller().onSaveSplitBill(&dialog);
    ASSERT_TRUE(processEventsUntil([&] { return !toasts.messages.isEmpty(); }));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("拆分金额不能大于原账单金额"));
    EXPECT_DOUBLE_EQ(BillSplitWrites::netAmount(reread(*part.rid)), 20.0);
}

TEST_F(BillSplitScreensTest, RemarkHistoryShowsOnlyForTheLatestLookup)
{
    // Two remarks that a wildcard search for "50%" would both match, but of which just one holds
    // the percent sign.
    stored(5, std::nullopt, std::nullopt, QStringLiteral("午饭 50%"));
    stored(5, std::nullopt, std::nullopt, QStringLiteral("午饭 500"));
    const BillBean parent = stored(100);
    BillSplitEditDialog dialog(parent, std::nullopt);
    showOffscreen(dialog);
    const int before = dialog.remarkLookupSerial();

    // A lookup that finds rows, then at once one that finds none: the first
    // one's pop-up must not show after the second hid it.
    dialog.controller().remarkController().setText(QStringLiteral("午饭"));
    dialog.onRemarkInput();
    dialog.controller().remarkController().setText(QStringLiteral("晚饭"));
    dialog.onRemarkInput();
    // Each input takes a new serial, including one whose lookup finds nothing; that is how an
    // older answer can be told from the latest.
    EXPECT_EQ(dialog.remarkLookupSerial(), before + 2);
    // Lets the pending lookups finish, so that a late pop-up from the first would be visible to
    // the check.
    drainEvents();
    EXPECT_FALSE(dialog.remarkOverlay());

    // "%" is a character, not a pattern: only the remark holding it is found.
    dialog.controller().remarkController().setText(QStringLiteral("50%"));
    dialog.onRemarkInput();
    ASSERT_TRUE(processEventsUntil([&] { return dialog.remarkOverlay() != nullptr; }));
    const auto *overlay = qobject_cast<BillRemarkMatchOverlay *>(dialog.remarkOverlay());
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->options().history.size(), 1);
    EXPECT_EQ(overlay->options().history.first().remark, QStringLiteral("午饭 50%"));
    // Picking an entry fills in the type along with the remark.
    dialog.pickHistory({QStringLiteral("午饭 50%"), kSplitExpenseType});
    EXPECT_EQ(dialog.controller().editingBill().get().remark, QStringLiteral("午饭 50%"));
    EXPECT_EQ(dialog.controller().editingBill().get().tid, kSplitExpenseType);
}

TEST_F(BillSplitScreensTest, RelationSheetUnlinksInTwoTapsAndDissolvesAGroupOfOne)
{
    const QString id = QStringLiteral("relsheet01");
    const BillBean current = stored(30, std::nullopt, id);
    stored(20, std::nullopt, id);
    stored(10, std::nullopt, id);
    BillRelationSheet sheet(reread(*current.rid));
    showOffscreen(sheet);
    BillRelationController &controller = sheet.controller();
    // The related bills leave out the one the sheet was opened on, while the count and the total
    // below include it: 30, 20 and 10 of spending give -60.
    ASSERT_TRUE(processEventsUntil([&] { return controller.relatedBills().get().size() == 2; }));
    EXPECT_EQ(controller.totalCount(), 3);
    EXPECT_DOUBLE_EQ(controller.totalAmount(), -60.0);
    EXPECT_TRUE(sheet.totalText().startsWith(QStringLiteral("共3条 合计 -")));
    ASSERT_TRUE(processEventsUntil([&] { return sheet.unlinkButtons().size() == 2; }));

    click(sheet.unlinkButtons().first());
    EXPECT_TRUE(controller.confirmingDeleteRid().get());
    const BillBean first = controller.relatedBills().get().first();
    // The click above was the first tap for this row, so a single call is enough to unlink it.
    controller.onUnattachBill(first);
    EXPECT_FALSE(reread(*first.rid).relationId);
    ASSERT_TRUE(processEventsUntil([&] { return controller.relatedBills().get().size() == 1; }));

    const BillBean last = controller.relatedBills().get().first();
    // Nothing is armed for this bill yet: the first call arms it and the second unlinks it.
    controller.onUnattachBill(last);
    controller.onUnattachBill(last);
    // The opened bill would now be alone in its group, so its relation id is cleared too, both in
    // the database and in the controller's copy.
    EXPECT_FALSE(reread(*current.rid).relationId);
    EXPECT_FALSE(controller.currentBill().get().relationId);
    EXPECT_TRUE(controller.relatedBills().get().isEmpty());
}

// In a wide window the add button under the related bills stays within the
// sheet's dialog: sized by the window, it pushed the rows past the edge.
TEST_F(BillSplitScreensTest, RelationSheetAddButtonFitsTheDialog)
{
    const QString id = QStringLiteral("relsheet02");
    const BillBean current = stored(30, std::nullopt, id);
    stored(20, std::nullopt, id);
    QWidget window;
    window.resize(1400, 900);
    // The window owns the sheet and deletes it. Being its parent, it also exposes the sheet to the
    // 1400 pixel width this test is about.
    auto *sheet = new BillRelationSheet(reread(*current.rid), &window);
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return sheet->controller().relatedBills().get().size() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return sheet->unlinkButtons().size() == 1; }));
    ASSERT_NE(sheet->addButton(), nullptr);
    // A layout does not make a widget narrower than its minimum size hint, so the hint is what has
    // to fit, not the width the button happens to have.
    EXPECT_LE(sheet->addButton()->minimumSizeHint().width(), kTitledSheetWidth);
}
