#pragma once

#include "common/observable.h"
#include "core/beans/user_bind_info.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class TextController;
class ZyTextField;
class ZyProgressIndicator;

// Gives the signed-in account a user name with a password, checking while
// the user types whether the name is taken. Its dialog completes with the
// account's new bindings after success.
class SetUsernamePage : public QWidget
{
    Q_OBJECT
public:
    // What the name check shows.
    enum CheckStatus { nothing = 0, free = 1, taken = 2, checking = 3 };

    SetUsernamePage(const QString &userName, bool hasPassword, QWidget *parent = nullptr);

    // Shows the page in the headerless 400 × 70 % dialog; the new bindings,
    // or none when the user left.
    static QCoro::Task<std::optional<UserBindInfo>> show(QWidget *context, QString userName, bool hasPassword);

    QString title() const;
    QCoro::Task<> checkAccount(QString name);
    QCoro::Task<> onConfirm();

    Observable<int> &checkStatus() { return status_; }
    Observable<QString> &lastChecked() { return lastChecked_; }
    ZyTextField *nameField() const { return nameField_; }
    ZyTextField *passwordField() const { return passwordField_; }
    // None with `hasPassword`.
    ZyTextField *confirmField() const { return confirmField_; }
    QLabel *statusLabel() const { return statusText_; }
    QWidget *confirmButton() const { return confirm_; }

private:
    void startCheckIfNew();
    void showStatus();

    const QString userName_;
    const bool hasPassword_;
    Observable<int> status_ {nothing};
    Observable<QString> lastChecked_;
    TextController *name_;
    TextController *password_;
    TextController *confirmation_;
    ZyTextField *nameField_;
    ZyTextField *passwordField_;
    ZyTextField *confirmField_ = nullptr;
    ZyProgressIndicator *spinner_;
    QWidget *statusRow_;
    QLabel *statusIcon_;
    QLabel *statusText_;
    QWidget *confirm_;
    bool busy_ = false;
};

Q_DECLARE_METATYPE(UserBindInfo)
