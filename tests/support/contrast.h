#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// The contrast ratio of two colours as the accessibility guidelines define
// it (1 to 21); a translucent `text` is first laid over the opaque
// `background`.
double contrastRatio(const QColor &text, const QColor &background);

// The colour most pixels of `area` in `picture` have: a label's ground.
QColor dominantColour(const QImage &picture, const QRect &area);

// The pixel of `area` farthest in lightness from `ground`: the core of the
// glyphs of a text drawn on it.
QColor strongestInk(const QImage &picture, const QRect &area, const QColor &ground);

// The contrast of what is drawn in `area` of `picture` against its ground.
double shownContrast(const QImage &picture, const QRect &area);
