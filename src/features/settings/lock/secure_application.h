#pragma once

#include "common/timer_source.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class PinCodePage;
class SecureApplicationController;

// The help layer of the lock screen: the support text to copy and send,
// the contact row and "自己再试试".
class ForgetHelpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ForgetHelpWidget(std::function<void()> onClose, QWidget *parent = nullptr);

    // What the support staff need to find the user: user id, installation id,
    // version and build. No code, hash or secret.
    static QString supportText();
    // The configured customer-service address: trimmed, http or https with
    // a host; none otherwise.
    static std::optional<QUrl> wechatServiceUrl(const QString &configured);

    void copySupportText();
    void openWechatService();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> onClose_;
};

// Wraps the whole window content: turns the window's and the application's
// events into calls on the lock controller, veils the content with a blur,
// and shows the lock screen while the controller is locked. While locked the
// content takes no mouse, key or shortcut.
class SecureApplication : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBlurFadeMs = 400;
    static constexpr int kFocusLossBlurMs = 250;
    static constexpr int kResumeDelayMs = 32;

    SecureApplication(QWidget *content, SecureApplicationController &controller, QWidget *parent = nullptr);
    ~SecureApplication() override;

    QWidget *content() const { return content_; }
    bool showLocked() const { return showLocked_; }
    bool showBlur() const { return showBlur_; }
    bool showHelp() const { return help_ != nullptr; }
    double blurValue() const;
    QWidget *lockScreen() const { return lockScreen_; }
    ForgetHelpWidget *helpLayer() const { return help_; }
    void toggleHelp();

    // The events the window and the application report; public so that the
    // platform glue and tests can feed them.
    enum class Lifecycle { resumed, inactive, hidden, paused };
    void onLifecycleChanged(Lifecycle state);
    void onWindowMinimize();
    void onWindowBlur();
    void onWindowFocus();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class BlurLayer;

    void sercureNotified();
    void scheduleResumeFromBackground();
    QCoro::Task<> resumeFromBackground();
    void pauseLifecycleLockAndBlur();
    void recordPauseAndLockIfSecured();
    void buildLocked();
    void removeLocked();
    void placeLayers();
    void cancelTimer(std::optional<TimerSource::Id> &timer);

    QWidget *content_;
    SecureApplicationController &controller_;
    BlurLayer *blur_ = nullptr;
    AnimationController *blurAnimation_ = nullptr;
    QWidget *lockScreen_ = nullptr;
    ForgetHelpWidget *help_ = nullptr;
    bool showLocked_ = false;
    bool showBlur_ = false;
    std::optional<TimerSource::Id> resumeTimer_;
    std::optional<TimerSource::Id> blurTimer_;
    QPointer<QWidget> focusBeforeLock_;
    QPointer<QWidget> watchedWindow_;
};
