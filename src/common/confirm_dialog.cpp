/*
 * Routes each question to one process-wide presenter slot; while that slot is empty, the question
 * is only logged.
 */
#include "common/confirm_dialog.h"

#include "common/file_logger.h"

namespace {

// Built on first use, so setting it does not depend on the order of static initialisation.
// Replacing it affects later questions only.
ConfirmDialogPresenter &confirmPresenter()
{
    static ConfirmDialogPresenter current;
    return current;
}

} // namespace

void setConfirmDialogPresenter(ConfirmDialogPresenter newPresenter)
{
    confirmPresenter() = std::move(newPresenter);
}

QCoro::Task<std::optional<bool>> showConfirmDialog(QString title, QString message, QString okText, QString cancelText)
{
    // A copy: the presenter may be replaced while the question is open.
    if (const ConfirmDialogPresenter current = confirmPresenter())
        co_return co_await current(title, message, okText, cancelText);
    logInfo(title + QStringLiteral(": ") + message, QStringLiteral("confirm"));
    co_return std::nullopt;
}
