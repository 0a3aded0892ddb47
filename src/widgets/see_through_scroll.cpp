/*
 * Hands a widget to a scroll area with background filling off for viewport and content.
 */
#include "widgets/see_through_scroll.h"

#include <QScrollArea>
#include <QWidget>

void setSeeThroughWidget(QScrollArea *area, QWidget *content)
{
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // Must come after setWidget, which turns this flag on.
    content->setAutoFillBackground(false);
}
