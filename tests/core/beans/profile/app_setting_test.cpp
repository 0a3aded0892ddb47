/*
 * Checks how the app settings are read from JSON, written back and turned into derived values.
 * Reading follows two paths, fromJson for the current form and fromProfileJson for the older
 * profile form, and both give the same AppSetting. Unknown names fall back to a default or are
 * dropped, while a wrong kind of value in a switch, number or text throws TypeError. The older
 * form also takes two values from the shared KeyValueStore, which must be filled before the call.
 */
#include "core/beans/profile/app_setting.h"

#include "common/errors.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(AppSettingTest, EmptyObjectGivesTheDefaultsAndItsWrittenForm)
{
    const AppSetting setting = AppSetting::fromJson(Json::object());
    EXPECT_EQ(setting, AppSetting());
    const Json json = setting.toJson();
    // Both sides are compared as text, so the order of the keys and the spelling of numbers count
    // too: 1.0 must not become 1. Colours are unsigned ARGB numbers, 4294942720 being 0xFFFFA000.
    // There is no "menus" key, because unset menus are not written.
    const Json expected = Json::parse(R"({
        "pages": ["home", "calendar", "cash", "mine"], "floatAdd": true, "appBarColor": false,
        "bottomBarColor": false, "appBarBrightness": "Brightness.dark", "tintColor": 4294942720,
        "incomeColor": 4278229285, "payoutColor": 4292153125, "fontScale": 1.0, "numFont": true,
        "themeMode": "system", "incomeColorInDark": false, "audio": null, "language": null,
        "mainAction": "normal", "longAction": null, "useAiParse": false, "palette": 0})");
    EXPECT_EQ(json.dump(), expected.dump());
}

TEST(AppSettingTest, RoundTripOfEveryField)
{
    AppSetting setting;
    setting.pages = {AppPage::gold, AppPage::home};
    setting.menus = QList<AppMenu> {AppMenu::auto_, AppMenu::theme_market, AppMenu::more};
    setting.floatAdd = false;
    setting.appBarColor = setting.bottomBarColor = setting.incomeColorInDark = setting.useAiParse = true;
    setting.appBarBrightness = Brightness::light;
    setting.tintColor = QColor::fromRgba(0xFF123456);
    // An alpha of 1 shows that transparency survives the round trip and is not replaced by full
    // opacity.
    setting.incomeColor = QColor::fromRgba(0x01020304);
    setting.payoutColor = QColor::fromRgba(0xFFFFFFFF);
    setting.fontScale = 1.25;
    setting.numFont = false;
    setting.themeMode = ThemeMode::dark;
    setting.audio = QStringLiteral("coin");
    setting.language = QStringLiteral("ko_KR");
    // The trailing underscore only keeps the enum name clear of the C++ keyword; the stored text
    // is "template", and auto_ is likewise stored as "auto".
    setting.mainAction = MainAction::template_;
    setting.longAction = MainAction::ai;
    setting.palette = 3;
    const Json json = setting.toJson();
    EXPECT_EQ(json["menus"], Json::parse(R"(["auto","theme_market","more"])"));
    EXPECT_EQ(json["mainAction"], "template");
    EXPECT_EQ(json["appBarBrightness"], "Brightness.light");
    EXPECT_EQ(AppSetting::fromJson(json), setting);
    EXPECT_EQ(AppSetting::fromJson(json).toJson().dump(), json.dump());
}

