#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Asks a yes-or-no question (all texts already translated): true for the
// confirm button, false for the cancel button, none when the dialog was
// closed any other way. Callers act only on true. The texts are taken by
// value: they must outlive the open dialog.
QCoro::Task<std::optional<bool>> showConfirmDialog(QString title, QString message, QString okText, QString cancelText);

// Who asks. Until the dialog framework installs its presenter the question
// is written to the log and answered with none, so nothing is changed on an
// answer nobody gave.
using ConfirmDialogPresenter = std::function<QCoro::Task<std::optional<bool>>(
    const QString &title, const QString &message, const QString &okText, const QString &cancelText)>;
void setConfirmDialogPresenter(ConfirmDialogPresenter presenter);
