#pragma once

#include "common/toast.h"
#include "support/fake_server.h"
#include "support/fake_share_book_service.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"

#include <QStringList>

// The toasts, and every loading overlay with its text and whether one is up.
class OverlayToasts : public RecordingToasts
{
public:
    void showLoading(const QString &text) override
    {
        loadings.append(text);
        shown = true;
    }
    void hideLoading() override { shown = false; }
    bool isLoadingShown() const override { return shown; }
    QStringList loadings;
    bool shown = false;
};

// A fresh database with the shared-book managers loaded, user 7 signed in
// and the client talking to the fake shared-book service.
class ShareBookServiceTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static qint64 count(const QString &table, const QString &where = QStringLiteral("1"), const SqlArgs &args = {});

    FakeServer server;
    FakeShareBookService service {server};
    OverlayToasts toasts;
};
