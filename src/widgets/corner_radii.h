#pragma once

#include <QRectF>

class QPainterPath;

// The four corner radii of a rounded box. Radii that do not fit the box are
// scaled down together, so a large radius on a small box gives a capsule.
struct CornerRadii
{
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static CornerRadii circular(double radius) { return {radius, radius, radius, radius}; }

    bool isZero() const { return topLeft <= 0 && topRight <= 0 && bottomRight <= 0 && bottomLeft <= 0; }
    bool operator==(const CornerRadii &) const = default;

    // The outline of `rect` with these corners.
    QPainterPath path(const QRectF &rect) const;
    // Each corner moved `progress` of the way towards `to`.
    CornerRadii lerp(const CornerRadii &to, double progress) const;
};
