/*
 * Exercises the combo box in three stages: the arithmetic that places its list, the box and list
 * in a real window, and the painted result. The first tests call ComboBoxRoute directly with plain
 * numbers; the others go through the fixture, which makes a box, opens it and collects reported
 * values in changes. A choice closes the list at once but is reported only after events have run,
 * so tests process events before reading changes. The layer that holds the list can go away once
 * the list closes, so it is watched through a QPointer.
 */
#include "widgets/com_bo_box/zy_combo_box.h"

#include "support/dialog_test_window.h"
#include "support/widget_pixels.h"

#include "app/app_theme.h"
#include "widgets/dialogs/zy_popup_layer.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace {

// Each value equals its row's index, so a box with value 3 has row 3 selected, and a reported
// value names the row that was chosen.
QList<ZyComboBoxItem> numbered(int count)
{
    QList<ZyComboBoxItem> items;
    for (int index = 0; index < count; ++index)
        items.append({QStringLiteral("第%1项").arg(index), index});
    return items;
}

std::unique_ptr<ComboBoxRoute> routeOf(int count)
{
    return std::make_unique<ComboBoxRoute>(numbered(count), QRectF(), std::nullopt, DialogTextStyle {}, false);
}

struct LimitsCase
{
    const char *name;
    int items;
    double availableHeight;
    QRectF button;
    std::optional<int> index;
    MenuLimits expected;
};

// Rows are 38 high under an inset of 6, and centring a row on a 32-high box puts it 3 above the
// box: 200 - (6 + 2 * 38) - 3 = 115. Five rows make 196, so near the bottom the list starts at 600
// - 38 - 196 = 366. Thirty rows are cut to 524 and scrolled until the row's top meets the box's: 6
// + 766 - 492 = 280 for row 20. The scroll stops at 6 + 30 * 38 - 524 = 622.
const LimitsCase kLimits[] = {
    {"first entry selected, 32-high box: box top - 6 - 3", 5, 600, {100, 200, 100, 32}, 0, {191, 0}},
    {"no entry selected counts as the first", 5, 600, {100, 200, 100, 32}, std::nullopt, {191, 0}},
    {"third entry selected: centred on the box", 5, 600, {100, 200, 100, 32}, 2, {115, 0}},
    {"near the top: starts at 6", 5, 600, {100, 20, 100, 32}, 2, {6, 0}},
    {"the box itself above 6: starts at the box", 5, 600, {100, 2, 100, 32}, 1, {2, 0}},
    {"near the bottom: ends 38 above it", 5, 600, {100, 500, 100, 32}, 0, {366, 0}},
    {"box lower than that: last row centred on the box", 5, 600, {100, 560, 100, 32}, 0, {399, 0}},
    {"box reaching past the area's bottom", 5, 600, {100, 590, 100, 32}, 0, {407, 0}},
    {"more than fit: limited, the selected row over the box", 30, 600, {100, 280, 100, 32}, 20, {6, 492}},
    {"more than fit: never scrolled below 0", 30, 600, {100, 280, 100, 32}, 0, {38, 0}},
    {"more than fit: never scrolled beyond the end", 30, 600, {100, 100, 100, 32}, 29, {6, 622}},
};

TEST(ComboBoxRoute, MenuLimitsPutTheSelectedRowOverTheBoxWithinTheArea)
{
    for (const LimitsCase &test : kLimits) {
        SCOPED_TRACE(test.name);
        const auto route = routeOf(test.items);
        const MenuLimits limits = route->getMenuLimits(test.button, test.availableHeight, test.index);
        EXPECT_DOUBLE_EQ(limits.top, test.expected.top);
        EXPECT_DOUBLE_EQ(limits.scrollOffset, test.expected.scrollOffset);
        const double height = route->menuHeight(test.availableHeight);
        EXPECT_LE(height, test.availableHeight - ZyComboBox::kHeightReserve);
        // The top may lie above 6 only when the box itself does, as in the case with the box at 2.
        EXPECT_GE(limits.top, std::min(test.button.top(), ZyComboBox::kMinTop));
        // The offset of the row after the last is the full content height, so this difference is
        // the furthest the list can scroll, and 0 when everything fits.
        EXPECT_LE(limits.scrollOffset, route->getItemOffset(test.items) - height);
    }
}

