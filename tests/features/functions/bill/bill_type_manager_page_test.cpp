// The bill-type manager page on a seeded database: its two sides, ordering
// by drag and by keyboard, the single-type actions with their book-list
// cleaning, the delete flow with its transfer dialog, and the batch mode.
#include "features/functions/bill/bill_type_manager_page.h"

#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill/bill_type_bills_move_dialog.h"
#include "features/functions/bill/bill_type_category_pages.h"
#include "platform/key_value_store.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/theme_appearance.h"
#include "widgets/count_down_button.h"
#include "widgets/dialogs/bill_type_edit_dialog.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The helpers below read the database itself, so a check on their results covers what was written
// and not just what the page or a manager's cache shows.
SqlConnection &pageSql()
{
    return DB::instance().sql();
}

// Collects the first column of each row in the query's order. A NULL comes back as -1, so it keeps
// its place in the list and can be compared: a top type whose fatherTid is NULL reads as {-1}.
QList<qint64> pageIntegers(const QString &query, const SqlArgs &args = {})
{
    QList<qint64> values;
    for (const SqlRow &row : pageSql().rawQuery(query, args))
        values.append(row.at(0).integer() ? *row.at(0).integer() : -1);
    return values;
}

// Gives the del column of one type: no value for an enabled type, 2 for a disabled one. The row
// has to exist, because the first result is taken without a check; a type that may be gone is
// asked for with typeStored.
std::optional<qint64> storedDel(qint64 tid)
{
    return pageSql()
        .rawQuery(QStringLiteral("SELECT del FROM bill_type WHERE tid = ?1"), {tid})
        .first()
        .optInteger(QStringLiteral("del"));
}

bool typeStored(qint64 tid)
{
    return !pageSql().rawQuery(QStringLiteral("SELECT 1 FROM bill_type WHERE tid = ?1"), {tid}).isEmpty();
}

// A press on `from`, a drag and a release over `to`, as a mouse would.
void dragOnto(QWidget *from, QWidget *to)
{
    // An assertion in a helper leaves the helper only. The failure is recorded and the calling
    // test goes on with its next line.
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const QPoint start = from->rect().center();
    // All events go to `from`, even those over `to`, so the target's centre is worked out in the
    // coordinates of `from` by way of the window. With `from` at (10, 100) and the target's centre
    // at (60, 30), the end is (50, -70).
    const QPoint end = to->mapTo(from->window(), to->rect().center()) - from->mapTo(from->window(), QPoint(0, 0));
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    // A short move of 12 pixels comes before the jump to the target, so that the widget sees a
    // drag begin near the press and then travel.
    QTest::mouseMove(from, start + QPoint(0, 12));
    QTest::mouseMove(from, end);
    QTest::mouseRelease(from, Qt::LeftButton, {}, end);
}

// A null card gives a null header. A lookup such as headerOf(page->topCard(3)) can therefore be
// passed on unchecked, and a missing card ends in the assertion of dragOnto or pressKeyOn instead
// of a crash.
QWidget *headerOf(QWidget *card)
{
    return card ? card->findChild<QWidget *>(QStringLiteral("BillTypeCardHeader")) : nullptr;
}

// Focus is set before the key is sent, so the page is in the state of a user who has moved there
// by keyboard, and a later check of the focus widget starts from this one.
void pressKeyOn(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    QTest::keyClick(widget, key, modifiers);
}

