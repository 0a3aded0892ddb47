#include "widgets/rotated_corner_decoration.h"

#include "widgets/box_shadow.h"
#include "widgets/host_overlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>

#include <cmath>
#include <numbers>

namespace {

// Paints the badge over its host's children.
class BadgeOverlay : public HostOverlay
{
public:
    BadgeOverlay(QWidget *host, const RotatedCornerDecoration &decoration)
        : HostOverlay(host)
        , decoration_(decoration)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        decoration_.createBoxPainter().paint(painter, QPointF(0, 0), QSizeF(size()));
    }

private:
    RotatedCornerDecoration decoration_;
};

double degreesOf(double radians)
{
    return radians * 180 / std::numbers::pi;
}

} // namespace

QPainterPath BadgeGeometry::createRRect(const QRectF &box) const
{
    QPainterPath clip;
    clip.addRoundedRect(box, cornerRadius, cornerRadius);
    return clip;
}

QPointF BadgeGeometry::calcPathOffset(const QSizeF &box) const
{
    switch (alignment) {
    case BadgeAlignment::topLeft:
        return QPointF(0, height);
    case BadgeAlignment::topRight:
        return QPointF(box.width() - width, 0);
    case BadgeAlignment::bottomLeft:
        return QPointF(0, box.height() - height);
    case BadgeAlignment::bottomRight:
        return QPointF(box.width() - width, box.height());
    }
    return {};
}

QPainterPath BadgeGeometry::createPath() const
{
    const double w = width;
    const double h = height;
    const double a = cutX;
    const double b = cutY;
    QPolygonF corners;
    switch (alignment) {
    case BadgeAlignment::topLeft:
        corners = {QPointF(0, 0), QPointF(w, -h), QPointF(a, -h), QPointF(0, -b)};
        break;
    case BadgeAlignment::topRight:
        corners = {QPointF(0, 0), QPointF(w - a, 0), QPointF(w, b), QPointF(w, h)};
        break;
    case BadgeAlignment::bottomLeft:
        corners = {QPointF(0, 0), QPointF(0, b), QPointF(a, h), QPointF(w, h)};
        break;
    case BadgeAlignment::bottomRight:
        corners = {QPointF(0, 0), QPointF(a, 0), QPointF(w, -b), QPointF(w, -h)};
        break;
    }
    QPainterPath path;
    path.addPolygon(corners);
    path.closeSubpath();
    return path;
}

double BadgeGeometry::calcAngle() const
{
    const double angle = degreesOf(std::atan2(height, width));
    switch (alignment) {
    case BadgeAlignment::topLeft:
    case BadgeAlignment::bottomRight:
        return -angle;
    case BadgeAlignment::topRight:
    case BadgeAlignment::bottomLeft:
        return angle;
    }
    return 0;
}

QPointF BadgeGeometry::calcTextTranslate(double textHeight, double labelGap) const
{
    const double s = std::abs(labelGap);
    // The top alignments hang the label above the diagonal, so its height
    // counts; the bottom ones lay it below.
    const double k = textHeight / std::numbers::sqrt2 + s;
    switch (alignment) {
    case BadgeAlignment::topLeft:
        return QPointF(-k, -k);
    case BadgeAlignment::topRight:
        return QPointF(k, -k);
    case BadgeAlignment::bottomLeft:
        return QPointF(-s, s);
    case BadgeAlignment::bottomRight:
        return QPointF(s, s);
    }
    return {};
}

RotatedCornerDecoration::RotatedCornerDecoration(BadgeGeometry geometry, QColor color, BadgeTextSpan textSpan,
                                                 LabelInsets labelInsets, std::optional<BadgeShadow> badgeShadow)
    : geometry_(geometry)
    , color_(std::move(color))
    , textSpan_(std::move(textSpan))
    , labelInsets_(labelInsets)
    , badgeShadow_(std::move(badgeShadow))
{
}

BadgePainter RotatedCornerDecoration::createBoxPainter() const
{
    return BadgePainter(*this);
}

QPainterPath RotatedCornerDecoration::badgePath(const QSizeF &boxSize) const
{
    return geometry_.createPath().translated(geometry_.calcPathOffset(boxSize));
}

QWidget *RotatedCornerDecoration::attachAsForeground(QWidget *host) const
{
    return new BadgeOverlay(host, *this);
}

BadgePainter::BadgePainter(const RotatedCornerDecoration &decoration)
    : decoration_(decoration)
{
}

double BadgePainter::diagonal() const
{
    const BadgeGeometry &geometry = decoration_.geometry();
    return std::hypot(geometry.width, geometry.height);
}

std::unique_ptr<QTextLayout> BadgePainter::createTextPainter() const
{
    const BadgeTextSpan &span = decoration_.textSpan();
    auto layout = std::make_unique<QTextLayout>(span.text, span.style.font());
    QTextOption option(Qt::AlignHCenter);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    const double width = diagonal();
    double top = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout->endLayout();
    return layout;
}

double BadgePainter::labelHeight() const
{
    return createTextPainter()->boundingRect().height();
}

void BadgePainter::badgePaint(QPainter &painter, const QPainterPath &badge) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(decoration_.color());
    painter.drawPath(badge);
}

void BadgePainter::paint(QPainter &painter, const QPointF &offset, const QSizeF &size) const
{
    const BadgeGeometry &geometry = decoration_.geometry();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(geometry.createRRect(QRectF(offset, size)), Qt::IntersectClip);
    painter.translate(offset + geometry.calcPathOffset(size));
    const QPainterPath badge = geometry.createPath();
    if (const std::optional<BadgeShadow> &shadow = decoration_.badgeShadow()) {
        // A raised shape's shadow: a sharper one cast downwards and a faint
        // one all round, both growing with the elevation.
        const double elevation = shadow->elevation;
        QColor spot = shadow->color;
        spot.setAlphaF(float(shadow->color.alphaF() * 0.25));
        QColor ambient = shadow->color;
        ambient.setAlphaF(float(shadow->color.alphaF() * 0.08));
        BoxShadows::paint(painter, badge, BoxShadow {ambient, QPointF(0, 0), elevation});
        BoxShadows::paint(painter, badge, BoxShadow {spot, QPointF(0, elevation / 2), elevation});
    }
    badgePaint(painter, badge);

    const std::unique_ptr<QTextLayout> label = createTextPainter();
    painter.translate(geometry.calcTextTranslate(label->boundingRect().height(), decoration_.labelInsets().labelGap));
    painter.rotate(geometry.calcAngle());
    const BadgeTextSpan &span = decoration_.textSpan();
    painter.setPen(span.style.color.isValid() ? span.style.color : QColor(Qt::white));
    label->draw(&painter, decoration_.labelInsets().createTextOffset());
    painter.restore();
}
