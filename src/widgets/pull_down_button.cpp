/*
 * Wraps a button made by the caller and opens a pull-down menu from it. The button gets showMenu()
 * as its action, and menu_ follows the open menu so that it can be closed with the button.
 */
#include "widgets/pull_down_button.h"

#include <QHBoxLayout>

PullDownButton::PullDownButton(ItemBuilder itemBuilder, ButtonBuilder buttonBuilder, Options options, QWidget *parent)
    : QWidget(parent)
    , itemBuilder_(std::move(itemBuilder))
    , options_(std::move(options))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The builder may be absent or return null; the menu is then anchored to this widget itself.
    button_ = buttonBuilder ? buttonBuilder(this, [this] { showMenu(); }) : nullptr;
    if (button_) {
        layout->addWidget(button_);
        button_->setCursor(Qt::PointingHandCursor);
        setFocusProxy(button_);
    }
    setCursor(Qt::PointingHandCursor);
}

PullDownButton::~PullDownButton()
{
    if (menu_)
        menu_->close();
}

void PullDownButton::showMenu()
{
    // Only a menu that is open and not closing blocks a new one, so a press during the fade-out
    // opens the next.
    if (menu_ && !menu_->isClosing())
        return;
    PullDownMenuOptions options;
    options.itemsOrder = options_.itemsOrder;
    options.routeTheme = options_.routeTheme;
    menu_ = PullDownMenu::open(button_ ? button_ : this, itemBuilder_, options);
}

PullDownMenuDIYItem::PullDownMenuDIYItem(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
}
