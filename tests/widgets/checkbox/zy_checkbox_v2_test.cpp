/*
 * Checks how the checkbox looks with the pointer over it, and that a press on it reaches the
 * gesture detector around it. Enter and leave events are sent by hand, and after each step the box
 * is grabbed and single pixels are compared with the tint. The value changes through setValue(),
 * called by the test in the owner's place.
 */
#include "app/app_theme.h"
#include "support/test_environment.h"
#include "widgets/checkbox/zy_checkbox_v2.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QTest>

namespace {

// sendEvent() delivers at once, so the new state can be checked on return without a real pointer
// or an event loop.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

TEST(ZyCheckboxV2, ThePointerLightsTheBorderFillAndLabelUntilItLeaves)
{
    ZyCheckboxV2 box(QStringLiteral("Include transfers"), false);
    box.resize(box.sizeHint());
    EXPECT_GE(box.height(), 15);
    EXPECT_GT(box.width(), 15 + 8);
    EXPECT_EQ(box.cursor().shape(), Qt::PointingHandCursor);
    // The 15 pixel square is centred in the height, so (0, boxTop + 7) lies halfway down its left
    // border.
    const int boxTop = (box.height() - 15) / 2;
    const QColor tint = AppTheme::instance().tintColor();
    const QImage idle = box.grab().toImage();
    EXPECT_EQ(idle.pixelColor(0, boxTop + 7), QColor::fromRgba(0xFFA6A6A6));

    enter(&box);
    EXPECT_TRUE(box.isPointerOver());
    const QImage over = box.grab().toImage();
    EXPECT_EQ(over.pixelColor(0, boxTop + 7), tint);
    // The unticked box takes a faint wash of the tint.
    EXPECT_NE(over.pixelColor(4, boxTop + 4), idle.pixelColor(4, boxTop + 4));
    // The label turns to the tint.
    bool tintedLabel = false;
    // The label starts after the 15 pixel square and the gap of 8. Smoothed text has few pixels of
    // the pure colour, so the search stops at the first exact match.
    for (int x = 23; x < over.width() && !tintedLabel; ++x) {
        for (int y = 0; y < over.height() && !tintedLabel; ++y)
            tintedLabel = over.pixelColor(x, y) == tint;
    }
    EXPECT_TRUE(tintedLabel);

    // The owner's new value keeps the pointer-over state.
    box.setValue(true);
    EXPECT_TRUE(box.isPointerOver());
    EXPECT_EQ(box.grab().toImage().pixelColor(2, boxTop + 2), tint);
    leave(&box);
    EXPECT_FALSE(box.isPointerOver());
    // A ticked box keeps the tinted border without the pointer, unlike the grey one of the
    // unticked box above.
    EXPECT_EQ(box.grab().toImage().pixelColor(0, boxTop + 7), tint);
}

TEST(ZyCheckboxV2, PressesReachTheOwnersTapArea)
{
    int taps = 0;
    auto *box = new ZyCheckboxV2(QStringLiteral("Label"), false);
    ZyGestureDetector area(box, [&taps] { ++taps; });
    area.show();
    drainEvents();
    // The click goes to the box and not to the area, so one tap shows that the box lets it
    // through.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 1);
}

} // namespace
