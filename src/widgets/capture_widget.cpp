/*
 * Renders a CaptureWidget and its child to PNG: the widget registers itself with its controller
 * when it is built, and the controller later draws it through that pointer.
 */
#include "widgets/capture_widget.h"

#include "common/errors.h"
#include "common/png_encoder.h"

#include <QImage>
#include <QVBoxLayout>

QByteArray CaptureController::capture(double pixelRatio) const
{
    if (!boundary_ || !boundary_->isVisible())
        throw StateError(QStringLiteral("No capture boundary is shown for this key"));
    // Written as a negation so that NaN, like zero and negative ratios, falls back to 1.
    if (!(pixelRatio > 0))
        pixelRatio = 1;
    // A 200 x 100 boundary at ratio 2 gets a 400 x 200 image, still painted in 200 x 100 points.
    QImage picture(boundary_->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    boundary_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return encodeRgbaPng(picture.convertToFormat(QImage::Format_RGBA8888));
}

CaptureWidget::CaptureWidget(QWidget *child, CaptureController *controller, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , controller_(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
    if (controller_)
        controller_->boundary_ = this;
}
