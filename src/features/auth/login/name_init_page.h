#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class TextController;
class ZyTextField;

// The first page after a sign-in that created the account: the nickname and
// an optional password, then the application goes on. Its confirm button is
// the only way on: the dialog refuses Escape, the back action and taps
// outside, so a new user is never left on a login page that shows success.
class NameInitPage : public QWidget
{
    Q_OBJECT
public:
    explicit NameInitPage(std::function<void()> onComplete, QWidget *parent = nullptr);

    // Shows the page in a headerless dialog over `context`, at most 420 by
    // 440; completes when the dialog closes.
    static QCoro::Task<> show(QWidget *context, std::function<void()> onComplete);

    QCoro::Task<> onSubmit();

    ZyTextField *nicknameField() const { return nicknameField_; }
    ZyTextField *passwordField() const { return passwordField_; }
    QWidget *confirmButton() const { return confirm_; }

private:
    std::function<void()> onComplete_;
    TextController *nickname_;
    TextController *password_;
    ZyTextField *nicknameField_;
    ZyTextField *passwordField_;
    QWidget *confirm_;
    bool submitting_ = false;
};
