#pragma once

#include <QPainterPath>
#include <QRectF>

#include <algorithm>

// The radii of a box's four corners, in logical points.
struct CornerRadii
{
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static constexpr CornerRadii all(double radius) { return {radius, radius, radius, radius}; }

    bool isUniform() const { return topLeft == topRight && topRight == bottomRight && bottomRight == bottomLeft; }
    bool isZero() const { return topLeft <= 0 && topRight <= 0 && bottomRight <= 0 && bottomLeft <= 0; }
    bool operator==(const CornerRadii &) const = default;

    // Every radius grown by `delta` (never below 0), for outlines and
    // shadows that lie outside or inside the box.
    CornerRadii grown(double delta) const
    {
        const auto grow = [delta](double radius) { return std::max(0.0, radius + delta); };
        return {grow(topLeft), grow(topRight), grow(bottomRight), grow(bottomLeft)};
    }

    // The rounded outline of `rect`; radii that do not fit are scaled down
    // together, as a capsule keeps its shape when it is short.
    QPainterPath path(const QRectF &rect) const
    {
        QPainterPath shape;
        if (rect.isEmpty())
            return shape;
        double scale = 1;
        const auto fit = [&scale](double length, double first, double second) {
            if (first + second > length && first + second > 0)
                scale = std::min(scale, length / (first + second));
        };
        fit(rect.width(), topLeft, topRight);
        fit(rect.width(), bottomLeft, bottomRight);
        fit(rect.height(), topLeft, bottomLeft);
        fit(rect.height(), topRight, bottomRight);
        const double tl = std::max(0.0, topLeft * scale), tr = std::max(0.0, topRight * scale);
        const double br = std::max(0.0, bottomRight * scale), bl = std::max(0.0, bottomLeft * scale);
        if (tl == tr && tr == br && br == bl) {
            shape.addRoundedRect(rect, tl, tl);
            return shape;
        }
        shape.moveTo(rect.left() + tl, rect.top());
        shape.lineTo(rect.right() - tr, rect.top());
        shape.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
        shape.lineTo(rect.right(), rect.bottom() - br);
        shape.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        shape.lineTo(rect.left() + bl, rect.bottom());
        shape.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        shape.lineTo(rect.left(), rect.top() + tl);
        shape.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
        shape.closeSubpath();
        return shape;
    }
};
