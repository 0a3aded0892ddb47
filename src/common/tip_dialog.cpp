/*
 * Hands a tip to whichever presenter is installed and waits for it to finish. Sized tips try their
 * own presenter first, then the plain one, then the log, so a size is dropped when nothing can use
 * it.
 */
#include "common/tip_dialog.h"

#include "common/file_logger.h"

namespace {

TipDialogPresenter &presenter()
{
    static TipDialogPresenter current;
    return current;
}

SizedTipDialogPresenter &sizedPresenter()
{
    static SizedTipDialogPresenter current;
    return current;
}

} // namespace

void setTipDialogPresenter(TipDialogPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

QCoro::Task<> showTipDialog(const QString &title, const QString &message)
{
    // This copy lives in the coroutine, so replacing the presenter while a dialog is open does not
    // destroy the function being awaited.
    if (const TipDialogPresenter current = presenter()) {
        co_await current(title, message);
        co_return;
    }
    logInfo(title + QStringLiteral(": ") + message, QStringLiteral("tip"));
}

void setSizedTipDialogPresenter(SizedTipDialogPresenter newPresenter)
{
    sizedPresenter() = std::move(newPresenter);
}

QCoro::Task<> showTipDialog(const QString &title, const QString &message, TipDialogSize maxSize)
{
    if (const SizedTipDialogPresenter current = sizedPresenter()) {
        co_await current(title, message, maxSize);
        co_return;
    }
    co_await showTipDialog(title, message);
}
