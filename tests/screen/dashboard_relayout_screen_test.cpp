// The dashboard on a real display after the events that rebuild or resize it
// out of sight: its cards stand where a fresh start puts them.
#include "screen/screen_grab.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/pimo_app.h"
#include "app/profile/app_lock_code_store.h"
#include "app/secure_application_controller.h"
#include "core/db/db.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/home/dashboard/app_home_page.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/lock/secure_application.h"
#include "support/await_task.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

class DashboardRelayoutScreenTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
    }

    AppHomePage *dashboard() const
    {
        AppHomePage *found = nullptr;
        for (AppHomePage *page : app->findChildren<AppHomePage *>())
            found = page->isVisible() ? page : found;
        return found;
    }

    // Where each card of the dashboard stands, in the page's coordinates.
    QList<QRect> cardGeometries() const
    {
        QList<QRect> rects;
        AppHomePage *page = dashboard();
        if (!page)
            return rects;
        for (QWidget *slot : page->findChildren<QWidget *>(QStringLiteral("homeCardSlot"))) {
            if (!slot->isVisible())
                continue;
            for (QWidget *view : slot->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                rects.append(QRect(view->mapTo(page, QPoint()), view->size()));
        }
        return rects;
    }

    QList<QRect> settledGeometries()
    {
        QList<QRect> last;
        processEventsUntil([&] {
            const QList<QRect> now = cardGeometries();
            const bool same = !now.isEmpty() && now == last;
            last = now;
            return same;
        });
        return last;
    }

    void showTab(Shell::AppPage tab)
    {
        HomeShellController::find()->changeTab(tab);
        drainEvents();
    }
};

TEST_F(DashboardRelayoutScreenTest, CardsStandAsAfterAFreshStart)
{
    openMainWindow();
    ASSERT_TRUE(processEventsUntil([this] { return dashboard() != nullptr; }));
    const QList<QRect> fresh = settledGeometries();
    ASSERT_FALSE(fresh.isEmpty());
    keepPicture(grabShownWindow(app.get()), QStringLiteral("dashboard-fresh"));

    // Resized while another tab shows, and back to the size it started at.
    showTab(Shell::AppPage::statistics);
    app->resize(700, 900);
    drainEvents();
    showTab(Shell::AppPage::overview);
    app->resize(1400, 900);
    EXPECT_EQ(settledGeometries(), fresh) << "after a resize while hidden";
    keepPicture(grabShownWindow(app.get()), QStringLiteral("dashboard-resized-hidden"));

    // The database reopened (as after a restore) while the window is narrow.
    app->resize(700, 900);
    drainEvents();
    ASSERT_TRUE(awaitTask(DB::instance().reopenDB()));
    drainEvents();
    dashboard()->logic().cards.refresh();
    drainEvents();
    keepPicture(grabShownWindow(app.get()), QStringLiteral("dashboard-reopened-narrow"));
    app->resize(1400, 900);
    EXPECT_EQ(settledGeometries(), fresh) << "after a reopen of the database";
    keepPicture(grabShownWindow(app.get()), QStringLiteral("dashboard-reopened"));

    // A restore: started from the settings, the dashboard out of sight.
    showTab(Shell::AppPage::setting);
    ASSERT_TRUE(awaitTask(DB::instance().reopenDB()));
    drainEvents();
    showTab(Shell::AppPage::overview);
    EXPECT_EQ(settledGeometries(), fresh) << "after a restore from the settings";
    keepPicture(grabShownWindow(app.get()), QStringLiteral("dashboard-restored"));
}

TEST_F(DashboardRelayoutScreenTest, CardsStandAsAfterAFreshStartOnceUnlocked)
{
    openMainWindow();
    ASSERT_TRUE(processEventsUntil([this] { return dashboard() != nullptr; }));
    const QList<QRect> fresh = settledGeometries();
    ASSERT_FALSE(fresh.isEmpty());

    // As the program runs it: the window's content inside the lock.
    ASSERT_TRUE(DataCenter::instance().lock().setPinCode(QStringLiteral("2580")));
    SecureApplicationController &lock = DataCenter::instance().lock().secureController();
    auto secure = std::make_unique<SecureApplication>(app.get(), lock);
    secure->resize(1400, 900);
    secure->show();
    QApplication::setActiveWindow(secure.get());
    ASSERT_TRUE(processEventsUntil([this] { return dashboard() != nullptr; }));
    settledGeometries();
    lock.lock(true);
    ASSERT_TRUE(processEventsUntil([&] { return secure->lockScreen() && secure->lockScreen()->isVisible(); }));
    // Narrowed while locked, and back.
    secure->resize(700, 900);
    drainEvents();
    secure->resize(1400, 900);
    drainEvents();
    keepPicture(grabShownWindow(secure.get()), QStringLiteral("dashboard-locked"));
    QWidget *field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr) << "the lock screen takes the keyboard";
    QTest::keyClicks(field, QStringLiteral("2580"));
    ASSERT_TRUE(processEventsUntil([&] { return !lock.locked(); }));
    EXPECT_EQ(settledGeometries(), fresh) << "after unlocking";
    processEventsUntil([&] { return !secure->showBlur() && secure->blurValue() <= 0; });
    keepPicture(grabShownWindow(secure.get()), QStringLiteral("dashboard-unlocked"));
    // The window goes back to the fixture, which closes it; the PIN goes.
    app->setParent(nullptr);
    DataCenter::instance().lock().lockCodes().clearPin();
}

} // namespace
