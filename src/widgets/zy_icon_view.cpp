/*
 * Shows one icon in a fixed square and looks up its colour at each paint.
 */
#include "widgets/zy_icon_view.h"

#include <QPainter>

#include <cmath>

ZyIconView::ZyIconView(AppIcon icon, double size, ThemeColor color, QWidget *parent)
    : QWidget(parent)
    , icon_(icon)
    , size_(size)
    , color_(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Presses go to the widget behind, so an icon inside a button does not swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only a theme role needs a repaint hook here; Qt itself repaints on a palette change.
    if (color_.followsTheme())
        ThemeFollow::apply(this, [this] { update(); });
}

QColor ZyIconView::paintedColor() const
{
    return color_.isValid() ? color_.at(this) : palette().color(QPalette::WindowText);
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
