#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class TextController;
class ZyTextField;

// Changes the signed-in account's password (`hasPassword`: knowing the old
// one) or sets a first one; placed by its callers in a titled dialog.
class ResetPasswordPage : public QWidget
{
    Q_OBJECT
public:
    explicit ResetPasswordPage(bool hasPassword, QWidget *parent = nullptr);

    QCoro::Task<> onConfirm();

    bool hasPassword() const { return hasPassword_; }
    // None without `hasPassword`.
    ZyTextField *oldPasswordField() const { return oldField_; }
    ZyTextField *passwordField() const { return passwordField_; }
    ZyTextField *confirmField() const { return confirmField_; }
    QWidget *forgetLink() const { return forgetLink_; }
    QWidget *confirmButton() const { return confirm_; }

private:
    const bool hasPassword_;
    TextController *old_;
    TextController *password_;
    TextController *confirmation_;
    ZyTextField *oldField_ = nullptr;
    ZyTextField *passwordField_;
    ZyTextField *confirmField_;
    QWidget *forgetLink_;
    QWidget *confirm_;
    bool busy_ = false;
};
