#pragma once

#include <QString>

#include <functional>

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

// Who puts the notices on screen.
class ToastPresenter
{
public:
    virtual ~ToastPresenter() = default;
    virtual void showInfoBar(const QString &message, int seconds, bool iconVisible, InfoBarSeverity severity) = 0;
    virtual void showLoading(const QString &text) = 0;
    virtual void hideLoading() = 0;
    virtual bool isLoadingShown() const = 0;
};

// Installs the presenter (not owned); none: notices go to the log only.
void setToastPresenter(ToastPresenter *presenter);
