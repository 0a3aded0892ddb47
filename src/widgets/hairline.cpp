#include "widgets/hairline.h"

#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// The strips drawn lately: a list's rows share one length, colour and
// position within a pixel.
struct HairlineKey
{
    QRgb color = 0;
    double width = 0;
    double x = 0;
    double y = 0;
    double length = 0;
    bool operator==(const HairlineKey &other) const = default;
};

size_t qHash(const HairlineKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.color, key.width, key.x, key.y, key.length);
}

// The room left around the stroke in its strip, in pixels: the stroker
// reaches a pixel beyond each end and to both sides.
constexpr int kHairlineMargin = 3;

QImage hairlineStrip(const HairlineKey &key)
{
    static QHash<HairlineKey, QImage> strips;
    const auto found = strips.constFind(key);
    if (found != strips.cend())
        return *found;
    if (strips.size() >= 16)
        strips.clear();
    const int wide = int(std::ceil(key.x + key.length)) + 2 * kHairlineMargin;
    QImage strip(wide, 2 * kHairlineMargin + 1, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(key.color), key.width));
    painter.drawLine(QPointF(kHairlineMargin + key.x, kHairlineMargin + key.y),
                     QPointF(kHairlineMargin + key.x + key.length, kHairlineMargin + key.y));
    painter.end();
    return *strips.insert(key, strip);
}

} // namespace

namespace Hairline {

void drawHorizontal(QPainter &painter, double left, double right, double y, const QColor &color, double width)
{
    // The pen stays set, as drawing the line in place leaves it.
    painter.setPen(QPen(color, width));
    // Logical to device pixels, as the engine strokes: the world, the view,
    // the screen's scale and the offset into the window.
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    // The raster engine strokes a pen no wider than a device pixel on its
    // own, and only that stroke is the same in a strip.
    const bool laid = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster
        && painter.opacity() >= 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && painter.testRenderHint(QPainter::Antialiasing) && !painter.hasClipping()
        && device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale && width > 0
        && width * scale <= 1.0 && right > left && color.alpha() > 0;
    bool invertible = false;
    const QTransform toDevice = painter.worldTransform().inverted(&invertible) * device;
    bool restInvertible = false;
    const QTransform fromDevice = toDevice.inverted(&restInvertible);
    if (!laid || !invertible || !restInvertible) {
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        return;
    }
    const QPointF start = device.map(QPointF(left, y));
    const QPointF end = device.map(QPointF(right, y));
    const double originX = std::floor(start.x()) - kHairlineMargin;
    const double originY = std::floor(start.y()) - kHairlineMargin;
    HairlineKey key;
    key.color = color.rgba();
    // In the strip's own pixels the pen is as wide as on the target.
    key.width = width * scale;
    key.x = start.x() - originX - kHairlineMargin;
    key.y = start.y() - originY - kHairlineMargin;
    key.length = end.x() - start.x();
    const QImage strip = hairlineStrip(key);
    painter.save();
    // The strip's pixels on the device's, one for one.
    painter.setWorldTransform(QTransform::fromTranslate(originX, originY) * fromDevice);
    painter.drawImage(QPointF(0, 0), strip);
    painter.restore();
}

} // namespace Hairline