TEST(AppSettingTest, NamesThatMatchNothingFallBack)
{
    // Unknown names, "none" and non-texts are dropped from a list and the rest keep their order. A
    // value that is no list gives the default pages, but a list with nothing usable stays empty.
    // Matching is exact: "Dark" is not "dark", and a brightness needs its "Brightness." prefix.
    const struct
    {
        const char *json;
        QList<AppPage> pages;
        ThemeMode mode;
        Brightness brightness;
    } cases[] = {
        {R"({"pages": ["home", "none", "rocket", 3, "mine"]})",
         {AppPage::home, AppPage::mine},
         ThemeMode::system,
         Brightness::dark},
        {R"({"pages": "home"})", AppSetting::defaultPages(), ThemeMode::system, Brightness::dark},
        {R"({"pages": ["none"]})", {}, ThemeMode::system, Brightness::dark},
        {R"({"themeMode": "Dark", "appBarBrightness": "light"})", AppSetting::defaultPages(), ThemeMode::system,
         Brightness::dark},
        {R"({"themeMode": "dark", "appBarBrightness": "Brightness.light"})", AppSetting::defaultPages(),
         ThemeMode::dark, Brightness::light},
        {R"({"themeMode": 2, "appBarBrightness": null})", AppSetting::defaultPages(), ThemeMode::system,
         Brightness::dark},
    };
    for (const auto &c : cases) {
        const AppSetting setting = AppSetting::fromJson(Json::parse(c.json));
        EXPECT_EQ(setting.pages, c.pages) << c.json;
        EXPECT_EQ(setting.themeMode, c.mode) << c.json;
        EXPECT_EQ(setting.appBarBrightness, c.brightness) << c.json;
    }
    // An unknown mainAction becomes normal, while longAction, which may be unset, becomes unset. A
    // colour given as text or as a fraction falls back to its default without throwing, unlike the
    // colours inside an older "ext_setting".
    const AppSetting other
        = AppSetting::fromJson(Json::parse(R"({"menus": ["help", "nothing"], "mainAction": "fast", "longAction": "fast",
                        "tintColor": "4294942720", "incomeColor": 1.5})"));
    EXPECT_EQ(other.menus, QList<AppMenu> {AppMenu::help});
    EXPECT_EQ(other.mainAction, MainAction::normal);
    EXPECT_FALSE(other.longAction);
    EXPECT_EQ(other.tintColor, QColor::fromRgba(AppSetting::kDefaultTint));
    EXPECT_EQ(other.incomeColor, QColor::fromRgba(AppSetting::kDefaultIncome));
}

TEST(AppSettingTest, MenusAbsentAndEmptyStayDifferent)
{
    // An empty list is a choice of its own and must survive writing. Treating it as unset would
    // drop the key and lose the difference on the next read.
    const AppSetting empty = AppSetting::fromJson(Json::parse(R"({"menus": []})"));
    ASSERT_TRUE(empty.menus);
    EXPECT_TRUE(empty.menus->isEmpty());
    EXPECT_EQ(empty.toJson()["menus"], Json::array());
    EXPECT_FALSE(AppSetting().toJson().contains("menus"));
    EXPECT_NE(empty, AppSetting());
}

TEST(AppSettingTest, WrongKindsFailWithTypeError)
{
    for (const char *text : {R"({"floatAdd": "true"})", R"({"palette": "1"})", R"({"fontScale": "1.2"})",
                             R"({"audio": 1})", R"({"language": false})"})
        EXPECT_THROW(AppSetting::fromJson(Json::parse(text)), TypeError) << text;
}

TEST(AppSettingTest, DerivedValues)
{
    AppSetting setting;
    // The result depends on both the pages and floatAdd. The four default pages and an empty list
    // give true, three or six pages give false.
    EXPECT_TRUE(setting.floatBottomBar());
    setting.pages = {AppPage::home, AppPage::calendar, AppPage::cash};
    EXPECT_FALSE(setting.floatBottomBar());
    EXPECT_TRUE(setting.userDrawer());
    setting.pages = {AppPage::home, AppPage::calendar, AppPage::cash, AppPage::mine, AppPage::gold, AppPage::item};
    EXPECT_FALSE(setting.floatBottomBar());
    setting.pages.clear();
    EXPECT_TRUE(setting.floatBottomBar());
    // The page list is still empty here, so only the switch can turn the result to false.
    setting.floatAdd = false;
    EXPECT_FALSE(setting.floatBottomBar());

    setting.language = QStringLiteral("zh_CN");
    EXPECT_EQ(setting.locale().language(), QLocale::Chinese);
    EXPECT_EQ(setting.locale().territory(), QLocale::China);
    // One part or three parts are not taken apart; such a language gives the system locale
    // instead.
    for (const char *language : {"zh", "zh_Hans_CN", ""}) {
        setting.language = QString::fromLatin1(language);
        EXPECT_EQ(setting.locale(), QLocale::system()) << language;
    }
}

