/*
 * Reads, writes and shares the appearance settings. fromJson and toJson handle the current form,
 * with enum values stored by name through the tables below, and fromProfileJson builds the same
 * record from the older profile form plus two values of the device's key-value store.
 * toThemeShareJson writes just the values that differ from the defaults under "app." keys, and
 * megreWithThemeShare applies such keys to an existing record. Defaults therefore appear in
 * several places that have to agree: the member initialisers, the fallbacks when reading, the
 * comparisons when sharing and the reset values when merging.
 */
#include "core/beans/profile/app_setting.h"

#include "core/beans/profile/theme_share.h"
#include "core/beans/json_fields.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace {
using Json = nlohmann::ordered_json;
using namespace json_fields;

// Position is the link between a name and its enumerator, so the order has to follow AppPage
// exactly. The names are the stored form: "anaylse" must keep its spelling, or saved page lists
// would lose that page on reading.
constexpr std::array<std::string_view, 15> kPageNames = {
    "none",   "home",    "cash",    "calendar", "anaylse", "mine",         "targetday", "saving",
    "budget", "gallery", "contact", "shopping", "gold",    "subscription", "item",
};
// Follows the order of AppMenu, as appMenuName does; a new menu entry needs the same position in
// the enum and in both lists.
constexpr std::array<std::string_view, 21> kMenuNames = {
    "auto",    "theme_market", "theme",  "setting",      "book",   "gallery", "baoxiao",
    "budget",  "loan",         "period", "target",       "saving", "cash",    "help",
    "contact", "shopping",     "gold",   "subscription", "item",   "receipt", "more",
};
constexpr std::array<std::string_view, 4> kMainActionNames = {"normal", "ai", "text", "template"};
constexpr std::array<std::string_view, 3> kThemeModeNames = {"system", "light", "dark"};
// The stored texts carry the "Brightness." prefix, so a bare "dark" matches neither entry.
constexpr std::array<std::string_view, 2> kBrightnessTexts = {"Brightness.dark", "Brightness.light"};

// Device-local keys of the older profile form.
const QString kTextScaleKey = QStringLiteral("key_text_scale_factor");
const QString kSpecialFontKey = QStringLiteral("key_special_font_family");

std::string nameOf(std::string_view name)
{
    return std::string(name);
}

// A value that is no array gives the default pages, but an array is taken as it is: unknown names
// and "none" are dropped, and the result may be empty. For example ["home", "none", "xyz"] gives
// just the home page, and [] gives no pages. Order and duplicates are kept.
QList<AppPage> readPages(const Json &value)
{
    if (!value.is_array())
        return AppSetting::defaultPages();
    QList<AppPage> pages;
    for (const Json &name : value) {
        const auto page = enumByName<AppPage>(kPageNames, name);
        if (page && *page != AppPage::none)
            pages.append(*page);
    }
    return pages;
}

Brightness brightnessFrom(const Json &value)
{
    return enumByName<Brightness>(kBrightnessTexts, value).value_or(Brightness::dark);
}

ThemeMode themeModeFrom(const Json &value)
{
    return enumByName<ThemeMode>(kThemeModeNames, value).value_or(ThemeMode::system);
}

// Colours of the current form fall back to their default on any other kind.
QColor colorOr(const Json &json, std::string_view key, QRgb fallback)
{
    const auto it = json.find(key);
    // The integer holds alpha, red, green and blue from the highest byte down: 4294942720 is
    // 0xFFFFA000, the default tint. A fraction or a text takes the fallback instead of raising an
    // error.
    if (it != json.end() && it->is_number_integer())
        return colorFromArgb(asInt(*it, key));
    return QColor::fromRgba(fallback);
}

// The older form stored a style name instead of a page list. The three names here map to fixed
// lists; any other text, a missing style or a value that is no text gives the default pages.
QList<AppPage> pagesOfOlderStyle(const Json &style)
{
    if (style.is_string()) {
        const std::string &name = style.get_ref<const std::string &>();
        if (name == "classic2")
            return {AppPage::home, AppPage::anaylse, AppPage::cash, AppPage::mine};
        if (name == "thin")
            return {AppPage::home, AppPage::cash};
        if (name == "minimalism")
            return {AppPage::home};
    }
    return AppSetting::defaultPages();
}

Json pageNames(const QList<AppPage> &pages)
{
    Json names = Json::array();
    for (const AppPage page : pages)
        names.push_back(nameOf(enumName(kPageNames, page)));
    return names;
}
} // namespace