// Each test gets a new database, managers loaded from it, a window for the page and its dialogs,
// and a recorder for toasts. Tests that run a dialog flow start the task first, answer its dialogs
// in turn and then await the task; awaiting first would wait for an answer that nobody gives.
class BillTypeManagerPageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // A stored false is the state the tour leaves behind when it has finished, so no bubble
        // covers the page. The two tour tests remove the key again before they open the page.
        KeyValueStore::instance().write(QString::fromLatin1(BillTypeManagerPage::kIntroKey), false);
        // The managers load after the base class has set up the database, since their caches are
        // filled from it.
        awaitTask(BillTypeManager::instance().init());
        awaitTask(BookManager::instance().init());
        drainEvents();
    }
    void TearDown() override
    {
        // The page goes before the window is waited on. A test may have deleted it already: the
        // QPointer is then null and the delete does nothing.
        delete page;
        window.waitUntilClear();
        // The presenter is a member of this fixture, so it is unregistered before the fixture is
        // destroyed; otherwise a later toast would reach a dead object.
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // The page becomes a child of the test window and part of its layout, and the events are
    // drained so that its first build is over when the test looks up cards.
    void open(BillTypeManagerPage::Inputs inputs = {})
    {
        page = new BillTypeManagerPage(inputs, window.get());
        window.get()->layout()->addWidget(page);
        page->show();
        drainEvents();
    }

    // The action sheet open now: presses its entry of `text`.
    void answerSheet(const QString &text)
    {
        auto *sheet = window.settledView<ActionSheetView>();
        ASSERT_NE(sheet, nullptr);
        for (ZyTextButton *button : sheet->itemButtons()) {
            if (labelTexts(button).contains(text)) {
                clickCentre(button);
                drainEvents();
                // Leaves the loop right after the click, because the answer may close the sheet
                // and its remaining buttons are then not to be touched.
                return;
            }
        }
        FAIL() << "no entry " << text.toStdString();
    }
    void answerAlert(bool confirm)
    {
        auto *alert = window.settledView<AlertDialogView>();
        ASSERT_NE(alert, nullptr);
        // The cast gives both branches of the conditional one pointer type.
        clickCentre(confirm ? static_cast<QWidget *>(alert->okButton()) : alert->cancelButton());
        drainEvents();
    }

    // The ids of the enabled expense types without a parent, read from the table. Income 2 is the
    // expense side, a father of NULL or 0 both mean top level, and rows with an sTid are left out.
    // Equal counts are ordered by tid.
    static QList<qint64> expenseTops()
    {
        return pageIntegers(
            QStringLiteral("SELECT tid FROM bill_type WHERE income = 2 AND del IS NULL AND "
                           "(fatherTid IS NULL OR fatherTid = 0) AND sTid IS NULL ORDER BY count, tid"));
    }
    // The enabled sub types of one father in their stored order. The result is a snapshot: a list
    // taken before an action can be compared with a second call after it.
    static QList<qint64> subsOf(qint64 father)
    {
        return pageIntegers(
            QStringLiteral("SELECT tid FROM bill_type WHERE fatherTid = ?1 AND del IS NULL ORDER BY count, tid"),
            {father});
    }

    RecordingToasts toasts;
    DialogTestWindow window {QSize(900, 900)};
    // A QPointer, because tests may delete the page themselves; it then turns null instead of
    // dangling.
    QPointer<BillTypeManagerPage> page;
};

} // namespace

TEST_F(BillTypeManagerPageTest, TheSidesFollowTheSwitchAndListNoSystemType)
{
    // The first input picks the side to start on. Side 1 is income and sits at tab 1; side 2 is
    // expense and sits at tab 0, so side and tab numbers must not be mixed up.
    open({1, std::nullopt, true});
    EXPECT_EQ(page->currentTab(), 1);
    // A click on the switch's first segment (expense).
    ZySlidingControl *sides = page->sideSwitch();
    // With two segments, a quarter of the width is the middle of the first: x = 50 on a switch 200
    // wide.
    QTest::mouseClick(sides, Qt::LeftButton, {}, QPoint(sides->width() / 4, sides->height() / 2));
    drainEvents();
    EXPECT_EQ(page->side(), 2);
    EXPECT_EQ(page->currentTab(), 0);

    QList<qint64> shown;
    // Starts below zero so that a first count of 0 passes. A type without a count is taken as 0,
    // and counts may repeat but not fall.
    qint64 lastCount = -1;
    for (const BillTypeBean &type : page->payoutTypes()) {
        shown.append(*type.tid);
        // The ids 495 to 512, both ends included, are the system types that the page must not
        // list.
        EXPECT_FALSE(*type.tid >= 495 && *type.tid <= 512);
        EXPECT_GE(type.count.value_or(0), lastCount);
        lastCount = type.count.value_or(0);
        EXPECT_NE(page->topCard(*type.tid), nullptr);
    }
    QList<qint64> expected = expenseTops();
    // The order by count was checked in the loop. Both lists are sorted here so that this compares
    // just which types are shown, whatever the order among equal counts.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    // Nothing is disabled in the seeded data, so there is no link to disabled types.
    EXPECT_EQ(page->disabledLink(), nullptr);
}

