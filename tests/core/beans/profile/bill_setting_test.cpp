/*
 * Checks reading, writing, comparing and editing of the bill settings. fromJson accepts current
 * and older spellings side by side, whereas toJson writes one fixed form that fromJson must read
 * back. A setting read from an empty object is not the same as a freshly built one, so the tests
 * keep the two apart. Equality leaves out the type font size, which is why that value is checked
 * on its own wherever it matters.
 */
#include "core/beans/profile/bill_setting.h"

#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {
// The menus that reading yields when neither a list nor older switches are stored. There are 12 of
// them against 15 in a fresh setting, and their order matters because the lists are compared by
// position.
const QList<BillEditMenu> kOlderDefaultMenus = {
    BillEditMenu::fav,       BillEditMenu::time,    BillEditMenu::payer,   BillEditMenu::member,
    BillEditMenu::tag,       BillEditMenu::invoice, BillEditMenu::bnpl,    BillEditMenu::discount,
    BillEditMenu::shouxufei, BillEditMenu::more,    BillEditMenu::contact, BillEditMenu::merchant,
};
} // namespace

TEST(BillSettingTest, EmptyObjectDiffersFromFreshOnlyWhereTheDefaultsDo)
{
    // Stored settings without these keys keep the older behaviour, so the missing-key values of
    // lunar, recentUse and editMenu are not the ones a new object starts with. Making the two sets
    // agree would change what existing data means.
    const BillSetting read = BillSetting::fromJson(Json::object());
    const BillSetting fresh;
    EXPECT_FALSE(read.lunar);
    EXPECT_TRUE(read.recentUse);
    EXPECT_EQ(read.editMenu, kOlderDefaultMenus);
    EXPECT_EQ(read.amountGroupStyle, AmountGroupStyle::thousand);
    EXPECT_EQ(fresh.editMenu.size(), 15);
    EXPECT_FALSE(fresh.hasMenu(BillEditMenu::picture));

    // Copying just these three fields must make the objects equal, which proves that no other
    // compared field differs. A difference in typeFontSize would not show here.
    BillSetting aligned = read;
    aligned.lunar = fresh.lunar;
    aligned.recentUse = fresh.recentUse;
    aligned.editMenu = fresh.editMenu;
    EXPECT_EQ(aligned, fresh);
}

TEST(BillSettingTest, WritesEveryKeyInOrderAndReadsItBack)
{
    BillSetting setting;
    setting.amountGroupStyle = AmountGroupStyle::tenThousand;
    setting.calendarFormat = CalendarFormat::week;
    setting.typeFontSize = 15.5;
    // The top bit is set, so the number needs an unsigned 32-bit range when it is written and
    // read.
    setting.menuColor = QColor::fromRgba(0x80112233);
    setting.editMenu = {BillEditMenu::tag, BillEditMenu::picture};
    const Json json = setting.toJson();
    std::vector<std::string> keys;
    for (const auto &item : json.items())
        keys.push_back(item.key());
    // The keys are compared in writing order, and the odd spelling of "twoDeciaml" is part of the
    // stored format: correcting it would make existing values unreadable. "menuColor" is in the
    // list only because it was set above.
    const std::vector<std::string> expected = {"calc",
                                               "vibrate",
                                               "dialpad",
                                               "amountGroupStyle",
                                               "twoDeciaml",
                                               "billTime",
                                               "newline",
                                               "historyRemark",
                                               "calendarStartDay",
                                               "showHotmap",
                                               "billStyle",
                                               "recentUse",
                                               "lunar",
                                               "showFullTypename",
                                               "iconSize",
                                               "calendarFormat",
                                               "menuMultiLine",
                                               "menuButtonHeight",
                                               "typeChooseStyle",
                                               "billWeek",
                                               "aiChatStyle",
                                               "aiSuggest",
                                               "typeFontSize",
                                               "aiAvatar",
                                               "hotmap",
                                               "followStartDay",
                                               "menuColor",
                                               "editMenu"};
    EXPECT_EQ(keys, expected);
    // The enums are stored in different ways: this one as a number, the calendar format as a
    // prefixed name and the edit menus as bare names.
    EXPECT_EQ(json["amountGroupStyle"], 2);
    EXPECT_EQ(json["calendarFormat"], "CalendarFormat.week");
    EXPECT_EQ(json["menuColor"], 0x80112233u);
    EXPECT_EQ(json["editMenu"], Json::parse(R"(["tag","picture"])"));
    EXPECT_EQ(BillSetting().toJson()["typeFontSize"].dump(), "14.0");

    const BillSetting back = BillSetting::fromJson(json);
    EXPECT_EQ(back, setting);
    // The comparison above would pass even if the font size were lost, so it needs a check of its
    // own.
    EXPECT_EQ(back.typeFontSize, 15.5);
    EXPECT_FALSE(BillSetting().toJson().contains("menuColor"));
}

