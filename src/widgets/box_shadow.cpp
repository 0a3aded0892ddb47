#include "widgets/box_shadow.h"

#include "widgets/paint_target.h"

#include <QByteArray>
#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The blur radius of design tools as the sigma of a Gaussian blur.
double sigmaOf(double blurRadius)
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

// Three box blurs in a row approximate a Gaussian of `sigma`: the widths of
// the three boxes.
std::array<int, 3> boxWidthsFor(double sigma)
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double wanted = (12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4);
    const int lowerCount = int(std::round(wanted));
    std::array<int, 3> widths {};
    for (int pass = 0; pass < 3; ++pass)
        widths[pass] = std::max(1, pass < lowerCount ? lower : upper);
    return widths;
}

// One box blur of `radius` along rows (`horizontal`) or columns of an
// 8-bit alpha image.
void boxBlur(QImage &alpha, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int width = alpha.width();
    const int height = alpha.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const qsizetype stride = alpha.bytesPerLine();
    uchar *bits = alpha.bits();
    std::vector<uchar> source(static_cast<size_t>(length));
    const double window = 2.0 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int index) -> uchar & {
            return horizontal ? bits[line * stride + index] : bits[index * stride + line];
        };
        for (int index = 0; index < length; ++index)
            source[size_t(index)] = at(index);
        // Pixels beyond the edge count as transparent.
        int sum = 0;
        for (int index = 0; index <= std::min(radius, length - 1); ++index)
            sum += source[size_t(index)];
        for (int index = 0; index < length; ++index) {
            at(index) = uchar(std::lround(sum / window));
            const int entering = index + radius + 1;
            const int leaving = index - radius;
            if (entering < length)
                sum += source[size_t(entering)];
            if (leaving >= 0)
                sum -= source[size_t(leaving)];
        }
    }
}

// The blurred, tinted shadows painted lately, by what makes them: the shape
// as seen from its shadow's top-left corner, the blur, the scale and the
// colour. A bar or card repaints the same shadow on every change of its
// figures, and the blur is most of its paint.
QByteArray shadowKey(const QPainterPath &relative, double sigma, double scale, QRgb color)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << sigma << scale << color << qint32(relative.fillRule()) << qint32(relative.elementCount());
    for (int i = 0; i < relative.elementCount(); ++i) {
        const QPainterPath::Element element = relative.elementAt(i);
        out << qint32(element.type) << element.x << element.y;
    }
    return key;
}

QCache<QByteArray, QImage> &shadowCache()
{
    // Up to about 16 MiB of shadows, counted in kilobytes.
    thread_local QCache<QByteArray, QImage> cache(16 * 1024);
    return cache;
}

QImage blurredShadow(const QPainterPath &relative, QSize pixels, double sigma, double scale, const QColor &opaque)
{
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter mask(&alpha);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.scale(scale, scale);
        mask.setPen(Qt::NoPen);
        mask.setBrush(Qt::black);
        mask.drawPath(relative);
    }
    for (const int width : boxWidthsFor(sigma * scale)) {
        boxBlur(alpha, (width - 1) / 2, true);
        boxBlur(alpha, (width - 1) / 2, false);
    }
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(opaque);
    {
        QPainter combine(&tinted);
        combine.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        combine.drawImage(0, 0, alpha);
    }
    tinted.setDevicePixelRatio(scale);
    return tinted;
}

} // namespace

void BoxShadows::paint(QPainter &painter, const QPainterPath &shape, const BoxShadow &shadow)
{
    if (!shadow.isVisible() || shape.isEmpty())
        return;
    const QPainterPath moved = shape.translated(shadow.offset);
    QColor opaque = shadow.color;
    opaque.setAlpha(255);
    const double sigma = sigmaOf(shadow.blurRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (sigma <= 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow.color);
        painter.drawPath(moved);
        painter.restore();
        return;
    }
    // Blurred at the resolution the painter draws at.
    const double scale = paintTargetPixelRatio(painter);
    const double extent = std::ceil(sigma * 3);
    const QRectF bounds = moved.boundingRect().adjusted(-extent, -extent, extent, extent);
    const QSize pixels(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192) {
        painter.restore();
        return;
    }
    // The mask is drawn from the shadow's corner, so where the shape sits
    // on the widget does not change it.
    const QPainterPath relative = moved.translated(-bounds.topLeft());
    const QByteArray key = shadowKey(relative, sigma, scale, opaque.rgba());
    QCache<QByteArray, QImage> &cache = shadowCache();
    QImage tinted;
    if (const QImage *kept = cache.object(key)) {
        tinted = *kept;
    } else {
        tinted = blurredShadow(relative, pixels, sigma, scale, opaque);
        const qsizetype kilobytes = std::max<qsizetype>(1, tinted.sizeInBytes() / 1024);
        // One larger than the whole cache is drawn and dropped.
        if (kilobytes <= cache.maxCost())
            cache.insert(key, new QImage(tinted), kilobytes);
    }
    painter.setOpacity(painter.opacity() * shadow.color.alphaF());
    painter.drawImage(bounds.topLeft(), tinted);
    painter.restore();
}

QMargins BoxShadows::room(const BoxShadow &shadow)
{
    if (!shadow.isVisible())
        return {};
    const double blur = std::ceil(shadow.blurRadius);
    const auto side = [blur](double shift) { return int(std::max(0.0, std::ceil(blur + shift))); };
    return QMargins(side(-shadow.offset.x()), side(-shadow.offset.y()), side(shadow.offset.x()),
                    side(shadow.offset.y()));
}

void paintSoftShadow(QPainter &painter, const QRectF &rect, double radius, const QColor &color, const QPointF &offset,
                     double blur, double spread)
{
    const QRectF grown = rect.adjusted(-spread, -spread, spread, spread);
    if (grown.isEmpty())
        return;
    QPainterPath shape;
    const double grownRadius = std::max(0.0, radius + spread);
    shape.addRoundedRect(grown, grownRadius, grownRadius);
    BoxShadows::paint(painter, shape, BoxShadow {color, offset, blur});
}
