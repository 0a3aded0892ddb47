#include "features/home/overview/marquee_text.h"

#include "support/widget_pixels.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

TEST(MarqueeText, RunsAPassAtFiftyPointsASecondThenRestsThreeSeconds)
{
    // A copy 100 wide and its gap of 50 take 3 s to go by; the rest follows.
    struct Case
    {
        qint64 ms;
        double offset;
    };
    const Case cases[] = {
        {0, 0},    {-5, 0},   {20, 1},   {1000, 50}, {2990, 149.5}, {3000, 0},
        {4500, 0}, {5999, 0}, {6000, 0}, {7000, 50}, {13000, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_DOUBLE_EQ(MarqueeText::offsetAt(c.ms, 100), c.offset);
    }
    // Nothing to move without a text.
    EXPECT_DOUBLE_EQ(MarqueeText::offsetAt(1000, 0), 0);
}

// The leftmost column of the picture with any ink in it; -1 for none.
int firstInkedColumn(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return x;
        }
    }
    return -1;
}

TEST(MarqueeText, PaintsTheLineWhereTheSetTimePutsIt)
{
    qint64 now = 0;
    MarqueeText text(QStringLiteral("通知通知"));
    text.setColor(Qt::black);
    text.setTimeSource([&now] { return now; });
    text.resize(400, 20);
    const double copy = text.textWidth();
    ASSERT_GT(copy, 20);
    ASSERT_LT(copy + MarqueeText::kBlankSpace + 50, 400);

    const QImage start = paintedAlone(text);
    now = 1000;
    EXPECT_DOUBLE_EQ(text.currentOffset(), 50);
    const QImage later = paintedAlone(text);
    // The whole line, its repetitions included, moved 50 to the left.
    const QImage shifted = start.copy(50, 0, 350, 20);
    EXPECT_EQ(later.copy(0, 0, 350, 20), shifted);
    EXPECT_NE(later, start);

    // A short text repeats across the box, one copy and a gap apart.
    const int firstCopy = firstInkedColumn(start);
    const int secondCopy
        = firstInkedColumn(start.copy(firstCopy + int(copy) + 1, 0, 400 - firstCopy - int(copy) - 1, 20)) + firstCopy
        + int(copy) + 1;
    EXPECT_NEAR(secondCopy - firstCopy, copy + MarqueeText::kBlankSpace, 1);

    // While it rests the line stands at its start.
    now = qint64((copy + MarqueeText::kBlankSpace) / MarqueeText::kPointsPerSecond * 1000) + 1500;
    EXPECT_EQ(paintedAlone(text), start);
}

TEST(MarqueeText, RunsOnlyWhileShown)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto *text = new MarqueeText(QStringLiteral("公告"), &window);
    EXPECT_FALSE(text->isRunning());
    window.show();
    EXPECT_TRUE(text->isRunning());
    window.hide();
    EXPECT_FALSE(text->isRunning());
    // It can shrink to nothing sideways: the text runs through what it gets.
    EXPECT_EQ(text->minimumSizeHint().width(), 0);
    // One line, whatever breaks the text holds.
    text->setText(QStringLiteral("第一行\n第二行\r\n第三行"));
    EXPECT_EQ(text->text(), QStringLiteral("第一行 第二行  第三行"));
}

} // namespace
