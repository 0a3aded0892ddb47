#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AccountCodeCountdown;
class CodeButton;
class TextController;
class ZyTextField;

// Retrieves a forgotten password: the account's e-mail address or phone
// number, the code the server sends there, and the new password. Works
// without a signed-in user; its callers place it in a "找回密码" dialog.
class ForgetPasswordPage : public QWidget
{
    Q_OBJECT
public:
    explicit ForgetPasswordPage(QWidget *parent = nullptr);

    // Opens the page in its dialog over `context`, 400 wide and at most 400
    // high; completes when it closes.
    static QCoro::Task<> show(QWidget *context);

    QCoro::Task<> onCodePress();
    // Reports the first fault and focuses its field.
    bool validate();
    QCoro::Task<> onConfirm();

    // "mail" or "mobile" after a code request on this page, else empty.
    QString accountType() const { return accountType_; }
    AccountCodeCountdown &countdown() const { return *countdown_; }
    ZyTextField *accountField() const { return accountField_; }
    ZyTextField *codeField() const { return codeField_; }
    ZyTextField *passwordField() const { return passwordField_; }
    CodeButton *codeButton() const { return codeButton_; }
    QWidget *noCodeLink() const { return noCodeLink_; }
    QWidget *confirmButton() const { return confirm_; }

private:
    AccountCodeCountdown *countdown_;
    TextController *account_;
    TextController *code_;
    TextController *password_;
    ZyTextField *accountField_;
    ZyTextField *codeField_;
    ZyTextField *passwordField_;
    CodeButton *codeButton_;
    QWidget *noCodeLink_;
    QWidget *confirm_;
    QString accountType_;
    bool busy_ = false;
};
