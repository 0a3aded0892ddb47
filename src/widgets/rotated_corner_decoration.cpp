/*
 * Paints a badge across one corner of a box, clipped to the box's rounded outline. paint moves the
 * origin to the left end of the badge's long diagonal, fills the polygon there, then shifts and
 * turns the painter so that the label runs along that diagonal. calcPathOffset, createPath and
 * calcTextTranslate share this origin and must change together. The label is a path of glyphs,
 * which serves both its shadow and its letters.
 */
#include "widgets/rotated_corner_decoration.h"

#include "widgets/box_shadow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

QPainterPath BadgeGeometry::createRRect(const QSizeF &box) const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), box), cornerRadius, cornerRadius);
    return path;
}

QPointF BadgeGeometry::calcPathOffset(const QSizeF &box) const
{
    switch (alignment) {
    case BadgeAlignment::topLeft:
        return {0, height};
    case BadgeAlignment::topRight:
        return {box.width() - width, 0};
    case BadgeAlignment::bottomLeft:
        return {0, box.height() - height};
    case BadgeAlignment::bottomRight:
        return {box.width() - width, box.height()};
    }
    return {};
}

QPainterPath BadgeGeometry::createPath() const
{
    const double w = width;
    const double h = height;
    const double a = cutX;
    const double b = cutY;
    QPolygonF points;
    switch (alignment) {
    case BadgeAlignment::topLeft:
        points = {{0, 0}, {w, -h}, {a, -h}, {0, -b}};
        break;
    // A 40 × 40 badge with both cuts 20 gives (0, 0), (20, 0), (40, 20), (40, 40), a ribbon; with
    // cuts of 0 the middle two points meet at (40, 0), a triangle.
    case BadgeAlignment::topRight:
        points = {{0, 0}, {w - a, 0}, {w, b}, {w, h}};
        break;
    case BadgeAlignment::bottomLeft:
        points = {{0, 0}, {0, b}, {a, h}, {w, h}};
        break;
    case BadgeAlignment::bottomRight:
        points = {{0, 0}, {a, 0}, {w, -b}, {w, -h}};
        break;
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

double BadgeGeometry::calcAngle() const
{
    const double angle = std::atan2(height, width);
    switch (alignment) {
    case BadgeAlignment::topLeft:
    case BadgeAlignment::bottomRight:
        // y grows downward, so a diagonal rising to the right needs a negative angle: 40 × 40
        // gives -45 degrees.
        return -angle;
    case BadgeAlignment::topRight:
    case BadgeAlignment::bottomLeft:
        return angle;
    }
    return 0;
}

QPointF BadgeGeometry::calcTextTranslate(double textHeight, const LabelInsets &insets) const
{
    const double s = std::abs(insets.labelGap);
    // In the top corners the label lies above the diagonal but grows down from its top edge, so it
    // is lifted by its own height too; the root of 2 splits that height over x and y at 45
    // degrees. Height 14.14 and gap 1 give k = 11. In the bottom corners the gap alone is enough.
    const double k = textHeight / std::sqrt(2.0) + s;
    switch (alignment) {
    case BadgeAlignment::topLeft:
        return {-k, -k};
    case BadgeAlignment::topRight:
        return {k, -k};
    case BadgeAlignment::bottomLeft:
        return {-s, s};
    case BadgeAlignment::bottomRight:
        return {s, s};
    }
    return {};
}

QPainterPath RotatedCornerDecoration::labelPath(double *height) const
{
    // One paragraph centred across the diagonal, as wide as the diagonal.
    const double diagonal = std::hypot(geometry.width, geometry.height);
    QTextLayout layout(textSpan.text, textSpan.font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(textSpan.font);
    double top = 0;
    QPainterPath path;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks, so it must be set before textLength is read.
        line.setLineWidth(diagonal);
        const QString text = textSpan.text.mid(line.textStart(), line.textLength()).trimmed();
        const double left = (diagonal - metrics.horizontalAdvance(text)) / 2;
        // addText places the baseline, hence the ascent below the line's top.
        path.addText(left, top + metrics.ascent(), textSpan.font, text);
        top += metrics.height();
    }
    layout.endLayout();
    if (height)
        *height = top;
    return path;
}

void RotatedCornerDecoration::paint(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Set while the origin is still the box's corner; after the next translate the outline would
    // be shifted with the badge.
    painter.setClipPath(geometry.createRRect(box.size()), Qt::IntersectClip);
    painter.translate(geometry.calcPathOffset(box.size()));

    const QPainterPath badge = geometry.createPath();
    if (badgeShadow && badgeShadow->elevation > 0) {
        // A raised shape's shadow: a key light from above, as deep as the
        // elevation.
        QColor shade = badgeShadow->color;
        shade.setAlphaF(shade.alphaF() * 0.3f);
        BoxShadows::paint(painter, badge, {shade, QPointF(0, badgeShadow->elevation / 2), badgeShadow->elevation});
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(badge);

    double textHeight = 0;
    const QPainterPath label = labelPath(&textHeight);
    // The order matters: this shift runs along the box's axes, while the one after the rotation
    // follows the label's baseline.
    painter.translate(geometry.calcTextTranslate(textHeight, labelInsets));
    painter.rotate(geometry.calcAngle() * 180 / M_PI);
    painter.translate(labelInsets.createTextOffset());
    if (textSpan.shadowColor)
        BoxShadows::paint(painter, label, {*textSpan.shadowColor, QPointF(), textSpan.shadowBlur});
    painter.setBrush(textSpan.color);
    painter.drawPath(label);
    painter.restore();
}
