#include "app/pimo_app.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/app_theme.h"
#include "app/translation_service.h"
#include "common/color_ext.h"
#include "common/toast.h"
#include "common/zy_context_extensions.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

PimoApp::PimoApp(const QString &initialRoute, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PimoApp"));
    setWindowTitle(translate(QStringLiteral("栗朵记账")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new AppNavigator(AppPages::routes(), this);
    layout->addWidget(navigator_);
    AppNavigator::setGlobal(navigator_);
    setOverlayHost(this);

    AppTheme::instance().refreshThemeForAppSettingMode();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &PimoApp::rebuild);
    navigator_->offAllNamed(initialRoute);
    // The overlay's look follows the theme; set it once the first frame is up.
    QTimer::singleShot(0, this, &PimoApp::configLoading);
}

PimoApp::~PimoApp()
{
    if (overlayHost() == this)
        setOverlayHost(nullptr);
}

void PimoApp::configLoading()
{
    ::configLoading(LoadingStyle {AppTheme::instance().installed().dark});
}

void PimoApp::rebuild()
{
    setWindowTitle(translate(QStringLiteral("栗朵记账")));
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
            theme.setSystemDark(ColorExt::lightness(QApplication::style()->standardPalette().color(QPalette::Window))
                                < 0.5);
            theme.refreshThemeForAppSettingMode();
        }
    }
    QWidget::changeEvent(event);
}