// A page opened light, with a card opened onto its sub types by the keyboard,
// paints after a switch to the dark theme as the same page opened dark: its
// chevrons, menus and the bottom bar's icons included.
TEST_F(BillTypeManagerPageTest, ASwitchToTheDarkThemePaintsAsThePageOpenedDark)
{
    // Runs one page from opening to deletion and returns its picture. With true it opens light and
    // turns dark once the card is expanded, so widgets that already exist have to take up the new
    // colours; with false it is dark from the start.
    const auto shownAfter = [this](bool switchToDark) {
        useDarkAppearance(!switchToDark);
        open();
        pressKeyOn(headerOf(page->topCard(3)), Qt::Key_Return);
        drainEvents();
        EXPECT_TRUE(page->isExpanded(3));
        if (switchToDark) {
            useDarkAppearance(true);
            drainEvents();
        }
        // Takes the focus off the card's header, so that a focus mark left by the key press cannot
        // make the two pictures differ.
        page->setFocus();
        drainEvents();
        const QImage shown = page->grab().toImage();
        // The page is removed before the next run, which would otherwise share the window's layout
        // with it.
        delete page;
        drainEvents();
        return shown;
    };
    const QImage switched = shownAfter(true);
    const QImage fresh = shownAfter(false);
    // Back to light before the assertions: a failing ASSERT returns at once and would leave the
    // dark theme on for later tests.
    useDarkAppearance(false);
    // Two null images compare equal, so the comparison proves something only if a picture was
    // taken.
    ASSERT_FALSE(fresh.isNull());
    EXPECT_EQ(switched, fresh);
}

TEST_F(BillTypeManagerPageTest, DraggingATopTypeRewritesTheCountsOfItsSideOnly)
{
    // Sorted by tid, not by count, so that any rewritten count shows up as a difference at its
    // type's place.
    const QList<qint64> incomeCountsBefore
        = pageIntegers(QStringLiteral("SELECT count FROM bill_type WHERE income = 1 ORDER BY tid"));
    open();
    QList<qint64> order;
    for (const BillTypeBean &type : page->payoutTypes())
        order.append(*type.tid);
    ASSERT_GE(order.size(), 5);
    dragOnto(headerOf(page->topCard(order.at(2))), headerOf(page->topCard(order.at(0))));
    drainEvents();

    // The third type dropped on the first takes its place and pushes the others down: a, b, c, d
    // becomes c, a, b, d. The stored counts must then be the positions 0, 1, 2 and so on, for the
    // types that did not move as well.
    order.move(2, 0);
    for (int index = 0; index < order.size(); ++index) {
        EXPECT_EQ(pageIntegers(QStringLiteral("SELECT count FROM bill_type WHERE tid = ?1"), {order.at(index)}),
                  QList<qint64> {index});
    }
    EXPECT_EQ(pageIntegers(QStringLiteral("SELECT count FROM bill_type WHERE income = 1 ORDER BY tid")),
              incomeCountsBefore);
}

