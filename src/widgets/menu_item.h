#pragma once

#include "widgets/app_icons.h"
#include "widgets/zy_text_button.h"

#include <QColor>
#include <QString>

// One tile of an action bar: an icon over a one-line label, both in the
// tile's colour, on a card-coloured rounded button as wide as its place.
class MenuItem : public ZyTextButton
{
    Q_OBJECT
public:
    MenuItem(const QString &title, AppIcon icon, std::function<void()> onPressed, const QColor &color,
             std::function<void()> onLongPress = {}, QWidget *parent = nullptr);

    const QString &title() const { return title_; }

private:
    QString title_;
};
