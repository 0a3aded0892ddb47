/*
 * Measures how readable drawn text is from the pixels of a picture. shownContrast takes the most
 * frequent colour of an area as the ground, then the pixel farthest from it in luminance as the
 * ink, and gives the contrast ratio of the two. An area wholly outside the picture yields black
 * for both, hence a ratio of 1.
 */
#include "support/contrast.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

double channel(double value)
{
    const double unit = value / 255.0;
    // Dark values use the linear piece, the others the power curve: 10 / 255 is about 0.0392 and
    // stays linear, 11 / 255 is about 0.0431 and does not.
    return unit <= 0.03928 ? unit / 12.92 : std::pow((unit + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

} // namespace

double contrastRatio(const QColor &text, const QColor &background)
{
    const double alpha = text.alphaF();
    // Black at alpha 0.4 over white gives 255 * 0.6 = 153 in each channel.
    const auto over = [alpha](int above, int below) { return int(std::lround(above * alpha + below * (1 - alpha))); };
    const QColor shown(over(text.red(), background.red()), over(text.green(), background.green()),
                       over(text.blue(), background.blue()));
    const double a = luminance(shown);
    const double b = luminance(background);
    // The lighter colour goes on top, so the order of the two does not matter: black and white
    // give 1.05 / 0.05 = 21, equal colours 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor dominantColour(const QImage &picture, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xFF000000u];
    }
    QRgb best = 0xFF000000u;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Hash order is not fixed, so a tie goes to the lower colour value to keep the result
        // repeatable.
        if (it.value() > most || (it.value() == most && it.key() < best)) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

QColor strongestInk(const QImage &picture, const QRect &area, const QColor &ground)
{
    const double groundLight = luminance(ground);
    QColor strongest = ground;
    double farthest = -1;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = QColor::fromRgb(picture.pixel(x, y) | 0xFF000000u);
            // The absolute difference finds light ink on a dark ground as well as dark on light.
            const double distance = std::abs(luminance(pixel) - groundLight);
            if (distance > farthest) {
                farthest = distance;
                strongest = pixel;
            }
        }
    }
    return strongest;
}

double shownContrast(const QImage &picture, const QRect &area)
{
    const QColor ground = dominantColour(picture, area);
    return contrastRatio(strongestInk(picture, area, ground), ground);
}
