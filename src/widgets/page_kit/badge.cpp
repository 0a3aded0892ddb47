/*
 * Makes a label with the kit's text function and gives it a style sheet whose ink and fill both
 * come from one theme colour.
 */
#include "widgets/page_kit/badge.h"

#include "widgets/page_kit/text_role.h"

#include <QLabel>

namespace PageKit {

QLabel *badge(const QString &text, const ThemeColor &color, double fillAlpha, int size)
{
    TextLook look;
    look.size = size;
    QLabel *tag = PageKit::text(text, look);
    ThemeFollow::setStyleSheet(tag, [color, fillAlpha](const QWidget *place) {
        const QColor ink = color.at(place);
        QColor fill = ink;
        fill.setAlphaF(fillAlpha);
        // HexArgb is what carries the alpha into the sheet.
        return QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;")
            .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb));
    });
    return tag;
}

} // namespace PageKit
