#include "widgets/clippers.h"

#include <QPainter>

#include <random>

namespace {

// Uniform draws in [0, 1) from a generator of fixed seed; the standard
// engine gives the same sequence on every platform, unlike the library's
// distributions.
class SeededDraws
{
public:
    double next() { return double(engine_()) / 4294967296.0; }

private:
    std::mt19937 engine_ {42};
};

} // namespace

QPainterPath ReceiptClipper::getClip(const QSizeF &size) const
{
    const double width = size.width();
    const double height = size.height();
    SeededDraws draws;
    QPainterPath path(QPointF(0, 0));
    // Every segment draws its width and its depth, even one that no longer
    // fits, so the two edges never share a notch pattern by accident.
    for (double x = 0; x < width;) {
        const double segment = 8 + 10 * draws.next();
        const double depth = 5 + 8 * draws.next();
        if (x + segment > width) {
            path.lineTo(width, 0);
            break;
        }
        path.lineTo(x + 0.2 * segment, 0);
        path.quadTo(x + segment / 2, depth, x + 0.8 * segment, 0);
        path.lineTo(x + segment, 0);
        x += segment;
    }
    path.lineTo(width, height);
    for (double x = width;;) {
        path.lineTo(x, height);
        if (x <= 0)
            break;
        const double segment = 8 + 10 * draws.next();
        const double depth = 5 + 8 * draws.next();
        if (x - segment < 0) {
            path.lineTo(0, height);
            break;
        }
        path.lineTo(x - 0.2 * segment, height);
        path.quadTo(x - segment / 2, height - depth, x - 0.8 * segment, height);
        x -= segment;
    }
    path.lineTo(0, 0);
    path.closeSubpath();
    return path;
}

QPainterPath WaveClipper::getClip(const QSizeF &size) const
{
    const double width = size.width();
    const double height = size.height();
    QPainterPath path(QPointF(0, height));
    path.lineTo(width, height);
    path.lineTo(width, 0);
    path.quadTo(width / 2, 0.8 * height, 0, 0);
    path.closeSubpath();
    return path;
}

double CouponClipper::notchStart(double width) const
{
    return direction_ == Qt::RightToLeft ? width - kNotchPosition - kNotchWidth : kNotchPosition;
}

QPainterPath CouponClipper::getClip(const QSizeF &size) const
{
    const double width = size.width();
    const double height = size.height();
    const double radius = kRadius;
    const double corner = 2 * radius;
    const double notch = notchStart(width);
    // The notch's curve reaches two thirds of its width into the card.
    const double bite = kNotchWidth * 2 / 3;
    // Qt's angles turn counter-clockwise on the screen, so each corner is
    // a convex quarter circle.
    QPainterPath path(QPointF(0, 6));
    path.lineTo(0, height - radius);
    path.arcTo(QRectF(0, height - corner, corner, corner), 180, 90);
    path.lineTo(notch, height);
    path.quadTo(notch + kNotchWidth / 2, height - bite, notch + kNotchWidth, height);
    path.lineTo(width - radius, height);
    path.arcTo(QRectF(width - corner, height - corner, corner, corner), 270, 90);
    path.lineTo(width, radius);
    path.arcTo(QRectF(width - corner, 0, corner, corner), 0, 90);
    path.lineTo(notch + kNotchWidth, 0);
    path.quadTo(notch + kNotchWidth / 2, bite, notch, 0);
    path.lineTo(radius, 0);
    path.arcTo(QRectF(0, 0, corner, corner), 90, 90);
    path.closeSubpath();
    return path;
}

ClippedFill::ClippedFill(Outline outline, Fill fill, QWidget *parent)
    : QWidget(parent)
    , outline_(std::move(outline))
    , fill_(std::move(fill))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClippedFill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(), fill_(this));
}