TEST(ComboBoxRoute, ItemOffsetsCountTheTopInsetAndTheRowsBefore)
{
    const auto route = routeOf(5);
    EXPECT_DOUBLE_EQ(route->getItemOffset(std::nullopt), 6);
    EXPECT_DOUBLE_EQ(route->getItemOffset(-1), 6);
    EXPECT_DOUBLE_EQ(route->getItemOffset(0), 6);
    EXPECT_DOUBLE_EQ(route->getItemOffset(3), 6 + 3 * 38);
    EXPECT_DOUBLE_EQ(route->getItemOffset(5), 6 + 5 * 38);
    EXPECT_DOUBLE_EQ(routeOf(0)->getItemOffset(3), 6);
    EXPECT_EQ(route->itemHeights(), QList<double>(5, 38));
    EXPECT_DOUBLE_EQ(route->menuHeight(600), 6 + 5 * 38);
    EXPECT_DOUBLE_EQ(routeOf(30)->menuHeight(600), 524);
    // A window too low for a list gives one of no height.
    EXPECT_DOUBLE_EQ(routeOf(3)->menuHeight(40), 0);
    // An area of 600 allows 524, or 76 less. The same reserve would turn 40 into -36, so the
    // height is held at 0, and the scroll offset must not go negative either.
    EXPECT_GE(routeOf(3)->getMenuLimits({10, 10, 100, 32}, 40, 0).scrollOffset, 0);
}

class ZyComboBoxTest : public ::testing::Test
{
protected:
    ZyComboBox *box(QList<ZyComboBoxItem> items, QVariant value, QPoint place = {100, 200})
    {
        ZyComboBox::Options options;
        options.items = std::move(items);
        options.value = std::move(value);
        options.onChanged = [this](const QVariant &chosen) { changes.append(chosen); };
        auto *made = new ZyComboBox(options, window.get());
        made->move(place);
        made->resize(made->sizeHint());
        made->show();
        return made;
    }

    // Opens the list with the mouse and waits until its opening motion is over, so callers see the
    // final geometry. Returns null when no popup came up, which callers have to check before using
    // the menu.
    ComboBoxMenu *openedBy(ZyComboBox *combo) const
    {
        QTest::mouseClick(combo, Qt::LeftButton);
        ComboBoxRoute *route = combo->popup();
        if (!route)
            return nullptr;
        processEventsUntil([route] { return route->layer()->isSettled(); });
        return route->menu();
    }

    QWidget *focused() const { return QApplication::focusWidget(); }

    DialogTestWindow window {QSize(800, 600)};
    QVariantList changes;
};

TEST_F(ZyComboBoxTest, TheBoxShowsTheSelectedEntryAndItsChevronInTheStatesColours)
{
    ZyComboBox *combo = box(numbered(5), 3);
    EXPECT_EQ(combo->selectedIndex(), std::optional<int>(3));
    EXPECT_EQ(combo->height(), 32);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    const DesktopThemeData theme = AppTheme::instance().desktopThemeData();
    EXPECT_EQ(combo->iconColor(), combo->textColor());
    EXPECT_EQ(combo->textColor(), theme.color(QStringLiteral("textPrimary")));
    combo->showPressedForPreview();
    EXPECT_EQ(combo->textColor(), theme.color(QStringLiteral("textSecondary")));

    // A value that matches nothing shows no entry; no entries disable it.
    combo->setValue(42);
    EXPECT_EQ(combo->selectedIndex(), std::nullopt);
    combo->setItems({});
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(combo->iconColor(), theme.color(QStringLiteral("textDisabled")));
    combo->openPopup();
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_EQ(combo->popup(), nullptr);
    combo->setItems(numbered(2));
    combo->setValue(1);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->selectedIndex(), std::optional<int>(1));
}

