#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Asks the user to type a random four-digit code before an irreversible step
// (texts already translated): true once the code was typed, false for the
// cancel button, none when the question was closed otherwise. Callers go
// ahead only on true.
QCoro::Task<std::optional<bool>> showPinCodeConfirm(QString title, QString content, std::optional<QString> tip = {});

// Who asks. Until the dialog framework installs its presenter the question
// is written to the log and answered with none, so nothing irreversible
// happens on an answer nobody gave.
using PinCodeConfirmPresenter = std::function<QCoro::Task<std::optional<bool>>(
    const QString &title, const QString &content, const std::optional<QString> &tip)>;
void setPinCodeConfirmPresenter(PinCodeConfirmPresenter presenter);
