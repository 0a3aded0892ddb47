// The category market as a real X server shows it inside the main window,
// light and dark: the market page opened from the type manager's hook, the
// icon search with a page of hits, the create dialog of a hit and the page
// that shares one's own categories. Each picture is kept under
// build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/http/http_controller.h"
#include "features/functions/bill/bill_type_manager_page.h"
#include "features/functions/search/zy_search_page.h"
#include "features/functions/theme_share/bill_type_create_dialog.h"
#include "features/functions/theme_share/bill_type_icon_search_bar_delegate.h"
#include "features/functions/theme_share/theme_share_bill_type_market_page.h"
#include "features/functions/theme_share/theme_share_share_bill_type_page.h"
#include "support/fake_theme_market.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

class ThemeTypesScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(42);
        market.setUser(42);
        QList<nlohmann::ordered_json> hits = FakeThemeMarket::numberedIconHits(450, 3, 77);
        hits[0]["name"] = "🍜图标";
        hits[0]["use_word"] = true;
        market.setIconHits(hits);
    }
    void TearDown() override
    {
        if (!IsSkipped())
            EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        AppearanceScreenTest::TearDown();
    }

    FakeServer server;
    FakeThemeMarket market {server};
};

TEST_P(ThemeTypesScreenTest, TheCategoryMarketSearchCreateAndShareScreensShowWhatTheyPaint)
{
    openMainWindow();
    app->resize(1100, 800);
    drainEvents();
    billTypeManagerHooks().openMarket(app.get(), std::nullopt);
    auto *page = waitForShown<ThemeShareBillTypeMarketPage>();
    ASSERT_NE(page, nullptr);
    expectPageShown(page, QStringLiteral("theme-types-market"));

    // A search typed and sent from the keyboard.
    QCoro::Task<> searching = page->openSearch();
    auto *search = waitForShown<ZySearchPage>();
    ASSERT_NE(search, nullptr);
    search->field()->setFocus();
    for (const QChar character : QStringLiteral("图标")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(search->field(), &press);
    }
    QTest::keyClick(search->field(), Qt::Key_Return);
    auto *grid = waitForShown<BillTypeIconGrid>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return grid->hits().size() == 200; }));
    EXPECT_EQ(grid->columns(), BillTypeIconSearchBarDelegate::columnsFor(app->width()));
    expectPageShown(search, QStringLiteral("theme-types-icon-search"));

    // The first hit has no theme: its tap opens the create dialog at once.
    grid->tapCell(0);
    auto *dialog = waitForShown<BillTypeCreateDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("🍜图标"));
    // The sheet grows and fades in; the picture is of it at rest (what is
    // compared does not depend on it).
    QTest::qWait(600);
    expectPageShown(dialog, QStringLiteral("theme-types-create-dialog"));
    closeWithEscape(dialog);
    closeWithEscape(search);

    QCoro::Task<> sharing = page->onShareBtn();
    auto *share = waitForShown<ThemeShareShareBillTypePage>();
    ASSERT_NE(share, nullptr);
    expectPageShown(share, QStringLiteral("theme-types-share-page"));
    closeWithEscape(share);
    closeWithEscape(page);
}

INSTANTIATE_TEST_SUITE_P(Appearance, ThemeTypesScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
