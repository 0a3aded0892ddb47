/*
 * Runs the generated registration against the process-wide registry and checks what it leaves
 * there. One test compares the keys with a fixed list, order included. The other looks facilities
 * up by interface type and asks whether they can be used on Linux. Each test empties the registry
 * before registering, and the fixture restores the usual content afterwards.
 */
#include "generated_plugin_registrant.h"

#include "platform/apple_sign_in.h"
#include "platform/calendar_reminders.h"
#include "platform/local_auth.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "platform/store_review.h"
#include "platform/url_launcher.h"
#include "platform/window_manager.h"

#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts back what the test main registered, for tests that run after these
// in the same process.
class PlatformPluginsTest : public ::testing::Test
{
protected:
    // Clearing comes first; the other way round it would also drop the directories just
    // registered.
    void TearDown() override
    {
        PlatformRegistry::instance().clear();
        PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());
    }
};

TEST_F(PlatformPluginsTest, RegistersEveryFacilityOnceInTheFixedOrder)
{
    QWidget window;
    PlatformRegistry &registry = PlatformRegistry::instance();
    // Whatever the test main or an earlier test registered has to go, or its keys would mix with
    // the expected ones.
    registry.clear();

    registerGeneratedPlugins(registry, &window);

    const QStringList expected = {
        QStringLiteral("audio_session"),        QStringLiteral("file_drop"),
        QStringLiteral("device_info"),          QStringLiteral("file_picker"),
        QStringLiteral("file_selector"),        QStringLiteral("image_compress"),
        QStringLiteral("store_review"),         QStringLiteral("audio_player"),
        QStringLiteral("local_auth"),           QStringLiteral("package_info"),
        QStringLiteral("standard_directories"), QStringLiteral("photo_library"),
        QStringLiteral("screen_info"),          QStringLiteral("share_sheet"),
        QStringLiteral("apple_sign_in"),        QStringLiteral("sqlite"),
        QStringLiteral("system_theme"),         QStringLiteral("url_launcher"),
        QStringLiteral("video_player"),         QStringLiteral("web_view"),
        QStringLiteral("window_manager"),       QStringLiteral("credential_store"),
        QStringLiteral("calendar_reminders"),   QStringLiteral("text_recognizer"),
    };
    const QStringList keys = registry.registrationKeys();
    // Comparing the lists checks order and number together, so a new plug-in needs its key added
    // here at the right place.
    EXPECT_EQ(keys, expected);
    // The registry replaces a plug-in registered twice under one key, so a
    // shared key would silently drop a facility.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 24);
}

TEST_F(PlatformPluginsTest, FacilitiesLinuxLacksAreRegisteredAsUnavailable)
{
    QWidget window;
    PlatformRegistry &registry = PlatformRegistry::instance();
    registry.clear();
    registerGeneratedPlugins(registry, &window);

    // Facilities that Linux lacks can still be fetched by type, so callers ask isAvailable()
    // instead of testing for a missing entry.
    EXPECT_FALSE(registry.get<LocalAuthentication>().isAvailable());
    EXPECT_FALSE(registry.get<AppleSignIn>().isAvailable());
    EXPECT_FALSE(registry.get<StoreReview>().isAvailable());
    EXPECT_FALSE(registry.get<CalendarReminders>().isAvailable());
    EXPECT_TRUE(registry.get<UrlLauncher>().isAvailable());
    EXPECT_TRUE(registry.get<WindowManager>().isAvailable());
    EXPECT_EQ(registry.get<WindowManager>().registrationKey(), QStringLiteral("window_manager"));
}

} // namespace