TEST_F(ZyComboBoxTest, TheListOpensWithTheSelectedEntryOverTheBoxAndReportsTheChosenEntryAfterwards)
{
    ZyComboBox *combo = box(numbered(5), 2);
    ComboBoxMenu *menu = openedBy(combo);
    ASSERT_NE(menu, nullptr);
    const QRectF list = menu->listRect();
    EXPECT_EQ(list, QRectF(100, 200 - 82 - 3, combo->width(), 6 + 5 * 38));
    ASSERT_EQ(menu->rows().size(), 5);
    // The selected row has the keyboard, without the keyboard's wash.
    EXPECT_EQ(focused(), menu->rows().at(2));
    EXPECT_FALSE(static_cast<ZyTapSurface *>(menu->rows().at(2))->showsFocus());
    EXPECT_DOUBLE_EQ(menu->fade(), 1);
    EXPECT_DOUBLE_EQ(menu->growth(), 1);

    QTest::mouseClick(menu->rows().at(4), Qt::LeftButton);
    // The popup is gone as soon as the click returns, but the value comes later from the event
    // loop, so changes is still empty here.
    EXPECT_EQ(combo->popup(), nullptr);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(processEventsUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, QVariantList {4});
    // The box shows what the page sets, not what was chosen.
    EXPECT_EQ(combo->selectedIndex(), std::optional<int>(2));

    // The current entry chosen again is reported again.
    menu = openedBy(combo);
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->rows().at(2), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes.last(), QVariant(2));
}

TEST_F(ZyComboBoxTest, EscapeAClickBesideTheListOrClosePopupReportNothing)
{
    ZyComboBox *combo = box(numbered(5), 0);
    enum class Way { escape, beside, betweenRows, closePopup };
    for (const Way way : {Way::escape, Way::beside, Way::betweenRows, Way::closePopup}) {
        ComboBoxMenu *menu = openedBy(combo);
        ASSERT_NE(menu, nullptr);
        // The box forgets its popup on closing while the layer may live on for its closing motion,
        // so the layer is watched separately.
        QPointer<ZyPopupLayer> layer = combo->popup()->layer();
        switch (way) {
        case Way::escape:
            QTest::keyClick(focused(), Qt::Key_Escape);
            break;
        case Way::beside:
            QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(600, 500));
            break;
        case Way::betweenRows:
            // The list's top inset is part of the list: the list stays.
            QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(20, ComboBoxMenu::kShadowRoom + 2));
            // Two pixels below the list's top edge lies inside the 6-high inset, past the shadow
            // margin of the menu widget. The list is then closed by hand so the checks after the
            // switch hold for this way too.
            EXPECT_NE(combo->popup(), nullptr);
            combo->closePopup();
            break;
        case Way::closePopup:
            combo->closePopup();
            // Removed at once, without the closing motion.
            EXPECT_TRUE(!layer || layer->isHidden());
            break;
        }
        EXPECT_EQ(combo->popup(), nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return !layer; }));
    }
    // A report would arrive late, so pending events are run before changes is checked to be empty.
    drainEvents();
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(ZyComboBoxTest, AValueMatchingNothingOpensTheListOnItsFirstRowWithNoRowFocused)
{
    ZyComboBox *combo = box(numbered(4), QStringLiteral("none"));
    ComboBoxMenu *menu = openedBy(combo);
    ASSERT_NE(menu, nullptr);
    EXPECT_DOUBLE_EQ(menu->listRect().top(), 200 - 6 - 3);
    EXPECT_FALSE(menu->rows().contains(focused()));
    combo->closePopup();
}

