// A theme's resource page: the layout tab with the veil open over a card
// and the settings tab with the covers strip, the setting lines, "其他设置"
// and the bottom bar, once with everything chosen and once with the cash
// cover and two lines left out after applying.
#include "gallery.h"

#include "core/beans/home/registry/home_registry_init.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_resource_page.h"
#include "widgets/layout_card_overlay.h"

#include <QApplication>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

namespace {

ThemeShareBean resourceSample()
{
    ThemeShareBean theme;
    theme.layout = HomeCardBean::defCards();
    theme.settings = nlohmann::ordered_json {
        {"bookCover", "https://img.example.com/book.png"},
        {"cashCover", "https://img.example.com/cash.png"},
        {"cashColor", 4294967295ll},
        {"userCover", "https://img.example.com/user.png"},
        {"app.floatAdd", false},
        {"app.tintColor", 4283215696ll},
        {"app.themeMode", "dark"},
        {"app.fontScale", 1.1},
        {"bill.billStyle", 7},
        {"bill.calendarStartDay", 1},
        {"bill.typeChooseStyle", 5},
        {"iconStyle", "3d"},
    };
    return theme;
}

void settle(int ms)
{
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < ms)
        QApplication::processEvents();
}

QWidget *resourcePage(int tab, bool partial)
{
    HomeRegistryInit::initialize();
    auto *page = new ThemeShareResourcePage(resourceSample());
    page->setFixedSize(480, 760);
    // Laid out once off screen, so that the grid is built at its width
    // before the gallery draws it.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    static_cast<QWidget *>(page)->show();
    page->setCurrentTab(tab);
    if (partial) {
        ThemeShareApplyController &controller = page->controller();
        page->toggleSettingKey(QStringLiteral("cashCover"));
        page->toggleSettingKey(QStringLiteral("bill.billStyle"));
        page->toggleSettingKey(QStringLiteral("iconStyle"));
        controller.keepOtherSettings.set(true);
        controller.settingsDone.set(true);
        controller.layoutDone.set(true);
    }
    settle(400);
    if (tab == 0 && !page->layoutCells().isEmpty()) {
        if (auto *overlay = page->layoutCells().first()->findChild<LayoutCardOverlay *>())
            overlay->showForPreview();
    }
    return page;
}

const GalleryRegistration
    themeResourceLayout(QStringLiteral("theme_resource"), QStringLiteral("Resource page: layout"), [] {
        openGalleryDatabase();
        return galleryRow({{QStringLiteral("a card's veil open"), resourcePage(0, false)},
                           {QStringLiteral("applied"), resourcePage(0, true)}});
    });

const GalleryRegistration
    themeResourceSettings(QStringLiteral("theme_resource"), QStringLiteral("Resource page: app settings"), [] {
        openGalleryDatabase();
        return galleryRow({{QStringLiteral("everything chosen"), resourcePage(1, false)},
                           {QStringLiteral("three left out, applied"), resourcePage(1, true)}});
    });

} // namespace
