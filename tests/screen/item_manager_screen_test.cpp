// The item manager as a real X server shows it inside the main window, light
// and dark: every card kind (plain rows with and without a cost target,
// coupons open, used and expired, grid tiles), both headers, the selection
// overlay, the type dialog, the empty view and the archived page. Each
// picture is kept under build/tests/screen for a person to look at.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "features/functions/item/item_hide_page.h"
#include "features/functions/item/item_manager_controller.h"
#include "features/functions/item/item_manager_page.h"
#include "features/functions/item/item_selection_overlay.h"
#include "features/functions/item/items_viewer.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/paged_view.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Checks that what the X server displays for the item manager matches what its widgets paint, in
// light and dark. SetUp stores seven items, openPage reaches the manager through the home shell as
// a user would, and the test then changes view, selection, group and search on that one page.
// After each change expectShown compares a grab of the screen with the window's own rendering. The
// manager's controller and the selection overlay live in shared registries or singletons, so
// TearDown clears both.
class ItemManagerScreenTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The screen grab needs a real X window. The skip returns from SetUp at once, so neither
        // the profile nor the items are set up on other platforms.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        useDarkProfile(GetParam());
        // Dates are counted from the current time, so an item meant to be open or expired stays so
        // on whatever day the test runs.
        const QDateTime now = QDateTime::currentDateTime();
        store(7, QStringLiteral("全脂牛奶"), 12.5, now.addDays(-3), now.addDays(2), R"({"quick_use_mode":1,"quick_use_step":1})",
              4);
        store(2, QStringLiteral("降噪耳机"), 1299, now.addDays(-200), now.addDays(200),
              R"({"target_mode":2,"target_days":365})", 1);
        // The long name makes a card wrap, and the missing expiry gives a row without an end date.
        store(8, QStringLiteral("一本名字很长很长的小说，需要两行才能放得下的那种"), 59, now.addDays(-30), std::nullopt,
              R"({"avg_mode":2,"count_avg":7.4,"quick_use_mode":0})", 1);
        store(5, QStringLiteral("满减券"), 20, now.addDays(-5), now.addDays(3),
              R"({"custom_fields":{"使用条件":"100","使用规则":"仅限线上商城使用，不与其他优惠同享"}})", 1);
        // This coupon's own expiry lies 30 days ahead; what marks it as used is usedEndDate,
        // yesterday's time in milliseconds since the epoch, put into the JSON through %1.
        store(5, QStringLiteral("咖啡券"), 8, now.addDays(-5), now.addDays(30),
              QStringLiteral(R"({"usedEndDate":%1,"custom_fields":{"使用条件":"新人专享"}})")
                  .arg(now.addDays(-1).toMSecsSinceEpoch()),
              1);
        store(5, QStringLiteral("过期券"), 5, now.addDays(-40), now.addDays(-2), R"({})", 1);
        // The last argument sets del, which keeps the camera out of the main list and leaves it
        // for the archived page.
        store(4, QStringLiteral("旧相机"), 800, now.addDays(-900), std::nullopt, R"({"assetType":"收藏"})", 1, 1);
    }
    void TearDown() override
    {
        // A failed ASSERT can end the test while the overlay is still up, so it is hidden here as
        // well as in the test body.
        ItemSelectionOverlay::instance().hide();
        PageControllerRegistry::instance().remove<ItemManagerController>();
        MainWindowTest::TearDown();
    }

    // Inserts one item. The expiry goes into updateTime, and nullopt leaves it unset; extra is
    // stored as the JSON text given, without passing through AssetExtra.
    static void store(qint64 type, const QString &name, double cost, const QDateTime &bought,
                      const std::optional<QDateTime> &expires, const QString &extra, double quantity,
                      std::optional<qint64> del = std::nullopt)
    {
        AssetBean bean;
        bean.type = type;
        bean.name = name;
        bean.totalCost = cost;
        bean.quantity = quantity;
        bean.date = bought;
        bean.updateTime = expires;
        bean.extra = extra;
        bean.del = del;
        dbInstance().dao<AssetBeanDao>().insertFn(bean);
    }

    // For example, "grid" in the dark run gives items-grid-dark.
    QString pictureName(const QString &what) const
    {
        return QStringLiteral("items-") + what + (GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"));
    }

    // The ASSERT lines return from this helper alone, so after a failure here the test carries on
    // with its next step.
    void expectShown(QWidget *page, const QString &what)
    {
        ASSERT_NE(page, nullptr) << what.toStdString();
        ASSERT_TRUE(processEventsUntil([page] { return page->isVisible(); })) << what.toStdString();
        drainEvents();
        const QImage shown = grabShownWindow(app.get());
        // Kept before the comparison, so the picture is there to look at when the check fails.
        keepPicture(shown, pictureName(what));
        // app->grab() renders the widgets off screen and so shows what the window should look
        // like, whatever the X server really displays.
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = deviceRect(shown, app.get(), QRect(page->mapTo(app.get(), QPoint(0, 0)), page->size()), 12);
        // An empty area would leave nothing to compare, so it counts as a failure.
        ASSERT_FALSE(area.isEmpty()) << what.toStdString();
        EXPECT_LT(differingShare(shown, painted, area), 0.02) << what.toStdString();
    }

    // Searches again on each poll because the page may not have been created yet. If several of
    // the type are visible the last one found is returned, and null if none shows up in time.
    template<class Page> Page *waitFor() const
    {
        Page *found = nullptr;
        processEventsUntil([&] {
            for (Page *page : app->findChildren<Page *>())
                if (page->isVisible())
                    found = page;
            return found != nullptr;
        });
        return found;
    }

    // Returns null when the tab or its entry is missing, which the caller must check. It uses the
    // shell controller, so the main window has to be open first.
    ItemManagerPage *openPage()
    {
        HomeShellController::find()->changeTab(Shell::AppPage::more);
        OverviewMore *more = nullptr;
        processEventsUntil([&] {
            more = app->findChild<OverviewMore *>(QStringLiteral("OverviewMore"));
            return more && more->isVisible();
        });
        if (!more)
            return nullptr;
        auto *entry = more->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.itemManager"));
        if (!entry)
            return nullptr;
        // Opens the entry by keyboard, which does not depend on where the entry lies in the rail.
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        return waitFor<ItemManagerPage>();
    }
};

