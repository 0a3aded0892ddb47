#pragma once

#include "common/toast.h"

#include <QStringList>

// Keeps the texts of the toasts shown while it is the presenter, and whether
// the loading overlay would be up, so that a test sees an overlay left behind.
class RecordingToasts : public ToastPresenter
{
public:
    void showInfoBar(const QString &message, int, bool, InfoBarSeverity) override { messages.append(message); }
    void showActionBar(const QString &message, int, InfoBarSeverity, const ToastAction &action) override
    {
        messages.append(message);
        actions.append(action);
    }
    void showLoading(const QString &) override
    {
        loading = true;
        ++loadingShows;
    }
    void hideLoading() override { loading = false; }
    bool isLoadingShown() const override { return loading; }
    QStringList messages;
    // The buttons of the notices that had one, in order.
    QList<ToastAction> actions;
    bool loading = false;
    int loadingShows = 0;
};