TEST_F(BillTypeManagerPageTest, TheAddCellIsNoSubTypeAndADropPastTheLastGoesLast)
{
    open();
    // The sub cells and the add cell are looked up below, so the card is opened first.
    page->setExpanded(3, true);
    const QList<qint64> subs = subsOf(3);
    ASSERT_GE(subs.size(), 3);
    // The add cell as the source of a drag is refused with a toast. As the target, further down,
    // it stands for the end of the list.
    dragOnto(page->addCell(3), page->subCell(subs.first()));
    drainEvents();
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("这是添加按钮~")));
    EXPECT_EQ(subsOf(3), subs) << "nothing written";

    dragOnto(page->subCell(subs.first()), page->addCell(3));
    drainEvents();
    QList<qint64> expected = subs;
    // The first sub type goes last: a, b, c becomes b, c, a.
    expected.move(0, expected.size() - 1);
    EXPECT_EQ(subsOf(3), expected);
}

TEST_F(BillTypeManagerPageTest, ByKeyboardASubTypeIsAddedMovedDisabledAndRestored)
{
    open();
    pressKeyOn(headerOf(page->topCard(3)), Qt::Key_Return);
    drainEvents();
    ASSERT_TRUE(page->isExpanded(3));

    // Add: Enter on the add cell opens the editor for a sub type of 3.
    pressKeyOn(page->addCell(3), Qt::Key_Return);
    auto *editor = window.settledView<BillTypeEditDialog>();
    ASSERT_NE(editor, nullptr);
    editor->applyChosenIcon(
        QVariantMap {{QStringLiteral("icon"), QStringLiteral("yexiao")}, {QStringLiteral("useWord"), false}});
    editor->nameField()->selectAll();
    // The name is not Latin text, so it arrives as an input method commit and not as key presses.
    // It replaces the selected old text.
    QInputMethodEvent typing;
    typing.setCommitString(QStringLiteral("宵夜摊"));
    QApplication::sendEvent(editor->nameField(), &typing);
    awaitTask(editor->onSaveBtn());
    window.waitUntilClear();
    drainEvents();
    const QList<qint64> added = pageIntegers(
        QStringLiteral("SELECT tid FROM bill_type WHERE name = ?1 AND fatherTid = 3"), {QStringLiteral("宵夜摊")});
    ASSERT_EQ(added.size(), 1);
    const qint64 tid = added.first();
    // A new sub type is placed last, which also means there is a place before it for the move that
    // follows.
    ASSERT_EQ(subsOf(3).last(), tid);

    // Move: Alt+Left takes it one place up, and it keeps the keyboard.
    pressKeyOn(page->subCell(tid), Qt::Key_Left, Qt::AltModifier);
    drainEvents();
    const QList<qint64> moved = subsOf(3);
    EXPECT_EQ(moved.at(moved.size() - 2), tid);
    // The cell is looked up anew, because the move may have rebuilt the cells; the focus has to be
    // on the one that shows the type now.
    EXPECT_EQ(QApplication::focusWidget(), page->subCell(tid));

    // Disable: Enter opens its actions.
    pressKeyOn(page->subCell(tid), Qt::Key_Return);
    answerSheet(QStringLiteral("停用"));
    // Disabling keeps the row and sets del to 2; restoring sets it back to NULL, as checked at the
    // end.
    EXPECT_EQ(storedDel(tid), 2);
    ASSERT_NE(page->disabledLink(), nullptr);

    // Restore from the disabled types, by keyboard as well.
    QCoro::Task<> disabledDialog = page->openDisabledTypes(2);
    auto *disabled = window.settledView<BillUnlinkTypePage>();
    ASSERT_NE(disabled, nullptr);
    pressKeyOn(disabled->typeView(tid), Qt::Key_Return);
    answerSheet(QStringLiteral("恢复"));
    EXPECT_EQ(storedDel(tid), std::nullopt);
    closeZyDialog(disabled);
    awaitTask(std::move(disabledDialog));
}