QString appPageName(AppPage page)
{
    // Indexed by the enumerator's value, so the texts must stay in the order of AppPage and there
    // must be one for each page. The first entry stands for AppPage::none. Being static, the list
    // is built once, on the first call.
    static const QStringList names = {
        QStringLiteral("???"),  QStringLiteral("首页"), QStringLiteral("资产"),   QStringLiteral("日历"),
        QStringLiteral("报表"), QStringLiteral("我的"), QStringLiteral("纪念日"), QStringLiteral("存钱"),
        QStringLiteral("预算"), QStringLiteral("相册"), QStringLiteral("联系人"), QStringLiteral("清单"),
        QStringLiteral("黄金"), QStringLiteral("订阅"), QStringLiteral("物品"),
    };
    return names.at(int(page));
}

QString appMenuName(AppMenu menu)
{
    static const QStringList names = {
        QStringLiteral("自动记账"), QStringLiteral("主题市场"),  QStringLiteral("个性化"),   QStringLiteral("记账设置"),
        QStringLiteral("账本管理"), QStringLiteral("账单相册"),  QStringLiteral("报销管理"), QStringLiteral("预算管理"),
        QStringLiteral("借款管理"), QStringLiteral("周期/分期"), QStringLiteral("纪念日"),   QStringLiteral("存钱计划"),
        QStringLiteral("资产账户"), QStringLiteral("用户手册"),  QStringLiteral("联系人"),   QStringLiteral("购物清单"),
        QStringLiteral("黄金"),     QStringLiteral("订阅管理"),  QStringLiteral("物品1"),    QStringLiteral("每日小票"),
        QStringLiteral("更多"),
    };
    return names.at(int(menu));
}

QString mainActionName(MainAction action)
{
    static const QStringList names = {QStringLiteral("经典记账"), QStringLiteral("Ai记账"), QStringLiteral("文本记账"),
                                      QStringLiteral("模板记账")};
    return names.at(int(action));
}

QString themeModeName(ThemeMode mode)
{
    static const QStringList names
        = {QStringLiteral("跟随系统"), QStringLiteral("浅色模式"), QStringLiteral("深色模式")};
    return names.at(int(mode));
}

// Serves as the initial value, as the fallback when reading and as the yardstick in
// toThemeShareJson. Changing it also changes what a shared theme without "app.pages" means, since
// such a theme leaves the key out when the pages equal this list.
QList<AppPage> AppSetting::defaultPages()
{
    return {AppPage::home, AppPage::calendar, AppPage::cash, AppPage::mine};
}

AppSetting AppSetting::fromJson(const Json &json)
{
    requireObject(json, "\"app_setting\"");
    AppSetting setting;
    // A missing key is passed on as null, which readPages treats like any other value that is no
    // array.
    setting.pages = readPages(json.value("pages", Json()));
    const auto menus = json.find("menus");
    if (menus != json.end() && menus->is_array()) {
        // Collected apart and stored only when an array was found. Without one, menus stays
        // absent; an empty array, or one with unknown names only, gives a present but empty list.
        QList<AppMenu> read;
        for (const Json &name : *menus) {
            if (const auto menu = enumByName<AppMenu>(kMenuNames, name))
                read.append(*menu);
        }
        setting.menus = std::move(read);
    }
    setting.themeMode = themeModeFrom(json.value("themeMode", Json()));
    setting.appBarBrightness = brightnessFrom(json.value("appBarBrightness", Json()));
    setting.mainAction
        = enumByName<MainAction>(kMainActionNames, json.value("mainAction", Json())).value_or(MainAction::normal);
    // Unlike mainAction, this has no fallback: an unknown or missing name leaves the long action
    // unset.
    setting.longAction = enumByName<MainAction>(kMainActionNames, json.value("longAction", Json()));
    setting.tintColor = colorOr(json, "tintColor", kDefaultTint);
    setting.incomeColor = colorOr(json, "incomeColor", kDefaultIncome);
    setting.payoutColor = colorOr(json, "payoutColor", kDefaultPayout);
    setting.floatAdd = boolOr(json, "floatAdd", true);
    setting.appBarColor = boolOr(json, "appBarColor", false);
    setting.bottomBarColor = boolOr(json, "bottomBarColor", false);
    setting.numFont = boolOr(json, "numFont", true);
    setting.incomeColorInDark = boolOr(json, "incomeColorInDark", false);
    setting.useAiParse = boolOr(json, "useAiParse", false);
    setting.fontScale = numberOr(json, "fontScale", 1.0);
    setting.palette = int(intOr(json, "palette", 0));
    setting.audio = optionalText(json, "audio");
    setting.language = optionalText(json, "language");
    return setting;
}

