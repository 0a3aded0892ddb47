#pragma once

#include "app/app_theme.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QTextLayout;
class QWidget;

// The corner of a box a badge sits in.
enum class BadgeAlignment { topLeft, topRight, bottomLeft, bottomRight };

// Size, shape and corner of a corner badge. The badge covers a w × h box in
// the corner; its inner edge is the box's long diagonal, its corner-side
// edge joins (cutX, cutY) on the two box edges that meet at the corner
// (measured as the table of shapes below gives), so cuts of half the size
// make a ribbon and cuts of 0 a full triangle.
struct BadgeGeometry
{
    double width = 0;
    double height = 0;
    double cutX = 0;
    double cutY = 0;
    // The rounded clip of the decorated box.
    double cornerRadius = 4;
    BadgeAlignment alignment = BadgeAlignment::topRight;

private:
    friend class BadgePainter;
    friend class RotatedCornerDecoration;

    QPainterPath createRRect(const QRectF &box) const;
    // Where the badge's drawing origin lies, from the box's top-left corner.
    QPointF calcPathOffset(const QSizeF &box) const;
    // The badge polygon around its drawing origin.
    QPainterPath createPath() const;
    // The label's angle in degrees, clockwise.
    double calcAngle() const;
    // Where the label's top-left corner goes, from the drawing origin, for a
    // label `textHeight` high lying `labelGap` away from the diagonal.
    QPointF calcTextTranslate(double textHeight, double labelGap) const;
};

// Where a badge's label lies: `labelGap` (its size counts) moves it off the
// long diagonal toward the corner, `labelStart` along its own baseline.
struct LabelInsets
{
    double labelGap = 0;
    std::optional<double> labelStart;

private:
    friend class BadgePainter;
    QPointF createTextOffset() const { return QPointF(labelStart.value_or(0), 0); }
};

struct BadgeShadow
{
    QColor color = Qt::black;
    double elevation = 4;
};

// A label with its own style.
struct BadgeTextSpan
{
    QString text;
    TextStyleData style;
};

class BadgePainter;

// A diagonal ribbon or triangle across one corner of a box with a short
// label along the diagonal ("archived", "paid off"). It paints inside the
// box it decorates, clipped to the box's rounded corners, and takes no
// input; a view attaches it over (or under) its own content.
class RotatedCornerDecoration
{
public:
    RotatedCornerDecoration(BadgeGeometry geometry, QColor color, BadgeTextSpan textSpan, LabelInsets labelInsets = {},
                            std::optional<BadgeShadow> badgeShadow = std::nullopt);

    const BadgeGeometry &geometry() const { return geometry_; }
    const QColor &color() const { return color_; }
    const BadgeTextSpan &textSpan() const { return textSpan_; }
    const LabelInsets &labelInsets() const { return labelInsets_; }
    const std::optional<BadgeShadow> &badgeShadow() const { return badgeShadow_; }

    BadgePainter createBoxPainter() const;
    // The badge's outline in the coordinates of a box of `boxSize`, before
    // the box's own clip.
    QPainterPath badgePath(const QSizeF &boxSize) const;

    // Paints the badge over `host` above its children, following its size;
    // the returned view belongs to `host`.
    QWidget *attachAsForeground(QWidget *host) const;

private:
    BadgeGeometry geometry_;
    QColor color_;
    BadgeTextSpan textSpan_;
    LabelInsets labelInsets_;
    std::optional<BadgeShadow> badgeShadow_;
};

// Paints one badge for boxes of any size.
class BadgePainter
{
public:
    explicit BadgePainter(const RotatedCornerDecoration &decoration);

    // Paints the badge for the box at `offset`; an empty size paints it for
    // a box of no size, which the clip then hides.
    void paint(QPainter &painter, const QPointF &offset, const QSizeF &size) const;

    // The height of the laid-out label.
    double labelHeight() const;

private:
    // The laid-out label: as wide as the badge's diagonal, centred, its
    // lines broken within that width.
    std::unique_ptr<QTextLayout> createTextPainter() const;
    void badgePaint(QPainter &painter, const QPainterPath &badge) const;
    double diagonal() const;

    RotatedCornerDecoration decoration_;
};
