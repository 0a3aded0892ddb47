/*
 * Computes the size of a picture shrunk into given bounds, never enlarging it.
 */
#include "common/image_fit.h"

#include <algorithm>
#include <cmath>

QSize fitWithin(const QSize &size, int maxWidth, int maxHeight)
{
    maxWidth = std::max(maxWidth, 1);
    maxHeight = std::max(maxHeight, 1);
    if (size.width() <= maxWidth && size.height() <= maxHeight)
        return size;
    // 4000 × 3000 within 1000 × 1000 takes 0.25, not 0.333, and gives 1000 × 750.
    const double scale = std::min(double(maxWidth) / size.width(), double(maxHeight) / size.height());
    const int width = std::max(1, int(std::lround(size.width() * scale)));
    const int height = std::max(1, int(std::lround(size.height() * scale)));
    return {std::min(width, maxWidth), std::min(height, maxHeight)};
}