TEST_F(BillTypeManagerPageTest, DisablingATopTypeAsksOnceAndUnlinksItFromEveryBook)
{
    // A disabled sub type of 3 besides its enabled ones; two books list 3.
    const qint64 disabledSub = subsOf(3).first();
    pageSql().execute(QStringLiteral("UPDATE bill_type SET del = 2 WHERE tid = ?1"), {disabledSub});
    // The two books list type 3 last and first, so removing it is tried at both ends of the
    // comma-separated text.
    pageSql().execute(QStringLiteral("UPDATE bill_book SET types = '3,7' WHERE bid = 1"));
    BillBookBean second;
    second.name = QStringLiteral("second");
    second.types = QStringLiteral("7,3");
    BookManager::instance().updateBillBook(second);
    // The direct SQL went past the manager, whose cached books are brought up to date here.
    BookManager::instance().reload();
    drainEvents();
    open();

    // The flow asks twice, first with the action sheet and then with one confirmation; the sub
    // types add no question of their own.
    QCoro::Task<> acting = page->onTopTypeAction(BillTypeManager::instance().typeOfTid(3));
    answerSheet(QStringLiteral("停用"));
    answerAlert(true);
    awaitTask(std::move(acting));
    drainEvents();
    EXPECT_EQ(storedDel(3), 2);
    EXPECT_TRUE(
        pageIntegers(QStringLiteral("SELECT tid FROM bill_type WHERE fatherTid = 3 AND del IS NULL")).isEmpty());
    EXPECT_EQ(page->topCard(3), nullptr);
    EXPECT_NE(page->disabledLink(), nullptr);
    // One toast in all, although two books were changed.
    EXPECT_EQ(toasts.messages.count(QStringLiteral("已自动取消关联的账本分类")), 1);
    // Both "3,7" and "7,3" have to end as "7", with no comma left over. Books with NULL types are
    // skipped.
    for (const SqlRow &row : pageSql().rawQuery(QStringLiteral("SELECT types FROM bill_book WHERE types IS NOT NULL")))
        EXPECT_EQ(row.text(QStringLiteral("types")), QStringLiteral("7"));
}

TEST_F(BillTypeManagerPageTest, ALevelChangeIsRefusedForATypeWithOnlyDisabledSubTypes)
{
    // 2001 has one sub type, disabled.
    pageSql().execute(
        QStringLiteral("INSERT INTO bill_type (tid, name, icon, income, count) VALUES (2001, 'A', 'qita', 2, 0)"));
    pageSql().execute(QStringLiteral(
        "INSERT INTO bill_type (tid, fatherTid, name, icon, income, del) VALUES (2002, 2001, 'B', 'qita', 2, 2)"));
    // typeOfTid answers from the cache, which does not know the rows inserted by SQL until it is
    // reloaded.
    BillTypeManager::instance().reload();
    open();
    QCoro::Task<> acting = page->onTopTypeAction(BillTypeManager::instance().typeOfTid(2001));
    answerSheet(QStringLiteral("改为二级分类"));
    awaitTask(std::move(acting));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("此分类下已存在二级分类（含已停用），不能直接变更为二级分类")));
    // -1 is how pageIntegers gives a NULL: the type is still without a parent.
    EXPECT_EQ(pageIntegers(QStringLiteral("SELECT fatherTid FROM bill_type WHERE tid = 2001")), QList<qint64> {-1});
}

