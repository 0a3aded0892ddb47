// The zoomable pager over local pictures: fitting, zoom by keys and wheel,
// panning within the picture's edges, paging by keys and drags, bouncing at
// the ends, taps, and the broken-picture page.
#include "widgets/zoom_picture_pager.h"

#include "widgets/image_loader.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ZoomPicturePagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        wide_ = picture(QStringLiteral("wide.png"), QSize(400, 200), Qt::darkGreen);
        square_ = picture(QStringLiteral("square.png"), QSize(100, 100), Qt::darkRed);
        ImageLoader::instance().clear();
    }

    ImageSource picture(const QString &name, const QSize &size, const QColor &color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = folder_.filePath(name);
        EXPECT_TRUE(image.save(path));
        return {ImageSource::Kind::file, path};
    }

    void drag(ZoomPicturePager &pager, QPoint from, QPoint to)
    {
        QTest::mousePress(&pager, Qt::LeftButton, {}, from);
        const int steps = 8;
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(&pager, from + (to - from) * step / steps);
        QTest::mouseRelease(&pager, Qt::LeftButton, {}, to);
    }

    QTemporaryDir folder_;
    ImageSource wide_;
    ImageSource square_;
};

TEST_F(ZoomPicturePagerTest, FitsZoomsAndPansWithinThePicture)
{
    ZoomPicturePager pager({wide_, square_}, 0, {});
    pager.resize(400, 300);
    pager.show();
    EXPECT_EQ(pager.pictureRect(), QRectF(0, 50, 400, 200));

    const struct
    {
        int key;
        double zoom;
    } keys[] = {{Qt::Key_Plus, 1.25}, {Qt::Key_Equal, 1.5625}, {Qt::Key_Minus, 1.25}, {Qt::Key_0, 1},
                {Qt::Key_Minus, 1}};
    for (const auto &k : keys) {
        QTest::keyClick(&pager, Qt::Key(k.key));
        EXPECT_DOUBLE_EQ(pager.zoom(), k.zoom) << k.key;
    }

    // Zoomed twice: 800 × 400 in a 400 × 300 page, so it pans 200 sideways
    // and 50 up or down, and no further.
    pager.zoomBy(2);
    EXPECT_EQ(pager.pictureRect(), QRectF(-200, -50, 800, 400));
    drag(pager, QPoint(200, 150), QPoint(350, 190));
    EXPECT_EQ(pager.pan(), QPointF(150, 40));
    EXPECT_EQ(pager.currentIndex(), 0);
    drag(pager, QPoint(200, 150), QPoint(399, 299));
    EXPECT_EQ(pager.pan(), QPointF(200, 50));
    EXPECT_EQ(pager.pictureRect().topLeft(), QPointF(0, 0));

    // At most five times; never below the fitted size.
    pager.zoomBy(100);
    EXPECT_DOUBLE_EQ(pager.zoom(), 5);
    pager.zoomBy(0.01);
    EXPECT_DOUBLE_EQ(pager.zoom(), 1);
    EXPECT_EQ(pager.pan(), QPointF(0, 0));

    // The wheel zooms around the cursor: the point under it stays put.
    const QPointF cursor(100, 150);
    const QPointF before = (cursor - pager.pictureRect().topLeft()) / pager.pictureRect().width();
    QWheelEvent wheel(cursor, pager.mapToGlobal(cursor), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&pager, &wheel);
    EXPECT_DOUBLE_EQ(pager.zoom(), 1.25);
    const QPointF after = (cursor - pager.pictureRect().topLeft()) / pager.pictureRect().width();
    EXPECT_NEAR(after.x(), before.x(), 2e-3);
    EXPECT_NEAR(after.y(), before.y(), 2e-3);

    // A first size below the fitted one.
    ZoomPicturePager::Options smaller;
    smaller.initialScale = 0.8;
    ZoomPicturePager framed({wide_}, 0, smaller);
    framed.resize(400, 300);
    EXPECT_EQ(framed.pictureRect(), QRectF(40, 70, 320, 160));
}

TEST_F(ZoomPicturePagerTest, PagesByKeysAndDragsAndBouncesAtTheEnds)
{
    ImageSource third = picture(QStringLiteral("third.png"), QSize(50, 80), Qt::darkBlue);
    ZoomPicturePager pager({wide_, square_, third}, 1, {});
    pager.resize(400, 300);
    pager.show();
    QSignalSpy changed(&pager, &ZoomPicturePager::currentChanged);
    QSignalSpy tapped(&pager, &ZoomPicturePager::tapped);
    ASSERT_EQ(pager.currentIndex(), 1);

    // A zoomed picture goes back to its fitted size on the next page.
    pager.zoomBy(2);
    QTest::keyClick(&pager, Qt::Key_Right);
    EXPECT_EQ(pager.currentIndex(), 2);
    EXPECT_DOUBLE_EQ(pager.zoom(), 1);
    QTest::keyClick(&pager, Qt::Key_Right);
    EXPECT_EQ(pager.currentIndex(), 2);

    // A short drag springs back; one past a fifth of the width turns.
    drag(pager, QPoint(200, 150), QPoint(260, 150));
    EXPECT_EQ(pager.currentIndex(), 2);
    drag(pager, QPoint(100, 150), QPoint(300, 150));
    EXPECT_EQ(pager.currentIndex(), 1);
    drag(pager, QPoint(300, 150), QPoint(100, 150));
    EXPECT_EQ(pager.currentIndex(), 2);
    pager.setCurrentIndex(0, false);
    // Past the first page the drag is held back and goes nowhere.
    drag(pager, QPoint(0, 150), QPoint(399, 150));
    EXPECT_EQ(pager.currentIndex(), 0);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(tapped.count(), 0);

    QTest::mouseClick(&pager, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(tapped.count(), 1);
}

TEST_F(ZoomPicturePagerTest, AMissingPictureShowsTheBrokenMark)
{
    const ImageSource missing {ImageSource::Kind::file, folder_.filePath(QStringLiteral("gone.png"))};
    ZoomPicturePager pager({missing}, 0, {});
    pager.resize(300, 300);
    const QImage shot = pager.grab().toImage();
    EXPECT_EQ(ImageLoader::instance().state(missing), ImageLoadState::failed);
    EXPECT_TRUE(pager.pictureRect().isEmpty());
    EXPECT_FALSE(pager.loadingPercent(0));
    // The mark is drawn in the middle; the corners stay clear.
    bool markDrawn = false;
    for (int x = 100; x < 200 && !markDrawn; ++x)
        markDrawn = shot.pixelColor(x, 150) != shot.pixelColor(2, 2);
    EXPECT_TRUE(markDrawn);
}

} // namespace
