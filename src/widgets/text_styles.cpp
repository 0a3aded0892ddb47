/*
 * Derives the small text style from the appearance around a widget, and turns a style into a QFont
 * over a base font.
 */
#include "widgets/text_styles.h"

#include "app/zy_context_extensions.h"
#include "widgets/styled_font.h"

TextStyleData smallBodyStyle(const QWidget *place)
{
    TextStyleData small;
    small.size = 12;
    small.weight = 400;
    small.color = ZyContextExtensions::isDarkAt(place) ? ZyContextExtensions::color70(place)
                                                       : ZyContextExtensions::color54(place);
    return small;
}

QFont fontOfStyle(const TextStyleData &style, const QFont &base)
{
    QFont font = styledFont(style.family.isEmpty() ? base : style.font(), style.size, QFont::Weight(style.weight));
    // AbsoluteSpacing adds the value in pixels; the other spacing type would read it as a
    // percentage.
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}
