#pragma once

#include "common/toast.h"

#include <QStringList>

// Keeps the texts of the toasts shown while it is the presenter.
class RecordingToasts : public ToastPresenter
{
public:
    void showInfoBar(const QString &message, int, bool, InfoBarSeverity) override { messages.append(message); }
    void showLoading(const QString &) override { }
    void hideLoading() override { }
    bool isLoadingShown() const override { return false; }
    QStringList messages;
};
