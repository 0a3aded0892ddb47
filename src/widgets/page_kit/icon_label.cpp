/*
 * Draws the icon once, at the current pixel ratio of `place`, which must not be null.
 */
#include "widgets/page_kit/icon_label.h"

#include <QLabel>

namespace PageKit {

QLabel *iconLabel(AppIcon icon, double size, const QColor &color, const QWidget *place)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, place->devicePixelRatioF()));
    return label;
}

} // namespace PageKit
