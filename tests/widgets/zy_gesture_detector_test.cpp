#include "support/test_environment.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(ZyGestureDetector, OpaqueTakesTapsOnEmptySpaceDeferringDoesNot)
{
    const auto build = [](HitTestBehavior behavior, int &taps) {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 60);
        layout->addWidget(new QLabel(QStringLiteral("label")));
        auto *detector = new ZyGestureDetector(
            content, [&taps] { ++taps; }, behavior);
        detector->resize(120, 100);
        detector->show();
        return detector;
    };
    int opaqueTaps = 0;
    int deferringTaps = 0;
    std::unique_ptr<ZyGestureDetector> opaque(build(HitTestBehavior::opaque, opaqueTaps));
    std::unique_ptr<ZyGestureDetector> deferring(build(HitTestBehavior::deferToChild, deferringTaps));
    const QPoint emptySpace(60, 90);
    QTest::mouseClick(opaque.get(), Qt::LeftButton, {}, emptySpace);
    QTest::mouseClick(deferring.get(), Qt::LeftButton, {}, emptySpace);
    EXPECT_EQ(opaqueTaps, 1);
    EXPECT_EQ(deferringTaps, 0);
    // On the label both answer: the label lets the press through.
    QLabel *label = deferring->findChild<QLabel *>();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(deferringTaps, 1);

    deferring->setOnTap({});
    EXPECT_TRUE(deferring->isInert());
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(deferringTaps, 1);
}

} // namespace
