#include "widgets/focus_ring.h"

#include "app/zy_context_extensions.h"

#include <QPainter>
#include <QPainterPath>

bool FocusRing::isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void FocusRing::paint(QPainter &painter, const QPainterPath &outline, const QWidget *place)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ZyContextExtensions::foregroundColor(place), 2));
    painter.drawPath(outline);
    painter.restore();
}
