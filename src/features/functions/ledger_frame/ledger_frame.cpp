#include "features/functions/ledger_frame/ledger_frame.h"

#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/zy_icon_button.h"

#include <QPointer>

namespace LedgerFrame {

ZyIconButton *menuButton(QObject *owner, const QString &key, const QString &spoken, std::function<void()> open)
{
    ZyIconButtonOptions options;
    options.key = key;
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

} // namespace LedgerFrame
