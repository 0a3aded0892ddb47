/*
 * Draws cards into pictures and checks single pixels for fill, outline and clipping, along with
 * the geometry and decoration the card reports. A plain coloured child makes it visible which
 * pixels belong to the content and which to the card. The appearance is shared by the tests, so
 * each one sets it before building its cards.
 */
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/zy_card.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

namespace {

// Covers its whole area with one colour. A transparent colour leaves the card's own fill visible.
class Fill : public QWidget
{
public:
    explicit Fill(QColor color)
        : color_(color)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// Draws at a chosen scale whatever the screen has: at ratio 2 a widget of 120 by 60 gives 240 by
// 120 pixels. The ratio must be set before rendering, so that the widget still paints in its own
// units, and the fill clears memory that QImage leaves undefined.
QImage renderAt(QWidget &widget, double ratio)
{
    QImage picture(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget.render(&picture);
    return picture;
}

// A slot of fixed size holding one card, as a page's column holds it.
struct CardSlot
{
    // The slot owns the card through its layout, so the card pointer is valid just as long as the
    // struct.
    explicit CardSlot(ZyCard::Options options = {}, QColor content = Qt::transparent)
    {
        auto *layout = new QVBoxLayout(&slot);
        layout->setContentsMargins(0, 0, 0, 0);
        card = new ZyCard(new Fill(content), options);
        layout->addWidget(card);
        slot.resize(200, 100);
        slot.show();
    }
    QWidget slot;
    ZyCard *card;
};

TEST(ZyCard, DarkCardStandsInOnePointAndIsOutlinedInTheDividerColour)
{
    useDarkAppearance(false);
    {
        // Kept in a block of its own so that the light card is gone before the theme changes.
        CardSlot light;
        EXPECT_EQ(light.card->cardRect(), light.card->rect());
        const QImage picture = light.card->grab().toImage();
        // The edge is the fill itself: no outline in the light theme.
        EXPECT_EQ(picture.pixelColor(0, 50).rgb(), AppTheme::instance().installed().cardFill.rgb());
    }
    useDarkAppearance(true);
    CardSlot dark;
    // The dark card gives up one point on each side: a slot of 200 by 100 leaves 198 by 98.
    EXPECT_EQ(dark.card->cardRect(), dark.card->rect().adjusted(1, 1, -1, -1));
    const StandardThemeData &theme = AppTheme::instance().installed();
    const QImage picture = dark.card->grab().toImage();
    // Column 1 is the first one inside the inset card, where the outline lies.
    const QColor edge = picture.pixelColor(1, 50);
    const QColor inside = picture.pixelColor(100, 50);
    EXPECT_EQ(inside.rgb(), theme.cardFill.rgb());
    // The divider (white at 10 %) laid over the black fill.
    const int expected = qRound(theme.divider.alphaF() * 255);
    EXPECT_NEAR(edge.red(), expected, 2);
    EXPECT_NEAR(edge.green(), expected, 2);

    // The outline frames a child that fills the card, over the child.
    CardSlot filled({}, Qt::red);
    const QImage framed = filled.card->grab().toImage();
    EXPECT_EQ(framed.pixelColor(100, 50), QColor(Qt::red));
    // Pure red has no green at all, so green on the edge can come only from an outline painted
    // after the child.
    EXPECT_GT(framed.pixelColor(1, 50).green(), 10);

    ZyCard given(nullptr, {.margin = QMargins(8, 4, 8, 4)});
    // The inset adds to the margin the caller gave: 8 becomes 9 and 4 becomes 5. No child is
    // needed for this.
    EXPECT_EQ(given.margin(), QMargins(9, 5, 9, 5));
}

TEST(ZyCard, ChildIsClippedToTheCornersAtEveryScale)
{
    useDarkAppearance(false);
    QWidget slot;
    auto *layout = new QVBoxLayout(&slot);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new ZyCard(new Fill(Qt::red), {.borderRadius = CornerRadii {12, 12, 0, 0}});
    layout->addWidget(card);
    slot.resize(120, 60);
    slot.show();
    for (const double ratio : {1.0, 2.0}) {
        const QImage picture = renderAt(*card, ratio);
        // Turns a point in the card into a pixel. The halves pick the outermost pixel at either
        // scale: 119.5 becomes 119 at ratio 1 and 239 at ratio 2.
        const auto at = [&](double x, double y) { return picture.pixelColor(int(x * ratio), int(y * ratio)); };
        EXPECT_NE(at(0.5, 0.5), QColor(Qt::red)) << ratio;
        EXPECT_NE(at(119.5, 0.5), QColor(Qt::red)) << ratio;
        EXPECT_EQ(at(60, 30), QColor(Qt::red)) << ratio;
        // The corners without a radius stay square.
        EXPECT_EQ(at(0.5, 59.5), QColor(Qt::red)) << ratio;
        // The curve is smooth: along the top row some pixels are part red.
        bool blended = false;
        for (int x = 0; x < int(12 * ratio); ++x) {
            const QColor pixel = picture.pixelColor(x, int(ratio));
            // Pure red fails on green and a neutral grey fails on the difference. An even mix of
            // red and white, about (255, 128, 128), meets both conditions.
            blended |= pixel.red() > pixel.green() + 20 && pixel.green() > 20;
        }
        EXPECT_TRUE(blended) << ratio;
    }
}

TEST(ZyCard, ShadowColourAndFillFollowTheOptions)
{
    useDarkAppearance(false);
    QWidget place;
    const StandardThemeData &theme = AppTheme::instance().installed();
    // The decoration is worked out without a card; the widget passed in just says where the theme
    // is to be looked up.
    const BoxDecoration standard = ZyCard::resolvedDecoration({}, &place);
    EXPECT_EQ(standard.fill, theme.cardFill);
    EXPECT_EQ(standard.shadowColor, theme.cardShadow);
    EXPECT_EQ(standard.cornerRadii(), CornerRadii::all(8));
    EXPECT_DOUBLE_EQ(standard.shadowBlur, 1);
    EXPECT_EQ(standard.shadowOffset, QPointF(0, 0));

    const BoxDecoration custom
        = ZyCard::resolvedDecoration({.color = Qt::blue, .shadowColor = Qt::green, .shadow = false}, &place);
    EXPECT_EQ(custom.fill, QColor(Qt::blue));
    // Switching the shadow off wins over the green given as its colour.
    EXPECT_EQ(custom.shadowColor.alpha(), 0);

    QWidget slot;
    auto *layout = new QVBoxLayout(&slot);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *child = new Fill(Qt::red);
    // With a fixed size the child cannot stretch, which leaves the alignment some room to act in.
    child->setFixedSize(20, 10);
    auto *card = new ZyCard(child, {.padding = QMargins(4, 4, 4, 4), .alignment = Qt::AlignRight | Qt::AlignBottom});
    layout->addWidget(card);
    slot.resize(100, 50);
    slot.show();
    // Pushed against the padding at the right and bottom: x is 100 - 4 - 20 = 76 and y is 50 - 4 -
    // 10 = 36.
    EXPECT_EQ(child->geometry(), QRect(100 - 4 - 20, 50 - 4 - 10, 20, 10));
}

} // namespace
