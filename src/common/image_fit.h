#pragma once

#include <QSize>

// The size of a `size` picture fitted within `maxWidth` × `maxHeight`: the
// same size when it fits, else scaled by the smaller ratio, each side
// rounded (halves away from zero) and at least 1. Bounds below 1 count as 1.
QSize fitWithin(const QSize &size, int maxWidth, int maxHeight);