TEST_F(BillTypeManagerPageTest, DeletingATypeWithBillsGoesThroughTheTransferDialog)
{
    open();
    const qint64 sub = subsOf(3).first();
    // One bill on the sub type is enough to send the deletion through the transfer dialog. Its rid
    // is kept to find the same bill after the transfer.
    BillBean bill;
    bill.tid = sub;
    bill.bid = 1;
    const qint64 rid = saveBill(bill);
    const BillTypeBean type = BillTypeManager::instance().typeOfTid(sub);

    // Cancelled: the type and its bill stay.
    QCoro::Task<bool> first = actionBillTypeDelete(page, type);
    auto *dialog = window.settledView<BillTypeBillsMoveDialog>();
    ASSERT_NE(dialog, nullptr);
    clickCentre(dialog->cancelButton());
    // The task's result tells whether the type was deleted: false after a cancel, true after the
    // transfer below.
    EXPECT_FALSE(awaitTask(std::move(first)));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));
    EXPECT_TRUE(typeStored(sub));

    QCoro::Task<bool> second = actionBillTypeDelete(page, type);
    dialog = window.settledView<BillTypeBillsMoveDialog>();
    ASSERT_NE(dialog, nullptr);
    // Confirming without a target gives a toast and leaves the dialog open, so the same task goes
    // on to the real transfer.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("请选择转入分类")));
    EXPECT_EQ(window.top()->content(), dialog) << "the dialog stays";

    // The type sheet offers neither the deleted type nor, in its parent's
    // bubble, the deleted sub type.
    QTest::mouseClick(dialog->targetArea(), Qt::LeftButton);
    auto *sheet = window.settledView<BillTypeChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->options().excludedTid, sub);
    const QList<BillTypeBean> tops = sheet->topGrid()->types();
    // Looks for the first top type other than 3, the parent of the deleted type, while checking
    // that the deleted type is in no entry. -1 means none was found.
    int target = -1;
    for (int index = 0; index < tops.size(); ++index) {
        EXPECT_NE(tops.at(index).tid, sub);
        if (target < 0 && tops.at(index).tid != 3)
            target = index;
    }
    ASSERT_GE(target, 0);
    const qint64 targetTid = *tops.at(target).tid;
    sheet->topGrid()->pick(target);
    // The first pick may leave the sheet open; picking the same entry again then chooses the top
    // type itself.
    if (window.top() && window.top()->content() == sheet)
        sheet->topGrid()->pick(target);
    // The sheet's answer reaches the dialog through the event loop, so the target is waited for
    // before confirming.
    processEventsUntil([&] { return dialog->target().get().has_value(); });
    ASSERT_EQ(dialog->target().get()->tid, targetTid);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(awaitTask(std::move(second)));
    EXPECT_FALSE(typeStored(sub));
    // The bill keeps its rid and has the new type: it was moved, not deleted and saved again.
    EXPECT_EQ(pageIntegers(QStringLiteral("SELECT tid FROM bill_record WHERE rid = ?1"), {rid}),
              QList<qint64> {targetTid});
    EXPECT_TRUE(typeStored(3)) << "the parent is untouched";
}

TEST_F(BillTypeManagerPageTest, BatchSelectionAndItsRefusals)
{
    open();
    page->enterBatchMode();
    EXPECT_EQ(page->batchTitle()->text(), QStringLiteral("未选择"));
    const BillTypeBean dining = BillTypeManager::instance().typeOfTid(3);
    page->tapGroupBox(dining);
    // The group box takes the top type and its enabled sub types together: with four sub types,
    // five ids. A second tap clears the group again.
    const qsizetype group = subsOf(3).size() + 1;
    EXPECT_EQ(page->selection().tids.size(), group);
    EXPECT_EQ(page->batchTitle()->text(), QStringLiteral("已选择（%1）").arg(group));
    page->tapGroupBox(dining);
    EXPECT_TRUE(page->selection().tids.isEmpty());

    // Deleting needs a selection, then refuses types with bills.
    awaitTask(page->batchDelete());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("请先选择要删除的分类")));
    BillBean bill;
    bill.tid = 3;
    bill.bid = 1;
    saveBill(bill);
    page->tapTopInBatch(dining);
    awaitTask(page->batchDelete());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("选择的分类中有账单，请先迁移账单后再删除")));
    EXPECT_TRUE(typeStored(3));

    // Disabling the top type disables its sub types too; the mode stays.
    QCoro::Task<> disabling = page->batchDisable();
    // The confirmation is followed by a tip dialog, and the task ends after both have been
    // answered.
    answerAlert(true);
    auto *tip = window.settledView<TipDialogView>();
    ASSERT_NE(tip, nullptr);
    clickCentre(tip->okButton());
    awaitTask(std::move(disabling));
    drainEvents();
    EXPECT_EQ(storedDel(3), 2);
    EXPECT_TRUE(
        pageIntegers(QStringLiteral("SELECT tid FROM bill_type WHERE fatherTid = 3 AND del IS NULL")).isEmpty());
    EXPECT_TRUE(page->isBatchMode());
    EXPECT_TRUE(page->selection().tids.isEmpty());

    page->tapSelectAll();
    // multiTypes is read after the disabling, so "all" means the types still listed.
    EXPECT_TRUE(page->selection().allSelected(page->multiTypes()));
    page->leaveBatchMode();
    EXPECT_FALSE(page->isBatchMode());
    EXPECT_TRUE(page->selection().tids.isEmpty());
}

