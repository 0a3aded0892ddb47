/*
 * Lets a bare dialog draw its own card: the options remove the header and backdrop that would
 * otherwise show around it.
 */
#include "widgets/dialogs/dialog_card.h"

#include "widgets/decorated_box.h"
#include "widgets/place_theme.h"

#include <limits>

DecoratedBox *dialogCard(QWidget *body, QColor StandardThemeData::*fill, double radius, const QMargins &margin,
                         const QMargins &padding)
{
    return new DecoratedBox(
        body,
        [fill, radius](const QWidget *place) {
            BoxDecoration decoration;
            // The member pointer is applied to the theme at `place` whenever the box asks, so the
            // colour is not fixed here.
            decoration.fill = standardThemeAt(place).*fill;
            decoration.radius = radius;
            decoration.shadowColor = Qt::transparent;
            return decoration;
        },
        margin, padding);
}

ZyDialogOptions cardDialogOptions(double maxWidth)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = QColor(Qt::transparent);
    // Only the width is bounded.
    options.constraints = SizeLimits {0, maxWidth, 0, std::numeric_limits<double>::infinity()};
    return options;
}
