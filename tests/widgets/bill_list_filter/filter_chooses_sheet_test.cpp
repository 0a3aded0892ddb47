// The filter choice sheets by mouse and keyboard: the ticks in the order
// given and made, ticks the list hides kept and returned, the reset, the
// dialog's Escape and its empty confirm, the account without a known group,
// and the bill-type grid with its sub-type panel and its three taps.
#include "widgets/bill_list_filter/filter_bill_type_choose_sheet.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"

#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

using DictionaryBuilders::makeType;

// The id doubles as the sort value, so accounts of one group are listed by id. ctid names the
// group, with 0 for none.
CashBean filterSheetCash(qint64 cid, const QString &name, qint64 ctid)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = name;
    cash.ctid = ctid;
    cash.sort = cid;
    return cash;
}

// Clicks the centre of the entry in viewport coordinates. The assertion leaves this helper alone,
// not the calling test, so a hidden id is reported here and the test goes on without the click.
void clickFilterChoice(FilterChoiceView *view, qint64 id)
{
    const std::optional<QRectF> rect = view->itemRect(id);
    ASSERT_TRUE(rect) << "not shown: " << id;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect->center().toPoint());
}

// Gives the sheets three accounts: one in a known group, one without a group and one whose group
// 42 does not exist.
class FilterChooseSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CashGroupBean bank;
        bank.cgid = 1;
        bank.name = QStringLiteral("银行卡");
        // Sorted with "默认分组" (0): equal values keep the groups first.
        bank.sort = 0;
        CashManager::instance().setCashGroups({bank});
        // 旧卡 names a group that is gone.
        CashManager::instance().setCashes({filterSheetCash(5, QStringLiteral("工商银行"), 1),
                                           filterSheetCash(6, QStringLiteral("现金"), 0),
                                           filterSheetCash(7, QStringLiteral("旧卡"), 42)});
    }

    // The sheet is a child of the window but owned by the returned pointer. A test's local pointer
    // goes before the fixture's window, and a deleted QWidget leaves its parent's children, so it
    // is not deleted twice.
    std::unique_ptr<FilterCashChooseSheet> embedded(const QList<qint64> &selected, const QString &search = {})
    {
        auto sheet = std::make_unique<FilterCashChooseSheet>(selected, search);
        // Qt::Widget makes the sheet a plain child instead of a window of its own. Changing the
        // parent also hides a widget, so it has to be shown afterwards.
        sheet->setParent(window.get(), Qt::Widget);
        sheet->resize(400, 420);
        // The sheet class has its own static show, which opens the dialog and hides the inherited
        // one by name, hence the qualified call.
        sheet->QWidget::show();
        // Lets pending layout and show events run before a test asks for item positions.
        QApplication::processEvents();
        return sheet;
    }

    DialogTestWindow window;
};

TEST_F(FilterChooseSheetTest, AccountsAreGroupedAndAnUnknownGroupFallsToTheDefaultOne)
{
    auto sheet = embedded({});
    const QList<FilterChoiceSection> &sections = sheet->choiceView()->sections();
    // Stops the test here if a section is missing, since the lines below index both.
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(0).title, QStringLiteral("银行卡"));
    QList<qint64> fallback;
    for (const FilterChoiceItem &item : sections.at(1).items)
        fallback.append(item.id);
    // "无账户" first, then the accounts without a group or with a lost one.
    EXPECT_EQ(fallback, (QList<qint64> {0, 6, 7}));
}

TEST_F(FilterChooseSheetTest, TicksKeepTheirOrderAndHiddenTicksAreReturnedAndReset)
{
    // 99 is an account that no longer exists; the search hides 现金.
    auto sheet = embedded({99, 5}, QStringLiteral("  银行 "));
    // The search is trimmed to 银行, which leaves 工商银行 as the one entry shown.
    EXPECT_EQ(sheet->choiceView()->shownIds(), (QList<qint64> {5}));
    // 5 came in ticked, so this click unticks it and leaves 99 alone in the selection.
    clickFilterChoice(sheet->choiceView(), 5);
    sheet->setSearchText(QString());
    clickFilterChoice(sheet->choiceView(), 6);
    clickFilterChoice(sheet->choiceView(), 5);
    clickFilterChoice(sheet->choiceView(), 0);
    // 99 keeps its first place although it was not shown. 5 was ticked again after 6, so it now
    // stands behind 6 and does not return to its old place.
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {99, 6, 5, 0}));
    sheet->setSearchText(QStringLiteral("现金"));
    // Clearing is done while the search shows 现金 alone, so the hidden ticks 99, 5 and 0 must go
    // too.
    sheet->clearSelected();
    sheet->setSearchText(QString());
    EXPECT_TRUE(sheet->selectedValues().isEmpty());
}

