#include "features/functions/daily_bill/receipt_painters.h"

#include "common/gaussian_blur.h"

#include "widgets/clippers.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

namespace {

// Uniform draws in [0, 1) and indices from the standard engine, which gives
// the same sequence everywhere (the library's distributions do not).
class ReceiptDraws
{
public:
    explicit ReceiptDraws(quint32 seed)
        : engine_(seed)
    {
    }
    double next() { return double(engine_()) / 4294967296.0; }
    // Uniform in [0, bound), by rejection so that no index is favoured.
    int index(quint32 bound)
    {
        const quint32 limit = quint32(0xFFFFFFFFu - 0xFFFFFFFFu % bound);
        quint32 value = engine_();
        while (value >= limit)
            value = engine_();
        return int(value % bound);
    }

private:
    std::mt19937 engine_;
};

constexpr quint32 kPaperSeed = 42;

QColor receiptRgba(int red, int green, int blue, int alpha)
{
    return QColor(red, green, blue, alpha);
}

double receiptPixelRatio(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    return device ? std::max(1.0, device->devicePixelRatioF()) : 1.0;
}

// A filled circle blurred with `sigma`. Large blurs are worked out on a
// coarser grid (at most 4 pixels of sigma) and drawn scaled up smoothly: a
// blur that wide has no detail the coarse grid loses.
void paintBlurredCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &color, double sigma)
{
    const double ratio = receiptPixelRatio(painter);
    const double scale = ratio / std::max(1.0, sigma * ratio / 4);
    const double margin = 3 * sigma + 1;
    const double side = 2 * (radius + margin);
    const int pixels = std::max(1, int(std::ceil(side * scale)));
    QImage spot(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    spot.fill(Qt::transparent);
    {
        QPainter inner(&spot);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.setPen(Qt::NoPen);
        inner.setBrush(color);
        inner.scale(scale, scale);
        inner.drawEllipse(QPointF(side / 2, side / 2), radius, radius);
    }
    const QImage blurred = gaussianBlur(spot, sigma * scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), blurred);
    painter.restore();
}

void paintReceiptCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace


// ---- paper ----

void ReceiptBackgroundPainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (size.isEmpty())
        return;
    const double ratio = receiptPixelRatio(painter);
    const QSizeF pixels = size * ratio;
    const QTransform &transform = painter.deviceTransform();
    // The paper is opaque and the same for its size, so a picture of it
    // drawn pixel for pixel gives the very pixels a fresh paint would: the
    // stains' blurs are worked out once per size. Anywhere the picture would
    // be resampled (a scaled or rotated painter, a fraction of a pixel), the
    // paper is painted afresh.
    const bool wholePixels = transform.type() <= QTransform::TxTranslate
        && std::fmod(transform.dx(), 1.0) == 0 && std::fmod(transform.dy(), 1.0) == 0
        && std::fmod(pixels.width(), 1.0) == 0 && std::fmod(pixels.height(), 1.0) == 0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0;
    if (wholePixels) {
        const QImage paper = paperPicture(size, ratio);
        painter.drawImage(QPointF(0, 0), paper);
        return;
    }
    paintFresh(painter, size);
}

void ReceiptBackgroundPainter::paintFresh(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter, size);
    drawPaperAging(painter, size);
    drawShadow(painter, size);
    painter.restore();
}

QImage ReceiptBackgroundPainter::paperPicture(const QSizeF &size, double ratio) const
{
    struct CachedPaper
    {
        QSizeF size;
        double ratio;
        double intensity;
        QImage picture;
    };
    // A few sizes: the receipt on screen, its capture form, and a resize.
    static std::deque<CachedPaper> cache;
    constexpr std::size_t kCachedPapers = 3;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->size == size && it->ratio == ratio && it->intensity == intensity_) {
            if (it != cache.begin())
                std::rotate(cache.begin(), it, std::next(it));
            return cache.front().picture;
        }
    }
    QImage picture((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter inner(&picture);
        paintFresh(inner, size);
    }
    cache.push_front({size, ratio, intensity_, picture});
    if (cache.size() > kCachedPapers)
        cache.pop_back();
    return picture;
}

void ReceiptBackgroundPainter::drawBackground(QPainter &painter, const QSizeF &size) const
{
    const auto warm = [this](int red, int green, int blue) {
        const auto towards = [this](int channel) { return int(std::lround(255 + (channel - 255) * intensity_)); };
        return QColor(towards(red), towards(green), towards(blue));
    };
    QLinearGradient gradient(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, size.height()));
    gradient.setColorAt(0, warm(255, 249, 230));
    gradient.setColorAt(0.5, warm(255, 251, 237));
    gradient.setColorAt(1, warm(255, 248, 225));
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
}

