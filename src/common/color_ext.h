#pragma once

#include <QtGlobal>

class QColor;

namespace ColorExt {

// The colour as its 32-bit ARGB value, alpha in the top byte.
quint32 argb(const QColor &color);

} // namespace ColorExt
