/*
 * Blurs by averaging each pixel with its neighbours under bell-shaped weights, in two
 * one-dimensional passes. Pixels are unpacked into a flat array of four doubles each, the row pass
 * sums into a second array, and the column pass sums back into the first. Values are rounded to
 * bytes only once, when the result is written.
 */
#include "common/gaussian_blur.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <vector>

QImage gaussianBlur(const QImage &image, double sigma)
{
    // Premultiplied colour is already scaled by its alpha, so clear pixels add no colour to their
    // neighbours.
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Written as a negation so that NaN is caught along with zero and negative values; the
    // converted image then comes back unblurred.
    if (!(sigma > 0) || source.isNull())
        return source;
    // Sigma 2 gives radius 6 and 13 weights; a tiny sigma still gets radius 1.
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = std::exp(-double(i * i) / (2 * sigma * sigma));
        sum += kernel[i + radius];
    }
    // Weights adding up to 1 keep an even area unchanged; near the image's edges the skipped
    // samples are not made up for, so it fades there.
    for (double &weight : kernel)
        weight /= sum;

    const int width = source.width();
    const int height = source.height();
    std::vector<double> channels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            double *pixel = &channels[(std::size_t(y) * width + x) * 4];
            pixel[0] = qAlpha(line[x]);
            pixel[1] = qRed(line[x]);
            pixel[2] = qGreen(line[x]);
            pixel[3] = qBlue(line[x]);
        }
    }
    // Separable: along the rows, then along the columns; outside is clear.
    std::vector<double> pass(channels.size(), 0.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = -radius; k <= radius; ++k) {
                const int from = x + k;
                if (from < 0 || from >= width)
                    continue;
                const double weight = kernel[k + radius];
                const double *in = &channels[(std::size_t(y) * width + from) * 4];
                double *out = &pass[(std::size_t(y) * width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    out[c] += weight * in[c];
            }
    // The column pass adds into this array, so the row pass's input must be cleared first.
    std::fill(channels.begin(), channels.end(), 0.0);
    for (int y = 0; y < height; ++y)
        for (int k = -radius; k <= radius; ++k) {
            const int from = y + k;
            if (from < 0 || from >= height)
                continue;
            const double weight = kernel[k + radius];
            for (int x = 0; x < width; ++x) {
                const double *in = &pass[(std::size_t(from) * width + x) * 4];
                double *out = &channels[(std::size_t(y) * width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    out[c] += weight * in[c];
            }
        }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double *pixel = &channels[(std::size_t(y) * width + x) * 4];
            // Alpha is rounded first because the colours below are clamped to it.
            const int alpha = std::clamp(int(std::lround(pixel[0])), 0, 255);
            // Premultiplied channels never exceed their alpha.
            const auto channel = [alpha](double value) { return std::clamp(int(std::lround(value)), 0, alpha); };
            line[x] = qRgba(channel(pixel[1]), channel(pixel[2]), channel(pixel[3]), alpha);
        }
    }
    return result;
}
