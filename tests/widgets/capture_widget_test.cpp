/*
 * Turns widgets into PNG bytes through a capture controller and checks sizes, pixels and failures
 * on the decoded picture. A boundary widget is handed the controller when it is built, and the
 * controller then captures that boundary once it is shown. The controller is declared before the
 * boundaries in these tests, so it outlives them. One test also renders the boundary directly and
 * compares the two pictures at two ratios.
 */
#include "common/errors.h"
#include "widgets/capture_widget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

QWidget *redBox(QSize size)
{
    auto *box = new QWidget;
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Qt::red);
    box->setPalette(palette);
    box->setFixedSize(size);
    return box;
}

TEST(CaptureWidget, RendersItsViewAtRatioOneAsPng)
{
    CaptureController controller;
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(10, 10, 10, 10);
    auto *boundary = new CaptureWidget(redBox(QSize(60, 40)), &controller);
    column->addWidget(boundary);
    page.show();
    EXPECT_EQ(controller.boundary(), boundary);

    const QImage picture = QImage::fromData(controller.capture(), "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), boundary->size());
    EXPECT_EQ(picture.devicePixelRatio(), 1);
    // A capture of the whole page would have the 10 pixel layout margin at (5, 5), so red here
    // shows that the picture starts at the boundary's own corner.
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::red));
}

// Opaque and see-through colours side by side, and clear corners.
class PatchedBox : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 140, 220));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.fillRect(QRect(5, 5, 10, 10), QColor(250, 20, 90, 128));
        painter.fillRect(QRect(20, 5, 10, 10), QColor(10, 200, 40, 255));
        painter.drawText(QRect(0, 15, width(), 20), Qt::AlignCenter, QStringLiteral("1234.56"));
    }
};

TEST(CaptureWidget, ThePngHoldsTheRenderedPixelsExactly)
{
    CaptureController controller;
    auto *box = new PatchedBox;
    box->setFixedSize(48, 36);
    CaptureWidget boundary(box, &controller);
    boundary.show();
    for (const double ratio : {1.0, 3.0}) {
        SCOPED_TRACE(ratio);
        // At ratio 3 the 48 by 36 boundary needs a 144 by 108 image. The device pixel ratio set
        // next lets it still paint in logical coordinates.
        QImage rendered(boundary.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        rendered.setDevicePixelRatio(ratio);
        rendered.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves the window's own background out, so the
        // corners outside the rounded box stay clear.
        boundary.render(&rendered, QPoint(), QRegion(), QWidget::DrawChildren);
        const QByteArray bytes = controller.capture(ratio);
        ASSERT_TRUE(bytes.startsWith("\x89PNG"));
        const QImage decoded = QImage::fromData(bytes, "PNG");
        ASSERT_EQ(decoded.size(), rendered.size());
        // What a PNG holds: straight colour with its alpha, as the picture
        // read back unpremultiplied.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA8888),
                  rendered.convertToFormat(QImage::Format_RGBA8888));
        EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0) << "the rounded corner stays clear";
    }
}

TEST(CaptureWidget, FailsWithoutAShownBoundary)
{
    CaptureController controller;
    EXPECT_THROW(controller.capture(), StateError);
    {
        CaptureWidget hidden(redBox(QSize(10, 10)), &controller);
        EXPECT_THROW(controller.capture(), StateError);
        hidden.show();
        // The same boundary threw a moment ago; being shown is what makes the capture work.
        EXPECT_NO_THROW(controller.capture());
        // A later boundary takes the key over.
        CaptureWidget later(redBox(QSize(20, 20)), &controller);
        later.show();
        EXPECT_EQ(QImage::fromData(controller.capture(), "PNG").size(), QSize(20, 20));
    }
    // The scope destroys later first and then hidden, after which the controller must hold no
    // pointer to either.
    EXPECT_EQ(controller.boundary(), nullptr);
    EXPECT_THROW(controller.capture(), StateError);
}

} // namespace