TEST_P(ItemManagerScreenTest, EveryItemScreenShowsWhatItPaints)
{
    openMainWindow();
    app->resize(1300, 900);
    ItemManagerPage *page = openPage();
    ASSERT_NE(page, nullptr);
    // Seven items were stored and the one with del set is left out, so six have to load before any
    // picture is taken.
    ASSERT_TRUE(processEventsUntil([&] { return page->controller().assets.get().size() == 6; }));
    // View type 1 is the list and 2 the grid. It is set explicitly so the first picture does not
    // depend on the starting value.
    page->controller().viewType.set(1);
    page->controller().switchPage(std::nullopt, false);
    drainEvents();
    expectShown(page, QStringLiteral("list"));

    page->controller().viewType.set(2);
    drainEvents();
    expectShown(page, QStringLiteral("grid"));
    // Back to the list, which the selection, coupon and empty pictures below are taken in.
    page->controller().viewType.set(1);
    drainEvents();

    ItemsViewer *viewer = page->viewerAt(page->pages()->currentIndex());
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->cards(), nullptr);
    // Calls the long-tap handler directly on the first card, so no press has to be timed.
    viewer->onItemLongTap(viewer->cards()->items().first());
    drainEvents();
    expectShown(page, QStringLiteral("selecting"));
    // The overlay is not part of the page and would otherwise stay up in the pictures that follow.
    ItemSelectionOverlay::instance().hide();
    drainEvents();

    QCoro::Task<> managing = page->openGroupManager();
    expectShown(waitFor<ItemGroupManageDialog>(), QStringLiteral("type-dialog"));
    QTest::keyClick(waitFor<ItemGroupManageDialog>(), Qt::Key_Escape);
    drainEvents();

    // The coupons' page, then a search that leaves nothing: the empty view.
    page->controller().switchPage(QStringLiteral("优惠券"), false);
    drainEvents();
    expectShown(page, QStringLiteral("coupons"));
    page->controller().onFliterKeywordTap(QStringLiteral("没有这个东西"));
    drainEvents();
    expectShown(page, QStringLiteral("empty"));
    page->controller().onFliterKeywordTap(QString());
    drainEvents();

    page->controller().switchPage(std::nullopt, false);
    drainEvents();
    // Fetched again because switching pages may change the current index, and the earlier pointer
    // belongs to the index of that time.
    viewer = page->viewerAt(page->pages()->currentIndex());
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->archivedLink(), nullptr);
    viewer->openArchived();
    expectShown(waitFor<ItemArchivedPage>(), QStringLiteral("archived"));
}

// The parameter is the dark flag that SetUp and pictureName read; the returned word becomes the
// end of the test name.
INSTANTIATE_TEST_SUITE_P(Appearance, ItemManagerScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