TEST_F(ZyComboBoxTest, TheListFadesInThenGrowsFromTheSelectedRowsBandToItsFullHeight)
{
    ZyComboBox *combo = box(numbered(5), 3);
    // Clicked directly instead of through openedBy, which would wait until the motion under test
    // is over.
    QTest::mouseClick(combo, Qt::LeftButton);
    ComboBoxMenu *menu = combo->popup()->menu();
    ASSERT_NE(menu, nullptr);
    const double width = menu->listRect().width();
    const double selectedTop = 6 + 3 * 38;
    const double fullHeight = 6 + 5 * 38;
    EXPECT_EQ(menu->growthBox(0), QRectF(0, selectedTop, width, 38));
    EXPECT_EQ(menu->growthBox(1), QRectF(0, 0, width, fullHeight));
    // The two edges move independently: halfway the top is at 120 / 2 = 60 and the bottom at (158
    // + 196) / 2 = 177, a height of 117.
    EXPECT_EQ(menu->growthBox(0.5),
              QRectF(0, selectedTop / 2, width, (selectedTop + 38 + fullHeight) / 2 - selectedTop / 2));
    EXPECT_DOUBLE_EQ(menu->fade(), 0);
    EXPECT_DOUBLE_EQ(menu->growth(), 0);
    // It grows only once it has faded in.
    bool grewBeforeFadingIn = false;
    // Checked at each transition step, since a look at the end state alone would miss growth that
    // began too early. The menu is the context object, so the connection ends with it.
    QObject::connect(combo->popup()->layer(), &ZyPopupLayer::transitionChanged, menu,
                     [&] { grewBeforeFadingIn = grewBeforeFadingIn || (menu->growth() > 0 && menu->fade() < 1); });
    EXPECT_TRUE(processEventsUntil([&] { return combo->popup()->layer()->isSettled(); }));
    EXPECT_FALSE(grewBeforeFadingIn);
    EXPECT_DOUBLE_EQ(menu->fade(), 1);
    EXPECT_DOUBLE_EQ(menu->growth(), 1);
    // Closing, it fades out at full size.
    QPointer<ZyPopupLayer> layer = combo->popup()->layer();
    QTest::keyClick(focused(), Qt::Key_Escape);
    // Escape runs a closing motion, unlike closePopup(), so the layer must still exist here.
    ASSERT_TRUE(layer);
    // The layer is tested first because menu is a plain pointer that may no longer be valid once
    // the layer is gone.
    EXPECT_TRUE(processEventsUntil([&] { return !layer || menu->fade() < 1; }));
    if (layer) {
        EXPECT_DOUBLE_EQ(menu->growth(), 1);
    }
    EXPECT_TRUE(processEventsUntil([&] { return !layer; }));
}

TEST_F(ZyComboBoxTest, TheKeyboardOpensTheListWalksItsRowsScrollingThemIntoPlaceAndChooses)
{
    ZyComboBox *combo = box(numbered(30), 15, {100, 280});
    // Focus that comes by Tab and a list opened by key make the selected row show its focus,
    // unlike a list opened by mouse.
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Space);
    ComboBoxRoute *route = combo->popup();
    ASSERT_NE(route, nullptr);
    ComboBoxMenu *menu = route->menu();
    auto *selected = static_cast<ZyTapSurface *>(menu->rows().at(15));
    EXPECT_EQ(focused(), selected);
    EXPECT_TRUE(selected->showsFocus());
    // Row 15 starts at 6 + 15 * 38 = 576 and the list's top is at 6, so the list scrolls by 576 -
    // (280 - 6) = 302 to bring the row level with the box.
    const MenuLimits opened = route->getMenuLimits(route->buttonRect(), window.get()->height(), 15);
    EXPECT_EQ(menu->scrollOffset(), int(opened.scrollOffset));

    // Hovering another row does not scroll.
    QTest::mouseMove(menu->rows().at(17));
    QApplication::processEvents();
    EXPECT_EQ(menu->scrollOffset(), int(opened.scrollOffset));

    // focused() is asked anew for each key, because every press moves the focus one row on, from
    // 15 to 18.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), menu->rows().at(18));
    const MenuLimits aligned = route->getMenuLimits(route->buttonRect(), window.get()->height(), 18);
    EXPECT_TRUE(processEventsUntil([&] { return menu->scrollOffset() == int(aligned.scrollOffset); }));
    // Tab stays inside the list.
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), menu->rows().at(19));
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, QVariantList {19});
    EXPECT_EQ(focused(), combo);
    EXPECT_TRUE(combo->showsFocus());
}

