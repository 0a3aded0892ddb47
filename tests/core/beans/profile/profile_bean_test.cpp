/*
 * Reads profiles from JSON, writes them back and compares the results, then merges server answers
 * into a profile that is already held. Plain reading goes through ProfileBean::fromJson, while the
 * merge goes through fromServerJson, which takes the held profile as well. One helper builds that
 * held profile, and the merge and lock code tests both start from it. Json is the ordered kind, so
 * the tests can compare key order and dumped text exactly.
 */
#include "core/beans/profile/profile_bean.h"

#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {
// Sets three desktop members and leaves the rest of the profile at its defaults, so a value such
// as "coin" or 1.3 seen after a merge can be traced back to the held side.
ProfileBean heldProfileWithDesktopSettings()
{
    ProfileBean held;
    PcSetting pc;
    pc.audio = QStringLiteral("coin");
    pc.fontScale = 1.3;
    pc.typeChooseStyle = 1;
    held.ext_setting.pcSetting = pc;
    return held;
}
} // namespace

TEST(ProfileBeanTest, EmptyObjectGivesTheFreshProfile)
{
    const ProfileBean profile = ProfileBean::fromJson(Json::object());
    EXPECT_EQ(profile.icon_style, IconStyle::lineal);
    EXPECT_EQ(profile.icon_decoration, 0);
    EXPECT_FALSE(profile.quick_bill || profile.auto_backup);
    EXPECT_FALSE(profile.nickname || profile.avatar || profile.cards);
    EXPECT_EQ(profile.bill_setting, BillSetting());
    // A missing bill_setting gives a constructed BillSetting, with lunar on. That differs from
    // BillSetting::fromJson on an empty object, where lunar comes out false, so the two ways of
    // getting defaults can't be swapped.
    EXPECT_TRUE(profile.bill_setting.lunar);
    EXPECT_EQ(profile.ext_setting, ExtSetting());
    EXPECT_EQ(profile.app_setting.audio, QString(""));
    EXPECT_EQ(ProfileBean::fresh(), profile);

    // The written key order is part of what is checked, so adding or moving a member means
    // changing this list too.
    const Json json = profile.toJson();
    std::vector<std::string> keys;
    for (const auto &item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string> {"nickname", "avatar", "icon_style", "icon_decoration", "cards", "quick_bill",
                                         "auto_backup", "bill_setting", "ext_setting", "app_setting"}));
    // An unset list of cards is written as null; the key itself stays.
    EXPECT_TRUE(json["cards"].is_null());
    EXPECT_EQ(json["icon_style"], "lineal");
    EXPECT_EQ(json["quick_bill"], false);
}

TEST(ProfileBeanTest, WrittenFormsReadBackUnchanged)
{
    ProfileBean full;
    full.icon_style = IconStyle::threeD;
    full.icon_decoration = 2;
    full.quick_bill = full.auto_backup = true;
    full.nickname = QStringLiteral("小明");
    full.avatar = QStringLiteral("https://img/a.png");
    full.bill_setting.lunar = false;
    full.bill_setting.menuColor = QColor::fromRgba(0xFF336699);
    full.ext_setting.currency = QStringLiteral("HKD");
    full.ext_setting.setCashImage(QStringLiteral("file:cash.png"));
    // Taken from the helper so that the nested optional pcSetting goes through the round trip as
    // well.
    full.ext_setting.pcSetting = heldProfileWithDesktopSettings().ext_setting.pcSetting;
    full.app_setting.themeMode = ThemeMode::dark;
    full.app_setting.fontScale = 100.0;
    // An empty list is not the same as unset menus. The round trip has to bring back a list with
    // no elements, not a missing value.
    full.app_setting.menus = QList<AppMenu> {};

    for (const ProfileBean &profile : {ProfileBean::fresh(), full}) {
        const Json json = profile.toJson();
        const ProfileBean back = ProfileBean::fromJson(json);
        EXPECT_EQ(back, profile);
        // Comparing the dumped text catches what equality of the beans can't show, such as a
        // changed key order or a number written in another form.
        EXPECT_EQ(back.toJson().dump(), json.dump());
    }
    const Json json = full.toJson();
    EXPECT_EQ(json["icon_style"], "3d");
    // The scale has to stay a floating-point number in the text: 100.0 is written as "100.0", not
    // "100".
    EXPECT_EQ(json["app_setting"]["fontScale"].dump(), "100.0");
}

