#include "common/errors.h"
#include "widgets/capture_widget.h"

#include <gtest/gtest.h>

#include <QImage>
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
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::red));
}

TEST(CaptureWidget, FailsWithoutAShownBoundary)
{
    CaptureController controller;
    EXPECT_THROW(controller.capture(), StateError);
    {
        CaptureWidget hidden(redBox(QSize(10, 10)), &controller);
        EXPECT_THROW(controller.capture(), StateError);
        hidden.show();
        EXPECT_NO_THROW(controller.capture());
        // A later boundary takes the key over.
        CaptureWidget later(redBox(QSize(20, 20)), &controller);
        later.show();
        EXPECT_EQ(QImage::fromData(controller.capture(), "PNG").size(), QSize(20, 20));
    }
    EXPECT_EQ(controller.boundary(), nullptr);
    EXPECT_THROW(controller.capture(), StateError);
}

} // namespace
