#include "app/app_main.h"
#include "app/app_navigator.h"
#include "core/controllers/user_controller.h"
#include "core/db/db.h"
#include "features/auth/welcome/welcome_page.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "platform/window_manager.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The program's own start on a first run: the welcome page over an
// unopened database.
class WelcomePageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The start installs the session's hooks (a sign-in rebuilds every
        // page); the cases after this one start without them.
        UserController::instance().setHooks({});
    }

    WelcomePage *start()
    {
        PlatformRegistry::instance().registerPlugin(std::make_shared<QtWindowManager>(&window_));
        startup_.emplace(appMain());
        processEventsUntil([] { return AppNavigator::global() != nullptr; });
        drainEvents();
        auto *navigator = AppNavigator::global();
        if (!navigator || navigator->currentRoute() != QLatin1String("/welcome"))
            return nullptr;
        QObject::connect(navigator, &AppNavigator::routeChanged, &window_, [this](const QString &route) {
            if (route == QLatin1String("/login"))
                ++loginsEntered;
        });
        return qobject_cast<WelcomePage *>(navigator->currentWidget());
    }
    QString route() const
    {
        auto *navigator = AppNavigator::global();
        return navigator ? navigator->currentRoute() : QString();
    }
    QString databasePath() const
    {
        return QDir(applicationFolderPath()).filePath(QStringLiteral("floor_databases/.kelvarin.db"));
    }

    QWidget window_;
    std::optional<QCoro::Task<>> startup_;
    int loginsEntered = 0;
};

} // namespace

// Two quick taps: one initialisation, one way to the login page; the page
// writes nothing, so the next start would show it again.
TEST_F(WelcomePageTest, TwoFastTapsInitialiseOnceAndLeaveTheFirstStartUnmarked)
{
    WelcomePage *page = start();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(DB::instance().isOpen());
    clickCentre(page->agreeButton());
    clickCentre(page->agreeButton());
    QCoro::Task<> again = page->onEnter();
    Q_UNUSED(again);
    ASSERT_TRUE(processEventsUntil([&] { return route() == QLatin1String("/login"); }));
    drainEvents();
    EXPECT_EQ(loginsEntered, 1);
    EXPECT_TRUE(DB::instance().isOpen());
    EXPECT_FALSE(KeyValueStore::instance().readBool(QStringLiteral("launch_completed")));
}

TEST_F(WelcomePageTest, AFailingInitialisationLetsTheUserAgreeAgain)
{
    QDir().mkpath(QFileInfo(databasePath()).absolutePath());
    {
        QFile broken(databasePath());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    WelcomePage *page = start();
    ASSERT_NE(page, nullptr);
    clickCentre(page->agreeButton());
    ASSERT_TRUE(processEventsUntil([&] { return !page->isEntering(); }));
    // The start-up names the window that shows the notices: the error's text is there.
    ASSERT_TRUE(processEventsUntil([&] {
        auto *message = window_.findChild<QLabel *>(QStringLiteral("InfoBarMessage"));
        return message && !message->text().isEmpty();
    }));
    EXPECT_FALSE(DB::instance().isOpen());
    EXPECT_TRUE(page->agreeButton()->isEnabled());
    EXPECT_EQ(route(), QStringLiteral("/welcome"));

    ASSERT_TRUE(QFile::remove(databasePath()));
    clickCentre(page->agreeButton());
    ASSERT_TRUE(processEventsUntil([&] { return route() == QLatin1String("/login"); }));
}

TEST_F(WelcomePageTest, TheNoticeKeepsItsIndentsAndLinks)
{
    const QString html = WelcomePage::noticeHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("white-space: pre-wrap")));
    EXPECT_TRUE(html.contains(QStringLiteral("       尊敬的用户您好")));
    EXPECT_TRUE(html.contains(QStringLiteral("\n\n       请您认真阅读")));
    EXPECT_LT(html.indexOf(QStringLiteral("href=\"protocol\"")), html.indexOf(QStringLiteral("href=\"policy\"")));
    WelcomePage page;
    page.resize(900, 700);
    page.show();
    drainEvents();
    // The card: at most 500 wide, 50 above the bottom, centred.
    EXPECT_EQ(page.card()->width(), 500);
    EXPECT_EQ(page.card()->geometry().bottom() + 1, 700 - 50);
    EXPECT_EQ(page.card()->x(), 200);
    page.resize(400, 700);
    drainEvents();
    EXPECT_EQ(page.card()->width(), 370);
}

// "不同意" ends the program with 0 before any database was opened. It ends
// the application's event loop, so the case runs that loop itself; the loop
// resets its quit state when it returns, which leaves later cases unaffected.
TEST_F(WelcomePageTest, DisagreeingEndsTheProgramWithoutADatabase)
{
    WelcomePage *page = start();
    ASSERT_NE(page, nullptr);
    QPointer<QWidget> disagree(page->disagreeButton());
    QTimer::singleShot(0, page, [disagree] {
        if (disagree)
            clickCentre(disagree);
    });
    // Ends the loop should the tap not, long after it would have.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QApplication::exit(7); });
    guard.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);
    guard.stop();
    EXPECT_FALSE(DB::instance().isOpen());
    EXPECT_FALSE(QFile::exists(databasePath()));
    // The thread's loops run again.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(3); });
    EXPECT_EQ(loop.exec(), 3);
}