void ReceiptBackgroundPainter::drawPaperAging(QPainter &painter, const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    ReceiptDraws draws(kPaperSeed);
    // Stains.
    for (int i = 0; i < 1; ++i) {
        const double x = draws.next() * w;
        const double y = draws.next() * h;
        const double radius = 8 + 15 * draws.next();
        paintBlurredCircle(painter, QPointF(x, y), radius, receiptRgba(212, 197, 169, 13), 8);
    }
    // Spots.
    for (int i = 0; i < 4; ++i) {
        const double x = draws.next() * w;
        const double y = draws.next() * h;
        const double radius = 2 + 4 * draws.next();
        paintBlurredCircle(painter, QPointF(x, y), radius, receiptRgba(204, 184, 153, 15), 1);
    }
    // Dots.
    for (int i = 0; i < 10; ++i) {
        const double x = draws.next() * w;
        const double y = draws.next() * h;
        const double radius = 0.5 + 2 * draws.next();
        paintReceiptCircle(painter, QPointF(x, y), radius, receiptRgba(215, 204, 200, 10));
    }
    // Fibres.
    QPen fibre(receiptRgba(189, 189, 189, 8), 0.3);
    painter.setPen(fibre);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 24; ++i) {
        // One draw a statement: the order of two draws in one call's
        // arguments is up to the compiler, and the paper must look the same
        // from every build. The height's draw comes first, as the pictures
        // have always been painted.
        const double startY = draws.next() * h;
        const double startX = draws.next() * w;
        const QPointF start(startX, startY);
        const double length = 4 + 10 * draws.next();
        const double angle = (draws.next() - 0.5) * 0.4;
        painter.drawLine(start, start + QPointF(length * std::cos(angle), length * std::sin(angle)));
    }
    drawEdgeWear(painter, size);
}

void ReceiptBackgroundPainter::drawEdgeWear(QPainter &painter, const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    ReceiptDraws draws(kPaperSeed);
    painter.setPen(QPen(receiptRgba(161, 136, 127, 18), 0.6));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        const double x = draws.next() * w;
        const double a = draws.next() * 4;
        const double b = draws.next() * 4;
        painter.drawLine(QPointF(x, a), QPointF(x + draws.next() * 3, a));
        painter.drawLine(QPointF(x, h - b), QPointF(x + draws.next() * 3, h - b));
    }
}

void ReceiptBackgroundPainter::drawShadow(QPainter &painter, const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    ReceiptDraws draws(kPaperSeed);
    const QColor strip = receiptRgba(0, 0, 0, 4);
    painter.fillRect(QRectF(0, 0, w, 1.6), strip);
    painter.fillRect(QRectF(0, h - 1.6, w, 1.6), strip);
    painter.fillRect(QRectF(0, 0, 1.2, h), strip);
    painter.fillRect(QRectF(w - 1.2, 0, 1.2, h), strip);
    const double x = draws.next() * w;
    const double y = draws.next() * h;
    const double radius = 30 + 50 * draws.next();
    paintBlurredCircle(painter, QPointF(x, y), radius, receiptRgba(0, 0, 0, 2), 20);
}

// ---- barcode ----

bool BarcodePainter::isBlackAt(int index)
{
    // Start guard (3), six pairs of bar and space twice (24), centre guard
    // (5), six more (24), end guard (3): bars and spaces alternate, the
    // centre guard starting with a bar right after the first half's space.
    if (index < 3)
        return index % 2 == 0;
    if (index < 27)
        return (index - 3) % 2 == 0;
    if (index < 32)
        return (index - 27) % 2 == 0;
    if (index < 56)
        return (index - 32) % 2 == 0;
    return (index - 56) % 2 == 0;
}

QList<int> BarcodePainter::widthsFor(int seed)
{
    QList<int> widths(kElements, 1);
    ReceiptDraws draws {quint32(seed)};
    for (int made = 0; made < kUnits - kElements;) {
        const int index = draws.index(kElements);
        if (widths[index] < 3) {
            ++widths[index];
            ++made;
        }
    }
    return widths;
}

void BarcodePainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (size.isEmpty())
        return;
    const QList<int> widths = widthsFor(seed_);
    const double unit = size.width() / kUnits;
    const double top = 2;
    const double bottom = size.height() - 2;
    if (bottom <= top)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    double x = 0;
    const auto consumeAndDraw = [&](int width, bool isBlack) {
        const double span = width * unit;
        if (isBlack)
            painter.fillRect(QRectF(x, top, span, bottom - top), color_);
        x += span;
    };
    for (int i = 0; i < kElements; ++i)
        consumeAndDraw(widths[i], isBlackAt(i));
    if (x < size.width())
        painter.fillRect(QRectF(x, top, size.width() - x, bottom - top), color_);
    painter.restore();
}

// ---- outline shadow ----

void ReceiptShadowPainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (size.isEmpty())
        return;
    // As an elevation of 4 casts it: a little below the outline, soft, and
    // under the paper too, since the paper above may be see-through.
    const double sigma = kElevation / 2;
    const double margin = 3 * sigma + kElevation;
    // The blurred shade depends on the size alone: the last one is kept, so
    // a repaint and the capture of the same size blur once.
    static QSizeF cachedSize;
    static QImage cachedShade;
    if (cachedShade.isNull() || cachedSize != size) {
        const QPainterPath outline = ReceiptClipper().getClip(size);
        // Worked out at one pixel per sigma and drawn scaled up: the shadow
        // is soft all over, and a full-size blur of the whole receipt would
        // cost more than the rest of the paint.
        const double ratio = 1 / sigma;
        const QSize pixels((QSizeF(size.width() + 2 * margin, size.height() + 2 * margin) * ratio).toSize());
        QImage shade(pixels, QImage::Format_ARGB32_Premultiplied);
        shade.fill(Qt::transparent);
        {
            QPainter inner(&shade);
            inner.setRenderHint(QPainter::Antialiasing);
            inner.scale(ratio, ratio);
            inner.translate(margin, margin + kElevation / 2);
            inner.fillPath(outline, QColor(0, 0, 0, 61));
        }
        cachedShade = gaussianBlur(shade, sigma * ratio);
        cachedSize = size;
    }
    const QImage blurred = cachedShade;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(-margin, -margin, size.width() + 2 * margin, size.height() + 2 * margin), blurred);
    painter.restore();
}
