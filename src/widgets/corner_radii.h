#pragma once

#include <QRectF>
#include <QSizeF>
#include <Qt>

#include <algorithm>

#include <QPainterPath>

// The radii of a box's four corners, each the radius of a circle.
struct CornerRadii
{
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static constexpr CornerRadii all(double radius) { return {radius, radius, radius, radius}; }
    static constexpr CornerRadii circular(double radius) { return all(radius); }

    bool isSquare() const { return topLeft <= 0 && topRight <= 0 && bottomRight <= 0 && bottomLeft <= 0; }
    bool isZero() const { return isSquare(); }
    bool isUniform() const { return topLeft == topRight && topRight == bottomRight && bottomRight == bottomLeft; }
    // Every radius grown by `delta` (never below 0), for outlines and
    // shadows that lie outside or inside the box.
    CornerRadii grown(double delta) const
    {
        const auto grow = [delta](double radius) { return std::max(0.0, radius + delta); };
        return {grow(topLeft), grow(topRight), grow(bottomRight), grow(bottomLeft)};
    }
    // Radii too large for `size` shrink together by one factor, so that a
    // radius of 100 on a 44-high box draws a capsule, not a distorted blob.
    CornerRadii fittedTo(const QSizeF &size) const;
    // The outline of `rect` with these corners (fitted to it).
    QPainterPath path(const QRectF &rect) const;
    // Each corner moved `progress` of the way towards `to`.
    CornerRadii lerp(const CornerRadii &to, double progress) const;

    bool operator==(const CornerRadii &) const = default;
};

// Radii named after the reading direction: "start" is the left in
// left-to-right text and the right in right-to-left text.
struct DirectionalCornerRadii
{
    double topStart = 0;
    double topEnd = 0;
    double bottomEnd = 0;
    double bottomStart = 0;

    CornerRadii resolve(Qt::LayoutDirection direction) const;

    bool operator==(const DirectionalCornerRadii &) const = default;
};
