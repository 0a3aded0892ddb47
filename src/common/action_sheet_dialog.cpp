#include "common/action_sheet_dialog.h"

#include "common/file_logger.h"

namespace {

ActionSheetPresenter &presenter()
{
    static ActionSheetPresenter current;
    return current;
}

} // namespace

void setActionSheetPresenter(ActionSheetPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

QCoro::Task<std::optional<int>> showActionSheetDialog(QString title, QList<ActionSheetItem> items)
{
    // A copy: the presenter may be replaced while the sheet is open.
    if (const ActionSheetPresenter current = presenter())
        co_return co_await current(title, items);
    logInfo(title, QStringLiteral("action_sheet"));
    co_return std::nullopt;
}
