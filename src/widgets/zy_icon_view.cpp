#include "widgets/zy_icon_view.h"

#include <QPainter>

#include <cmath>

ZyIconView::ZyIconView(AppIcon icon, double size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent)
    , icon_(icon)
    , size_(size)
    , color_(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ZyIconView::paintedColor() const
{
    return color_.value_or(palette().color(QPalette::WindowText));
}

QSize ZyIconView::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return QSize(side, side);
}

void ZyIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AppIcons::paint(painter, QRectF(rect()), icon_, paintedColor(), size_);
}
