#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class PullDownMenu;
class PullDownMenuCustomItem;

// A rounded chip: an optional icon and an optional title, in one colour;
// highlighted chips are tinted with the accent and bold. Space and Enter
// press it like a click.
class ShoppingChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ShoppingChip(const QString &title, QWidget *parent = nullptr);

    void setIcon(std::optional<AppIcon> icon) { icon_ = icon; updateGeometry(); update(); }
    void setColor(std::optional<QColor> color) { color_ = color; update(); }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<AppIcon> icon_;
    std::optional<QColor> color_;
    bool highlighted_ = false;
};

// One entry of a priority menu: the priority's name with its coloured flag.
// Choosing it closes the menu, then runs `chosen`.
PullDownMenuCustomItem *shoppingPriorityEntry(PullDownMenu *menu, qint64 high, std::function<void()> chosen);