TEST_F(FilterChooseSheetTest, EntriesNameThemselvesAndATickRepaintsThemWithoutANewList)
{
    auto sheet = embedded({6});
    FilterChoiceView *view = sheet->choiceView();
    // This is the row order for the rest of the test: row 0 is the bank account, and rows 1 to 3
    // are the default group, with id 0 at its head.
    ASSERT_EQ(view->shownIds(), (QList<qint64> {5, 0, 6, 7}));
    // Qt keeps the interface in its accessibility cache, so the test does not delete it.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 4);
    // The name of entry 0 and the second title are read from the view's own sections, so the check
    // is that the accessible text agrees with what the view lists.
    const struct
    {
        QString name;
        QString section;
        bool checked;
    } rows[] = {{QStringLiteral("工商银行"), QStringLiteral("银行卡"), false},
                {view->sections().at(1).items.at(0).name, view->sections().at(1).title, false},
                {QStringLiteral("现金"), view->sections().at(1).title, true},
                {QStringLiteral("旧卡"), view->sections().at(1).title, false}};
    for (int row = 0; row < 4; ++row) {
        ASSERT_NE(face->child(row), nullptr);
        EXPECT_EQ(face->child(row)->text(QAccessible::Name), rows[row].name);
        EXPECT_EQ(face->child(row)->text(QAccessible::Description), rows[row].section);
        EXPECT_EQ(face->child(row)->state().checked, rows[row].checked) << row;
    }

    // The pointer marks the box under it alone.
    const QImage plain = view->grab().toImage();
    QTest::mouseMove(view->viewport(), view->itemRect(7)->center().toPoint());
    // The move has to be delivered before the hovered row is read and the picture taken.
    drainEvents();
    EXPECT_EQ(view->hoveredRow(), 3);
    const QImage hovered = view->grab().toImage();
    // Widened to whole pixels, so that a box with fractional edges is compared in full.
    const QRect box = view->itemRect(7)->toAlignedRect();
    const QRect other = view->itemRect(6)->toAlignedRect();
    EXPECT_NE(hovered.copy(box), plain.copy(box));
    EXPECT_EQ(hovered.copy(other), plain.copy(other));

    // A click ticks the entry under it; the rows stay and only the ticks
    // change.
    QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
    // The spies start after the list is built and shown, so they count just what the click below
    // causes.
    QSignalSpy changes(view->model(), &QAbstractItemModel::dataChanged);
    clickFilterChoice(view, 7);
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {6, 7}));
    // A model reset would invalidate the indexes that the view and the accessible entries rely on,
    // so a tick must arrive as a data change.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changes.count(), 1);
    // The interface fetched before the click is asked again, which shows that it follows the tick
    // without being looked up anew.
    EXPECT_TRUE(face->child(3)->state().checked);
}

TEST_F(FilterChooseSheetTest, TheKeyboardTicksTheFocusedEntry)
{
    auto sheet = embedded({});
    sheet->choiceView()->setFocus(Qt::TabFocusReason);
    // Focus starts on the first entry, 5, and Right crosses into the next section to entry 0,
    // which Space ticks.
    QTest::keyClick(sheet->choiceView(), Qt::Key_Right);
    QTest::keyClick(sheet->choiceView(), Qt::Key_Space);
    // End goes to the last entry, 7, and Return ticks it just as Space does, so the result is 0,
    // 7.
    QTest::keyClick(sheet->choiceView(), Qt::Key_End);
    QTest::keyClick(sheet->choiceView(), Qt::Key_Return);
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {0, 7}));
}

