/*
 * Fills the indicator's extended area in its one colour.
 */
#include "widgets/draw_rectangle.h"

#include <QPainter>

void DrawRectangle::paint(QPainter &painter, const QSizeF &size) const
{
    painter.fillRect(filledRect(size), color_);
}
