/*
 * Draws a fixed text centred in a strip 50 high, measuring and painting it with the same derived
 * font so that the requested width fits.
 */
#include "widgets/zy_end.h"

#include "app/zy_context_extensions.h"
#include "widgets/styled_font.h"

#include <QPainter>

ZyEnd::ZyEnd(QWidget *parent)
    : QWidget(parent)
{
    // The height stays at the hint's while the width may follow the list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ZyEnd::text()
{
    return QStringLiteral("- THE END -");
}

QFont ZyEnd::textFont() const
{
    return styledFont(font(), 10, QFont::DemiBold);
}

QSize ZyEnd::sizeHint() const
{
    return QSize(QFontMetrics(textFont()).horizontalAdvance(text()), kHeight);
}

void ZyEnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textFont());
    painter.setPen(ZyContextExtensions::color54(this));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
