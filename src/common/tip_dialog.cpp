#include "common/tip_dialog.h"

#include "common/file_logger.h"

namespace {

TipDialogPresenter &presenter()
{
    static TipDialogPresenter current;
    return current;
}

} // namespace

void setTipDialogPresenter(TipDialogPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

QCoro::Task<> showTipDialog(const QString &title, const QString &message)
{
    if (const TipDialogPresenter current = presenter()) {
        co_await current(title, message);
        co_return;
    }
    logInfo(title + QStringLiteral(": ") + message, QStringLiteral("tip"));
}
