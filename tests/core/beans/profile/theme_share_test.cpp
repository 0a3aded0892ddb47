/*
 * Writes app and bill settings into a flat theme map with "app." and "bill." keys and merges such
 * maps into other settings. toThemeShareJson makes the map; the merge methods apply it, and their
 * second argument decides whether missing keys are reset or left alone. Two helpers supply changed
 * settings, including members that must stay with their owner. The tests mostly compare whole
 * objects, so a member that moves by mistake shows up as a difference.
 */
#include "core/beans/profile/app_setting.h"
#include "core/beans/profile/bill_setting.h"

#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {
// Gives the travelling members and the ones that stay behind distinct values. A member added to
// AppSetting belongs in one of the two groups, or the tests below won't notice how it is shared.
AppSetting changedAppSetting()
{
    AppSetting setting;
    setting.pages = {AppPage::home, AppPage::cash};
    setting.floatAdd = false;
    setting.appBarColor = setting.bottomBarColor = setting.incomeColorInDark = true;
    setting.appBarBrightness = Brightness::light;
    // The tint is a special case: it is written into the shared map, but a merge does not take it
    // over.
    setting.tintColor = QColor::fromRgba(0xFF0000FF);
    setting.incomeColor = QColor::fromRgba(0xFF00FF00);
    setting.payoutColor = QColor::fromRgba(0xFFFF0000);
    setting.fontScale = 1.5;
    setting.numFont = false;
    setting.themeMode = ThemeMode::dark;
    setting.audio = QStringLiteral("coin");
    setting.palette = 4;
    // Never travel.
    setting.menus = QList<AppMenu> {AppMenu::help};
    setting.language = QStringLiteral("en_US");
    setting.mainAction = MainAction::ai;
    setting.longAction = MainAction::text;
    setting.useAiParse = true;
    return setting;
}

BillSetting changedBillSetting()
{
    BillSetting setting;
    setting.calc = setting.vibrate = setting.twoDeciaml = setting.billTime = setting.lunar = false;
    // This is also what a new BillSetting holds. It is still written to a theme, because the share
    // format takes true as the default.
    setting.recentUse = false;
    setting.showFullTypename = false;
    setting.newline = setting.menuMultiLine = true;
    setting.dialpad = 2;
    setting.amountGroupStyle = AmountGroupStyle::tenThousand;
    setting.calendarStartDay = 1;
    setting.showHotmap = 3;
    setting.hotmap = 0;
    setting.calendarFormat = CalendarFormat::twoWeeks;
    setting.billStyle = 4;
    setting.typeChooseStyle = 2;
    setting.iconSize = 32;
    setting.menuButtonHeight = 30;
    // Never travel.
    setting.historyRemark = false;
    setting.billWeek = setting.followStartDay = true;
    setting.editMenu = {BillEditMenu::tag};
    setting.menuColor = QColor::fromRgba(0xFF123456);
    setting.aiChatStyle = 1;
    setting.aiSuggest = setting.aiAvatar = false;
    return setting;
}
} // namespace

TEST(ThemeShareTest, DefaultsWriteNothingButTheTwoOddDefaults)
{
    EXPECT_EQ(AppSetting::fromJson(Json::object()).toThemeShareJson(), Json::object());
    // A new BillSetting has recentUse off while a theme assumes it on, so the value has to be
    // written or the receiver would get the wrong one.
    EXPECT_EQ(BillSetting().toThemeShareJson().dump(), R"({"bill.recentUse":false})");
    // Settings read from an empty object differ from constructed ones: lunar is off and recentUse
    // is on, so here lunar is the member that has to be written.
    EXPECT_EQ(BillSetting::fromJson(Json::object()).toThemeShareJson().dump(), R"({"bill.lunar":false})");

    AppSetting pages;
    pages.pages = {AppPage::home, AppPage::cash};
    pages.themeMode = ThemeMode::light;
    // Pages and theme mode travel as bare names, while brightness and calendar format carry their
    // type as a prefix, as in "Brightness.light". The reader depends on this difference.
    EXPECT_EQ(pages.toThemeShareJson().dump(), R"({"app.pages":["home","cash"],"app.themeMode":"light"})");
}

