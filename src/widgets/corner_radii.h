#pragma once

#include <QPainterPath>
#include <QRectF>

// The radii of a box's four corners, in points. Radii larger than the box
// allows shrink together, as far as the shortest side needs, so that 100 on
// every corner makes a square a circle and a wider box a capsule.
struct CornerRadii
{
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static constexpr CornerRadii all(double radius) { return {radius, radius, radius, radius}; }
    bool operator==(const CornerRadii &) const = default;

    QPainterPath path(const QRectF &box) const;
};
