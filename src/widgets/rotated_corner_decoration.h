#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

enum class BadgeAlignment { topLeft, topRight, bottomLeft, bottomRight };

struct LabelInsets;

// Size, shape and corner of a corner badge: a box of `width` × `height` in
// the corner, cut into a ribbon by the line through (`cutX`, `cutY`) from
// the corner side, or a full triangle when both cuts are 0.
struct BadgeGeometry
{
    double width = 0;
    double height = 0;
    double cutX = 0;
    double cutY = 0;
    // The rounded clip of the decorated box.
    double cornerRadius = 4;
    BadgeAlignment alignment = BadgeAlignment::topRight;

    // The decorated box's clip.
    QPainterPath createRRect(const QSizeF &box) const;
    // Where the badge's drawing origin lies in a box of that size.
    QPointF calcPathOffset(const QSizeF &box) const;
    // The badge polygon, relative to the origin, closed.
    QPainterPath createPath() const;
    // The label's angle in radians, clockwise positive as the painter turns.
    double calcAngle() const;
    // Where the label's corner goes, relative to the origin, for a label
    // `textHeight` high.
    QPointF calcTextTranslate(double textHeight, const LabelInsets &insets) const;
};

// Where the label sits: `labelGap` (its magnitude) moves it from the badge's
// long diagonal toward the corner, `labelStart` along its own baseline.
struct LabelInsets
{
    double labelGap = 1;
    std::optional<double> labelStart;

    // The label's top-left corner in its own turned frame.
    QPointF createTextOffset() const { return {labelStart.value_or(0), 0}; }
};

struct BadgeShadow
{
    QColor color;
    double elevation = 0;
};

// The label of a badge with its own style.
struct BadgeLabel
{
    QString text;
    QFont font;
    QColor color;
    // A soft shadow behind the letters; none when absent.
    std::optional<QColor> shadowColor;
    double shadowBlur = 0;
};

// A ribbon or triangle across one corner of a box with a short label along
// its diagonal ("已归档", "已隐藏"); painted over (or under) the box it marks,
// within the box's rounded outline. It takes no room and no input.
struct RotatedCornerDecoration
{
    BadgeGeometry geometry;
    QColor color;
    BadgeLabel textSpan;
    LabelInsets labelInsets;
    std::optional<BadgeShadow> badgeShadow;

    // Paints the badge for the box `box` (in the painter's coordinates).
    void paint(QPainter &painter, const QRectF &box) const;
    // The label's lines and height, laid out across the badge's diagonal.
    QPainterPath labelPath(double *height = nullptr) const;
};
