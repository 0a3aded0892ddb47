#pragma once

#include "widgets/app_icons.h"
#include "widgets/swipe_action_cell.h"

#include <QList>
#include <QString>

#include <functional>

class PullDownMenu;
class PullDownMenuCustomItem;
class QColor;
class QObject;
class QVBoxLayout;
class QWidget;
class ZyIconButton;

// The pieces the side ledgers' manager and archive pages share.
namespace LedgerFrame {

// The title bar's "…" button of a ledger page: its focus key `key`, read
// out as `spoken` (already translated); a press runs `open` while `owner`
// lives.
ZyIconButton *menuButton(QObject *owner, const QString &key, const QString &spoken, std::function<void()> open);

// The swipe actions the ledgers' rows share, each with its icon, colour and
// translated name.
enum class RowAction {
    remove, // "删除", red
    archive, // "归档", blue
    restore, // "取消归档", blue
    reorder, // "排序", blue grey
};
SwipeCellAction rowAction(RowAction kind, std::function<void()> onPress = {});

// A choice of a ledger page's "…" menu, found by `name`: its title in
// `accent` at 14 pixels while `checked`, `trailing` at its end (none: a
// tick while checked). A tap closes `menu`, then runs `tap`.
PullDownMenuCustomItem *menuChoice(const QString &title, bool checked, const QColor &accent, PullDownMenu *menu,
                                   const QString &name, std::function<void()> tap, QWidget *trailing = nullptr);

// A button at the end of a list page's title bar: its icon, focus key, the
// name it is read out by (already translated) and what a press does.
struct BarButton
{
    AppIcon icon;
    QString key;
    QString spoken;
    std::function<void()> onPress;
};

// The title bar of a list page that opens in the settings or on its own:
// `title` (already translated), a back button unless `embedded` (it closes
// the page's dialog, else hides the page) and `buttons` at its end; added
// to `column`. The buttons come back in their order.
QList<ZyIconButton *> addListPageBar(QVBoxLayout *column, QWidget *page, const QString &title, bool embedded,
                                     const QList<BarButton> &buttons);

} // namespace LedgerFrame
