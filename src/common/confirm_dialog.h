#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Asks a yes-or-no question (all texts already translated): true for the
// confirm button, false for the cancel button, none when the dialog was
// closed any other way. Callers act only on true.
QCoro::Task<std::optional<bool>> showConfirmDialog(const QString &title, const QString &message, const QString &okText,
                                                   const QString &cancelText);

// Who asks. Until the dialog framework installs its presenter the question
// is written to the log and answered with none, so nothing is changed on an
// answer nobody gave.
using ConfirmDialogPresenter = std::function<QCoro::Task<std::optional<bool>>(
    const QString &title, const QString &message, const QString &okText, const QString &cancelText)>;
void setConfirmDialogPresenter(ConfirmDialogPresenter presenter);
