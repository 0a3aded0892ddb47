/*
 * Paints single sidebar rows off screen and compares chosen pixels with the theme's colours, then
 * clicks and types into a row to count its taps. The helper makes each row 120 wide, which fixes
 * the columns sampled at the right edge, and the colour comparison allows a small drift per
 * channel. The light appearance is set before a row is built or an expected colour is read, so
 * both sides use the same theme.
 */
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "support/click_sound_recorder.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"
#include "widgets/aside_scroll_area_item.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// The height comes from the size hint, so a height set in the options reaches the painted row. The
// caller owns the row and must keep whatever onTap captures alive as long as it.
std::unique_ptr<AsideScrollAreaItem> row(
    AsideScrollAreaItem::Options options, std::function<void()> onTap = [] {})
{
    auto item = std::make_unique<AsideScrollAreaItem>(new QLabel(QStringLiteral("3月")), std::move(onTap), options);
    item->resize(120, item->sizeHint().height());
    return item;
}

// Alpha counts like the other channels, so a transparent pixel does not pass for an opaque one of
// the same red, green and blue.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST(AsideScrollAreaItem, SelectedRowShowsTheBarAndOpensTowardThePane)
{
    useDarkAppearance(false);
    struct Case
    {
        bool selected;
        QColor left;
        QColor right;
    };
    const QColor background = ZyContextExtensions::backgroundColor();
    const QColor divider = ZyContextExtensions::color12(nullptr);
    const Case cases[] = {
        {true, ZyContextExtensions::foregroundColor(nullptr), background},
        {false, background, divider},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected);
        AsideScrollAreaItem::Options options;
        options.selected = c.selected;
        options.height = 70;
        auto item = row(options);
        EXPECT_EQ(item->height(), 70);
        const QImage painted = paintedAlone(*item);
        const int middle = 35;
        // The left bar is 4 wide, the right line 1, the bottom line 1.
        EXPECT_TRUE(near(painted.pixelColor(0, middle), c.left));
        EXPECT_TRUE(near(painted.pixelColor(3, middle), c.left));
        EXPECT_TRUE(near(painted.pixelColor(4, middle), background));
        EXPECT_TRUE(near(painted.pixelColor(119, middle), c.right));
        EXPECT_TRUE(near(painted.pixelColor(118, middle), background));
        EXPECT_TRUE(near(painted.pixelColor(60, 69), divider));
        // The pixel above the bottom line is compared on the unselected row alone; a selected row
        // passes here whatever it painted.
        EXPECT_TRUE(near(painted.pixelColor(60, 68), background) || c.selected);
    }
}

TEST(AsideScrollAreaItem, HoverWashRunsFromStrongOnTheLeftToFaintOnTheRight)
{
    useDarkAppearance(false);
    auto plain = row({});
    auto hovered = row({});
    hovered->showHoveredForPreview();
    const QImage rest = paintedAlone(*plain);
    const QImage washed = paintedAlone(*hovered);
    const QColor tint = ZyContextExtensions::tintColor(nullptr);
    // Mixes an opaque tint over an opaque base, channel by channel: base 255, tint 0 and alpha
    // 0.25 give 191.25, rounded to 191.
    const auto over = [](const QColor &base, const QColor &tint, double alpha) {
        return QColor(int(std::round(base.red() * (1 - alpha) + tint.red() * alpha)),
                      int(std::round(base.green() * (1 - alpha) + tint.green() * alpha)),
                      int(std::round(base.blue() * (1 - alpha) + tint.blue() * alpha)));
    };
    const QColor white = ZyContextExtensions::backgroundColor();
    EXPECT_TRUE(near(rest.pixelColor(10, 20), white));
    // Both samples stand clear of the edge lines, close to the ends of the wash; the wider
    // tolerance of 6 takes up what the gradient has already changed there.
    EXPECT_TRUE(near(washed.pixelColor(5, 20), over(white, tint, 0.25), 6));
    EXPECT_TRUE(near(washed.pixelColor(117, 20), over(white, tint, 0.08), 6));

    // Dimmed, the whole row (its wash included) shows at half opacity. Qt
    // applies a view's fade only where the view paints inside another.
    AsideScrollAreaItem::Options dimmed;
    dimmed.dimmed = true;
    // Declared before the row so that the row is destroyed first and leaves its parent; in the
    // other order the holder would delete a child the unique_ptr still owns.
    QWidget holder;
    auto faded = row(dimmed);
    faded->setParent(&holder);
    faded->showHoveredForPreview();
    holder.resize(faded->size());
    holder.show();
    const QImage half = paintedAlone(holder);
    // Half of 255 is about 128. The same alpha at both ends shows that the fade does not depend on
    // the strength of the wash.
    EXPECT_NEAR(half.pixelColor(5, 20).alpha(), 128, 3);
    EXPECT_NEAR(half.pixelColor(117, 20).alpha(), 128, 3);
}

TEST(AsideScrollAreaItem, TapAnywhereOrFromTheKeyboard)
{
    ClickSoundRecorder sounds;
    int taps = 0;
    auto item = row({}, [&taps] { ++taps; });
    item->show();
    EXPECT_EQ(item->cursor().shape(), Qt::PointingHandCursor);
    // On the empty part beside the label, and on the label.
    QTest::mouseClick(item.get(), Qt::LeftButton, {}, QPoint(110, 10));
    // Sent to the label itself, the click must still reach the row, and count once.
    QTest::mouseClick(item->child(), Qt::LeftButton, {}, QPoint(2, 2));
    item->setFocus(Qt::TabFocusReason);
    QTest::keyClick(item.get(), Qt::Key_Return);
    QTest::keyClick(item.get(), Qt::Key_Space);
    EXPECT_EQ(taps, 4);
    EXPECT_EQ(sounds.sounds(), 4);
}

} // namespace