TEST_F(FilterChooseSheetTest, TheDialogGivesNoneOnEscapeAndAnEmptyListOnAnEmptyConfirm)
{
    {
        // The task is kept and awaited after the key press. Awaiting it at once would wait for a
        // dialog that nothing closes.
        QCoro::Task<std::optional<QList<qint64>>> shown = FilterTagChooseSheet::show(window.get());
        ASSERT_NE(window.settledTop(), nullptr);
        window.pressEscape();
        // No value means the choice was dismissed, which a caller must keep apart from a confirmed
        // empty list.
        EXPECT_FALSE(awaitTask(std::move(shown)).has_value());
        // The first dialog has to be gone before the next block, or settledTop could find the old
        // route there.
        window.waitUntilClear();
    }
    {
        // Opens with one tick, so the empty result below comes from the reset and not from an
        // empty start.
        QCoro::Task<std::optional<QList<qint64>>> shown = FilterCashChooseSheet::show(window.get(), QList<qint64> {6});
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        clickCentre(route->findChild<QWidget *>(QStringLiteral("FilterResetControl")));
        clickCentre(route->findChild<QWidget *>(QStringLiteral("FilterChooseConfirm")));
        const std::optional<QList<qint64>> result = awaitTask(std::move(shown));
        // Checked before the list is read, because an empty optional must not be dereferenced.
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isEmpty());
        window.waitUntilClear();
    }
}

TEST_F(FilterChooseSheetTest, SearchMatchesTrimmedTextInAnyCase)
{
    EXPECT_TRUE(filterNameMatchesSearch(QStringLiteral("Taxi Company"), QStringLiteral("  tAXI ")));
    // A search of blanks is empty once trimmed and matches any name, so typing spaces hides
    // nothing.
    EXPECT_TRUE(filterNameMatchesSearch(QStringLiteral("无"), QStringLiteral("   ")));
    EXPECT_FALSE(filterNameMatchesSearch(QStringLiteral("Bus"), QStringLiteral("taxi")));
}

// ---- the bill-type sheet ----

class FilterBillTypeChooseSheetTest : public ::testing::Test
{
protected:
    // The expense card gets one parent with two sub-types and one without; the income card gets a
    // single type. The tap and key tests depend on this order.
    void SetUp() override
    {
        const auto named = [](BillTypeBean type, const QString &name) {
            type.name = name;
            return type;
        };
        BillTypeManager::instance().setTypesForTest(
            {named(makeType(10, 2, 0), QStringLiteral("餐饮")), named(makeType(11, 2, 1, 10), QStringLiteral("午餐")),
             named(makeType(12, 2, 2, 10), QStringLiteral("晚餐")), named(makeType(20, 2, 3), QStringLiteral("交通")),
             named(makeType(40, 1, 4), QStringLiteral("工资"))});
        BillBookBean personal;
        personal.bid = 1;
        personal.name = QStringLiteral("日常");
        BookManager::instance().setBookListForTest({personal});
    }

    // No ticks are passed, so a test starts from an empty selection. Ownership is as in the
    // account fixture: the test's pointer deletes the sheet before the window goes.
    std::unique_ptr<FilterBillTypeChooseSheet> embedded(const QString &search = {})
    {
        auto sheet = std::make_unique<FilterBillTypeChooseSheet>(std::nullopt, std::nullopt, nullptr, nullptr, search);
        sheet->setParent(window.get(), Qt::Widget);
        sheet->resize(400, 500);
        sheet->QWidget::show();
        QApplication::processEvents();
        return sheet;
    }

    // A parent's tid can have two cells, its own on the card and its entry in the open panel;
    // parentCell tells which is meant. Sub-types are reached with false, and only while the panel
    // that holds them is open.
    void tapParent(FilterBillTypeChooseSheet &sheet, qint64 tid, bool parentCell = true)
    {
        const std::optional<QRectF> rect = sheet.gridView()->cellRect(tid, parentCell);
        ASSERT_TRUE(rect) << tid;
        QTest::mouseClick(sheet.gridView()->viewport(), Qt::LeftButton, {}, rect->center().toPoint());
    }