TEST(BillSettingTest, OlderAndCurrentForms)
{
    // The style may be a number, a prefixed name or a bare name. When it matches nothing, as with
    // 3 or "huge", "thousandth" decides: false gives none, null or a missing key gives thousand.
    // Unknown menu names are dropped, and an empty list stays empty. Where "editMenu" is no list,
    // the older switches shape the default list: "tag": false takes tag out, "book": true puts
    // book between time and payer, and the null changes nothing, so 12 entries remain.
    const struct
    {
        const char *json;
        AmountGroupStyle style;
        QList<BillEditMenu> menus;
    } cases[] = {
        {R"({"amountGroupStyle": 2})", AmountGroupStyle::tenThousand, kOlderDefaultMenus},
        {R"({"amountGroupStyle": "AmountGroupStyle.none"})", AmountGroupStyle::none, kOlderDefaultMenus},
        {R"({"amountGroupStyle": "none"})", AmountGroupStyle::none, kOlderDefaultMenus},
        {R"({"amountGroupStyle": 3})", AmountGroupStyle::thousand, kOlderDefaultMenus},
        {R"({"amountGroupStyle": 3, "thousandth": false})", AmountGroupStyle::none, kOlderDefaultMenus},
        {R"({"amountGroupStyle": "huge", "thousandth": null})", AmountGroupStyle::thousand, kOlderDefaultMenus},
        {R"({"editMenu": ["time", "none", "picture", "rocket"]})",
         AmountGroupStyle::thousand,
         {BillEditMenu::time, BillEditMenu::picture}},
        {R"({"editMenu": []})", AmountGroupStyle::thousand, {}},
        {R"({"editMenu": "fav", "tag": false, "book": true, "baoxiao": null})",
         AmountGroupStyle::thousand,
         {BillEditMenu::fav, BillEditMenu::time, BillEditMenu::book, BillEditMenu::payer, BillEditMenu::member,
          BillEditMenu::invoice, BillEditMenu::bnpl, BillEditMenu::discount, BillEditMenu::shouxufei,
          BillEditMenu::more, BillEditMenu::contact, BillEditMenu::merchant}},
    };
    for (const auto &c : cases) {
        const BillSetting setting = BillSetting::fromJson(Json::parse(c.json));
        EXPECT_EQ(setting.amountGroupStyle, c.style) << c.json;
        EXPECT_EQ(setting.editMenu, c.menus) << c.json;
    }
    // Unlike the amount style, the calendar format needs its prefix; the bare "week" is not
    // recognised and gives month.
    EXPECT_EQ(BillSetting::fromJson(Json::parse(R"({"calendarFormat": "week"})")).calendarFormat,
              CalendarFormat::month);
    EXPECT_EQ(BillSetting::fromJson(Json::parse(R"({"calendarFormat": "CalendarFormat.twoWeeks"})")).calendarFormat,
              CalendarFormat::twoWeeks);
    EXPECT_EQ(BillSetting::fromJson(Json::parse(R"({"typeFontSize": 16})")).typeFontSize, 16.0);
    // A stored null is the same as a missing key.
    EXPECT_EQ(BillSetting::fromJson(Json::parse(R"({"calc": null, "iconSize": null, "menuColor": null})")),
              BillSetting::fromJson(Json::object()));
}