TEST(AppSettingTest, CopyIsIndependent)
{
    AppSetting setting;
    setting.menus = QList<AppMenu> {AppMenu::gold};
    AppSetting copied = AppSetting::copy(setting);
    EXPECT_EQ(copied, setting);
    copied.pages.removeLast();
    EXPECT_EQ(setting.pages, AppSetting::defaultPages());
}

TEST(AppSettingTest, OlderProfileForm)
{
    // The font scale and the number font are not in the older JSON but come from this store, so
    // the writes must precede the first read below.
    KeyValueStore::instance().write(QStringLiteral("key_text_scale_factor"), 1.3);
    KeyValueStore::instance().write(QStringLiteral("key_special_font_family"), false);
    const AppSetting classic = AppSetting::fromProfileJson(Json::parse(R"({"style": "classic2"})"));
    EXPECT_EQ(classic.pages, (QList<AppPage> {AppPage::home, AppPage::anaylse, AppPage::cash, AppPage::mine}));
    EXPECT_EQ(classic.audio, QString(""));
    EXPECT_EQ(classic.appBarBrightness, Brightness::dark);
    EXPECT_EQ(classic.fontScale, 1.3);
    EXPECT_FALSE(classic.numFont);

    // Older keys mix two levels: theme and tint sit at the top, the other colours and the audio
    // inside "ext_setting". 4278190335 is 0xFF0000FF. The payout colour is left out on purpose, to
    // show that it gets its default.
    const AppSetting older = AppSetting::fromProfileJson(Json::parse(R"({
        "style": "thin", "theme_mode": "dark", "tint_color": 4278190335, "float_add": false,
        "useAiParse": true, "palette": 2,
        "ext_setting": {"appBarBrightness": "Brightness.light", "incomeColor": 4278190080, "appBarColor": true,
                        "audio": "coin"}})"));
    EXPECT_EQ(older.pages, (QList<AppPage> {AppPage::home, AppPage::cash}));
    EXPECT_EQ(older.themeMode, ThemeMode::dark);
    EXPECT_EQ(older.tintColor.rgba(), 0xFF0000FFu);
    EXPECT_FALSE(older.floatAdd);
    EXPECT_TRUE(older.useAiParse);
    EXPECT_EQ(older.palette, 2);
    EXPECT_EQ(older.appBarBrightness, Brightness::light);
    EXPECT_EQ(older.incomeColor.rgba(), 0xFF000000u);
    EXPECT_EQ(older.payoutColor.rgba(), AppSetting::kDefaultPayout);
    EXPECT_TRUE(older.appBarColor);
    EXPECT_EQ(older.audio, QStringLiteral("coin"));
    EXPECT_EQ(older.mainAction, MainAction::normal);
    EXPECT_FALSE(older.language || older.longAction || older.menus);

    // A number in place of a style or theme name falls back just as an unknown name would; it does
    // not throw.
    const AppSetting other = AppSetting::fromProfileJson(Json::parse(R"({"style": 3, "theme_mode": 1})"));
    EXPECT_EQ(other.pages, AppSetting::defaultPages());
    EXPECT_EQ(other.themeMode, ThemeMode::system);
    // Older colours inside "ext_setting" are not tested for their kind when read.
    EXPECT_THROW(AppSetting::fromProfileJson(Json::parse(R"({"ext_setting": {"incomeColor": "red"}})")), TypeError);
}
