#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AccountCodeCountdown;
class CodeButton;
class TextController;
class ZyTextField;

// Binds a mobile number (kind 1) or an e-mail address (any other kind) to
// the signed-in account: the address, the code the server sends to it, and
// the binding.
class BindMobileMailDialog : public QWidget
{
    Q_OBJECT
public:
    explicit BindMobileMailDialog(int kind, QWidget *parent = nullptr);

    // Opens the dialog over `context`; true after a successful binding,
    // false when the user closed it.
    static QCoro::Task<bool> show(QWidget *context, int kind);

    bool isMobile() const { return kind_ == 1; }
    QCoro::Task<> onCodePress();
    QCoro::Task<> onConfirm();

    AccountCodeCountdown &countdown() const { return *countdown_; }
    ZyTextField *accountField() const { return accountField_; }
    ZyTextField *codeField() const { return codeField_; }
    CodeButton *codeButton() const { return codeButton_; }
    QWidget *confirmButton() const { return confirm_; }

private:
    const int kind_;
    AccountCodeCountdown *countdown_;
    TextController *account_;
    TextController *code_;
    ZyTextField *accountField_;
    ZyTextField *codeField_;
    CodeButton *codeButton_;
    QWidget *confirm_;
    bool busy_ = false;
};
