#include "widgets/response_layouts/hard_edge_clip.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>

HardEdgeClip::HardEdgeClip(QWidget *child, CornerRadii corners, QWidget *parent)
    : PageHolder(parent)
    , corners_(corners)
    , fade_(new QVariantAnimation(this))
{
    fade_->setDuration(kFadeMs);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        shown_ = value.value<QColor>();
        update();
    });
    setPage(child);
}

void HardEdgeClip::setSurfaceColor(std::optional<QColor> color, bool fade)
{
    fade_->stop();
    if (!color || !shown_ || !fade || !isVisible()) {
        shown_ = color;
        update();
        return;
    }
    if (*color == *shown_)
        return;
    fade_->setStartValue(*shown_);
    fade_->setEndValue(*color);
    fade_->start();
}

void HardEdgeClip::paintEvent(QPaintEvent *)
{
    if (!shown_ || shown_->alpha() == 0)
        return;
    QPainter painter(this);
    if (corners_.isSquare()) {
        painter.fillRect(rect(), *shown_);
        return;
    }
    // The surface's own corners are smooth; the mask around them is a
    // little larger, so that it only cuts what the children paint.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(*shown_);
    painter.drawPath(corners_.path(QRectF(rect())));
}

void HardEdgeClip::resizeEvent(QResizeEvent *event)
{
    PageHolder::resizeEvent(event);
    updateMask();
}

void HardEdgeClip::updateMask()
{
    if (corners_.isSquare() || size().isEmpty()) {
        clearMask();
        return;
    }
    // A mask has whole logical pixels: drawn at the true radius its steps
    // would bite into the smooth edge of the surface at scale 2.
    const QPolygon outline = corners_.grown(-kMaskInset).path(QRectF(rect())).toFillPolygon().toPolygon();
    setMask(QRegion(outline));
}