TEST(ProfileBeanTest, OlderForms)
{
    // Cards may arrive as a list or as JSON text inside a string, and both must give the same
    // result. The second card has no shape and is still kept, hence the size of 2.
    const char *cardList = R"([{"type":"CardType.bills","shape":"CardShape.list"},{"type":"CardType.book3"}])";
    const ProfileBean fromText = ProfileBean::fromJson(Json {{"cards", cardList}});
    const ProfileBean fromList = ProfileBean::fromJson(Json {{"cards", Json::parse(cardList)}});
    ASSERT_TRUE(fromText.cards && fromList.cards);
    EXPECT_EQ(*fromText.cards, *fromList.cards);
    EXPECT_EQ(fromText.cards->size(), 2);
    EXPECT_EQ(fromText.cards->at(1).type, CardType::book3);
    // Cards are read but not written back: the bean holds two of them here and the member still
    // comes out as null.
    EXPECT_TRUE(fromText.toJson()["cards"].is_null());

    // With no app_setting member, theme_mode at the top level still reaches app_setting.themeMode,
    // and the pages come out as home and cash.
    const ProfileBean top = ProfileBean::fromJson(Json::parse(R"({"theme_mode": "dark", "style": "thin"})"));
    EXPECT_EQ(top.app_setting.themeMode, ThemeMode::dark);
    EXPECT_EQ(top.app_setting.pages, (QList<AppPage> {AppPage::home, AppPage::cash}));

    // The accepted names are the written ones. "3d" gives threeD, whereas the enumerator's own
    // name "threeD" and the prefixed "IconStyle.flat" fall back to lineal, as do a number and
    // null.
    const struct
    {
        Json value;
        IconStyle style;
    } icons[] = {{"3d", IconStyle::threeD},     {"filled", IconStyle::filled},
                 {"threeD", IconStyle::lineal}, {"IconStyle.flat", IconStyle::lineal},
                 {7, IconStyle::lineal},        {nullptr, IconStyle::lineal}};
    for (const auto &c : icons)
        EXPECT_EQ(ProfileBean::fromJson(Json {{"icon_style", c.value}}).icon_style, c.style) << c.value;
}

TEST(ProfileBeanTest, WrongKindsFailWithTypeErrorAndNothingElse)
{
    // A value of the wrong JSON kind is an error, also when it sits deep inside, as recentUse does
    // in pcSetting. Text given for cards must parse and must hold a list: "not json" fails the
    // first condition and "{}" the second.
    const char *texts[] = {
        R"({"quick_bill": "true"})",
        R"({"icon_decoration": "1"})",
        R"({"cards": 5})",
        R"({"cards": "not json"})",
        R"({"cards": "{}"})",
        R"({"nickname": 3})",
        R"({"bill_setting": []})",
        R"({"ext_setting": "x"})",
        R"({"app_setting": {"floatAdd": 1}})",
        R"({"ext_setting": {"pcSetting": {"recentUse": "no"}}})",
    };
    for (const char *text : texts)
        EXPECT_THROW(ProfileBean::fromJson(Json::parse(text)), TypeError) << text;
    EXPECT_THROW(ProfileBean::fromJson(Json::array()), TypeError);
    // A card this version cannot read costs only itself.
    const ProfileBean withCards
        = ProfileBean::fromJson(Json::parse(R"({"cards": [1, {"type": "CardType.cash", "shape": "CardShape.list"}]})"));
    ASSERT_TRUE(withCards.cards.has_value());
    ASSERT_EQ(withCards.cards->size(), 1);
    // The number 1 is dropped from the list, so the first card read is the second element of the
    // input.
    EXPECT_EQ(withCards.cards->first().type, CardType::cash);
    // Unknown names everywhere fall back without an error.
    const ProfileBean profile = ProfileBean::fromJson(Json::parse(R"({
        "icon_style": "sparkly",
        "bill_setting": {"calendarFormat": "CalendarFormat.year", "editMenu": ["fav", "laser"], "amountGroupStyle": "x"},
        "app_setting": {"pages": ["moon", "home"], "themeMode": "sepia", "menus": ["x"], "mainAction": "y"}})"));
    EXPECT_EQ(profile.icon_style, IconStyle::lineal);
    EXPECT_EQ(profile.bill_setting.calendarFormat, CalendarFormat::month);
    // Lists lose just their unknown names: "fav" stays and "laser" goes.
    EXPECT_EQ(profile.bill_setting.editMenu, QList<BillEditMenu> {BillEditMenu::fav});
    EXPECT_EQ(profile.app_setting.pages, QList<AppPage> {AppPage::home});
    EXPECT_EQ(profile.app_setting.themeMode, ThemeMode::system);
    // When no name in the list is known, the result is an empty list, not unset menus.
    EXPECT_EQ(profile.app_setting.menus, QList<AppMenu> {});
}

TEST(ProfileBeanTest, EqualityIgnoresCardsOnly)
{
    ProfileBean a = ProfileBean::fresh();
    ProfileBean b = a;
    // Cards are set on one side alone, and the two profiles must still be equal.
    b.cards = QList<HomeCardBean> {HomeCardBean()};
    EXPECT_EQ(a, b);
    b.ext_setting.blur = true;
    EXPECT_NE(a, b);
    // Starts again from an equal pair, so that the next difference comes from palette alone and
    // not from the blur set above.
    b = a;
    b.app_setting.palette = 1;
    EXPECT_NE(a, b);
}

