/*
 * Compares unticked checkbox and radio indicators drawn by IndicatorOutlineStyle with those of a
 * plain QProxyStyle. They are drawn straight into small images with a palette built here, so no
 * widget is needed. On a dark window the outline has to make the indicator visible, while on a
 * light window both styles must give identical images.
 */
#include "app/indicator_outline_style.h"
#include "support/contrast.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

struct Ground
{
    QColor window;
    QColor base;
};

const Ground kDark {QColor(0x1F, 0x1F, 0x1F), QColor(0x10, 0x10, 0x10)};
const Ground kLight {QColor(0xF3, 0xF3, 0xF3), QColor(0xFF, 0xFF, 0xFF)};

// One 16 px indicator drawn by `style` on a 32 px square of the window's colour.
QImage drawnIndicator(const QStyle &style, QStyle::PrimitiveElement element, const Ground &ground, bool enabled)
{
    QPalette palette;
    palette.setColor(QPalette::Window, ground.window);
    palette.setColor(QPalette::Base, ground.base);
    palette.setColor(QPalette::Button, ground.base);
    // Lightness runs from 0 to 255: the dark window has 31 and gets the lighter grey, the light
    // one has 243 and gets the darker grey.
    palette.setColor(QPalette::PlaceholderText,
                     ground.window.lightness() < 128 ? QColor(0x9A, 0x9A, 0x9A) : QColor(0x80, 0x80, 0x80));
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(ground.window);
    QStyleOptionButton option;
    option.rect = QRect(8, 8, 16, 16);
    option.palette = palette;
    option.state = QStyle::State_Off | (enabled ? QStyle::State_Enabled : QStyle::State_None);
    QPainter painter(&image);
    style.drawPrimitive(element, &option, &painter);
    return image;
}

TEST(IndicatorOutlineStyleTest, AnUntickedBoxShowsOnADarkWindowAndLightWindowsKeepTheBaseStylesPixels)
{
    const IndicatorOutlineStyle outlined;
    const QProxyStyle plain; // the same base style without the edge
    // One pixel more on each side than the indicator's 16 by 16 at (8, 8), so the measured area
    // includes some of the window's colour.
    const QRect box(7, 7, 18, 18);
    for (const QStyle::PrimitiveElement element : {QStyle::PE_IndicatorCheckBox, QStyle::PE_IndicatorRadioButton}) {
        SCOPED_TRACE(int(element));
        // Checks the premise first: if the base style were visible on dark by itself, the outlined
        // result would prove nothing.
        EXPECT_LT(shownContrast(drawnIndicator(plain, element, kDark, true), box), 1.5)
            << "the base style's box was expected to vanish on a dark window";
        EXPECT_GE(shownContrast(drawnIndicator(outlined, element, kDark, true), box), 3.0);
        // A disabled box has to show at all, but it need not reach the 3.0 asked of an enabled
        // one.
        EXPECT_GT(shownContrast(drawnIndicator(outlined, element, kDark, false), box), 1.0);
        EXPECT_EQ(drawnIndicator(outlined, element, kLight, true), drawnIndicator(plain, element, kLight, true));
    }
}

} // namespace
