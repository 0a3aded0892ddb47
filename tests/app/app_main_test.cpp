#include "app/app_main.h"

#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "platform/window_manager.h"
#include "support/test_environment.h"

#include <QFile>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QString startAndReadRoute(QWidget &window)
{
    PlatformRegistry::instance().registerPlugin(std::make_shared<QtWindowManager>(&window));
    auto task = appMain();
    drainEvents();
    auto *label = window.findChild<QLabel *>(QStringLiteral("RouteLabel"));
    return label ? label->text() : QString();
}

} // namespace

TEST(AppMainTest, FirstStartShowsWelcomeInTheStartupWindow)
{
    QWidget window;
    EXPECT_EQ(startAndReadRoute(window), QStringLiteral("/welcome"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), kStartupWindowSize);
    EXPECT_EQ(window.minimumSize(), kMinimumWindowSize);
    EXPECT_TRUE(KeyValueStore::instance().isOpen());
    EXPECT_EQ(KeyValueStore::instance().folder(), applicationFolderPath());
}

TEST(AppMainTest, ReturningUserStartsAtHome)
{
    KeyValueStore::instance().open(applicationFolderPath());
    KeyValueStore::instance().write(QStringLiteral("launch_completed"), true);
    KeyValueStore::instance().save();
    QWidget window;
    EXPECT_EQ(startAndReadRoute(window), QStringLiteral("/home"));
}
