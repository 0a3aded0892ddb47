/*
 * Decodes picture bytes to 32-bit ARGB, works on the pixels and encodes them as PNG. Both byte
 * functions lay the picture on a transparent canvas with room for the outline, then paint the
 * outline and last the shadow, so the shadow is cast by the outlined picture. The cropping one
 * first trims to the visible pixels and builds a square. Bytes that do not decode give nullopt
 * there, while transparentImageBytes hands them back. The pixel loops read scan lines as QRgb,
 * which relies on the ARGB32 format.
 */
#include "common/image_outline.h"

#include "common/file_logger.h"

#include <QBuffer>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// A null image means that the bytes did not decode; callers test for it. ARGB32 is not
// premultiplied, so colour values can be compared without regard to alpha.
QImage decodeRgba(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return QImage();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage transparentCanvas(int width, int height)
{
    QImage canvas(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so the canvas must be cleared before anything is
    // blended onto it.
    canvas.fill(Qt::transparent);
    return canvas;
}

void drawOnto(QImage &canvas, const QImage &image, int x, int y)
{
    // The painter ends with this function, so the canvas is free for direct pixel access or
    // another painter afterwards.
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x, y, image);
}

int roundHalfAway(double value)
{
    return int(std::round(value));
}

// A normalised Gaussian kernel of half width `radius` (sigma radius / 2).
std::vector<double> gaussianKernel(int radius)
{
    std::vector<double> kernel(size_t(2 * radius + 1));
    // The floor of 1 keeps the division below defined for a radius of 0. Radius 2 gives sigma 1
    // and five weights.
    const double sigma = std::max(1.0, radius / 2.0);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[size_t(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[size_t(i + radius)];
    }
    // Weights that sum to 1 leave an evenly filled area at its value, so the blur neither darkens
    // nor lightens it.
    for (double &weight : kernel)
        weight /= sum;
    return kernel;
}

// Separable blur of one channel held as doubles.
void blurChannel(std::vector<double> &values, int width, int height, int radius)
{
    const std::vector<double> kernel = gaussianKernel(radius);
    // The horizontal pass writes to a second buffer, since blurring in place would feed already
    // blurred neighbours into the next pixel. The vertical pass reads that buffer and writes back
    // to `values`.
    std::vector<double> pass(values.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                // Beyond the edge the border pixel is repeated, so the full kernel weight applies
                // everywhere.
                const int sx = std::clamp(x + k, 0, width - 1);
                sum += values[size_t(y * width + sx)] * kernel[size_t(k + radius)];
            }
            pass[size_t(y * width + x)] = sum;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sy = std::clamp(y + k, 0, height - 1);
                sum += pass[size_t(sy * width + x)] * kernel[size_t(k + radius)];
            }
            values[size_t(y * width + x)] = sum;
        }
}

bool flag(const QVariantMap &message, const char *key, bool fallback)
{
    const auto found = message.constFind(QLatin1String(key));
    return found == message.constEnd() ? fallback : found->toBool();
}

} // namespace

namespace ImageOutline {

// 1.25 % of the size, at least one pixel: 512 gives 6.4, so 6.
int calculateTransparentOutlineWidth(double size)
{
    if (size < 1)
        return 0;
    return std::max(1, roundHalfAway(size * 0.0125));
}

// 2.5 % of the size, at least two pixels: 512 gives 12.8, so 13.
int calculateTransparentShadowBlur(double size)
{
    if (size < 1)
        return 0;
    return std::max(2, roundHalfAway(size * 0.025));
}

// Finds each transparent pixel's distance to the nearest visible one in two sweeps, then paints
// those within `width` white. The band cannot leave the image, so callers add a margin of `width`
// beforehand.
QImage paintTransparentImageOutline(const QImage &source, int width)
{
    if (width < 1)
        return source;
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Marks a pixel that no sweep has reached. Sums are capped at it, so they fit 16 bits, and a
    // fully transparent picture gets no band at ordinary widths.
    constexpr quint16 kFar = 32767;
    std::vector<quint16> distance(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            distance[size_t(y) * w + x] = qAlpha(row[x]) <= 8 ? kFar : 0;
    }
    auto at = [&](int x, int y) -> quint16 & { return distance[size_t(y) * w + x]; };
    auto relax = [&](quint16 &cell, int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            cell = std::min<quint16>(cell, quint16(std::min<int>(at(x, y) + 1, kFar)));
    };
    // The first sweep carries distances right and down, the second left and up; both are needed.
    // In a single row with a visible pixel at x = 3, the first sets x = 4 to 1 and x = 5 to 2, and
    // only the second sets x = 2 to 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            quint16 &cell = at(x, y);
            if (cell == 0)
                continue;
            relax(cell, x - 1, y);
            relax(cell, x, y - 1);
            relax(cell, x - 1, y - 1);
            relax(cell, x + 1, y - 1);
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            quint16 &cell = at(x, y);
            if (cell == 0)
                continue;
            relax(cell, x + 1, y);
            relax(cell, x, y + 1);
            relax(cell, x - 1, y + 1);
            relax(cell, x + 1, y + 1);
        }
    QImage layer = transparentCanvas(w, h);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint16 value = at(x, y);
            if (value >= 1 && value <= width)
                row[x] = qRgba(255, 255, 255, 255);
        }
    }
    // The picture goes over the band last, so faint pixels that counted as transparent blend with
    // the white beneath them.
    drawOnto(layer, image, 0, 0);
    return layer;
}

