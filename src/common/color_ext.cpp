#include "common/color_ext.h"

#include <algorithm>
#include <cmath>

namespace ColorExt {
namespace {

struct Hsl
{
    double hue = 0; // degrees, 0..360
    double saturation = 0; // 0..1
    double lightness = 0; // 0..1
};

// The textbook conversion in doubles: QColor keeps 16-bit channels, whose
// rounding would move a channel by one in the values screens compare.
Hsl toHsl(const QColor &color)
{
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    Hsl hsl;
    hsl.lightness = (maxC + minC) / 2;
    if (delta == 0)
        return hsl;
    if (maxC == r)
        hsl.hue = 60 * std::fmod((g - b) / delta, 6.0);
    else if (maxC == g)
        hsl.hue = 60 * ((b - r) / delta + 2);
    else
        hsl.hue = 60 * ((r - g) / delta + 4);
    if (hsl.hue < 0)
        hsl.hue += 360;
    hsl.saturation = hsl.lightness == 1.0 ? 0.0 : std::clamp(delta / (1 - std::abs(2 * hsl.lightness - 1)), 0.0, 1.0);
    return hsl;
}

QColor fromHsl(const Hsl &hsl, int alpha)
{
    const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
    const double h = hsl.hue / 60;
    const double second = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1));
    const double match = hsl.lightness - chroma / 2;
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = chroma, g = second;
    } else if (h < 2) {
        r = second, g = chroma;
    } else if (h < 3) {
        g = chroma, b = second;
    } else if (h < 4) {
        g = second, b = chroma;
    } else if (h < 5) {
        r = second, b = chroma;
    } else {
        r = chroma, b = second;
    }
    const auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return QColor(channel(r + match), channel(g + match), channel(b + match), alpha);
}

} // namespace

quint32 argb(const QColor &color)
{
    return quint32(color.rgba());
}

QColor fromArgb(quint32 value)
{
    return QColor::fromRgba(QRgb(value));
}

int safeAlpha(const QColor &color)
{
    return int(std::lround(color.alphaF() * 255)) & 0xFF;
}

QColor withSafeOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlpha(int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)));
    return result;
}

double lightness(const QColor &color)
{
    return toHsl(color).lightness;
}

QColor withLightness(const QColor &color, double value)
{
    Hsl hsl = toHsl(color);
    hsl.lightness = std::clamp(value, 0.0, 1.0);
    return fromHsl(hsl, color.alpha());
}

QColor darkenColor(const QColor &color)
{
    return lightness(color) > 0.8 ? withLightness(color, 0.7) : color;
}

QColor adjustColorLightness(const QColor &color, double delta)
{
    return withLightness(color, lightness(color) + delta);
}

QColor blackOrWhiteOnColor(const QColor &color, double threshold)
{
    return lightness(color) > threshold ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

} // namespace ColorExt
