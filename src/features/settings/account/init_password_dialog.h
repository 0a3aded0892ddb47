#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class TextController;
class ZyTextField;

// Gives a password to an account that has none yet (it signs in by code):
// afterwards the mobile number or e-mail address and the password sign in.
class InitPasswordDialog : public QWidget
{
    Q_OBJECT
public:
    explicit InitPasswordDialog(QWidget *parent = nullptr);

    // Opens the dialog over the application's window; completes when it
    // closes.
    static QCoro::Task<> show();

    QCoro::Task<> onConfirm();

    ZyTextField *passwordField() const { return passwordField_; }
    QWidget *confirmButton() const { return confirm_; }
    QWidget *closeButton() const { return close_; }

private:
    TextController *password_;
    ZyTextField *passwordField_;
    QWidget *confirm_;
    QWidget *close_;
    bool busy_ = false;
};