TEST(ThemeShareTest, SharedSettingsCarryOverToAnotherUser)
{
    const AppSetting appSource = changedAppSetting();
    const BillSetting billSource = changedBillSetting();
    const Json shared = appSource.toThemeShareJson();
    // Colours travel as unsigned ARGB numbers: alpha FF, red 00, green 00 and blue FF make
    // 4278190335.
    EXPECT_EQ(shared["app.tintColor"], 0xFF0000FFu);
    EXPECT_EQ(shared["app.appBarBrightness"], "Brightness.light");
    EXPECT_EQ(billSource.toThemeShareJson()["bill.calendarFormat"], "CalendarFormat.twoWeeks");

    AppSetting app;
    app.megreWithThemeShare(shared, false);
    AppSetting expectedApp = appSource;
    // The receiver keeps its own tint although the map holds the sender's. The lines after this
    // put back the members that are not shared.
    expectedApp.tintColor = AppSetting().tintColor;
    expectedApp.menus.reset();
    expectedApp.language.reset();
    expectedApp.mainAction = MainAction::normal;
    expectedApp.longAction.reset();
    expectedApp.useAiParse = false;
    EXPECT_EQ(app, expectedApp);

    BillSetting bill;
    bill.megreWithThemeShareJson(billSource.toThemeShareJson(), false);
    BillSetting expectedBill = BillSetting();
    // Begins with the sender's settings and returns the unshared members to their defaults, which
    // gives what a new receiver should hold after the merge.
    const BillSetting travelled = [&] {
        BillSetting b = billSource;
        b.historyRemark = expectedBill.historyRemark;
        b.billWeek = expectedBill.billWeek;
        b.followStartDay = expectedBill.followStartDay;
        b.editMenu = expectedBill.editMenu;
        b.menuColor = expectedBill.menuColor;
        b.aiChatStyle = expectedBill.aiChatStyle;
        b.aiSuggest = expectedBill.aiSuggest;
        b.aiAvatar = expectedBill.aiAvatar;
        return b;
    }();
    EXPECT_EQ(bill, travelled);
}

TEST(ThemeShareTest, ResetSwitchDecidesMissingKeys)
{
    AppSetting app = changedAppSetting();
    // With the switch off, a missing key means no change, so an empty theme leaves the settings
    // exactly as they were.
    app.megreWithThemeShare(Json::object(), false);
    EXPECT_EQ(app, changedAppSetting());
    BillSetting bill = changedBillSetting();
    bill.megreWithThemeShareJson(Json::object(), false);
    EXPECT_EQ(bill, changedBillSetting());

    app.megreWithThemeShare(Json::object(), true);
    AppSetting expectedApp;
    // Copied from the merged object, so the comparison of the whole can't judge the tint. The
    // check against the literal colour further down does that.
    expectedApp.tintColor = app.tintColor;
    expectedApp.menus = QList<AppMenu> {AppMenu::help};
    expectedApp.language = QStringLiteral("en_US");
    expectedApp.mainAction = MainAction::ai;
    expectedApp.longAction = MainAction::text;
    expectedApp.useAiParse = true;
    EXPECT_EQ(app, expectedApp);
    EXPECT_EQ(app.tintColor, QColor::fromRgba(0xFF0000FF));

    bill.megreWithThemeShareJson(Json::object(), true);
    BillSetting expectedBill;
    expectedBill.lunar = true;
    // A reset goes to the defaults of the share format, not to those of a new BillSetting, which
    // has recentUse off.
    expectedBill.recentUse = true;
    expectedBill.historyRemark = false;
    expectedBill.billWeek = expectedBill.followStartDay = true;
    expectedBill.editMenu = {BillEditMenu::tag};
    expectedBill.menuColor = QColor::fromRgba(0xFF123456);
    expectedBill.aiChatStyle = 1;
    expectedBill.aiSuggest = expectedBill.aiAvatar = false;
    EXPECT_EQ(bill, expectedBill);
}

