/*
 * Builds the small controls that ledger pages have in common: menu buttons, swipe actions, menu
 * choices and a list page's title bar. The functions keep no state between calls; each fills an
 * options record from its arguments and wraps the callbacks that need a check or a step before
 * them. Buttons and menu choices come back without a parent for the caller to place, while the
 * title bar is put into the given column at once.
 */
#include "features/functions/ledger_frame/ledger_frame.h"

#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace LedgerFrame {

ZyIconButton *menuButton(QObject *owner, const QString &key, const QString &spoken, std::function<void()> open)
{
    ZyIconButtonOptions options;
    options.key = key;
    // `owner` is only watched, not made the button's parent. The guard turns null when the owner
    // is destroyed, so a press on a button that outlives it does nothing instead of running `open`
    // on a dead page.
    QPointer<QObject> guard(owner);
    auto *button = new ZyIconButton(
        AppIcon::moreHoriz,
        [guard, open = std::move(open)] {
            if (guard)
                open();
        },
        options);
    button->setAccessibleName(spoken);
    return button;
}

SwipeCellAction rowAction(RowAction kind, std::function<void()> onPress)
{
    SwipeCellAction action;
    switch (kind) {
    case RowAction::remove:
        action.icon = AppIcon::deleteOutline;
        action.color = QColor(0xFFF44336);
        action.label = translate(QStringLiteral("删除"));
        break;
    case RowAction::archive:
        action.icon = AppIcon::libraryBooks;
        action.color = QColor(0xFF2196F3);
        action.label = translate(QStringLiteral("归档"));
        break;
    case RowAction::restore:
        action.icon = AppIcon::restore;
        action.color = QColor(0xFF2196F3);
        action.label = translate(QStringLiteral("取消归档"));
        break;
    case RowAction::reorder:
        action.icon = AppIcon::swapVert;
        action.color = QColor(0xFF607D8B);
        action.label = translate(QStringLiteral("排序"));
        break;
    }
    action.onPress = std::move(onPress);
    return action;
}

PullDownMenuCustomItem *menuChoice(const QString &title, bool checked, const QColor &accent, PullDownMenu *menu,
                                   const QString &name, std::function<void()> tap, QWidget *trailing)
{
    PullDownMenuCustomItemOptions item;
    item.title = title;
    if (checked) {
        PullDownMenuItemTheme theme;
        DialogTextStyle style;
        style.color = accent;
        style.size = 14;
        theme.textStyle = style;
        item.itemTheme = theme;
    }
    // A given `trailing` wins over the tick: a checked choice with its own trailing widget shows
    // its check only through the accent title.
    item.trailing = trailing ? trailing : checked ? new QLabel(QStringLiteral("✓")) : nullptr;
    // `menu` is held as a plain pointer, so it must still exist when the choice is tapped. `close`
    // is called before `tap`, so the handler starts after the menu has been told to go.
    item.onTap = [menu, tap = std::move(tap)] {
        menu->close();
        tap();
    };
    auto *shown = new PullDownMenuCustomItem(item);
    shown->setObjectName(name);
    return shown;
}

QList<ZyIconButton *> addListPageBar(QVBoxLayout *column, QWidget *page, const QString &title, bool embedded,
                                     const QList<BarButton> &buttons)
{
    CustomCupertinoPageBar::Options bar;
    bar.title = title;
    if (!embedded) {
        QPointer<QWidget> guard(page);
        bar.leading = new ZyBackButton([guard] {
            // `closeZyDialog` is tried first and its result decides: false means no dialog was
            // closed, and the page is hidden instead. With the page already gone, neither happens.
            if (guard && !closeZyDialog(guard))
                guard->hide();
        });
    }
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    QList<ZyIconButton *> made;
    for (const BarButton &button : buttons) {
        ZyIconButtonOptions look;
        look.iconSize = 22;
        look.key = button.key;
        auto *shown = new ZyIconButton(button.icon, button.onPress, look);
        shown->setAccessibleName(button.spoken);
        // The layout belongs to `actions`, so adding the button makes that widget its parent. The
        // pointers in `made` are borrowed and end with the bar.
        actionRow->addWidget(shown);
        made.append(shown);
    }
    bar.trailing = actions;
    column->addWidget(new CustomCupertinoPageBar(bar));
    return made;
}

} // namespace LedgerFrame
