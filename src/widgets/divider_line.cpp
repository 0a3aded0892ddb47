/*
 * Paints a fixed one-pixel line, flat or upright by the orientation chosen at construction, and
 * asks the theme for its colour at each repaint.
 */
#include "widgets/divider_line.h"

#include "app/zy_context_extensions.h"

#include <QPainter>

DividerLine::DividerLine(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DividerLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::color12(this));
}