    DialogTestWindow window;
};

TEST_F(FilterBillTypeChooseSheetTest, GridColumnsFollowTheWidth)
{
    struct Case
    {
        double width;
        int columns;
        int cell;
    };
    // 352 holds 7 whole cells of 50 with 2 left over. At 200 there would be just 4, but the grid
    // keeps 5 columns and narrows them to 200 / 5 = 40.
    for (const Case &c : {Case {200, 5, 40}, Case {352, 7, 50}, Case {400, 8, 50}, Case {700, 14, 50}}) {
        const FilterTypeGridMetrics metrics = FilterBillTypeChooseSheet::gridMetrics(c.width);
        EXPECT_EQ(metrics.columns, c.columns) << c.width;
        EXPECT_EQ(metrics.cellWidth, c.cell) << c.width;
    }
}

TEST_F(FilterBillTypeChooseSheetTest, ThePanelStaysInsideItsLineAndPointsAtItsParent)
{
    struct Case
    {
        double width;
        // The centre of the parent cell, measured from the left edge of the line.
        double arrowX;
        int items;
        int left;
        int rightInset;
        // Measured from the panel's own left edge, so left plus arrow gives arrowX back: 248 + 77
        // = 325.
        double arrow;
    };
    const QList<Case> cases {
        // Two items under the first cell: moved to the left edge.
        {200, 20, 2, 0, 96, 20},
        // Under the last cell of 352: ends at the right edge.
        {352, 325, 2, 248, 0, 77},
        // In the middle: centred on the cell.
        {400, 175, 2, 123, 173, 52},
        // As many items as a line holds: the full line, the rest split.
        {400, 25, 8, 16, 16, 9},
        {700, 325, 20, 12, 12, 313},
    };
    for (const Case &c : cases) {
        // Two items make a panel 104 wide. Centred on 175 it starts at 175 - 52 = 123 and leaves
        // 400 - 123 - 104 = 173. Centred on 20 it would start at -32, so it is held at 0; on 325
        // it would start at 273, so it is held at 352 - 104 = 248.
        const FilterSubPanelGeometry g = FilterBillTypeChooseSheet::subPanelGeometry(c.width, c.arrowX, c.items);
        EXPECT_EQ(g.left, c.left) << c.width << " " << c.items;
        EXPECT_EQ(g.rightInset, c.rightInset) << c.width << " " << c.items;
        EXPECT_DOUBLE_EQ(g.arrowOffset, c.arrow) << c.width << " " << c.items;
        // The tip is over the parent's centre.
        EXPECT_NEAR(g.left + g.arrowOffset, c.arrowX, 1.0);
    }
}

TEST_F(FilterBillTypeChooseSheetTest, TheThreeTapsOnAParentWithSubTypes)
{
    auto sheet = embedded();
    tapParent(*sheet, 10);
    // The first tap opens the panel and ticks nothing, so a look at the sub-types does not change
    // the filter.
    EXPECT_EQ(sheet->expandedParent(), 10);
    EXPECT_TRUE(sheet->selectedValues().isEmpty());
    EXPECT_FALSE(sheet->gridView()->panelRect().isEmpty());
    tapParent(*sheet, 10);
    // The second tap takes the whole family, the parent first and then its sub-types in list
    // order.
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {10, 11, 12}));
    tapParent(*sheet, 10);
    // With the whole family ticked, the third tap unticks it. The panel stays open, which the
    // click on 12 below needs.
    EXPECT_TRUE(sheet->selectedValues().isEmpty());
    // With some ticked the second tap ticks the rest, after them.
    tapParent(*sheet, 12, false);
    tapParent(*sheet, 10);
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {12, 10, 11}));
    // Clearing the ticks leaves the panel open as well, so the parent's own entry can be clicked
    // next.
    sheet->clearSelected();
    // The parent's own item in the panel ticks the parent alone.
    tapParent(*sheet, 10, false);
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {10}));
    // A parent without sub-types toggles at once.
    tapParent(*sheet, 20);
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {10, 20}));
}