TEST(ProfileBeanTest, IconDecorationNames)
{
    EXPECT_EQ(ProfileBean::iconDecorationName(1), QStringLiteral("圆角"));
    EXPECT_EQ(ProfileBean::iconDecorationName(2), QStringLiteral("圆形"));
    // Codes outside 1 and 2 share the default name, including a negative one.
    for (int code : {0, 3, -1})
        EXPECT_EQ(ProfileBean::iconDecorationName(code), QStringLiteral("默认")) << code;
}

// The answer of a sign-in or profile query must never drop this computer's
// desktop settings (sound, text scale, type chooser).
TEST(ProfileBeanTest, ServerProfileKeepsTheLocalDesktopSettings)
{
    const ProfileBean held = heldProfileWithDesktopSettings();
    // A reference into held, which therefore has to outlive it; the rows below store copies.
    const PcSetting &local = *held.ext_setting.pcSetting;
    // How the answer gives pcSetting decides the result. Absent or null keeps the local settings
    // whole, an object is merged member by member, and JSON text in a string replaces them
    // altogether.
    const struct
    {
        const char *answer;
        PcSetting expected;
    } cases[] = {
        {R"({"nickname": "n"})", local},
        {R"({"ext_setting": null})", local},
        {R"({"ext_setting": {}})", local},
        {R"({"ext_setting": {"pcSetting": null}})", local},
        {R"({"ext_setting": {"pcSetting": ""}})", local},
        {R"({"ext_setting": {"pcSetting": {"fontScale": 1.2}}})",
         [&] {
             PcSetting p = local;
             // The answer names fontScale alone, so 1.3 becomes 1.2 while audio "coin" and
             // typeChooseStyle 1 stay.
             p.fontScale = 1.2;
             return p;
         }()},
        {R"({"ext_setting": {"pcSetting": {"audio": null}}})",
         [&] {
             PcSetting p = local;
             // A null inside the object clears that member, unlike a null for the whole pcSetting,
             // which changes nothing.
             p.audio.reset();
             return p;
         }()},
        {R"({"ext_setting": {"pcSetting": "{\"typeFontSize\": 12}"}})",
         [] {
             // Starts from a new PcSetting, not from the local one: the text form carries nothing
             // over from the held profile.
             PcSetting p;
             p.typeFontSize = 12;
             return p;
         }()},
    };
    for (const auto &c : cases) {
        const ProfileBean answer = ProfileBean::fromServerJson(Json::parse(c.answer), held);
        ASSERT_TRUE(answer.ext_setting.pcSetting) << c.answer;
        EXPECT_EQ(*answer.ext_setting.pcSetting, c.expected) << c.answer;
    }
    // Every other field comes from the answer.
    const ProfileBean answer = ProfileBean::fromServerJson(
        Json::parse(R"({"nickname": "n", "ext_setting": {"blur": true}, "bill_setting": null})"), held);
    EXPECT_EQ(answer.nickname, QStringLiteral("n"));
    EXPECT_TRUE(answer.ext_setting.blur);
    // A null bill_setting gives the defaults; just the desktop settings are filled in from the
    // held profile.
    EXPECT_EQ(answer.bill_setting, BillSetting());

    // The same JSON read twice: without a held profile pcSetting stays unset, and with one passed
    // as the second argument it is taken from there.
    EXPECT_FALSE(ProfileBean::fromJson(Json::parse(R"({"ext_setting": {}})")).ext_setting.pcSetting);
    EXPECT_TRUE(ProfileBean::fromJson(Json::parse(R"({"ext_setting": {}})"), &held).ext_setting.pcSetting);
}

TEST(ProfileBeanTest, LockCodesAreNeitherReadNorWritten)
{
    // The codes stand both directly in ext_setting and inside pcSetting, because either place
    // could let them through.
    const Json incoming = Json::parse(R"({
        "ext_setting": {"pinCode": "1234", "gestureCode": "0258", "pcSetting": {"pinCode": "1234",
                        "gestureCode": "0258", "audio": "coin"}}})");
    ProfileBean held = heldProfileWithDesktopSettings();
    for (const ProfileBean &profile : {ProfileBean::fromJson(incoming), ProfileBean::fromServerJson(incoming, held)}) {
        const std::string written = profile.toJson().dump();
        EXPECT_EQ(written.find("pinCode"), std::string::npos) << written;
        EXPECT_EQ(written.find("gestureCode"), std::string::npos) << written;
        // The values are searched for as well as the names, so a code written under a different
        // key would still be found.
        EXPECT_EQ(written.find("1234"), std::string::npos) << written;
        EXPECT_EQ(written.find("0258"), std::string::npos) << written;
        // The neighbouring audio must survive, which shows that the codes are left out one by one
        // and pcSetting is not thrown away whole.
        EXPECT_EQ(profile.ext_setting.pcSetting->audio, QStringLiteral("coin"));
    }
    // Here pcSetting is JSON text inside a string, which is read by another route than the object
    // form and must drop the code too.
    const Json storedForm = Json {{"ext_setting", {{"pcSetting", R"({"pinCode":"1234","audio":"bell"})"}}}};
    EXPECT_EQ(ProfileBean::fromJson(storedForm).toJson().dump().find("1234"), std::string::npos);
}
