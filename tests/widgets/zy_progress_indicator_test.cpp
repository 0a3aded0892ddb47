/*
 * Checks the progress indicator in two parts: the widget's layout and its spinning while shown,
 * and the pure function arcAt, which gives the arc for a time in milliseconds. The second part
 * samples that function directly, so it needs neither a window nor a running timer.
 */
#include "support/test_environment.h"
#include "widgets/zy_end.h"
#include "widgets/zy_progress_indicator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ZyProgressIndicator, RingBoxAndCaptionMakeTheColumn)
{
    ZyProgressIndicator bare;
    EXPECT_EQ(bare.sizeHint(), QSize(60, 60));
    ZyProgressIndicator captioned(QStringLiteral("正在获取数据"));
    EXPECT_GT(captioned.sizeHint().height(), 60 + 10);
    captioned.resize(300, 200);
    const QRect ring = captioned.ringRect();
    EXPECT_EQ(ring.size(), QSize(60, 60));
    // A 60-wide ring in 300 spans columns 120 to 179, and QRect rounds their middle, 149.5, down
    // to 149.
    EXPECT_EQ(ring.center().x(), 149);
    // QRect::bottom() is the last row inside the ring, so 1 leads to its edge and 10 is the gap.
    EXPECT_EQ(captioned.captionRect().top(), ring.bottom() + 1 + 10);
    // The column as a whole is centred.
    EXPECT_EQ(ring.top(), (200 - captioned.sizeHint().height()) / 2);

    EXPECT_FALSE(captioned.isSpinning());
    captioned.show();
    EXPECT_TRUE(captioned.isSpinning());
    captioned.hide();
    EXPECT_FALSE(captioned.isSpinning());

    ZyEnd end;
    EXPECT_EQ(end.sizeHint().height(), 50);
}

TEST(ZyProgressIndicator, ArcMovesOnWithoutJumps)
{
    double previousHead = 0;
    double previousTail = 0;
    for (qint64 ms = 0; ms <= 6000; ms += 8) {
        const ZyProgressIndicator::Arc arc = ZyProgressIndicator::arcAt(ms);
        EXPECT_GE(arc.sweep, 7.9) << ms;
        EXPECT_LE(arc.sweep, 270.1) << ms;
        // Both ends only ever turn clockwise, a few degrees a frame.
        const double tail = arc.start;
        const double head = arc.start - arc.sweep;
        if (ms > 0) {
            // The remainder folds the difference into -180 to 180, so passing zero is no jump:
            // from 5 to 355 gives -350, which becomes 10.
            const auto turned = [](double from, double to) { return std::remainder(from - to, 360.0); };
            EXPECT_GE(turned(previousTail, tail), -0.01) << ms;
            EXPECT_LT(turned(previousTail, tail), 12) << ms;
            EXPECT_GE(turned(previousHead, head), -0.01) << ms;
            EXPECT_LT(turned(previousHead, head), 12) << ms;
        }
        previousHead = head;
        previousTail = tail;
    }
}

} // namespace
