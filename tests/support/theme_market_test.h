#pragma once

#include "common/toast.h"
#include "core/http/http_controller.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "support/dialog_test_window.h"
#include "support/fake_theme_market.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"

#include <gtest/gtest.h>

// The theme pages' cases over the fake theme market: the client aimed at
// it, the user `kMe` signed in on both sides, toasts recorded, a shown
// window for dialogs, and the theme page openers put back as they were.
class ThemeMarketTest : public ::testing::Test
{
protected:
    using Json = nlohmann::ordered_json;

    static constexpr qint64 kMe = 41;

    void SetUp() override
    {
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(kMe);
        market.setUser(kMe);
        savedPages = themeSharePages();
    }
    void TearDown() override
    {
        themeSharePages() = savedPages;
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }

    FakeServer server;
    FakeThemeMarket market {server};
    RecordingToasts toasts;
    DialogTestWindow window {QSize(1000, 800)};
    ThemeSharePages savedPages;
};
