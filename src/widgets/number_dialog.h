#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What the number keypad dialog is opened with.
struct NumberDialogRequest
{
    QString title;
    // The second line under the title.
    QString subtitle;
    // The start value; none: the field starts empty.
    std::optional<double> def;
    // Whether arithmetic may be typed.
    bool calculator = false;
    // Decimal places accepted.
    int digits = 2;
};

// Asks for a number with the keypad dialog: the entered number, or none when
// the dialog was dismissed.
QCoro::Task<std::optional<double>> showNumberDialog(NumberDialogRequest request);

// Who shows the dialog. Until the dialog framework installs its presenter
// the request is written to the log and answered with none, so nothing
// changes on an answer nobody gave.
using NumberDialogPresenter = std::function<QCoro::Task<std::optional<double>>(NumberDialogRequest)>;
void setNumberDialogPresenter(NumberDialogPresenter presenter);
