// The page bodies that scroll in the page kit's areas, built light and
// switched to dark while they stand: each paints as the same page built in
// the dark theme, so no part behind the see-through body keeps the colour it
// was built with.
#include "features/functions/gallery/gallery_page.h"
#include "features/functions/gallery/icon_assets_sheet.h"
#include "features/functions/item/items_viewer.h"
#include "features/functions/theme_share/theme_share_my_theme_page.h"
#include "features/home/cash/cash_group_manager_page.h"
#include "features/home/cash/cash_stats_page.h"
#include "features/home/cash_overview/cash_hide_page.h"
#include "features/home/cash_overview/overview_cash_page.h"
#include "features/home/more/personalization_more_page.h"
#include "features/settings/lock/pin_code_page.h"

#include "core/controllers/cash_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/await_task.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace PageBodiesThemeTests {

class PageBodiesThemeTest : public FreshDatabaseTest
{
protected:
    // The managers read this test's fresh file, not the accounts an earlier
    // test left in them: those would roll the net assets in while one page
    // is taken and not the other.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BookManager::instance().init());
        awaitTask(CashManager::instance().init());
        drainEvents();
    }
    void TearDown() override
    {
        useDarkAppearance(false);
        FreshDatabaseTest::TearDown();
    }

    // The page as it shows in a window of its own, once it has settled.
    static QImage shown(const std::function<QWidget *(QWidget *)> &make, const std::function<void()> &between = {})
    {
        QWidget window;
        window.resize(600, 700);
        QWidget *page = make(&window);
        page->resize(window.size());
        window.show();
        drainEvents();
        if (between) {
            between();
            drainEvents();
        }
        return window.grab().toImage();
    }
};

TEST_F(PageBodiesThemeTest, ASwitchedPagePaintsAsOneBuiltInTheNewTheme)
{
    const struct
    {
        const char *name;
        std::function<QWidget *(QWidget *)> make;
    } pages[] = {
        {"hidden accounts", [](QWidget *window) { return new CashHidePage(0, false, {}, window); }},
        {"archived accounts as a dialog", [](QWidget *window) { return new CashHidePage(1, true, {}, window); }},
        {"accounts", [](QWidget *window) { return new CashManagerPage(window); }},
        {"gallery", [](QWidget *window) { return new GalleryPage(window); }},
        {"personalization",
         [](QWidget *window) {
             static Observable<PersonalizationMenu> menu {PersonalizationMenu::color};
             return new PersonalizationMorePage(std::nullopt, menu, {}, window);
         }},
        {"account groups",
         [](QWidget *window) {
             return new CashGroupManagerPage(std::make_shared<CashGroupExpandStates>(),
                                             std::make_shared<CashController>(), false, {}, window);
         }},
        {"icon assets", [](QWidget *window) { return new IconAssetsSheet(window); }},
        {"items", [](QWidget *window) { return new ItemsViewer({}, window); }},
        {"my themes", [](QWidget *window) { return new ThemeShareMyThemePage(window); }},
        {"account statistics",
         [](QWidget *window) {
             CashBean cash;
             cash.name = QStringLiteral("钱包");
             return new CashStatsPage(cash, window);
         }},
        {"lock screen",
         [](QWidget *window) {
             PinCodePageOptions options;
             options.isFullPage = true;
             return new PinCodePage(options, window);
         }},
    };
    for (const auto &page : pages) {
        useDarkAppearance(false);
        const QImage switched = shown(page.make, [] { useDarkAppearance(true); });
        const QImage fresh = shown(page.make);
        EXPECT_EQ(switched, fresh) << page.name;
    }
}

} // namespace PageBodiesThemeTests