// Fields the older form does not supply here, namely menus, language, mainAction and longAction,
// keep their initial values.
AppSetting AppSetting::fromProfileJson(const Json &profile)
{
    requireObject(profile, "the profile");
    AppSetting setting;
    const Json ext = profile.value("ext_setting", Json());
    // Only a null or missing "ext_setting" is passed over. Any other value has to be an object,
    // because value() on another kind would throw.
    if (!ext.is_null()) {
        requireObject(ext, "\"ext_setting\"");
        setting.appBarBrightness = brightnessFrom(ext.value("appBarBrightness", Json()));
        // An absent colour takes the default, the same one the initialiser gives, so the result
        // does not depend on whether "ext_setting" exists.
        setting.incomeColor = optionalColor(ext, "incomeColor").value_or(QColor::fromRgba(kDefaultIncome));
        setting.payoutColor = optionalColor(ext, "payoutColor").value_or(QColor::fromRgba(kDefaultPayout));
    }
    // The scale and the number font are read from this device rather than from the profile, so the
    // same profile can give different values on two devices. A stored value of another kind counts
    // as missing.
    const KeyValueStore &store = KeyValueStore::instance();
    const Json scale = store.read(kTextScaleKey);
    setting.fontScale = scale.is_number() ? scale.get<double>() : 1.0;
    const Json numFont = store.read(kSpecialFontKey);
    setting.numFont = numFont.is_boolean() ? numFont.get<bool>() : true;
    setting.tintColor = colorOr(profile, "tint_color", kDefaultTint);
    const Json themeMode = profile.value("theme_mode", Json());
    setting.themeMode = themeModeFrom(themeMode);
    setting.pages = pagesOfOlderStyle(profile.value("style", Json()));
    setting.floatAdd = boolOr(profile, "float_add", true);
    setting.appBarColor = boolOr(ext, "appBarColor", false);
    setting.bottomBarColor = boolOr(ext, "bottomBarColor", false);
    setting.incomeColorInDark = boolOr(ext, "incomeColorInDark", false);
    setting.audio = textOr(ext, "audio", QString(""));
    setting.useAiParse = boolOr(profile, "useAiParse", false);
    setting.palette = int(intOr(profile, "palette", 0));
    return setting;
}

Json AppSetting::toJson() const
{
    Json json = Json::object();
    json["pages"] = pageNames(pages);
    // The key is left out when menus is absent. Writing an empty array instead would turn "absent"
    // into "empty" on the next read.
    if (menus) {
        Json names = Json::array();
        for (const AppMenu menu : *menus)
            names.push_back(nameOf(enumName(kMenuNames, menu)));
        json["menus"] = std::move(names);
    }
    json["floatAdd"] = floatAdd;
    json["appBarColor"] = appBarColor;
    json["bottomBarColor"] = bottomBarColor;
    json["appBarBrightness"] = nameOf(enumName(kBrightnessTexts, appBarBrightness));
    json["tintColor"] = argbJson(tintColor);
    json["incomeColor"] = argbJson(incomeColor);
    json["payoutColor"] = argbJson(payoutColor);
    json["fontScale"] = fontScale;
    json["numFont"] = numFont;
    json["themeMode"] = nameOf(enumName(kThemeModeNames, themeMode));
    json["incomeColorInDark"] = incomeColorInDark;
    json["audio"] = textOrNull(audio);
    json["language"] = textOrNull(language);
    json["mainAction"] = nameOf(enumName(kMainActionNames, mainAction));
    // An unset long action is written as null, which fromJson reads back as unset.
    json["longAction"] = longAction ? Json(nameOf(enumName(kMainActionNames, *longAction))) : Json();
    json["useAiParse"] = useAiParse;
    json["palette"] = palette;
    return json;
}

// Copies by way of JSON, so the result is what a save and reload would give, not a
// member-by-member copy: AppPage::none, for instance, is dropped from the pages. A field added to
// the record has to be in both toJson and fromJson to survive this.
AppSetting AppSetting::copy(const AppSetting &setting)
{
    return fromJson(setting.toJson());
}

QLocale AppSetting::locale() const
{
    if (language && !language->isEmpty()) {
        // Only a text with exactly one underscore is used: "zh_CN" gives that locale, while "zh"
        // and "zh_Hans_CN" split into one and three parts and fall through to the system locale.
        const QStringList parts = language->split(u'_');
        if (parts.size() == 2)
            return QLocale(parts.at(0) + u'_' + parts.at(1));
    }
    return QLocale::system();
}

bool AppSetting::userDrawer() const
{
    // The drawer is wanted exactly when the personal page is not among the pages of the bar.
    return !pages.contains(AppPage::mine);
}

