#pragma once

#include "widgets/app_icons.h"
#include "widgets/theme_follow.h"

#include <QWidget>

// One icon of the icon font as a view. Without a colour of its own it takes
// the text colour of its palette, so a button's foreground colour (and its
// disabled colour) reaches the icons of its label; a theme role is read at
// paint time, so the icon follows a theme switch.
class ZyIconView : public QWidget
{
    Q_OBJECT
public:
    explicit ZyIconView(AppIcon icon, double size = 24, ThemeColor color = {}, QWidget *parent = nullptr);

    AppIcon icon() const { return icon_; }
    double iconSize() const { return size_; }
    // The colour it paints with now.
    QColor paintedColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon icon_;
    double size_;
    ThemeColor color_;
};
