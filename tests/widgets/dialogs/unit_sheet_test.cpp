/*
 * Checks the sheet from which a unit is picked: the vocabulary behind it, the size of its list,
 * the look of its chips, and choosing by mouse and keyboard. The sheet tests share one path:
 * showUnitSheet starts a task, openView waits for the settled dialog and finds its view, the test
 * acts on it, and awaitTask gives the answer, which is empty on dismissal. Tests that open sheets
 * in a loop also wait until the window is clear, so that the next openView cannot meet the sheet
 * before it.
 */
#include "widgets/dialogs/unit_sheet.h"

#include "support/click_sound_recorder.h"
#include "support/dialog_test_window.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

namespace {

class UnitSheetTest : public ::testing::Test
{
protected:
    UnitSheetView *openView() const
    {
        ZyDialogRoute *route = window.settledTop();
        return route ? qobject_cast<UnitSheetView *>(route->content()) : nullptr;
    }

    // The same key may stand under several kinds, so occurrence picks among the matches in list
    // order. It is counted down only on a match, because && skips its right side otherwise: with
    // 1, the first match turns it to 0 and the second is returned. Without enough matches the
    // result is null.
    UnitChip *chip(const UnitSheetView *view, const QString &key, int occurrence = 0) const
    {
        for (UnitChip *candidate : view->chips()) {
            if (candidate->key() == key && occurrence-- == 0)
                return candidate;
        }
        return nullptr;
    }

    // Built before the window and destroyed after it, so the recorder is there for the window's
    // whole life.
    ClickSoundRecorder sounds;
    DialogTestWindow window {QSize(800, 700)};
};

TEST(UnitVocabulary, NineKindsInOrderWithTheirUnitsAndTheTwoMarkedKeys)
{
    const QList<UnitCategory> &categories = unitCategories();
    ASSERT_EQ(categories.size(), 9);
    const QStringList names = {QStringLiteral("食品类"),    QStringLiteral("日用品类"),  QStringLiteral("医药/保健品"),
                               QStringLiteral("宠物用品"),  QStringLiteral("衣物布料"),  QStringLiteral("五金工具"),
                               QStringLiteral("服务/劳务"), QStringLiteral("票务/虚拟"), QStringLiteral("其他单位")};
    const QList<int> counts = {20, 13, 6, 5, 6, 6, 6, 4, 10};
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(categories.at(index).name, names.at(index));
        EXPECT_EQ(categories.at(index).units.size(), counts.at(index)) << qPrintable(names.at(index));
    }
    EXPECT_EQ(categories.at(0).units.first(), QStringLiteral("斤"));
    EXPECT_EQ(categories.at(0).units.last(), QStringLiteral("桶"));
    // Two keys carry a character beyond the unit itself, a digit here and a trailing blank in the
    // next check. Keys are compared whole, so tidying either would fail here and in the click
    // test.
    EXPECT_EQ(categories.at(1).units.at(4), QStringLiteral("支1"));
    EXPECT_EQ(categories.at(6).units.at(2), QStringLiteral("天 "));
    EXPECT_EQ(categories.at(8).units.last(), QStringLiteral("样品"));
}

TEST_F(UnitSheetTest, ItOpensAsABareBoxWithItsBarrierAndAListSeventyPercentOfTheWindowHigh)
{
    for (const bool dark : {false, true}) {
        useDarkAppearance(dark);
        QCoro::Task<std::optional<QString>> shown = showUnitSheet(window.get(), std::nullopt);
        UnitSheetView *view = openView();
        ASSERT_NE(view, nullptr);
        ZyDialogRoute *route = window.top();
        EXPECT_EQ(route->form(), ZyDialogRoute::Form::bare);
        EXPECT_EQ(route->barrierColor(), dark ? QColor(255, 255, 255, 0x3D) : QColor(0, 0, 0, 0x42));
        // 70% of the 700-high window is 490. A scroll bar maximum above 0 then shows that the list
        // is taller than its view.
        EXPECT_EQ(route->frame()->size(), QSize(400, 490));
        EXPECT_GT(view->scrollArea()->verticalScrollBar()->maximum(), 0);
        window.clickBarrier();
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
        // The answer can arrive while the sheet is still closing, and the next round must not find
        // that one on top.
        window.waitUntilClear();
    }
}

TEST_F(UnitSheetTest, ALowWindowGivesTheListTheDialogsHeightLimitInstead)
{
    window.get()->resize(800, 300);
    ASSERT_TRUE(processEventsUntil([&] { return window.get()->height() == 300; }));
    QCoro::Task<std::optional<QString>> shown = showUnitSheet(window.get(), std::nullopt);
    ASSERT_NE(openView(), nullptr);
    // 70% of 300 would be 210, but a dialog gets at most the window's height less 100, so 200
    // wins.
    EXPECT_EQ(window.top()->frame()->height(), 200);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
}

TEST_F(UnitSheetTest, TheCurrentUnitIsHighlightedInEveryKindThatListsItAndAnUnknownOneNowhere)
{
    useDarkAppearance(false);
    struct Case
    {
        std::optional<QString> current;
        int highlighted;
    };
    // The first unit is listed under four kinds and is marked in each. 天 without its blank matches
    // nothing, since the listed key has one, and an empty optional never equals a key.
    for (const Case &test : {Case {QStringLiteral("个"), 4}, Case {QStringLiteral("克隆"), 0}, Case {std::nullopt, 0},
                             Case {QStringLiteral("天"), 0}, Case {QStringLiteral("天 "), 1}}) {
        QCoro::Task<std::optional<QString>> shown = showUnitSheet(window.get(), test.current);
        UnitSheetView *view = openView();
        ASSERT_NE(view, nullptr);
        int highlighted = 0;
        for (const UnitChip *unit : view->chips()) {
            EXPECT_EQ(unit->isSelected(), test.current == unit->key());
            highlighted += unit->isSelected();
        }
        EXPECT_EQ(highlighted, test.highlighted) << qPrintable(test.current.value_or(QStringLiteral("none")));
        window.pressEscape();
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
        window.waitUntilClear();
    }
}

