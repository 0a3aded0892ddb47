/*
 * Turns a role into a TextLook and a look into a styled label. look supplies the values, fontOf
 * applies them to a base font, style puts them on a label, and text makes the label first. Values
 * that stand for the widget's own are skipped rather than written, and colours go to ThemeFollow
 * as ThemeColor values instead of fixed colours.
 */
#include "widgets/page_kit/text_role.h"

#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"

#include <QFontMetrics>
#include <QLabel>

#include <cmath>

namespace PageKit {

TextLook look(TextRole role)
{
    // A field that a case does not set keeps its TextLook default, so Body and Caption come out at
    // normal weight.
    TextLook look;
    switch (role) {
    case TextRole::Title:
        look.size = 18;
        look.weight = QFont::Medium;
        look.color = ZyContextExtensions::color87;
        break;
    case TextRole::Heading:
        look.size = 15;
        look.weight = QFont::Medium;
        look.color = ZyContextExtensions::color87;
        break;
    case TextRole::Body:
        look.size = 14;
        look.color = ZyContextExtensions::color87;
        break;
    case TextRole::Caption:
        look.size = 12;
        look.color = [](const QWidget *place) {
            return ZyContextExtensions::isDarkAt(place) ? ZyContextExtensions::color70(place)
                                                        : ZyContextExtensions::color54(place);
        };
        break;
    case TextRole::Number:
        look.size = 14;
        look.numberFont = true;
        look.color = ZyContextExtensions::color87;
        break;
    case TextRole::Amount:
        look.size = 16;
        look.weight = QFont::Medium;
        look.numberFont = true;
        look.color = ZyContextExtensions::color87;
        break;
    case TextRole::BarTitle:
        look.size = 17;
        look.weight = QFont::DemiBold;
        break;
    }
    return look;
}

TextLook look(TextRole role, double size, int weight, const ThemeColor &color)
{
    TextLook changed = look(role);
    // The size is taken without a test: 0 replaces the role's size and makes fontOf keep the base
    // font's, while a weight of -1 keeps the role's.
    changed.size = size;
    if (weight >= 0)
        changed.weight = weight;
    if (color.isValid())
        changed.color = color;
    return changed;
}

QFont fontOf(const TextLook &look, const QFont &base)
{
    // The icon font is requested at 1 or more even for a look without a size, as neither branch
    // below would then set one.
    QFont font = look.iconFont ? AppIcons::font(std::max(look.size, 1.0)) : base;
    if (look.size > 0 && look.inPoints)
        font.setPointSizeF(look.size);
    else if (look.size > 0)
        font.setPixelSize(std::max(1, int(std::lround(look.size))));
    if (look.weight >= 0)
        font.setWeight(QFont::Weight(look.weight));
    return font;
}

void style(QLabel *label, const TextLook &look)
{
    // A text that keeps the widget's own font leaves it unset, so that it
    // still takes the font of the parent it is put in.
    if (look.size > 0 || look.weight >= 0 || look.iconFont)
        label->setFont(fontOf(look, label->font()));
    if (look.numberFont)
        ThemeFollow::useNumberFont(label);
    if (look.color.isValid() && look.colorBySheet) {
        ThemeFollow::setStyleSheet(label, [color = look.color](const QWidget *place) {
            return QStringLiteral("color: %1;").arg(color.at(place).name(QColor::HexArgb));
        });
    } else if (look.color.isValid()) {
        ThemeFollow::setColor(label, QPalette::WindowText, look.color);
    }
    if (look.alignment)
        label->setAlignment(look.alignment);
    // Wrapping is switched on, never off: a label a page made wrapping keeps
    // it when only its size is restyled.
    if (look.wrap)
        label->setWordWrap(true);
    // Measured with the label's present font and text, so the text has to be set before style is
    // called, as text does. A later setText does not update this height.
    if (look.wrap && look.wrapWidth > 0)
        label->setMinimumHeight(QFontMetrics(label->font())
                                    .boundingRect(QRect(0, 0, look.wrapWidth, 2000), Qt::TextWordWrap, label->text())
                                    .height());
    if (!look.name.isEmpty())
        label->setObjectName(look.name);
}

QLabel *text(const QString &shown, const TextLook &look, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(look.format);
    label->setText(shown);
    style(label, look);
    return label;
}

QLabel *text(const QString &shown, TextRole role, QWidget *parent)
{
    return text(shown, look(role), parent);
}

} // namespace PageKit
