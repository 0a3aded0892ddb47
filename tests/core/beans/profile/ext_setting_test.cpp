/*
 * Checks the desktop settings and the extended settings that contain them. ExtSetting::fromJson
 * can take the local settings as a second argument and uses the kind of the stored "pcSetting"
 * value to choose between merging it into the local one, replacing that or keeping it. Older cash
 * keys are read into one background object, which is then the only form written. Values equal to
 * the defaults are left out for the desktop part, so an absent key and a default one mean the same
 * there.
 */
#include "core/beans/profile/ext_setting.h"

#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {
// The three values all differ from the defaults, so a test can tell whether a result kept the
// local settings or started afresh.
ExtSetting localWithDesktop()
{
    ExtSetting local;
    PcSetting pc;
    pc.audio = QStringLiteral("coin");
    pc.fontScale = 1.1;
    pc.recentUse = true;
    local.pcSetting = pc;
    return local;
}
} // namespace

TEST(PcSettingTest, WritesOnlyValuesThatDifferFromTheDefaults)
{
    EXPECT_EQ(PcSetting().toJson(), Json::object());
    // Setting the switch to false equals its default, so it adds no key.
    PcSetting pc;
    pc.recentUse = false;
    EXPECT_EQ(pc.toJson(), Json::object());
    pc.audio = QStringLiteral("coin");
    pc.fontScale = 1.2;
    pc.typeChooseStyle = 2;
    pc.recentUse = true;
    pc.typeFontSize = 16.0;
    EXPECT_EQ(pc.toJson().dump(),
              R"({"audio":"coin","fontScale":1.2,"typeChooseStyle":2,"recentUse":true,"typeFontSize":16.0})");
    EXPECT_EQ(PcSetting::fromJson(pc.toJson()), pc);
    // Equal settings must have equal hashes, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(PcSetting::fromJson(pc.toJson())), qHash(pc));
}

TEST(PcSettingTest, ReadsNumbersLeniently)
{
    // An integer is widened to 2.0, 1.9 is cut to 1 and a null gives the default, 14.0 for the
    // type font size. Leniency ends at texts, and a number does not pass for a switch.
    const PcSetting pc = PcSetting::fromJson(Json::parse(R"({"fontScale": 2, "typeChooseStyle": 1.9,
                                                              "typeFontSize": null, "audio": null})"));
    EXPECT_EQ(pc.fontScale, 2.0);
    EXPECT_EQ(pc.typeChooseStyle, 1);
    EXPECT_EQ(pc.typeFontSize, 14.0);
    EXPECT_FALSE(pc.audio);
    for (const char *text : {R"({"fontScale": "1.2"})", R"({"recentUse": 1})", R"({"audio": 5})"})
        EXPECT_THROW(PcSetting::fromJson(Json::parse(text)), TypeError) << text;
}

TEST(PcSettingTest, FromStorageNeverFails)
{
    // Where fromJson throws, this reader gives defaults: broken JSON, a list and a wrong kind such
    // as "big" all end the same way. Keys missing from a good object get their defaults.
    EXPECT_EQ(PcSetting::fromStorage(QString()), PcSetting());
    EXPECT_EQ(PcSetting::fromStorage(QStringLiteral("not json")), PcSetting());
    EXPECT_EQ(PcSetting::fromStorage(QStringLiteral("[1]")), PcSetting());
    EXPECT_EQ(PcSetting::fromStorage(QStringLiteral(R"({"fontScale": "big"})")), PcSetting());
    EXPECT_EQ(PcSetting::fromStorage(QStringLiteral(R"({"typeFontSize": 9})")).typeFontSize, 9.0);
}

TEST(PcSettingTest, CopyAndEquality)
{
    EXPECT_EQ(PcSetting::copy(nullptr), PcSetting());
    PcSetting a;
    PcSetting b;
    // The font size does count in this comparison, unlike in BillSetting.
    b.typeFontSize = 14.5;
    EXPECT_NE(a, b);
    b = PcSetting::copy(&a);
    EXPECT_EQ(a, b);
}