TEST_F(ZyComboBoxTest, ABoxRemovedWhileOpenTakesItsListAndAnyLateResultWithIt)
{
    for (const bool chooseFirst : {false, true}) {
        ZyComboBox *combo = box(numbered(3), 0);
        ComboBoxMenu *menu = openedBy(combo);
        ASSERT_NE(menu, nullptr);
        QPointer<ZyPopupLayer> layer = combo->popup()->layer();
        if (chooseFirst)
            QTest::mouseClick(menu->rows().at(1), Qt::LeftButton);
        // In the second round a choice has been made but not yet reported, so deleting the box
        // must also drop that report.
        delete combo;
        EXPECT_TRUE(processEventsUntil([&] { return !layer; }));
        drainEvents();
    }
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(ZyComboBoxTest, TheListLinesUpWithTheBoxsStartEdgeInEitherDirection)
{
    struct Case
    {
        Qt::LayoutDirection direction;
        int boxLeft;
        double listLeft;
    };
    // A box sticking out on the left shows the difference: left to right the list is pushed in to
    // 0, right to left it keeps the box's right edge and so stays at -20. Inside the window both
    // agree, as list and box are equally wide.
    for (const Case &test : {Case {Qt::LeftToRight, -20, 0}, Case {Qt::RightToLeft, -20, -20},
                             Case {Qt::LeftToRight, 300, 300}, Case {Qt::RightToLeft, 300, 300}}) {
        ZyComboBox *combo = box(numbered(3), 1, {test.boxLeft, 200});
        combo->setLayoutDirection(test.direction);
        ComboBoxMenu *menu = openedBy(combo);
        ASSERT_NE(menu, nullptr);
        EXPECT_DOUBLE_EQ(menu->listRect().left(), test.listLeft);
        EXPECT_DOUBLE_EQ(menu->listRect().width(), combo->width());
        combo->closePopup();
        delete combo;
    }
}

TEST_F(ZyComboBoxTest, AtTwiceThePixelsTheListIsPaintedWhereItIsPlacedWithTheSelectedRowsBar)
{
    ZyComboBox *combo = box(numbered(5), 2, {300, 300});
    ComboBoxMenu *menu = openedBy(combo);
    ASSERT_NE(menu, nullptr);
    const QRectF list = menu->listRect();
    const QImage picture = paintedAlone(*window.get(), 2);
    const auto pixel = [&](QPointF logical) { return picture.pixelColor((logical * 2).toPoint()); };
    // The focused row's accent bar, at the start of its highlight.
    const double rowTop = list.top() + 6 + 2 * 38;
    const QPointF bar(list.left() + ZyComboBox::kRowInset + 1.5, rowTop + 16);
    EXPECT_EQ(pixel(bar), AppTheme::instance().tintColor());
    // Twelve further down is 28 into the 38-high row, where the bar has already ended, so the bar
    // is shorter than its row.
    EXPECT_NE(pixel(bar + QPointF(0, 12)), AppTheme::instance().tintColor());
    // The list's own fill covers the page's white rows just inside its edge
    // and stops at it.
    const QColor inside = pixel(QPointF(list.right() - 3, list.top() + 3));
    // Taken beyond kShadowRoom, so the list's shadow cannot tint the page's colour.
    const QColor outside = pixel(QPointF(list.right() + ComboBoxMenu::kShadowRoom + 2, list.top() + 3));
    EXPECT_NE(inside, outside);
    combo->closePopup();
}

TEST_F(ZyComboBoxTest, AnAreaCanTurnTheBlurredBackdropOff)
{
    for (const bool off : {false, true}) {
        // Set on the window, not on the box, and before the box exists: the box has to pick it up
        // from the area it sits in.
        ZyComboBox::setTranslucentBackdropDisabled(window.get(), off);
        ZyComboBox *combo = box(numbered(3), 1);
        ASSERT_NE(openedBy(combo), nullptr);
        EXPECT_EQ(combo->popup()->isTranslucent(), !off);
        delete combo;
    }
    ZyComboBox::setTranslucentBackdropDisabled(window.get(), false);
}

} // namespace