QImage paintTransparentImageShadow(const QImage &source, int blur)
{
    if (blur < 1)
        return source;
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // The margin is one `blur` on the left and top and two on the right and bottom; the blur
    // reaches `blur` pixels, so it fits on every side.
    const int w = image.width() + 3 * blur;
    const int h = image.height() + 3 * blur;
    std::vector<double> alpha(size_t(w) * size_t(h), 0.0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Only alpha is kept, since the shadow is black: an opaque pixel gives 64, one of alpha
        // 128 about 32.
        for (int x = 0; x < image.width(); ++x)
            alpha[size_t(y + blur) * w + x + blur] = qAlpha(row[x]) * 64.0 / 255.0;
    }
    blurChannel(alpha, w, h, blur);
    QImage canvas(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(0, 0, 0, std::clamp(roundHalfAway(alpha[size_t(y) * w + x]), 0, 255));
    }
    drawOnto(canvas, image, blur, blur);
    return canvas;
}

// An odd difference puts the extra pixel on the left or top: 5 × 2 becomes 5 × 5 with the picture
// at y = 2.
QImage centerOnTransparentSquare(const QImage &image)
{
    if (image.width() == image.height())
        return image;
    const int side = std::max(image.width(), image.height());
    QImage canvas = transparentCanvas(side, side);
    drawOnto(canvas, image, roundHalfAway((side - image.width()) / 2.0), roundHalfAway((side - image.height()) / 2.0));
    return canvas;
}

std::optional<QByteArray> addTransparentOutlineBytes(const QVariantMap &message)
{
    const bool needOutline = flag(message, "needOutline", true);
    const bool needShadow = flag(message, "needShadow", false);
    const QImage image = decodeRgba(message.value(QStringLiteral("bytes")).toByteArray());
    if (image.isNull())
        return std::nullopt;
    // The outline follows the width alone here, whereas the cropping function uses the longer
    // side.
    const int outline = needOutline ? calculateTransparentOutlineWidth(image.width()) : 0;
    const int blur = calculateTransparentShadowBlur(image.width());
    QImage canvas = transparentCanvas(image.width() + 2 * outline, image.height() + 2 * outline);
    drawOnto(canvas, image, outline, outline);
    if (needOutline)
        canvas = paintTransparentImageOutline(canvas, outline);
    if (needShadow)
        canvas = paintTransparentImageShadow(canvas, blur);
    return encodePng(canvas);
}

std::optional<QByteArray> autoCropTransparentAndSquareBytes(const QVariantMap &message)
{
    const bool needOutline = flag(message, "needOutline", false);
    const bool needShadow = flag(message, "needShadow", false);
    const QByteArray bytes = message.value(QStringLiteral("bytes")).toByteArray();
    const QImage image = decodeRgba(bytes);
    if (image.isNull())
        return std::nullopt;
    // The bounds start inside out, so the first visible pixel sets all four, and `right` stays -1
    // when there is none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Nothing visible to crop to: the input bytes are answered without being encoded again.
    if (right < 0)
        return bytes;
    // The bounds are inclusive, hence the + 1: left 10 and right 19 make 10 columns.
    const QImage cropped = image.copy(left, top, right - left + 1, bottom - top + 1);
    const int size = std::max(cropped.width(), cropped.height());
    const int outline = needOutline ? calculateTransparentOutlineWidth(size) : 0;
    const int blur = needShadow ? calculateTransparentShadowBlur(size) : 0;
    // A crop of 400 × 200 with an outline of 5 gives a side of 410 and places the picture at (5,
    // 105).
    const int side = size + 2 * outline;
    QImage canvas = transparentCanvas(side, side);
    drawOnto(canvas, cropped, roundHalfAway((side - cropped.width()) / 2.0),
             roundHalfAway((side - cropped.height()) / 2.0));
    if (needOutline)
        canvas = paintTransparentImageOutline(canvas, outline);
    if (needShadow)
        canvas = centerOnTransparentSquare(paintTransparentImageShadow(canvas, blur));
    return encodePng(canvas);
}

} // namespace ImageOutline

QByteArray transparentImageBytes(const QByteArray &bytes)
{
    QImage image = decodeRgba(bytes);
    if (image.isNull()) {
        logInfo(QStringLiteral("the picture does not decode; kept as it is"), QStringLiteral("transparentImageBytes"));
        return bytes;
    }
    // Pixels are judged one by one, so white areas inside the subject are cleared as well. (241,
    // 250, 255) becomes transparent, (240, 255, 255) stays.
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            if (qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240)
                row[x] = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), 0);
        }
    }
    return encodePng(image);
}
