#include "widgets/page_kit/text_role.h"

#include "app/zy_context_extensions.h"

#include <QLabel>

#include <cmath>

namespace PageKit {

TextLook look(TextRole role)
{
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
    }
    return look;
}

TextLook look(TextRole role, double size, int weight, const ThemeColor &color)
{
    TextLook changed = look(role);
    changed.size = size;
    if (weight >= 0)
        changed.weight = weight;
    if (color.isValid())
        changed.color = color;
    return changed;
}

QFont fontOf(const TextLook &look, const QFont &base)
{
    QFont font = base;
    if (look.inPoints)
        font.setPointSizeF(look.size);
    else
        font.setPixelSize(std::max(1, int(std::lround(look.size))));
    font.setWeight(QFont::Weight(look.weight));
    return font;
}

void style(QLabel *label, const TextLook &look)
{
    label->setFont(fontOf(look, label->font()));
    if (look.numberFont)
        ThemeFollow::useNumberFont(label);
    if (look.color.isValid())
        ThemeFollow::setColor(label, QPalette::WindowText, look.color);
    if (look.alignment)
        label->setAlignment(look.alignment);
    label->setWordWrap(look.wrap);
    if (!look.name.isEmpty())
        label->setObjectName(look.name);
}

QLabel *text(const QString &shown, const TextLook &look, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(shown);
    style(label, look);
    return label;
}

QLabel *text(const QString &shown, TextRole role, QWidget *parent)
{
    return text(shown, look(role), parent);
}

} // namespace PageKit
