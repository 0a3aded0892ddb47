/*
 * Wraps a built view in a headerless dialog and passes on the result of showZyDialog.
 */
#include "widgets/zy_bottom_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "widgets/dialogs/zy_dialog.h"

QCoro::Task<std::optional<QVariant>> showZyBottomSheet(std::function<QWidget *(QWidget *context)> builder,
                                                       QWidget *context)
{
    if (!context)
        context = zyRootContext();
    // Tested before anything is built: calling an empty builder would throw, and the height below
    // needs a context.
    if (!context || !builder) {
        logInfo(QStringLiteral("no window to show the sheet in"), QStringLiteral("showZyBottomSheet"));
        co_return std::nullopt;
    }
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = true;
    options.barrierColor = ZyContextExtensions::isAppDark() ? ColorExt::withSafeOpacity(Qt::white, 0.24)
                                                            : ColorExt::withSafeOpacity(Qt::black, 0.26);
    // Measured once, as the sheet opens: a context 1000 high allows 700.
    options.constraints = SizeLimits {0, 400, 0, 0.7 * context->height()};
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, builder(context), std::move(options));
    co_return co_await shown;
}