TEST_F(UnitSheetTest, ChipsAreTintedWhenCurrentAndHaveTheirSize)
{
    useDarkAppearance(false);
    QCoro::Task<std::optional<QString>> shown = showUnitSheet(window.get(), QStringLiteral("个"));
    UnitSheetView *view = openView();
    ASSERT_NE(view, nullptr);
    UnitChip *current = chip(view, QStringLiteral("个"));
    UnitChip *other = chip(view, QStringLiteral("斤"));
    ASSERT_TRUE(current && other);
    EXPECT_EQ(current->fillColor(), ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(current), 0.2));
    EXPECT_EQ(current->textColor(), ZyContextExtensions::foregroundColor(current));
    EXPECT_EQ(other->fillColor(), ZyContextExtensions::pageBackgroundColor());
    EXPECT_EQ(other->textColor(), ZyContextExtensions::color54(other));
    EXPECT_EQ(other->width(), UnitChip::kMinWidth);
    EXPECT_GT(chip(view, QStringLiteral("平方米"))->width(), UnitChip::kMinWidth);
    EXPECT_EQ(other->cursor().shape(), Qt::PointingHandCursor);
    // The fill is what the chip paints in its middle's margin.
    const QImage picture = paintedAlone(*current, 2);
    const QColor painted = picture.pixelColor(4, picture.height() / 2);
    // An opacity of 0.2 is 51 of 255, and the margin of 2 allows for rounding. The picture is
    // painted at scale 2, so column 4 lies 2 in from the chip's left edge.
    EXPECT_NEAR(painted.alpha(), 51, 2);
    // Neighbouring chips stand 4 apart.
    UnitChip *next = chip(view, QStringLiteral("两"));
    // QRect::right() is the last column inside the chip, hence the extra 1: a chip ending at
    // column 49 and one starting at 54 are 4 apart.
    EXPECT_EQ(next->geometry().left() - other->geometry().right() - 1, UnitSheetView::kChipSpacing);
    window.pressEscape();
    awaitTask(std::move(shown));
}

TEST_F(UnitSheetTest, AClickAnswersTheChipsKeyAsListedWithItsDigitOrBlank)
{
    for (const QString &key : {QStringLiteral("支1"), QStringLiteral("天 "), QStringLiteral("千克")}) {
        QCoro::Task<std::optional<QString>> shown = showUnitSheet(window.get(), QStringLiteral("个"));
        UnitSheetView *view = openView();
        ASSERT_NE(view, nullptr);
        UnitChip *unit = chip(view, key);
        ASSERT_NE(unit, nullptr);
        view->scrollArea()->ensureWidgetVisible(unit);
        QTest::mouseClick(unit, Qt::LeftButton);
        EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QString>(key));
        window.waitUntilClear();
    }
    // The recorder is not reset between rounds, so this is one sound for each of the three
    // choices.
    EXPECT_EQ(sounds.sounds(), 3);
}

TEST_F(UnitSheetTest, TheKeyboardStartsOnTheCurrentUnitWalksTheChipsAndEnterChooses)
{
    QCoro::Task<std::optional<QString>> shown = showUnitSheet(window.get(), QStringLiteral("千克"));
    UnitSheetView *view = openView();
    ASSERT_NE(view, nullptr);
    UnitChip *start = chip(view, QStringLiteral("千克"));
    ASSERT_EQ(QApplication::focusWidget(), start);
    // No focus mark until the keyboard moves.
    EXPECT_FALSE(start->showsFocus());
    // The target is looked up for each key, because the key before may have moved the focus.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), chip(view, QStringLiteral("公斤")));
    EXPECT_TRUE(chip(view, QStringLiteral("公斤"))->showsFocus());
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), chip(view, QStringLiteral("克")));
    // Down goes to the nearest chip of the next row, up comes back.
    auto *focus = qobject_cast<UnitChip *>(QApplication::focusWidget());
    press(Qt::Key_Down);
    auto *below = qobject_cast<UnitChip *>(QApplication::focusWidget());
    ASSERT_NE(below, nullptr);
    EXPECT_GT(below->y(), focus->y());
    EXPECT_LT(std::abs(below->geometry().center().x() - focus->geometry().center().x()), focus->width());
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), focus);
    // From the last row of a kind, down reaches the next kind's chips, and
    // the list scrolls them into sight.
    for (int step = 0; step < 12; ++step)
        press(Qt::Key_Down);
    auto *far = qobject_cast<UnitChip *>(QApplication::focusWidget());
    ASSERT_NE(far, nullptr);
    EXPECT_GT(view->scrollArea()->verticalScrollBar()->value(), 0);
    const QRect visible = view->scrollArea()->viewport()->rect();
    // A chip's position is relative to its parent, which scrolls, so its corner is mapped to the
    // viewport before checking that the whole chip is in sight.
    const QRect chipInViewport(far->mapTo(view->scrollArea()->viewport(), QPoint()), far->size());
    EXPECT_TRUE(visible.contains(chipInViewport));
    // Copied before Enter closes the sheet, so the comparison does not need the chip afterwards.
    const QString chosen = far->key();
    press(Qt::Key_Return);
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QString>(chosen));
}

} // namespace
