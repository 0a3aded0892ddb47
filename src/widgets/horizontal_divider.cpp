/*
 * Fills the whole widget with the divider colour, looked up again at each paint; the fixed height
 * policy keeps it one point high.
 */
#include "widgets/horizontal_divider.h"

#include "app/app_theme.h"
#include "widgets/place_theme.h"

#include <QPainter>

HorizontalDivider::HorizontalDivider(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HorizontalDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), standardThemeAt(this).divider);
}
