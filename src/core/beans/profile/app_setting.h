#pragma once

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Pages that the bottom navigation bar may show (the main window's own page
// list is a different enumeration and is never converted into this one).
enum class AppPage {
    none,
    home,
    cash,
    calendar,
    anaylse,
    mine,
    targetday,
    saving,
    budget,
    gallery,
    contact,
    shopping,
    gold,
    subscription,
    item,
};

// Menu entries of the personal page. `auto` and `template` are C++ keywords,
// so those two values carry a trailing underscore; their JSON names do not.
enum class AppMenu {
    auto_,
    theme_market,
    theme,
    setting,
    book,
    gallery,
    baoxiao,
    budget,
    loan,
    period,
    target,
    saving,
    cash,
    help,
    contact,
    shopping,
    gold,
    subscription,
    item,
    receipt,
    more,
};

enum class MainAction { normal, ai, text, template_ };

enum class ThemeMode { system, light, dark };

// Brightness of the content of coloured bars.
enum class Brightness { dark, light };

// Names are the Chinese source texts; the pages that show them translate them.
QString appPageName(AppPage page);
QString appMenuName(AppMenu menu);
QString mainActionName(MainAction action);
QString themeModeName(ThemeMode mode);

// The user's appearance settings ("app_setting" of the profile). A
// default-constructed record holds the values of reading an empty object.
struct AppSetting
{
    static constexpr QRgb kDefaultTint = 0xFFFFA000;
    static constexpr QRgb kDefaultIncome = 0xFF009925;
    static constexpr QRgb kDefaultPayout = 0xFFD50F25;

    QList<AppPage> pages = defaultPages();
    bool floatAdd = true;
    bool appBarColor = false;
    bool bottomBarColor = false;
    Brightness appBarBrightness = Brightness::dark;
    QColor tintColor = QColor::fromRgba(kDefaultTint);
    QColor incomeColor = QColor::fromRgba(kDefaultIncome);
    QColor payoutColor = QColor::fromRgba(kDefaultPayout);
    // The profile's text scale; the desktop scales by PcSetting::fontScale.
    double fontScale = 1.0;
    bool numFont = true;
    ThemeMode themeMode = ThemeMode::system;
    bool incomeColorInDark = false;
    // The profile's record sound; the desktop plays PcSetting::audio.
    std::optional<QString> audio;
    // "zh_CN"; absent follows the device.
    std::optional<QString> language;
    MainAction mainAction = MainAction::normal;
    std::optional<MainAction> longAction;
    // Absent and empty differ.
    std::optional<QList<AppMenu>> menus;
    bool useAiParse = false;
    int palette = 0;

    static QList<AppPage> defaultPages();

    // TypeError for a value of the wrong kind; names that match nothing take
    // the default (inside a list they are skipped).
    static AppSetting fromJson(const nlohmann::ordered_json &json);
    // Older profiles kept these settings at the top level and inside
    // "ext_setting"; the text scale and number font then come from this
    // device's key-value store.
    static AppSetting fromProfileJson(const nlohmann::ordered_json &profile);
    nlohmann::ordered_json toJson() const;
    static AppSetting copy(const AppSetting &setting);

    QLocale locale() const;
    bool userDrawer() const;
    bool floatBottomBar() const;

    // The "app." keys of a shared theme: only the values that differ from the defaults.
    nlohmann::ordered_json toThemeShareJson() const;
    // Takes over the theme's "app." keys (never the tint, which the theme
    // gives to the book); a missing key resets its field when `reset` is set.
    // TypeError at the first key of the wrong kind.
    void megreWithThemeShare(const nlohmann::ordered_json &settings, bool reset);

    bool operator==(const AppSetting &other) const = default;
};