TEST(ThemeShareTest, EnumerationsAndTheOlderThousandsFlag)
{
    // An unknown style such as 7 raises no error: tenThousand becomes thousand, but none stays
    // none. The older flag maps true to thousand and false to none. A key that is missing
    // altogether matters only when reset is on.
    const struct
    {
        const char *theme;
        AmountGroupStyle current;
        bool reset;
        AmountGroupStyle expected;
    } styles[] = {
        {R"({"bill.amountGroupStyle": 7})", AmountGroupStyle::tenThousand, false, AmountGroupStyle::thousand},
        {R"({"bill.amountGroupStyle": 7})", AmountGroupStyle::none, false, AmountGroupStyle::none},
        {R"({"bill.amountGroupStyle": 0})", AmountGroupStyle::thousand, false, AmountGroupStyle::none},
        {R"({"bill.thousandth": false})", AmountGroupStyle::thousand, false, AmountGroupStyle::none},
        {R"({"bill.thousandth": true})", AmountGroupStyle::none, false, AmountGroupStyle::thousand},
        {R"({})", AmountGroupStyle::none, true, AmountGroupStyle::thousand},
        {R"({})", AmountGroupStyle::none, false, AmountGroupStyle::none},
    };
    for (const auto &c : styles) {
        // A new object for each row, so that the style before the merge is exactly the one the row
        // names.
        BillSetting bill;
        bill.amountGroupStyle = c.current;
        bill.megreWithThemeShareJson(Json::parse(c.theme), c.reset);
        EXPECT_EQ(bill.amountGroupStyle, c.expected) << c.theme;
    }

    BillSetting bill;
    bill.megreWithThemeShareJson(Json::parse(R"({"bill.calendarFormat": "CalendarFormat.week"})"), false);
    EXPECT_EQ(bill.calendarFormat, CalendarFormat::week);
    // Without its prefix the name is not recognised, and the format goes to month instead of
    // staying at week.
    bill.megreWithThemeShareJson(Json::parse(R"({"bill.calendarFormat": "week"})"), false);
    EXPECT_EQ(bill.calendarFormat, CalendarFormat::month);

    AppSetting app;
    app.themeMode = ThemeMode::dark;
    // A number is treated like a missing key for the theme mode: dark stays without reset, and the
    // same map with reset gives system.
    app.megreWithThemeShare(Json::parse(R"({"app.themeMode": 2})"), false);
    EXPECT_EQ(app.themeMode, ThemeMode::dark);
    app.megreWithThemeShare(Json::parse(R"({"app.themeMode": 2})"), true);
    EXPECT_EQ(app.themeMode, ThemeMode::system);
    app.megreWithThemeShare(Json::parse(R"({"app.themeMode": "neon", "app.appBarBrightness": "light",
                                             "app.pages": ["gold", "none"], "app.audio": null})"),
                            false);
    EXPECT_EQ(app.themeMode, ThemeMode::system);
    // The bare "light" lacks the "Brightness." prefix, so it is not read as light.
    EXPECT_EQ(app.appBarBrightness, Brightness::dark);
    EXPECT_EQ(app.pages, QList<AppPage> {AppPage::gold});
    // Null is a valid value for audio and clears it, whereas a null numFont is refused with a
    // TypeError.
    EXPECT_FALSE(app.audio);
}

TEST(ThemeShareTest, WrongKindStopsTheMergeAtThatKey)
{
    BillSetting bill;
    EXPECT_THROW(bill.megreWithThemeShareJson(
                     Json::parse(R"({"bill.calc": false, "bill.iconSize": "big", "bill.menuMultiLine": true})"), false),
                 TypeError);
    // The merge is not all or nothing. calc was applied before iconSize failed and keeps its new
    // value, while menuMultiLine was not reached. A caller that needs the old settings after an
    // error has to merge into a copy.
    EXPECT_FALSE(bill.calc);
    EXPECT_FALSE(bill.menuMultiLine);

    AppSetting app;
    EXPECT_THROW(app.megreWithThemeShare(Json::parse(R"({"app.floatAdd": false, "app.numFont": null})"), false),
                 TypeError);
    EXPECT_FALSE(app.floatAdd);
    // Text is not converted to a number, even when it looks like one.
    EXPECT_THROW(app.megreWithThemeShare(Json::parse(R"({"app.fontScale": "2"})"), false), TypeError);
}
