/*
 * Sets up a text button as an action-bar tile: the base class does the pressing and painting, and
 * the constructor supplies an icon-over-label child, a style and size policies that let
 * neighbouring tiles share the width evenly.
 */
#include "widgets/menu_item.h"

#include "app/app_theme.h"

namespace {

constexpr int kTitleSize = 12;
constexpr int kVerticalPadding = 12;
constexpr int kRadius = 8;

ZyButtonStyle tileStyle(const QColor &color)
{
    ZyButtonStyle style;
    // The card colour is read when the tile is made, and the style keeps that value.
    style.restFill = AppTheme::instance().installed().card;
    style.text = color;
    style.padding = QMargins(0, kVerticalPadding, 0, kVerticalPadding);
    style.shape = ZyButtonStyle::Shape::rounded;
    style.radius = kRadius;
    return style;
}

} // namespace

MenuItem::MenuItem(const QString &title, AppIcon icon, std::function<void()> onPressed, const QColor &color,
                   std::function<void()> onLongPress, QWidget *parent)
    : ZyTextButton(new IconOverLabel(icon, title, kTitleSize, QFont::Normal, 1), std::move(onPressed),
                   ZyTextButton::Options {std::move(onLongPress), tileStyle(color), 0, 0}, parent)
    , title_(title)
{
    // Tiles share a bar equally whatever their titles: the label asks for
    // no width of its own and takes the tile's.
    QSizePolicy labelPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A newly made policy has this flag off, and setting it replaces the label's old policy whole.
    // The flag keeps the label's height dependent on the width it is given.
    labelPolicy.setHeightForWidth(true);
    child()->setSizePolicy(labelPolicy);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
