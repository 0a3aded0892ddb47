#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// The two questions the backup checks ask, shown by the dialog layer once
// it installs its presenters. Until then each is written to the log and
// answered with "no", so nothing is overwritten on an answer nobody gave.

// The typed confirmation before one side of the cloud backup overwrites the
// other. Texts already translated; the server side as the record gives it.
struct BackupConfirmRequest
{
    QString title;
    QString content;
    QString confirmText;
    // The uploading computer ("其他设备" without a name), "yyyy-MM-dd HH:mm"
    // or "?", and the bill count (0: not shown).
    QString serverDevice;
    QString serverBackDate;
    qint64 serverBillCount = 0;
};
// True only when the user typed the phrase and confirmed.
QCoro::Task<bool> showBackupConfirmSheet(BackupConfirmRequest request);
using BackupConfirmSheetPresenter = std::function<QCoro::Task<bool>(const BackupConfirmRequest &request)>;
void setBackupConfirmSheetPresenter(BackupConfirmSheetPresenter presenter);

// A confirmation with a tick box: [confirmed, ticked].
QCoro::Task<QList<bool>> showAlertCheck(QString title, QString message, QString checkText, QString okText);
using AlertCheckPresenter = std::function<QCoro::Task<QList<bool>>(const QString &title, const QString &message,
                                                                   const QString &checkText, const QString &okText)>;
void setAlertCheckPresenter(AlertCheckPresenter presenter);
