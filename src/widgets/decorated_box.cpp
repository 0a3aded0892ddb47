/*
 * Wraps one child in a layout whose contents margins are the sum of the outer margin, the padding
 * and a subclass's inset, and paints the card inside the outer margin alone. A margin provider,
 * when set, can change that sum later, and layout and painting then move together. The painting
 * itself is a static routine that needs no box.
 */
#include "widgets/decorated_box.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

DecoratedBox::DecoratedBox(QWidget *child, DecorationProvider decoration, const QMargins &margin,
                           const QMargins &padding, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , decoration_(std::move(decoration))
    , margin_(margin)
    , padding_(padding)
{
    auto *layout = new QVBoxLayout(this);
    // childInset() is left to applyMargin(): a virtual call from a constructor would reach this
    // class's version, not a subclass's.
    layout->setContentsMargins(margin + padding);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
}

void DecoratedBox::setMarginProvider(MarginProvider provider)
{
    marginProvider_ = std::move(provider);
    if (marginProvider_)
        applyMargin(marginProvider_(this));
}

void DecoratedBox::applyMargin(const QMargins &margin)
{
    // The contents are compared as well as the margin, because childInset() may have changed while
    // the margin stayed the same.
    const QMargins contents = margin + padding_ + childInset();
    if (margin == margin_ && contents == layout()->contentsMargins())
        return;
    margin_ = margin;
    layout()->setContentsMargins(contents);
    update();
}

bool DecoratedBox::event(QEvent *event)
{
    // The new margin is in place before the base class handles the event.
    if (marginProvider_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        applyMargin(marginProvider_(this));
    return QWidget::event(event);
}

QRect DecoratedBox::cardRect() const
{
    return rect().marginsRemoved(margin_);
}

void DecoratedBox::paintDecoration(QPainter &painter, const QRectF &rect, const BoxDecoration &decoration)
{
    // The painter may belong to another view, so its pen, brush and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const CornerRadii radii = decoration.cornerRadii();
    if (decoration.shadowColor.alpha() > 0) {
        // A blurred shadow fades out over its blur radius: a few widening
        // rings, each fainter, approximate it without an offscreen pass.
        const QRectF shadow = rect.translated(decoration.shadowOffset)
                                  .adjusted(-decoration.shadowSpread, -decoration.shadowSpread, decoration.shadowSpread,
                                            decoration.shadowSpread);
        // A blur of 1 gives two rings, grown by 1 and 0.5, each with a third of the shadow's
        // alpha; they overlap, so the shadow darkens inwards. A blur of 0 still gives one ring,
        // with no growth.
        const int steps = std::max(1, int(std::ceil(decoration.shadowBlur * 2)));
        for (int step = steps; step >= 1; --step) {
            const double grow = decoration.shadowBlur * step / steps;
            QColor ring = decoration.shadowColor;
            ring.setAlphaF(decoration.shadowColor.alphaF() / (steps + 1));
            painter.setBrush(ring);
            painter.drawPath(radii.grown(grow).path(shadow.adjusted(-grow, -grow, grow, grow)));
        }
        painter.setBrush(decoration.shadowColor);
        painter.drawPath(radii.path(shadow));
    }
    painter.setBrush(decoration.fill);
    painter.drawPath(radii.path(rect));
    if (decoration.border.isValid() && decoration.border.alpha() > 0 && decoration.borderWidth > 0) {
        // A stroke is centred on its path, so moving the path in by half the width keeps the
        // outline inside the edge: a width of 1 moves it by 0.5.
        const double inset = decoration.borderWidth / 2;
        painter.setPen(QPen(decoration.border, decoration.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(radii.grown(-inset).path(rect.adjusted(inset, inset, -inset, -inset)));
    }
    painter.restore();
}

void DecoratedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDecoration(painter, QRectF(cardRect()), decoration());
}
