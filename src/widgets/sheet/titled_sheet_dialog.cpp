/*
 * Wraps a sheet in a titled dialog of fixed width whose height limit is a share of the window: at
 * the default share, a window 1000 high allows 800.
 */
#include "widgets/sheet/titled_sheet_dialog.h"

#include "widgets/dialogs/zy_dialog.h"

#include <QWidget>

QCoro::Task<std::optional<QVariant>> showTitledSheetDialog(QWidget *context, QWidget *sheet, QString title,
                                                           double heightShare)
{
    if (!context) {
        // The sheet passes to this function with the call, so it is deleted when there is nowhere
        // to show it.
        delete sheet;
        co_return std::nullopt;
    }
    ZyDialogOptions options;
    options.title = std::move(title);
    SizeLimits limits;
    limits.minWidth = kTitledSheetWidth;
    limits.maxWidth = kTitledSheetWidth;
    const QWidget *window = context->window();
    limits.maxHeight = (window ? window->height() : 800) * heightShare;
    options.constraints = limits;
    co_return co_await showZyDialog(context, sheet, options);
}