TEST(PcSettingTest, MergeFromServerMapTakesOverPresentKeysOnly)
{
    const PcSetting local = *localWithDesktop().pcSetting;
    // A missing key keeps the local value, while a null resets it to the default. With a local
    // scale of 1.1, {} leaves 1.1, 1.2 replaces it and null gives 1.0. Numbers are cut as in a
    // normal read, so 2.7 becomes 2.
    const struct
    {
        const char *server;
        PcSetting expected;
    } cases[] = {
        {R"({})", local},
        {R"({"fontScale": 1.2})",
         [&] {
             PcSetting p = local;
             p.fontScale = 1.2;
             return p;
         }()},
        {R"({"audio": null, "recentUse": null})",
         [&] {
             PcSetting p = local;
             p.audio.reset();
             p.recentUse = false;
             return p;
         }()},
        {R"({"fontScale": null, "typeChooseStyle": 2.7})",
         [&] {
             PcSetting p = local;
             p.fontScale = 1.0;
             p.typeChooseStyle = 2;
             return p;
         }()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PcSetting::mergeFromServerMap(Json::parse(c.server), &local), c.expected) << c.server;
    // There need not be local settings; the server's values are then still taken.
    EXPECT_EQ(PcSetting::mergeFromServerMap(Json::parse(R"({"audio": "bell"})"), nullptr).audio,
              QStringLiteral("bell"));
}

TEST(ExtSettingTest, EmptyObjectGivesTheMissingValues)
{
    const ExtSetting read = ExtSetting::fromJson(Json::object());
    EXPECT_EQ(read, ExtSetting());
    // These two switches are on when missing, while the other switches are off. Unset texts are
    // written as null, but unset colours and desktop settings get no key at all.
    EXPECT_TRUE(read.allBook);
    EXPECT_TRUE(read.pullSync);
    EXPECT_FALSE(read.pcSetting);
    EXPECT_FALSE(read.cashBackgroudConfig);
    EXPECT_EQ(read.toJson().dump(),
              R"({"allBookImage":null,"cashBackgroudConfig":null,"userBg":null,"savingBg":null,"itemBg":null,)"
              R"("currency":null,"currencyEnable":false,"allBook":true,"blur":false,"lockImmediately":false,)"
              R"("pullSync":true,"autoSync":false})");
}

TEST(ExtSettingTest, RoundTripOfEveryField)
{
    ExtSetting setting = localWithDesktop();
    setting.allBookColor = QColor::fromRgba(0xFF010203);
    setting.userColor = QColor::fromRgba(0x7F000000);
    setting.allBookImage = QStringLiteral("file:a.png");
    setting.cashBackgroudConfig = BackgroundConfig {QStringLiteral("https://x/bg.png"), QColor::fromRgba(0xFF000000),
                                                    QColor::fromRgba(0xFFFFFFFF), true};
    setting.currency = QStringLiteral("USD");
    setting.currencyEnable = setting.blur = setting.lockImmediately = setting.autoSync = true;
    setting.allBook = setting.pullSync = false;
    setting.userBg = QStringLiteral("u");
    setting.savingBg = QStringLiteral("s");
    setting.itemBg = QStringLiteral("i");
    const Json json = setting.toJson();
    EXPECT_EQ(json["cashBackgroudConfig"].dump(),
              R"({"bg":"https://x/bg.png","bgColor":4278190080,"color":4294967295,"shadow":true})");
    EXPECT_EQ(json["allBookColor"], 0xFF010203u);
    EXPECT_EQ(ExtSetting::fromJson(json), setting);
}

TEST(ExtSettingTest, DesktopSettingsFromLocalStoredOrServerForm)
{
    const ExtSetting local = localWithDesktop();

    // Without a "pcSetting" key the result gets its own copy of the local desktop settings. The
    // change to 2.0 below must therefore leave the local 1.1 alone.
    ExtSetting kept = ExtSetting::fromJson(Json::object(), &local);
    ASSERT_TRUE(kept.pcSetting);
    EXPECT_EQ(*kept.pcSetting, *local.pcSetting);
    kept.pcSetting->fontScale = 2.0;
    EXPECT_EQ(local.pcSetting->fontScale, 1.1);

    // An object is the server form and is merged: the scale goes from 1.1 to 1.2 and the local
    // audio stays.
    const ExtSetting merged = ExtSetting::fromJson(Json::parse(R"({"pcSetting": {"fontScale": 1.2}})"), &local);
    EXPECT_EQ(merged.pcSetting->fontScale, 1.2);
    EXPECT_EQ(merged.pcSetting->audio, QStringLiteral("coin"));

    // A text is the stored form and replaces the local settings as a whole, so the local audio and
    // the scale of 1.1 are gone afterwards.
    const ExtSetting replaced = ExtSetting::fromJson(Json {{"pcSetting", R"({"typeFontSize": 9})"}}, &local);
    EXPECT_EQ(*replaced.pcSetting, [] {
        PcSetting p;
        p.typeFontSize = 9;
        return p;
    }());
    // Unreadable text also counts as stored settings and gives the defaults; it does not bring the
    // local ones back.
    EXPECT_EQ(*ExtSetting::fromJson(Json {{"pcSetting", "garbage"}}, &local).pcSetting, PcSetting());

    // Values such as null or a number are neither form, so the local settings stay. With no local
    // settings to keep, the field remains unset.
    for (const Json &other : {Json(), Json(""), Json(5)})
        EXPECT_EQ(ExtSetting::fromJson(Json {{"pcSetting", other}}, &local).pcSetting, local.pcSetting) << other;
    EXPECT_FALSE(ExtSetting::fromJson(Json {{"pcSetting", Json()}}).pcSetting);

    // Default desktop settings are left out of the written form.
    ExtSetting defaults;
    defaults.pcSetting = PcSetting();
    EXPECT_FALSE(defaults.toJson().contains("pcSetting"));
}

TEST(ExtSettingTest, OlderCashKeysBecomeABackground)
{
    const ExtSetting older
        = ExtSetting::fromJson(Json::parse(R"({"cashImage": "file:bg.png", "cashColor": 4294967295})"));
    ASSERT_TRUE(older.cashBackgroudConfig);
    EXPECT_EQ(older.cashBackgroudConfig->bg, QStringLiteral("file:bg.png"));
    EXPECT_EQ(older.cashColor(), QColor::fromRgba(0xFFFFFFFF));
    // This tests for presence, not for truth: a shadow stored as false would fail here as well.
    EXPECT_FALSE(older.cashBackgroudConfig->bgColor || older.cashBackgroudConfig->shadow);
    // Writing moves the data to the new form for good, and the two older keys must not appear
    // beside it.
    const Json written = older.toJson();
    EXPECT_EQ(written["cashBackgroudConfig"].dump(), R"({"bg":"file:bg.png","color":4294967295})");
    EXPECT_FALSE(written.contains("cashImage") || written.contains("cashColor"));

    // The background may also be stored as a JSON text, and its shadow as the word "TRUE". Once it
    // is there, the older "cashImage" is ignored, so "y" does not turn up.
    const ExtSetting stored
        = ExtSetting::fromJson(Json {{"cashBackgroudConfig", R"({"bg":"x","shadow":"TRUE"})"}, {"cashImage", "y"}});
    EXPECT_EQ(stored.cashBackgroudConfig, (BackgroundConfig {QStringLiteral("x"), {}, {}, true}));
    // Broken text still leaves a background object, only an empty one, so callers cannot take its
    // presence as proof that it holds an image or a colour.
    EXPECT_EQ(ExtSetting::fromJson(Json {{"cashBackgroudConfig", "{broken"}}).cashBackgroudConfig, BackgroundConfig());
    EXPECT_FALSE(ExtSetting::fromJson(Json {{"cashBackgroudConfig", ""}}).cashBackgroudConfig);
    EXPECT_EQ(ExtSetting::fromJson(Json::parse(R"({"cashBackgroudConfig": {"shadow": 1}})")).cashBackgroudConfig,
              BackgroundConfig());
}

TEST(ExtSettingTest, CashColorAndImageWriters)
{
    ExtSetting setting;
    // Setting a colour creates the background when there is none. Clearing the last value removes
    // the whole object again, so no empty background is left to be written.
    setting.setCashColor(QColor::fromRgba(0xFF00FF00));
    EXPECT_EQ(setting.cashColor(), QColor::fromRgba(0xFF00FF00));
    setting.setCashColor(std::nullopt);
    EXPECT_FALSE(setting.cashBackgroudConfig);

    // With a shadow still set, clearing the colour must not take the object away, or the shadow
    // would be lost with it.
    setting.cashBackgroudConfig = BackgroundConfig {{}, {}, QColor::fromRgba(0xFF000000), true};
    setting.setCashColor(std::nullopt);
    ASSERT_TRUE(setting.cashBackgroudConfig);
    EXPECT_TRUE(*setting.cashBackgroudConfig->shadow);

    setting.cashBackgroudConfig.reset();
    setting.setCashImage(QStringLiteral("file:a.png"));
    EXPECT_EQ(setting.cashBackgroudConfig->bg, QStringLiteral("file:a.png"));
    setting.setCashImage(std::nullopt);
    EXPECT_FALSE(setting.cashBackgroudConfig);
}

TEST(ExtSettingTest, WrongKindsFailWithTypeError)
{
    // The desktop part throws here because it is an object; the same wrong value inside a stored
    // text would give the defaults instead.
    for (const char *text : {R"({"blur": "true"})", R"({"allBookColor": "red"})", R"({"currency": 1})",
                             R"({"pcSetting": {"fontScale": "1.2"}})", R"({"cashColor": 1.5})"})
        EXPECT_THROW(ExtSetting::fromJson(Json::parse(text)), TypeError) << text;
    // A stored null colour is a missing colour.
    EXPECT_FALSE(ExtSetting::fromJson(Json::parse(R"({"allBookColor": null})")).allBookColor);
}
