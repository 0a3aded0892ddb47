#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>

// The application store's prompt asking the user to rate the application.
class StoreReview : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("store_review"); }

    // Asks the store to show its prompt; true when it was shown. The store
    // decides by itself whether to show it at all.
    virtual QCoro::Task<bool> requestReview() = 0;
};

// This program is not installed from a store on Linux: no prompt exists,
// and a request does nothing and answers false.
class UnavailableStoreReview : public StoreReview
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<bool> requestReview() override;
};
