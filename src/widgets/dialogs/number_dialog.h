#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What the number keypad dialog is opened with.
struct NumberDialogRequest
{
    // Empty: no heading.
    QString title;
    // Shown while nothing is entered.
    QString placeholder;
    // The start value; none: the entry starts empty.
    std::optional<double> def;
    // Calculator mode: the four operator keys and a live result.
    bool calcutelate = false;
    // Decimal places `def` is written with; what is typed is not cut.
    int digit = 2;
};

// Asks for a number with the keypad dialog over the application's root view:
// the entered number, or none when the dialog was dismissed (or when no
// window is shown to open it over).
QCoro::Task<std::optional<double>> showNumberDialog(NumberDialogRequest request);

// Replaces the dialog, for tests that answer in its place; an empty
// presenter restores the dialog.
using NumberDialogPresenter = std::function<QCoro::Task<std::optional<double>>(NumberDialogRequest)>;
void setNumberDialogPresenter(NumberDialogPresenter presenter);
