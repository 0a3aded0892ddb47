#pragma once

#include "features/functions/item/item_manager_controller.h"

#include <QPointer>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

// What the item manager page and the archived items page share: the group
// tab pills, the view and sort menu and the page title.
namespace ItemPageParts {

// A fully rounded pill at least 40 wide, tinted when current.
QPushButton *groupTab(const QString &name, bool current, QWidget *place);
void styleGroupTab(QPushButton *tab, bool current, QWidget *place);

// The menu 250 wide: "视图" with 列表 and 网格 side by side, then "排序" with
// the sixteen orders two per line; the current choices ticked in accent.
void openViewSortMenu(QWidget *button, int viewType, ItemManagerController::SortType sortType,
                      std::function<void(int)> setView, std::function<void(ItemManagerController::SortType)> setSort);
// The same menu over a list controller's `viewType` and `sortType` (the item
// manager's or the archived page's), set while the controller lives.
template<class Controller> void openViewSortMenuOf(QWidget *button, QPointer<Controller> c)
{
    if (!c)
        return;
    openViewSortMenu(
        button, c->viewType.get(), c->sortType.get(),
        [c](int view) {
            if (c)
                c->viewType.set(view);
        },
        [c](ItemManagerController::SortType sort) {
            if (c)
                c->sortType.set(sort);
        });
}

void playClick();

} // namespace ItemPageParts
