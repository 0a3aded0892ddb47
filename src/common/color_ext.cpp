/*
 * Packs a colour through rgba(), since rgb() reports full alpha.
 */
#include "common/color_ext.h"

#include <QColor>

namespace ColorExt {

quint32 argb(const QColor &color)
{
    return quint32(color.rgba());
}

} // namespace ColorExt