TEST_F(FilterBillTypeChooseSheetTest, ASearchForASubTypeKeepsItsParent)
{
    auto sheet = embedded(QStringLiteral("午"));
    const QList<BillTypeBean> shown = sheet->cardTypes(2);
    QList<qint64> tids;
    for (const BillTypeBean &type : shown)
        tids.append(type.tid.value_or(0));
    // 餐饮 does not contain the searched text but stays as the way to 午餐; 晚餐 is dropped because
    // neither it nor its parent matches.
    EXPECT_EQ(tids, (QList<qint64> {10, 11}));
    tapParent(*sheet, 10);
    EXPECT_TRUE(sheet->gridView()->cellRect(11, false).has_value());
    // The panel is filtered like the card, so a sub-type that does not match has no cell even
    // while its parent is open.
    EXPECT_FALSE(sheet->gridView()->cellRect(12, false).has_value());
    // Ticks the search hides stay and are returned.
    sheet->setSearchText(QStringLiteral("工资"));
    // 工资 is an income type, so the expense card has nothing left to show.
    EXPECT_TRUE(sheet->cardTypes(2).isEmpty());
}

TEST_F(FilterBillTypeChooseSheetTest, TheKeysWalkTheCardsAndThePanelAndTabLeaves)
{
    auto sheet = embedded();
    // Gives Tab a widget to move on to at the end of the test. The window owns it.
    auto *after = new QLineEdit(window.get());
    after->show();
    window.get()->activateWindow();
    // A widget has keyboard focus only in an active window, and activation may come late, so the
    // test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    FilterBillTypeGridView *grid = sheet->gridView();
    // Looks the cell up on each call, since opening a panel adds cells and shifts the rows. It
    // gives -1 without a current cell, apart from the 0 for a cell without a tid.
    const auto currentTid = [grid] {
        const int row = grid->currentRow();
        return row >= 0 ? grid->cells().at(row).type.tid.value_or(0) : -1;
    };
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(currentTid(), 10) << "Tab lands on the first cell";
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(currentTid(), 40) << "the income card's last cell";
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(currentTid(), 10);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(currentTid(), 20);
    QTest::keyClick(grid, Qt::Key_Space);
    // 交通 has no sub-types, so Space ticks it at once and opens no panel.
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {20}));
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(sheet->expandedParent(), 10) << "Enter opens the parent's panel";
    EXPECT_EQ(currentTid(), 10) << "the keyboard stays on the parent";
    // Down goes into the panel under the row, Right along it.
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_GE(grid->currentRow(), 0);
    // The tid cannot show the move, because the parent's cell and the panel's first entry both
    // have 10; isParent tells them apart.
    EXPECT_FALSE(grid->cells().at(grid->currentRow()).isParent);
    QTest::keyClick(grid, Qt::Key_Right);
    // One step right of the parent's own entry is the first sub-type.
    EXPECT_EQ(currentTid(), 11);
    // This is the keypad's Enter, a different key code from the Return used above, and it has to
    // tick as well.
    QTest::keyClick(grid, Qt::Key_Enter);
    EXPECT_EQ(sheet->selectedValues(), (QList<qint64> {20, 11}));
    QTest::keyClick(grid, Qt::Key_Tab);
    // The arrows move inside the grid, while Tab leaves it from within the open panel too.
    EXPECT_FALSE(grid->hasFocus());
}

