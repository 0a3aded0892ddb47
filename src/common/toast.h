#pragma once

#include <QString>

#include <functional>

class QObject;

// Short notices at the bottom of the main window and the one loading overlay
// that blocks it. Any layer may raise them; the window layer shows them once
// it has named the window that hosts them, and until then they only reach the
// log. Texts arrive translated; an empty text shows nothing.

enum class InfoBarSeverity { info, success };

// An information bar for 2 seconds; closes the loading overlay first when asked.
void showToast(const QString &message, bool closeLoading = false, bool iconVisible = true);
// An information bar for 3 seconds.
void showLongToast(const QString &message);
// A success bar for 2 seconds.
void showSuccessToast(const QString &message);

// A button on a notice: its text arrives translated; `run` is called once
// when it is pressed, and the notice closes.
struct ToastAction
{
    QString text;
    std::function<void()> run;
};
// A success bar for 5 seconds with a button, so the user can act on what the
// notice names (show a saved file in its folder).
void showSuccessToast(const QString &message, ToastAction action);

// Shows the loading overlay (replacing the text of one already showing);
// the window beneath takes no input until hideLoading.
void showLoading(const QString &text = QString());
void hideLoading();
bool isLoadingShown();
// Long work that can stop cleanly offers a way out while the overlay shows:
// the overlay's "取消" (and Escape) call `onCancel`. hideLoading clears it;
// none removes it. The overlay asks whether there is one and calls it.
void setLoadingCancel(std::function<void()> onCancel);
bool isLoadingCancellable();
void cancelLoading();

// Shows the loading overlay for the life of a scope and hides it on every way
// out of it: a return, a throw, a coroutine destroyed while it waits (its page
// closed). hide() ends it early; a guard made with `shown` false does nothing.
class LoadingGuard
{
public:
    explicit LoadingGuard(const QString &text = QString(), bool shown = true);
    ~LoadingGuard();
    LoadingGuard(const LoadingGuard &) = delete;
    LoadingGuard &operator=(const LoadingGuard &) = delete;

    void hide();
    bool isShowing() const { return showing_; }
    // Ends the overlay after the step it covered: true when `waiting` (the
    // page that waited, null once it went) is still there and the step
    // went; a failed step says `failure` first.
    bool endWith(const QObject *waiting, bool went, const QString &failure);

private:
    bool showing_;
};

// Who puts the notices on screen.
class ToastPresenter
{
public:
    virtual ~ToastPresenter() = default;
    virtual void showInfoBar(const QString &message, int seconds, bool iconVisible, InfoBarSeverity severity) = 0;
    // A presenter without buttons shows the message alone.
    virtual void showActionBar(const QString &message, int seconds, InfoBarSeverity severity, const ToastAction &action)
    {
        Q_UNUSED(action);
        showInfoBar(message, seconds, true, severity);
    }
    virtual void showLoading(const QString &text) = 0;
    virtual void hideLoading() = 0;
    virtual bool isLoadingShown() const = 0;
};

// Installs the presenter (not owned); none: notices go to the log only.
void setToastPresenter(ToastPresenter *presenter);
