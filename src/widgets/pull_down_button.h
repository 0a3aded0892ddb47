#pragma once

#include "widgets/pull_down_menu.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The common button that opens a pull-down menu: the caller builds the
// button (given the action that opens the menu) and, at every opening, the
// menu's entries (given the menu, so that an entry can close it). The hand
// pointer shows over the button.
class PullDownButton : public QWidget
{
    Q_OBJECT
public:
    using ItemBuilder = PullDownMenu::ItemBuilder;
    using ButtonBuilder = std::function<QWidget *(QWidget *context, std::function<void()> showMenu)>;

    struct Options
    {
        PullDownMenuItemsOrder itemsOrder = PullDownMenuItemsOrder::downwards;
        PullDownMenuRouteTheme routeTheme;
        // The menu lies over the whole window rather than over the page
        // that holds the button; both are the window here.
        bool openAtTopLevel = false;
    };

    PullDownButton(ItemBuilder itemBuilder, ButtonBuilder buttonBuilder, Options options, QWidget *parent = nullptr);
    // An open menu closes with its button.
    ~PullDownButton() override;

    QWidget *button() const { return button_; }
    // The menu while it is open.
    PullDownMenu *menu() const { return menu_; }
    void showMenu();

private:
    ItemBuilder itemBuilder_;
    Options options_;
    QWidget *button_ = nullptr;
    QPointer<PullDownMenu> menu_;
};

// An entry of a pull-down menu that is any view of the caller's, shown as
// it is between the other entries (a set of filter chips with their margin,
// for example); its own controls take the clicks and the keyboard.
class PullDownMenuDIYItem : public QWidget
{
    Q_OBJECT
public:
    explicit PullDownMenuDIYItem(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }

private:
    QWidget *child_;
};