TEST_F(FilterBillTypeChooseSheetTest, CellsNameThemselvesAndATickPatchesItsCellsWithoutANewList)
{
    auto sheet = embedded();
    // The panel is opened first, so that its entries are part of the list checked below.
    tapParent(*sheet, 10);
    FilterBillTypeGridView *grid = sheet->gridView();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(face, nullptr);
    // Per card its parents, then the open panel's entries (the parent
    // itself first), each described by its card or its parent.
    const struct
    {
        QString name;
        QString description;
    } rows[] = {{QStringLiteral("餐饮"), QStringLiteral("支出")}, {QStringLiteral("交通"), QStringLiteral("支出")},
                {QStringLiteral("餐饮"), QStringLiteral("餐饮")}, {QStringLiteral("午餐"), QStringLiteral("餐饮")},
                {QStringLiteral("晚餐"), QStringLiteral("餐饮")}, {QStringLiteral("工资"), QStringLiteral("收入")}};
    // Two expense parents, three panel entries and one income parent make 6. The panel's rows come
    // before the income card, so 工资 is row 5.
    ASSERT_EQ(face->childCount(), 6);
    for (int row = 0; row < 6; ++row) {
        ASSERT_NE(face->child(row), nullptr);
        EXPECT_EQ(face->child(row)->text(QAccessible::Name), rows[row].name) << row;
        EXPECT_EQ(face->child(row)->text(QAccessible::Description), rows[row].description) << row;
        EXPECT_FALSE(face->child(row)->state().checked) << row;
    }

    // Ticking a sub-type changes its entry and its parent's count alone.
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(grid->model(), &QAbstractItemModel::dataChanged);
    const QImage before = grid->grab().toImage();
    tapParent(*sheet, 11, false);
    EXPECT_EQ(resets.count(), 0);
    QList<int> changed;
    // The first argument of dataChanged is the top-left index. Two separate signals are expected,
    // for row 0 with the count and row 3 with the tick; one signal spanning 0 to 3 would give a
    // single entry and fail.
    for (const QList<QVariant> &change : changes)
        changed.append(change.at(0).toModelIndex().row());
    EXPECT_EQ(changed, (QList<int> {0, 3}));
    EXPECT_TRUE(face->child(3)->state().checked);
    EXPECT_EQ(grid->cells().at(0).badge, 1);
    const QImage after = grid->grab().toImage();
    const QRect parent = grid->cells().at(0).rect.toAlignedRect();
    // 交通 lies next to the changed parent and serves as the control: its pixels must stay the same
    // through the tick and the hover.
    const QRect untouched = grid->cells().at(1).rect.toAlignedRect();
    EXPECT_NE(after.copy(parent), before.copy(parent)) << "the parent shows the count";
    EXPECT_EQ(after.copy(untouched), before.copy(untouched));

    // The pointer washes the cell under it alone.
    QTest::mouseMove(grid->viewport(), grid->cells().at(5).rect.center().toPoint());
    drainEvents();
    EXPECT_EQ(grid->hoveredRow(), 5);
    const QImage hovered = grid->grab().toImage();
    const QRect wage = grid->cells().at(5).rect.toAlignedRect();
    // Compared with the picture taken after the tick, so the difference comes from the pointer and
    // not from the new count.
    EXPECT_NE(hovered.copy(wage), after.copy(wage));
    EXPECT_EQ(hovered.copy(untouched), after.copy(untouched));
}

TEST_F(FilterBillTypeChooseSheetTest, TheDialogCountsTheTicks)
{
    QCoro::Task<std::optional<QList<qint64>>> shown
        = FilterBillTypeChooseSheet::show(window.get(), std::nullopt, QList<qint64> {20});
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    QWidget *countControl = route->findChild<QWidget *>(QStringLiteral("FilterTypeCountControl"));
    ASSERT_NE(countControl, nullptr);
    EXPECT_EQ(countControl->accessibleName(), QStringLiteral("已选 (1)"));
    // The sheet belongs to the route, so the pointer is used only while the dialog is open.
    auto *sheet = route->findChild<FilterBillTypeChooseSheet *>();
    ASSERT_NE(sheet, nullptr);
    // Changes the selection on the sheet itself, without a click, and the control's text must
    // follow.
    sheet->toggle(40);
    EXPECT_EQ(countControl->accessibleName(), QStringLiteral("已选 (2)"));
    // The count control also clears: a click on it takes both ticks away and brings the number to
    // 0.
    clickCentre(countControl);
    EXPECT_EQ(countControl->accessibleName(), QStringLiteral("已选 (0)"));
    window.pressEscape();
    // Escape gives no value even though the ticks were changed and cleared, so the caller does not
    // mistake it for an empty choice.
    EXPECT_FALSE(awaitTask(std::move(shown)).has_value());
    window.waitUntilClear();
}

} // namespace