TEST(BillSettingTest, WrongKindsFailWithTypeError)
{
    // Nothing is converted here: 24.5 is not cut to 24 for the icon size, and 1 does not pass for
    // true. A colour given as text also throws, where AppSetting would fall back to its default.
    const char *texts[] = {
        R"({"calc": "true"})",  R"({"iconSize": "24"})", R"({"iconSize": 24.5})",     R"({"menuColor": "red"})",
        R"({"thousandth": 1})", R"({"tag": "yes"})",     R"({"typeFontSize": "14"})",
    };
    for (const char *text : texts)
        EXPECT_THROW(BillSetting::fromJson(Json::parse(text)), TypeError) << text;
    // Older switches are not read when the list is there.
    EXPECT_NO_THROW(BillSetting::fromJson(Json::parse(R"({"editMenu": [], "tag": "yes"})")));
}

TEST(BillSettingTest, EqualityIgnoresTypeFontSizeButNotMenuOrder)
{
    // A change of the font size alone cannot be seen with ==, so code that must notice it has to
    // compare typeFontSize itself.
    BillSetting a;
    BillSetting b;
    b.typeFontSize = 18.0;
    EXPECT_EQ(a, b);
    b.editMenu.swapItemsAt(0, 1);
    EXPECT_NE(a, b);
}

TEST(BillSettingTest, AddAndRemoveEditMenus)
{
    BillSetting setting;
    // Taking the tag out first makes sure the next call really appends it. The second add must
    // then change nothing, since an entry may stand in the list only once.
    setting.removeEditMenu(BillEditMenu::tag);
    setting.addEditMenu(BillEditMenu::tag);
    setting.addEditMenu(BillEditMenu::tag);
    EXPECT_EQ(setting.editMenu.count(BillEditMenu::tag), 1);
    EXPECT_EQ(setting.editMenu.last(), BillEditMenu::tag);
    // The list is kept for comparison because picture is not among the fresh menus, and removing a
    // missing entry must leave content and order alone.
    const QList<BillEditMenu> before = setting.editMenu;
    setting.removeEditMenu(BillEditMenu::picture);
    EXPECT_EQ(setting.editMenu, before);
}

TEST(BillSettingTest, EnumTextsAndEntryInfo)
{
    EXPECT_EQ(iconStyleText(IconStyle::threeD), QStringLiteral("IconStyle.3d"));
    EXPECT_EQ(iconStyleTitle(IconStyle::threeD), QStringLiteral("3D"));
    // A C++ name cannot begin with a digit, so the enum says threeD while the stored text is "3d".
    // The enum's own spelling is not accepted when reading and gives lineal.
    EXPECT_EQ(iconStyleFromStoredName(Json("3d")), IconStyle::threeD);
    EXPECT_EQ(iconStyleFromStoredName(Json("threeD")), IconStyle::lineal);
    EXPECT_TRUE(billEditMenuInfo(BillEditMenu::none).isEmpty());
    const auto more = billEditMenuInfo(BillEditMenu::more);
    EXPECT_EQ(more.value(QStringLiteral("name")), QStringLiteral("不计入"));
    // An entry without a description lacks the key altogether, so a reader has to allow for that.
    EXPECT_FALSE(more.contains(QStringLiteral("desc")));
    EXPECT_EQ(billEditMenuInfo(BillEditMenu::invoice).value(QStringLiteral("desc")),
              QStringLiteral("关联已有发票或新建发票"));
    EXPECT_EQ(BillSetting::billStyleTitles().size(), 5);
    EXPECT_EQ(BillSetting::typeChooseStyleTitles().at(2), QStringLiteral("瀑布流"));
}
