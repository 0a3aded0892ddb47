/*
 * Clicks and keys the checkbox, then reads its painted pixels. The box keeps no answer of its own:
 * input plays the sound and asks the callback for the opposite value, and the picture changes
 * after the owner calls setValue. Without a callback it swallows taps in silence.
 */
#include "support/click_sound_recorder.h"
#include "support/press_counter.h"
#include "support/test_environment.h"
#include "widgets/zy_checkbox.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(ZyCheckbox, AsksTheOwnerForTheOppositeAfterTheClickSoundMarginIncluded)
{
    ClickSoundRecorder sounds;
    QList<bool> asked;
    QList<int> soundsBefore;
    ZyCheckbox box(false, [&](bool value) {
        asked.append(value);
        // Notes how many sounds had been played when the callback ran; a 1 at the first call
        // proves that the sound came first.
        soundsBefore.append(sounds.sounds());
    });
    box.setBoxSize(16);
    box.setMargin(QMargins(12, 12, 12, 12));
    // The margin is part of the widget: 12 + 16 + 12 = 40 each way, which is why a tap in it
    // counts.
    EXPECT_EQ(box.sizeHint(), QSize(40, 40));
    EXPECT_EQ(box.cursor().shape(), Qt::PointingHandCursor);
    box.show();
    // In the margin, well outside the disc.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(asked, (QList<bool> {true}));
    EXPECT_EQ(soundsBefore, (QList<int> {1}));
    // The box shows what it is given; the owner decides.
    EXPECT_FALSE(box.value());
    box.setValue(true);
    // Without a position QTest clicks the middle of the widget.
    QTest::mouseClick(&box, Qt::LeftButton);
    // Two entries for two clicks, so setValue itself did not call the callback.
    EXPECT_EQ(asked, (QList<bool> {true, false}));

    // From the keyboard.
    EXPECT_EQ(box.focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(&box, Qt::Key_Space);
    QTest::keyClick(&box, Qt::Key_Return);
    // The owner does not answer these requests, so the value stays true and both keys ask for
    // false again.
    EXPECT_EQ(asked, (QList<bool> {true, false, false, false}));
    EXPECT_EQ(sounds.sounds(), 4);
}

TEST(ZyCheckbox, WithoutACallbackIgnoresTapsButBlocksThemFromTheViewBehind)
{
    ClickSoundRecorder sounds;
    PressCounter behind;
    auto *layout = new QVBoxLayout(&behind);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *box = new ZyCheckbox(true);
    box->setBoxSize(18);
    box->setMargin(QMargins(12, 12, 12, 12));
    layout->addWidget(box);
    behind.show();
    // Lets the layout place the box before points inside it are clicked.
    drainEvents();

    EXPECT_TRUE(box->isInert());
    EXPECT_EQ(box->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
    // The counter is the parent of the box, so a click that the box ignored would have reached it.
    EXPECT_EQ(behind.presses, 0);
    EXPECT_TRUE(box->value());
    EXPECT_EQ(sounds.sounds(), 0);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(sounds.sounds(), 0);
    // Beside the box the view behind still answers.
    QTest::mouseClick(&behind, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(behind.presses, 1);
}

TEST(ZyCheckbox, PaintsAGradientDiscWithATickWhenCheckedAndAPlainDiscOtherwise)
{
    ZyCheckbox box(true, [](bool) {});
    box.setBoxSize(40);
    box.setColors({QColor(220, 0, 0), QColor(0, 0, 255), QColor(0, 160, 0)});
    box.setMargin(QMargins(10, 10, 10, 10));
    // The box is not shown, so it takes its size by hand: 40 and twice 10 make 60, with the disc
    // centred on (30, 30).
    box.resize(box.sizeHint());
    const auto countNear = [](const QImage &picture, const QColor &wanted) {
        int near = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor seen = picture.pixelColor(x, y);
                // Adds one for each pixel whose three channel differences sum to less than 30,
                // which lets in slightly blended pixels: (10, 5, 245) is off from pure blue by 25
                // and counts.
                near += std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green())
                        + std::abs(seen.blue() - wanted.blue())
                    < 30;
            }
        }
        return near;
    };
    QImage checked = box.grab().toImage();
    // Above the tick: the start of the gradient.
    const QColor top = checked.pixelColor(30, 16);
    // Loose bounds, because the point lies a little way into the gradient and no longer has its
    // exact first colour.
    EXPECT_GT(top.red(), 180);
    EXPECT_LT(top.green(), 60);
    // The tick in its own colour, about 0.78 of the disc across.
    EXPECT_GT(countNear(checked, QColor(0, 0, 255)), 25);

    box.setValue(false);
    const QImage unchecked = box.grab().toImage();
    // The centre of the disc shows the third colour, and the count below makes sure that no part
    // of the tick is left.
    EXPECT_EQ(unchecked.pixelColor(30, 30), QColor(0, 160, 0));
    EXPECT_EQ(countNear(unchecked, QColor(0, 0, 255)), 0);
}

} // namespace
