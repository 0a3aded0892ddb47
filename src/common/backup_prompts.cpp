/*
 * Keeps one replaceable presenter for each of the two questions and awaits it when it is set.
 * Installing an empty function brings back the logged "no".
 */
#include "common/backup_prompts.h"

#include "common/file_logger.h"

namespace {

BackupConfirmSheetPresenter &confirmSheetPresenter()
{
    static BackupConfirmSheetPresenter current;
    return current;
}

AlertCheckPresenter &alertCheckPresenter()
{
    static AlertCheckPresenter current;
    return current;
}

} // namespace

void setBackupConfirmSheetPresenter(BackupConfirmSheetPresenter presenter)
{
    confirmSheetPresenter() = std::move(presenter);
}

QCoro::Task<bool> showBackupConfirmSheet(BackupConfirmRequest request)
{
    // The copy lives in the coroutine frame for the whole wait, so replacing the presenter
    // meanwhile does not destroy the function in use. The request is taken by value for the same
    // reason: the presenter gets a reference to it.
    if (const BackupConfirmSheetPresenter current = confirmSheetPresenter())
        co_return co_await current(request);
    logInfo(request.title + QStringLiteral(": ") + request.content, QStringLiteral("backup confirm"));
    co_return false;
}

void setAlertCheckPresenter(AlertCheckPresenter presenter)
{
    alertCheckPresenter() = std::move(presenter);
}

QCoro::Task<QList<bool>> showAlertCheck(QString title, QString message, QString checkText, QString okText)
{
    if (const AlertCheckPresenter current = alertCheckPresenter())
        co_return co_await current(title, message, checkText, okText);
    logInfo(title + QStringLiteral(": ") + message, QStringLiteral("alert check"));
    co_return QList<bool> {false, false};
}