TEST_F(BillTypeManagerPageTest, TheTourGoesAtTheFirstClickOrKeyAndTheClickReachesThePage)
{
    KeyValueStore::instance().remove(QString::fromLatin1(BillTypeManagerPage::kIntroKey));
    // Has to exist before the page opens, so that the tour's delay runs on the manual clock.
    ScopedManualTimers timers;
    open();
    timers.advance(BillTypeManagerPage::kIntroDelayMs);
    drainEvents();
    ASSERT_EQ(page->tourText(), QStringLiteral("点击可以添加一级分类"));
    const qint64 side = page->side();

    // A click on the other side of the side switch, away from the bubble, as
    // the window delivers it: the bubble goes and the switch still turns.
    QWidget *sides = page->sideSwitch();
    QWidget *root = sides->window();
    // Three quarters of the width is the middle of the second segment, the side not shown now.
    const QPoint other(sides->width() * 3 / 4, sides->height() / 2);
    // The click is given to the native window and not to the switch, so it takes the way of a real
    // click through whatever lies over the page. Sent to the switch directly, it would not show
    // whether the bubble swallows it.
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, sides->mapTo(root, other));
    drainEvents();
    EXPECT_NE(page->side(), side) << "the click was swallowed";
    // The next bubble opens once this one has faded out.
    EXPECT_TRUE(processEventsUntil([this] { return page->tourText() == QStringLiteral("点击这里批量编辑分类"); }));

    // Any key takes the next bubble away, and goes no further.
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_A);
    EXPECT_TRUE(processEventsUntil(
        [this] { return page->tourText() == QStringLiteral("点击这里将分类与账本进行关联，实现账本分类独立效果"); }));
}

TEST_F(BillTypeManagerPageTest, TheTourRunsOnceThroughItsThreeBubbles)
{
    KeyValueStore::instance().remove(QString::fromLatin1(BillTypeManagerPage::kIntroKey));
    ScopedManualTimers timers;
    open();
    // One millisecond short of the delay there is no bubble; the next millisecond brings it.
    timers.advance(BillTypeManagerPage::kIntroDelayMs - 1);
    drainEvents();
    EXPECT_TRUE(page->tourText().isEmpty()) << "a second after the page first shows";
    timers.advance(1);
    drainEvents();
    EXPECT_EQ(page->tourText(), QStringLiteral("点击可以添加一级分类"));
    page->advanceTour();
    drainEvents();
    EXPECT_EQ(page->tourText(), QStringLiteral("点击这里批量编辑分类"));
    page->advanceTour();
    drainEvents();
    EXPECT_EQ(page->tourText(), QStringLiteral("点击这里将分类与账本进行关联，实现账本分类独立效果"));
    page->advanceTour();
    drainEvents();
    EXPECT_TRUE(page->tourText().isEmpty());
    // The finished tour stores false under its key. hasData is checked too, since a plain false
    // could also come from a key that was not written.
    EXPECT_TRUE(KeyValueStore::instance().hasData(QString::fromLatin1(BillTypeManagerPage::kIntroKey)));
    EXPECT_FALSE(KeyValueStore::instance().readBool(QString::fromLatin1(BillTypeManagerPage::kIntroKey)));
}
