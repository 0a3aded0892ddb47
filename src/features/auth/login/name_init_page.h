#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class TextController;
class ZyTextField;
class NameInitAvatar;

// The first page after a sign-in that created the account: an avatar, the
// nickname and an optional password, then the application goes on. Its confirm button is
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

    QCoro::Task<> onImageTap();
    QCoro::Task<> onSubmit();

    // The picture chosen on this page, none before a choice.
    std::optional<QString> chosenImage() const { return chosenImage_; }
    void setChosenImage(std::optional<QString> path);
    QWidget *avatarView() const;
    QLabel *avatarHint() const { return avatarHint_; }

    ZyTextField *nicknameField() const { return nicknameField_; }
    ZyTextField *passwordField() const { return passwordField_; }
    QWidget *confirmButton() const { return confirm_; }

    // The most an outside avatar may weigh when it is fetched again.
    static constexpr qint64 kMaxOutsideAvatarBytes = 10LL * 1024 * 1024;

private:
    void showImage();
    // The bytes of the avatar to store: the chosen file, else the profile's
    // outside picture fetched again; empty when there is none.
    QCoro::Task<QByteArray> avatarBytes();

    std::function<void()> onComplete_;
    std::optional<QString> chosenImage_;
    NameInitAvatar *avatar_;
    QLabel *avatarHint_;
    TextController *nickname_;
    TextController *password_;
    ZyTextField *nicknameField_;
    ZyTextField *passwordField_;
    QWidget *confirm_;
    bool submitting_ = false;
};
