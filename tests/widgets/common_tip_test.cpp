/*
 * Drives CommonTip with mouse and key events inside a small page and checks where its bubble
 * opens, how the rows are laid out and coloured, and what closes it. The page puts the anchor at a
 * fixed spot in a 400 by 400 root, so the bubble and the anchor can be compared in the root's
 * coordinates. The root also counts presses, which shows whether a click leaked through to it.
 * Where a test opens the tip again after a close, it first waits for the popup layer to leave the
 * root.
 */
#include "support/click_sound_recorder.h"
#include "support/press_counter.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"
#include "widgets/common_tip.h"
#include "widgets/dialogs/zy_popup_layer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// A page with a figure in it that opens a tip; the page counts the presses
// that reach it.
struct Page
{
    explicit Page(QList<TipRowData> rows, CommonTipDirection direction = CommonTipDirection::down)
    {
        root = std::make_unique<PressCounter>();
        root->resize(400, 400);
        CommonTipOptions options;
        options.rows = std::move(rows);
        options.direction = direction;
        tip = new CommonTip(new QLabel(QStringLiteral("¥1,200.00 ⓘ")), options);
        // The root becomes the owner here, so the raw tip pointer is valid only as long as root
        // lives.
        tip->setParent(root.get());
        tip->adjustSize();
        // Leaves space both above and below the anchor, since the tests open the bubble in either
        // direction.
        tip->move(150, 180);
        root->show();
        // Only a widget in the active window gets the key focus, which the Space and Escape checks
        // depend on.
        root->activateWindow();
        QApplication::setActiveWindow(root.get());
        QApplication::processEvents();
    }

    QRect bubbleRect() const
    {
        // Mapped to the root, because tip->geometry() is already in the root's coordinates.
        // Without a bubble the result is a null QRect.
        return tip->bubble() ? QRect(tip->bubble()->mapTo(root.get(), QPoint()), tip->bubble()->size()) : QRect();
    }
    QRect tipRect() const { return tip->geometry(); }

    void waitUntilGone() const
    {
        // Looks for the layer object itself, since isTipShown() may already be false while the
        // layer is still a child of the root.
        processEventsUntil([this] { return !root->findChild<ZyPopupLayer *>(); });
    }

    std::unique_ptr<PressCounter> root;
    CommonTip *tip;
};

const QList<TipRowData> kRows = {
    {QStringLiteral("初始"), QStringLiteral("1,000.00"), std::nullopt},
    {QStringLiteral("存入"), QStringLiteral("+300.00"), QColor(Qt::darkGreen)},
    {QStringLiteral("取出"), QStringLiteral("-100.00"), QColor(Qt::red)},
};

TEST(CommonTip, TapOpensTheBubbleUnderTheAnchorAndStopsThere)
{
    ClickSoundRecorder sounds;
    Page page(kRows);
    QTest::mouseClick(page.tip, Qt::LeftButton, {}, page.tip->rect().center());
    ASSERT_TRUE(page.tip->isTipShown());
    // Qt hands an ignored mouse press on to the parent widget, so a count of 0 shows that the tip
    // accepted it.
    EXPECT_EQ(page.root->presses, 0) << "the anchor's tap never reaches the page";
    EXPECT_EQ(sounds.sounds(), 1);

    const QRect bubble = page.bubbleRect();
    EXPECT_GT(bubble.top(), page.tipRect().bottom());
    // bottom() is the last pixel row inside the anchor, so a difference of 1 would mean touching;
    // 1 to 9 is accepted.
    EXPECT_LT(bubble.top() - page.tipRect().bottom(), 10);
    // Centred under the anchor; 120 of content, 10 of spacing each side.
    EXPECT_NEAR(bubble.center().x(), page.tipRect().center().x(), 1);
    EXPECT_GE(bubble.width(), 140);
    EXPECT_LE(bubble.width(), 140 + 6);
}

TEST(CommonTip, RowsInOrderEachFourBelowTheOneBefore)
{
    Page page(kRows);
    page.tip->showTip();
    QList<QWidget *> rows;
    for (QWidget *child : page.tip->bubble()->findChildren<QWidget *>()) {
        // The rows are picked out by shape: 120 wide, not empty, and not a direct child of the
        // bubble, which leaves out a container of the same width.
        if (child->height() > 0 && child->width() == 120 && child->parentWidget() != page.tip->bubble())
            rows.append(child);
    }
    ASSERT_EQ(rows.size(), 3);
    // findChildren() follows the object tree, not the screen, so the rows are sorted by y before
    // the gaps are measured.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    EXPECT_EQ(rows[0]->y(), 4);
    // QRect::bottom() is top + height - 1, hence the + 1. A row at 4 that is 20 high has its
    // bottom at 23, so the next must start at 28.
    EXPECT_EQ(rows[1]->y(), rows[0]->geometry().bottom() + 1 + 4);
    EXPECT_EQ(rows[2]->y(), rows[1]->geometry().bottom() + 1 + 4);
}

