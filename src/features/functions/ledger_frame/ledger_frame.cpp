#include "features/functions/ledger_frame/ledger_frame.h"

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

} // namespace LedgerFrame
