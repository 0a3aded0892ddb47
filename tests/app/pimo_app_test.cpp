/*
 * Shows that one change to the profile restyles a running PimoApp without a restart. The test
 * builds the app with a Chinese, light profile, then sets a profile with another language, theme
 * mode and font scale, and reads the results from the widgets, AppTheme and QApplication. The
 * route stack is compared last, since the pages are rebuilt on the way and the user must not lose
 * their place.
 */
#include "app/pimo_app.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/translation_service.h"
#include "common/color_ext.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The title of the main window's first page, as its navigation entry names it.
QString homeTitle(const QWidget &root)
{
    drainEvents();
    // A language change rebuilds the pages, and widgets given to deleteLater() stay children of
    // root until this event is delivered. Without it findChild() could return the old page.0 and
    // its old title.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidget *entry = root.findChild<QWidget *>(QStringLiteral("page.0"));
    return entry ? entry->accessibleName() : QString();
}

} // namespace

TEST(PimoAppTest, ProfileChangesApplyThemeLanguageAndTextScaleAtOnce)
{
    KeyValueStore::instance().open(applicationFolderPath());
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    profile.app_setting.language = QStringLiteral("zh_CN");
    profile.app_setting.themeMode = ThemeMode::light;
    // Set before the app is built, so the first title and theme come from known values and not
    // from the system's language or appearance.
    center.profile().set(profile);

    PimoApp root(QStringLiteral("/home"));
    root.resize(1237, 800);
    root.show();
    EXPECT_EQ(homeTitle(root), QStringLiteral("首页"));
    EXPECT_FALSE(AppTheme::instance().installed().dark);
    // The default font size depends on the platform, so the scale is checked as a ratio: a base of
    // 10 points must become 15.
    const qreal basePointSize = QApplication::font().pointSizeF();

    profile.app_setting.language = QStringLiteral("en_US");
    profile.app_setting.themeMode = ThemeMode::dark;
    PcSetting desktop;
    desktop.fontScale = 1.5;
    profile.ext_setting.pcSetting = desktop;
    // A single set() carries language, theme and scale together; the test makes no refresh call of
    // its own.
    center.profile().set(profile);
    EXPECT_EQ(homeTitle(root), QStringLiteral("Home"));
    EXPECT_TRUE(AppTheme::instance().installed().dark);
    EXPECT_EQ(ColorExt::argb(QApplication::palette().color(QPalette::Window)), 0xFF000000u);
    EXPECT_NEAR(QApplication::font().pointSizeF(), basePointSize * 1.5, 0.01);

    // The route stack and its controller survive the rebuild.
    EXPECT_EQ(root.navigator()->routeStack(), QStringList {QStringLiteral("/home")});
}
