/*
 * PaintedPane passes its paint events to a stored function, and roundedPane supplies such a
 * function for a single colour. The other two functions work on a painter handed to them and leave
 * its state changed for what is drawn next.
 */
#include "widgets/page_kit/painted_pane.h"

#include <QPainter>
#include <QPainterPath>

namespace PageKit {

PaintedPane::PaintedPane(Painter paint, QWidget *parent)
    : QWidget(parent)
    , paint_(std::move(paint))
{
}

void PaintedPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // paint_ must hold a function, since calling an empty std::function throws.
    paint_(painter, this);
}

void clipToRounded(QPainter &painter, const QRectF &box, double radius)
{
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    // This replaces an earlier clip instead of narrowing it.
    painter.setClipPath(clip);
}

void fillRounded(QPainter &painter, const QRectF &box, const QBrush &fill, double radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
}

PaintedPane *roundedPane(double radius, std::function<QColor(const QWidget *pane)> fill, QWidget *parent)
{
    return new PaintedPane(
        [radius, fill = std::move(fill)](QPainter &painter, const QWidget *pane) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(pane->rect()), radius, radius);
            painter.fillPath(outline, fill(pane));
        },
        parent);
}

} // namespace PageKit
