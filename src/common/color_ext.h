#pragma once

#include <QColor>
#include <QtGlobal>

// Colour operations shared by the theme and the screens. Colours are 32-bit
// ARGB; every operation returns a new colour. Lightness is the HSL lightness
// ((largest channel + smallest channel) / 2, as a fraction).
namespace ColorExt {

// The 32-bit ARGB value: alpha in the top byte, then red, green, blue.
quint32 argb(const QColor &color);
QColor fromArgb(quint32 argb);

// The alpha as an 8-bit value, round(alpha fraction × 255).
int safeAlpha(const QColor &color);

// The colour at opacity round(clamp(opacity, 0, 1) × 255), channels kept.
QColor withSafeOpacity(const QColor &color, double opacity);

// Lightness above 0.8 becomes 0.7 (hue, saturation and alpha kept); any
// other colour stays as it is. Keeps light tints readable on white.
QColor darkenColor(const QColor &color);

// Lightness plus `delta`, clamped to 0..1.
QColor adjustColorLightness(const QColor &color, double delta);
QColor withLightness(const QColor &color, double lightness);
double lightness(const QColor &color);

// Opaque black on colours lighter than `threshold`, else opaque white.
QColor blackOrWhiteOnColor(const QColor &color, double threshold = 0.9);

} // namespace ColorExt