TEST(CommonTip, NoRowsStillOpensAt120Wide)
{
    Page empty({});
    Page full(kRows);
    empty.tip->showTip();
    full.tip->showTip();
    EXPECT_EQ(empty.bubbleRect().width(), full.bubbleRect().width());
    EXPECT_LT(empty.bubbleRect().height(), full.bubbleRect().height());
}

TEST(CommonTip, LongValueWrapsAndTheRowGrows)
{
    Page shortValue({{QStringLiteral("利息"), QStringLiteral("12.00"), std::nullopt}});
    Page longValue(
        {{QStringLiteral("利息"), QStringLiteral("12,345,678.90 + 1,234,567.89 + 98,765.43"), std::nullopt}});
    shortValue.tip->showTip();
    longValue.tip->showTip();
    EXPECT_EQ(longValue.bubbleRect().width(), shortValue.bubbleRect().width());
    // The margin of 10 keeps a pixel or two of rounding from passing as a wrapped line.
    EXPECT_GT(longValue.bubbleRect().height(), shortValue.bubbleRect().height() + 10);
}

TEST(CommonTip, ValueTakesTheRowColourElseTheTextColour)
{
    // The light theme gives dark default text, which the count of dark pixels relies on.
    useDarkAppearance(false);
    // Which colours the value part (right half) of the bubble shows.
    const auto valueInk = [](const QColor &rowColour) {
        // An invalid QColor becomes std::nullopt, so that row has no colour of its own.
        Page page({{QStringLiteral("存入"), QStringLiteral("888.88"),
                    rowColour.isValid() ? std::optional<QColor>(rowColour) : std::nullopt}});
        page.tip->showTip();
        const QImage painted = paintedAlone(*page.tip->bubble());
        int red = 0;
        int dark = 0;
        for (int x = painted.width() / 2; x < painted.width() - 12; ++x) {
            for (int y = 12; y < painted.height() - 12; ++y) {
                const QColor pixel = painted.pixelColor(x, y);
                if (pixel.alpha() < 200)
                    continue;
                // The two ranges cannot overlap: red needs a red channel over 180, dark one under
                // 90. Blended edge pixels that fall between them count as neither.
                red += pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90;
                dark += pixel.red() < 90 && pixel.green() < 90 && pixel.blue() < 90;
            }
        }
        return std::pair {red, dark};
    };
    const auto [redWhenRed, darkWhenRed] = valueInk(Qt::red);
    EXPECT_GT(redWhenRed, 10);
    EXPECT_EQ(darkWhenRed, 0);
    const auto [redWhenPlain, darkWhenPlain] = valueInk(QColor());
    EXPECT_EQ(redWhenPlain, 0);
    EXPECT_GT(darkWhenPlain, 10);
}

TEST(CommonTip, OpensAboveWhenAskedAndClosesOnBarrierBubbleOrEscape)
{
    Page page(kRows, CommonTipDirection::up);
    page.tip->showTip();
    EXPECT_LT(page.bubbleRect().bottom(), page.tipRect().top());

    // A press on the barrier closes the tip and goes no further.
    auto *layer = page.root->findChild<ZyPopupLayer *>();
    ASSERT_NE(layer, nullptr);
    // A point near the layer's corner, away from the bubble, so the press lands on the barrier
    // itself.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(page.tip->isTipShown());
    EXPECT_EQ(page.root->presses, 0);
    page.waitUntilGone();

    // So does a press on the bubble.
    page.tip->showTip();
    QWidget *bubble = page.tip->bubble();
    QTest::mouseClick(bubble, Qt::LeftButton, {}, bubble->rect().center());
    EXPECT_FALSE(page.tip->isTipShown());
    page.waitUntilGone();

    // From the keyboard: Space on the anchor opens it, Escape closes it and
    // hands the focus back.
    page.tip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.tip, Qt::Key_Space);
    ASSERT_TRUE(page.tip->isTipShown());
    // The key goes to whichever widget holds the focus while the tip is open, as a real key press
    // would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(page.tip->isTipShown());
    EXPECT_TRUE(page.tip->hasFocus());
    page.waitUntilGone();
}

} // namespace
