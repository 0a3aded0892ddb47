#pragma once

#include <QString>

class QWidget;

// Short notices at the bottom of the main window and the one loading overlay
// that blocks it. Texts arrive translated; an empty text shows nothing.
// Nothing shows until the root view has named the window that hosts them.

enum class InfoBarSeverity { info, success };

// The window (the root view) that toasts and the loading overlay cover.
void setOverlayHost(QWidget *host);
QWidget *overlayHost();

// An information bar for 2 seconds; closes the loading overlay first when asked.
void showToast(const QString &message, bool closeLoading = false, bool iconVisible = true);
// An information bar for 3 seconds.
void showLongToast(const QString &message);
// A success bar for 2 seconds.
void showSuccessToast(const QString &message);

// The loading overlay's look, set by the root view after each build.
struct LoadingStyle
{
    bool dark = false;
};
void configLoading(const LoadingStyle &style);

// Shows the loading overlay (replacing the text of one already showing);
// the window beneath takes no input until hideLoading.
void showLoading(const QString &text = QString());
void hideLoading();
bool isLoadingShown();
