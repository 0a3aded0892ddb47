#pragma once

#include <QFont>

// `base` (normally the widget's own font, so the family follows the theme)
// at `pixelSize` logical pixels and `weight`, as the text styles name them.
inline QFont styledFont(QFont base, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}
