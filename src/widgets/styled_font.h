#pragma once

#include <QFont>
#include <QWidget>

#include <algorithm>
#include <cmath>

// `base` (normally the widget's own font, so the family follows the theme)
// at `pixelSize` logical pixels and `weight`, as the text styles name them.
inline QFont styledFont(QFont base, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

// `place`'s font at `pixels` logical pixels (rounded, at least one) and
// `weight`: for views that scale their text with a drawing.
inline QFont styledFont(const QWidget *place, double pixels, QFont::Weight weight = QFont::Normal)
{
    return styledFont(place->font(), std::max(1, int(std::lround(pixels))), weight);
}
