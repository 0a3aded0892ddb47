/*
 * Turns corner radii into a drawable outline. path first fits the radii to the rectangle, then
 * walks clockwise from the top left; resolve and lerp only produce new radii and leave the fitting
 * to path.
 */
#include "widgets/corner_radii.h"

#include <QPainterPath>

#include <algorithm>

CornerRadii CornerRadii::fittedTo(const QSizeF &size) const
{
    CornerRadii fitted {std::max(0.0, topLeft), std::max(0.0, topRight), std::max(0.0, bottomRight),
                        std::max(0.0, bottomLeft)};
    double scale = 1;
    const auto limit = [&scale](double length, double first, double second) {
        // Two corners share each side. On a 200 by 44 box with radii of 100 the widths just fit,
        // but the heights give 44 / 200 = 0.22, so every radius becomes 22. A sum of 0 is skipped
        // to avoid dividing by it.
        if (first + second > length && first + second > 0)
            scale = std::min(scale, length / (first + second));
    };
    limit(size.width(), fitted.topLeft, fitted.topRight);
    limit(size.width(), fitted.bottomLeft, fitted.bottomRight);
    limit(size.height(), fitted.topLeft, fitted.bottomLeft);
    limit(size.height(), fitted.topRight, fitted.bottomRight);
    if (scale < 1) {
        fitted.topLeft *= scale;
        fitted.topRight *= scale;
        fitted.bottomRight *= scale;
        fitted.bottomLeft *= scale;
    }
    return fitted;
}

QPainterPath CornerRadii::path(const QRectF &rect) const
{
    QPainterPath outline;
    if (rect.isEmpty())
        return outline;
    const CornerRadii r = fittedTo(rect.size());
    outline.moveTo(rect.left() + r.topLeft, rect.top());
    outline.lineTo(rect.right() - r.topRight, rect.top());
    // Qt counts angles anticlockwise from three o'clock, so 90 with a sweep of -90 runs from the
    // top to the right. A radius of 0 needs no arc, as the line already ends in the corner.
    if (r.topRight > 0)
        outline.arcTo(rect.right() - 2 * r.topRight, rect.top(), 2 * r.topRight, 2 * r.topRight, 90, -90);
    outline.lineTo(rect.right(), rect.bottom() - r.bottomRight);
    if (r.bottomRight > 0)
        outline.arcTo(rect.right() - 2 * r.bottomRight, rect.bottom() - 2 * r.bottomRight, 2 * r.bottomRight,
                      2 * r.bottomRight, 0, -90);
    outline.lineTo(rect.left() + r.bottomLeft, rect.bottom());
    if (r.bottomLeft > 0)
        outline.arcTo(rect.left(), rect.bottom() - 2 * r.bottomLeft, 2 * r.bottomLeft, 2 * r.bottomLeft, 270, -90);
    outline.lineTo(rect.left(), rect.top() + r.topLeft);
    if (r.topLeft > 0)
        outline.arcTo(rect.left(), rect.top(), 2 * r.topLeft, 2 * r.topLeft, 180, -90);
    outline.closeSubpath();
    return outline;
}

CornerRadii DirectionalCornerRadii::resolve(Qt::LayoutDirection direction) const
{
    // The order is top left, top right, bottom right, bottom left, so right-to-left swaps the two
    // values within each pair.
    if (direction == Qt::RightToLeft)
        return {topEnd, topStart, bottomStart, bottomEnd};
    return {topStart, topEnd, bottomEnd, bottomStart};
}

CornerRadii CornerRadii::lerp(const CornerRadii &to, double progress) const
{
    // Progress is not clamped: 4 towards 12 gives 6 at 0.25 and 14 at 1.25.
    const auto mix = [progress](double from, double target) { return from + (target - from) * progress; };
    return {mix(topLeft, to.topLeft), mix(topRight, to.topRight), mix(bottomRight, to.bottomRight),
            mix(bottomLeft, to.bottomLeft)};
}
