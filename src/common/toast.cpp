/*
 * Routes notices and the loading overlay to one installed presenter, with the log as the
 * substitute for notices only. The presenter and the cancel action are process-wide state, so
 * there is a single overlay whoever asks for it. LoadingGuard ties that overlay to a scope.
 */
#include "common/toast.h"

#include "common/file_logger.h"

#include <utility>

namespace {

ToastPresenter *g_presenter = nullptr;
std::function<void()> g_loadingCancel;

void raise(const QString &message, int seconds, bool iconVisible, InfoBarSeverity severity)
{
    if (message.isEmpty())
        return;
    if (g_presenter)
        g_presenter->showInfoBar(message, seconds, iconVisible, severity);
    else
        logInfo(message, QStringLiteral("toast"));
}

} // namespace

void setToastPresenter(ToastPresenter *presenter)
{
    // The pointer is used by every later call, so it must be reset to null before the presenter is
    // destroyed.
    g_presenter = presenter;
}

void showToast(const QString &message, bool closeLoading, bool iconVisible)
{
    if (closeLoading)
        hideLoading();
    raise(message, 2, iconVisible, InfoBarSeverity::info);
}

void showLongToast(const QString &message)
{
    raise(message, 3, true, InfoBarSeverity::info);
}

void showSuccessToast(const QString &message)
{
    raise(message, 2, true, InfoBarSeverity::success);
}

void showSuccessToast(const QString &message, ToastAction action)
{
    // This path does not go through raise, so it needs its own check for an empty text.
    if (message.isEmpty())
        return;
    if (g_presenter)
        g_presenter->showActionBar(message, 5, InfoBarSeverity::success, action);
    else
        logInfo(message, QStringLiteral("toast"));
}

// The cancel action is left alone here, so changing the text of a running overlay keeps its way
// out.
void showLoading(const QString &text)
{
    if (g_presenter)
        g_presenter->showLoading(text);
}

void hideLoading()
{
    // Cleared even without a presenter, so the next overlay does not inherit this one's cancel
    // action.
    g_loadingCancel = {};
    if (g_presenter)
        g_presenter->hideLoading();
}

bool isLoadingShown()
{
    return g_presenter && g_presenter->isLoadingShown();
}

void setLoadingCancel(std::function<void()> onCancel)
{
    g_loadingCancel = std::move(onCancel);
}

bool isLoadingCancellable()
{
    return bool(g_loadingCancel);
}

void cancelLoading()
{
    // Once: a second press while the work winds down does nothing more.
    if (const std::function<void()> cancel = std::exchange(g_loadingCancel, {}))
        cancel();
}

LoadingGuard::LoadingGuard(const QString &text, bool shown)
    : showing_(shown)
{
    if (showing_)
        showLoading(text);
}

LoadingGuard::~LoadingGuard()
{
    hide();
}

void LoadingGuard::hide()
{
    // The flag drops on the first call, so the destructor after an early hide does not close an
    // overlay someone else has shown since.
    if (std::exchange(showing_, false))
        hideLoading();
}

bool LoadingGuard::endWith(const QObject *waiting, bool went, const QString &failure)
{
    // The overlay is shared and must end even when the page is gone; only the failure notice
    // depends on the page.
    hide();
    if (!waiting)
        return false;
    if (!went)
        showToast(failure);
    return went;
}