bool AppSetting::floatBottomBar() const
{
    // Needs an even number of pages, at most four, as well as the floating add button: 2 or 4
    // pages qualify, 3 or 6 do not. An empty list passes the test too.
    return floatAdd && pages.size() % 2 == 0 && pages.size() <= 4;
}

// A left-out key means "default", so the reader gets the same look only if it merges with reset
// on; without it, its own values stay for those keys. Menus, language and the two actions are not
// part of a shared theme.
Json AppSetting::toThemeShareJson() const
{
    Json json = Json::object();
    if (pages != defaultPages())
        json["app.pages"] = pageNames(pages);
    if (!floatAdd)
        json["app.floatAdd"] = false;
    if (appBarColor)
        json["app.appBarColor"] = true;
    if (bottomBarColor)
        json["app.bottomBarColor"] = true;
    if (appBarBrightness != Brightness::dark)
        json["app.appBarBrightness"] = nameOf(enumName(kBrightnessTexts, appBarBrightness));
    if (tintColor.rgba() != kDefaultTint)
        json["app.tintColor"] = argbJson(tintColor);
    if (incomeColor != QColor::fromRgba(kDefaultIncome))
        json["app.incomeColor"] = argbJson(incomeColor);
    if (payoutColor != QColor::fromRgba(kDefaultPayout))
        json["app.payoutColor"] = argbJson(payoutColor);
    if (fontScale != 1.0)
        json["app.fontScale"] = fontScale;
    if (!numFont)
        json["app.numFont"] = false;
    if (themeMode != ThemeMode::system)
        json["app.themeMode"] = nameOf(enumName(kThemeModeNames, themeMode));
    if (incomeColorInDark)
        json["app.incomeColorInDark"] = true;
    // Absent and empty sounds are both left out, so the difference between them is not carried by
    // a theme.
    if (audio && !audio->isEmpty())
        json["app.audio"] = audio->toStdString();
    if (palette != 0)
        json["app.palette"] = palette;
    return json;
}

// Keys are applied one after the other straight to the fields. When one raises an error, the
// fields handled before it keep their new values, so a caller that needs all or nothing has to
// work on a copy.
void AppSetting::megreWithThemeShare(const Json &settings, bool reset)
{
    // The lambda captures by reference and writes to the field it is given; the key also goes to
    // asBool. The reset values passed below have to match the member initialisers.
    const auto boolKey = [&](const char *key, bool resetValue, bool &field) {
        setThemeParameter(settings, key, reset, resetValue, [&](const Json &v) { field = asBool(v, key); });
    };
    const auto colorKey = [&](const char *key, QRgb resetValue, QColor &field) {
        setThemeParameter(settings, key, reset, resetValue,
                          [&](const Json &v) { field = colorFromArgb(asInt(v, key)); });
    };
    // Null works as the reset value because readPages turns it into the default pages;
    // brightnessFrom below likewise turns it into dark.
    setThemeParameter(settings, "app.pages", reset, Json(), [&](const Json &v) { pages = readPages(v); });
    boolKey("app.floatAdd", true, floatAdd);
    boolKey("app.appBarColor", false, appBarColor);
    boolKey("app.bottomBarColor", false, bottomBarColor);
    setThemeParameter(settings, "app.appBarBrightness", reset, Json(),
                      [&](const Json &v) { appBarBrightness = brightnessFrom(v); });
    colorKey("app.incomeColor", kDefaultIncome, incomeColor);
    colorKey("app.payoutColor", kDefaultPayout, payoutColor);
    setThemeParameter(settings, "app.fontScale", reset, 1.0,
                      [&](const Json &v) { fontScale = asNumber(v, "app.fontScale"); });
    boolKey("app.numFont", true, numFont);
    // A theme mode of another kind than text counts as a missing key.
    const auto mode = settings.find("app.themeMode");
    // Handled by hand because a value of the wrong kind must not raise an error here. A text that
    // names no mode gives ThemeMode::system even without reset, whereas a number leaves the mode
    // alone unless reset is set.
    if (mode != settings.end() && mode->is_string())
        themeMode = themeModeFrom(*mode);
    else if (reset)
        themeMode = ThemeMode::system;
    boolKey("app.incomeColorInDark", false, incomeColorInDark);
    setThemeParameter(settings, "app.audio", reset, Json(), [&](const Json &v) {
        // Null clears the sound, which makes it both the reset value and a way for a theme to
        // remove the sound explicitly.
        audio = v.is_null() ? std::nullopt : std::optional<QString>(asText(v, "app.audio"));
    });
    setThemeParameter(settings, "app.palette", reset, 0,
                      [&](const Json &v) { palette = int(asInt(v, "app.palette")); });
}
