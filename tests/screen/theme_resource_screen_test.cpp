// A theme's resource page on a real display, light and dark: in the layout
// tab no card runs past the page's right edge, and both tabs show on screen
// what the page paints (the covers strip, the lines and the bottom bars).
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "features/functions/theme_share/theme_share_resource_page.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/zy_bottom_actions.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <nlohmann/json.hpp>

namespace {

// Fixture for the resource page at a fixed window size. The bool parameter selects the dark
// profile and also ends up in the picture names, so the light and dark runs do not overwrite each
// other.
class ThemeResourceScreenTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The comparison needs a real screen, so other platforms skip. GTEST_SKIP returns from
        // SetUp here, and the profile is then left as it was.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        useDarkProfile(GetParam());
    }

    QString pictureName(const QString &what) const
    {
        // Both placeholders are filled in one call: "layout" in the dark run gives
        // "theme-resource-layout-dark".
        return QStringLiteral("theme-resource-%1-%2")
            .arg(what, GetParam() ? QStringLiteral("dark") : QStringLiteral("light"));
    }

    // A theme with the default cards for the layout tab and a mix of covers, colours, flags and
    // numbers for the settings tab. The colour values exceed a signed 32-bit int, hence the ll
    // suffix.
    static ThemeShareBean sample()
    {
        ThemeShareBean theme;
        theme.layout = HomeCardBean::defCards();
        theme.settings = nlohmann::ordered_json {
            {"bookCover", "https://img.example.com/book.png"},
            {"cashCover", "https://img.example.com/cash.png"},
            {"cashColor", 4294967295ll},
            {"app.floatAdd", false},
            {"app.tintColor", 4283215696ll},
            {"app.themeMode", "dark"},
            {"bill.billStyle", 7},
            {"bill.calendarStartDay", 1},
            {"iconStyle", "3d"},
        };
        return theme;
    }

    ThemeShareResourcePage *openPage()
    {
        openMainWindow();
        app->resize(900, 900);
        // The width is waited for before the page opens, so that its cards are laid out for 900
        // pixels.
        processEventsUntil([this] { return app->width() == 900; });
        opening_ = ThemeShareResourcePage::show(app.get(), sample());
        ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        processEventsUntil([host] { return host && host->top() && host->top()->isSettled(); });
        // Null when the page did not open; the test asserts on it.
        return app->findChild<ThemeShareResourcePage *>();
    }

    // Held by the fixture because the page stays open after openPage has returned.
    QCoro::Task<> opening_;
};

TEST_P(ThemeResourceScreenTest, BothTabsShowWhatThePagePaints)
{
    ThemeShareResourcePage *page = openPage();
    ASSERT_NE(page, nullptr);
    // Without this wait the loop below could run over an empty list and pass without checking a
    // card.
    ASSERT_TRUE(processEventsUntil(
        [page] { return !page->layoutCells().isEmpty() && page->layoutCells().first()->isVisible(); }));
    drainEvents();
    // Page and cards are both mapped to the main window, so their edges compare directly.
    // QRect::right() is left + width - 1 on both sides: in a page 900 wide at x 0 the limit is
    // 899, which a card of the same width just meets.
    const QRect pageBox(page->mapTo(app.get(), QPoint(0, 0)), page->size());
    for (QWidget *cell : page->layoutCells()) {
        const QRect box(cell->mapTo(app.get(), QPoint(0, 0)), cell->size());
        EXPECT_LE(box.right(), pageBox.right()) << "a card runs past the page's right edge";
        EXPECT_GE(box.left(), pageBox.left());
    }
    EXPECT_LT(shownDifferenceOf(app.get(), page->layoutActions(), pictureName(QStringLiteral("layout"))), 0.02);
    // Whole-window pictures are extras for a person; setting the variable, even to an empty value,
    // turns them on.
    if (qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
        keepPicture(grabShownWindow(app.get()), pictureName(QStringLiteral("layout-tab")));

    page->setCurrentTab(page->settingsTabIndex());
    QWidget *settings = page->tabPage(page->settingsTabIndex());
    // Being visible is not enough: the tab must also have arrived at x 0 before its tiles are
    // compared with the screen.
    ASSERT_TRUE(processEventsUntil([settings] { return settings->isVisible() && settings->x() == 0; }));
    drainEvents();
    ASSERT_FALSE(page->coverTiles().isEmpty());
    EXPECT_LT(shownDifferenceOf(app.get(), page->coverTiles().first(), pictureName(QStringLiteral("covers"))), 0.02);
    ASSERT_FALSE(page->lineRows().isEmpty());
    EXPECT_LT(shownDifferenceOf(app.get(), page->lineRows().first(), pictureName(QStringLiteral("lines"))), 0.02);
    if (qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
        keepPicture(grabShownWindow(app.get()), pictureName(QStringLiteral("settings-tab")));
    closeZyDialog(page);
}

INSTANTIATE_TEST_SUITE_P(Appearance, ThemeResourceScreenTest, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "dark" : "light"); });

} // namespace
