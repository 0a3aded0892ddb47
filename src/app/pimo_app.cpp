/*
 * Builds the root window and keeps its look in step with the profile. The constructor creates the
 * navigator, installs language and theme, subscribes to their changes, and only then opens the
 * initial route. A profile change refreshes the theme, the text scale and, if it differs, the
 * locale; the theme and locale signals lead back to rebuild(), which renews title, background and
 * overlay. A light or dark switch of the system comes in through changeEvent().
 */
#include "app/pimo_app.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/app_theme.h"
#include "app/app_lock.h"
#include "app/data_center.h"
#include "common/translation_service.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "core/managers/font_manager.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

ThemeInputs themeInputsFromProfile()
{
    const AppSetting &app = DataCenter::instance().profile().get().app_setting;
    ThemeInputs inputs;
    inputs.tint = app.tintColor;
    // Any mode other than dark or light, including an unset one, follows the system.
    inputs.appearance = app.themeMode == ThemeMode::dark ? ThemeInputs::Appearance::dark
        : app.themeMode == ThemeMode::light              ? ThemeInputs::Appearance::light
                                                         : ThemeInputs::Appearance::system;
    inputs.numFont = app.numFont;
    inputs.uiFontFamily = FontManager::instance().fontFamily();
    inputs.numberFontFamily = FontManager::instance().numberFontFamily();
    return inputs;
}

// The desktop text scale multiplies the base text size; 1 without desktop settings.
void applyTextScale(const ProfileBean &profile)
{
    // Read once, before the first setFont below. Reading the current font each time would compound
    // the scale: 10 points at 1.2 give 12, and the next profile change would make 14.4.
    static const qreal kBasePointSize = QApplication::font().pointSizeF();
    const auto &desktop = profile.ext_setting.pcSetting;
    const double scale = desktop ? desktop->fontScale : 1.0;
    QFont font = QApplication::font();
    // A stored scale of zero or less is replaced by 1, as a font needs a positive size.
    font.setPointSizeF(kBasePointSize * (scale > 0 ? scale : 1.0));
    QApplication::setFont(font);
}

} // namespace

PimoApp::PimoApp(const QString &initialRoute, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PimoApp"));
    setWindowTitle(translate(QStringLiteral("栗朵记账")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created before the listeners and the first route, which all use it.
    navigator_ = new AppNavigator(AppPages::routes(), this);
    layout->addWidget(navigator_);
    AppNavigator::setGlobal(navigator_);
    setOverlayHost(this);

    // The first build installs the translation maps with the profile's locale.
    TranslationService::instance().installTranslations(
        AppLocale::fromLanguage(DataCenter::instance().profile().get().app_setting.language.value_or(QString())));
    // rebuild() covers this widget alone; the pages hold text of their own and are rebuilt by the
    // navigator.
    connect(&TranslationService::instance(), &TranslationService::localeChanged, this, [this] {
        rebuild();
        navigator_->rebuildPages();
    });
    AppTheme::instance().setInputsProvider(&themeInputsFromProfile);
    AppTheme::instance().refreshThemeForAppSettingMode();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &PimoApp::rebuild);
    // Theme mode, tint, language and text scale all live in the profile:
    // every new value applies at once.
    DataCenter::instance().profile().listen(this, [](const ProfileBean &profile) {
        AppTheme::instance().refreshThemeForAppSettingMode();
        applyTextScale(profile);
        const AppLocale wanted = AppLocale::fromLanguage(profile.app_setting.language.value_or(QString()));
        // This listener hears every profile change, so the comparison keeps one that leaves the
        // language alone from applying the locale again.
        if (TranslationService::instance().currentLocale() != wanted)
            applyLocale(wanted);
    });
    applyTextScale(DataCenter::instance().profile().get());
    navigator_->offAllNamed(initialRoute);
    packageWithSecure();
    // The overlay's look follows the theme; set it once the first frame is up.
    QTimer::singleShot(0, this, &PimoApp::configLoading);
}

PimoApp::~PimoApp()
{
    // Another window may have become the overlay host since; its registration is left in place.
    if (overlayHost() == this)
        setOverlayHost(nullptr);
}

void PimoApp::packageWithSecure()
{
    // Only the first build of the process may lock the window at start.
    static bool isFirstBuild = true;
    if (!isFirstBuild)
        return;
    // Cleared before the lock is tried, so any PimoApp built from now on, even during that call,
    // returns above.
    isFirstBuild = false;
    DataCenter &center = DataCenter::instance();
    logInfo(QStringLiteral("packageWithSecure: hasSecure=%1, quickBill=%2")
                .arg(center.lock().hasSecure() ? QStringLiteral("true") : QStringLiteral("false"),
                     center.profile().get().quick_bill ? QStringLiteral("true") : QStringLiteral("false")),
            QStringLiteral("secure"));
    center.lock().tryStartupSecureLockIfNeeded();
}

// The member hides the free function of the same name, so the leading :: is needed to reach that
// one.
void PimoApp::configLoading()
{
    ::configLoading(LoadingStyle {AppTheme::instance().installed().dark});
}

void PimoApp::rebuild()
{
    setWindowTitle(translate(QStringLiteral("栗朵记账")));
    // As a child widget this view would not paint its palette's window colour without auto fill.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::instance().installed().pageBackground);
    setPalette(palette);
    configLoading();
    update();
}

void PimoApp::changeEvent(QEvent *event)
{
    // The system switched between light and dark: only the "system" mode follows it.
    if (event->type() == QEvent::ThemeChange) {
        AppTheme &theme = AppTheme::instance();
        if (theme.inputs().appearance == ThemeInputs::Appearance::system) {
            // Asks the style's standard palette, because rebuild() has replaced this widget's own
            // window colour with the theme's page background, which says nothing about the system.
            // The flag is set before the refresh so that the refresh can use it.
            theme.setSystemDark(ColorExt::lightness(QApplication::style()->standardPalette().color(QPalette::Window))
                                < 0.5);
            theme.refreshThemeForAppSettingMode();
        }
    }
    // The base class still gets every event. The setPalette() in rebuild() sends a palette change,
    // not a theme change, so the branch above does not trigger itself.
    QWidget::changeEvent(event);
}
