#pragma once

#include "widgets/swipe_action_cell.h"

#include <QString>

#include <functional>

class QObject;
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

} // namespace LedgerFrame
