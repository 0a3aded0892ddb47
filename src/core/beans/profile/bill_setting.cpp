/*
 * Turns the bill settings into JSON and back, and carries part of them in shared themes under
 * "bill." keys. Reading accepts older stored forms and resolves them to the current fields, while
 * writing emits the current form alone, so a record is converted once it has been read and saved.
 * Enum values travel as names through the constexpr tables, apart from the grouping style, which
 * is written as an index. Theme export and theme merge rely on one set of baseline values: export
 * leaves out a value equal to its baseline, and a merge with reset puts that baseline back.
 */
#include "core/beans/profile/bill_setting.h"

#include "core/beans/profile/theme_share.h"
#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace {
using Json = nlohmann::ordered_json;
using namespace json_fields;

// The names stand in the order of BillEditMenu, and defaultEditMenus() casts a position in this
// table straight to an enum value. A new entry therefore goes to the same place in both; "cash" at
// position 4 is BillEditMenu::cash. The texts are also the stored form, so renaming one makes
// existing records lose that entry.
constexpr std::array<std::string_view, 17> kEditMenuNames = {
    "none",    "fav",     "time", "book",     "cash",      "picture", "payer",   "member",   "tag",
    "baoxiao", "invoice", "bnpl", "discount", "shouxufei", "more",    "contact", "merchant",
};
constexpr std::array<std::string_view, 3> kGroupStyleNames = {"none", "thousand", "tenThousand"};
// Position 3 is IconStyle::threeD, whose stored name "3d" could not be a C++ identifier.
constexpr std::array<std::string_view, 5> kIconStyleNames = {"lineal", "flat", "outline", "3d", "filled"};
constexpr std::array<std::string_view, 3> kCalendarFormatTexts
    = {"CalendarFormat.month", "CalendarFormat.twoWeeks", "CalendarFormat.week"};

// Passes the length explicitly because a string_view need not end in a null character.
QString viewText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QList<BillEditMenu> readEditMenus(const Json &list)
{
    // Keeps the stored order, which is the order of the entries in the list. Unknown names and
    // "none" are skipped rather than rejected, so one unfamiliar entry does not cost the others:
    // ["time", "none", "xyz", "tag"] gives time and tag.
    QList<BillEditMenu> menus;
    for (const Json &name : list) {
        const auto menu = enumByName<BillEditMenu>(kEditMenuNames, name);
        if (menu && *menu != BillEditMenu::none)
            menus.append(*menu);
    }
    return menus;
}

// Older records kept one switch per optional entry instead of a list.
QList<BillEditMenu> readOlderEditMenus(const Json &json)
{
    // Starts from a copy of the full default list and takes entries away; the shared static list
    // is untouched because QList detaches on the first change. Entries without a switch stay in.
    // With no switches stored at all, baoxiao, book and cash go by their fallbacks, leaving 12 of
    // the 15 defaults.
    QList<BillEditMenu> menus = BillSetting::defaultEditMenus();
    const struct
    {
        const char *key;
        BillEditMenu menu;
        bool fallback;
    } switches[] = {
        {"tag", BillEditMenu::tag, true},       {"baoxiao", BillEditMenu::baoxiao, false},
        {"book", BillEditMenu::book, false},    {"cash", BillEditMenu::cash, false},
        {"member", BillEditMenu::member, true},
    };
    for (const auto &entry : switches) {
        if (!boolOr(json, entry.key, entry.fallback))
            menus.removeAll(entry.menu);
    }
    return menus;
}

// A value that names no format, such as the null passed for a missing key, gives month. The theme
// merge uses this to reset the field.
CalendarFormat calendarFormatFrom(const Json &value)
{
    return enumByName<CalendarFormat>(kCalendarFormatTexts, value).value_or(CalendarFormat::month);
}

// Narrows the wider integer that asInt() yields to the int the fields hold.
int intValue(const Json &value, std::string_view key)
{
    return int(asInt(value, key));
}
} // namespace

AmountGroupStyle amountGroupStyleFromJson(const Json &value, bool thousandth)
{
    // An index outside 0-2 must not be cast to the enum, so it falls through to the flag at the
    // end. For example 2 gives tenThousand, while 5 gives thousand or none depending on
    // `thousandth`.
    if (value.is_number_integer()) {
        const qint64 index = asInt(value, "amountGroupStyle");
        if (index >= 0 && index <= 2)
            return AmountGroupStyle(index);
    } else if (value.is_string()) {
        // Both spellings meet here: "AmountGroupStyle.tenThousand" loses its prefix and
        // "tenThousand" is unchanged. The name is wrapped in Json again because enumByName() takes
        // a JSON value.
        const QString name = toQString(value).remove(QStringLiteral("AmountGroupStyle."));
        if (const auto style = enumByName<AmountGroupStyle>(kGroupStyleNames, Json(name.toStdString())))
            return *style;
    }
    return thousandth ? AmountGroupStyle::thousand : AmountGroupStyle::none;
}

QString amountGroupStyleTitle(AmountGroupStyle style)
{
    switch (style) {
    case AmountGroupStyle::none:
        return QStringLiteral("不显示");
    case AmountGroupStyle::thousand:
        return QStringLiteral("千分位");
    case AmountGroupStyle::tenThousand:
        return QStringLiteral("万分位");
    }
    // Reached just for a value outside the enumerators; the switch has no default label, so
    // compilers that check enum switches can point out a newly added style.
    return QString();
}

QString iconStyleText(IconStyle style)
{
    return QStringLiteral("IconStyle.") + iconStyleStoredName(style);
}

QString iconStyleStoredName(IconStyle style)
{
    return viewText(enumName(kIconStyleNames, style));
}

IconStyle iconStyleFromStoredName(const Json &value)
{
    return enumByName<IconStyle>(kIconStyleNames, value).value_or(IconStyle::lineal);
}

QString iconStyleTitle(IconStyle style)
{
    // Indexed by the enum value, so the titles must stay in the order of IconStyle and grow with
    // it; at() requires an index within the list.
    static const QStringList titles = {QStringLiteral("手绘"), QStringLiteral("精美"), QStringLiteral("线性"),
                                       QStringLiteral("3D"), QStringLiteral("面性")};
    return titles.at(int(style));
}

QMap<QString, QString> billEditMenuInfo(BillEditMenu menu)
{
    // Adds "desc" just when a description is given, so callers can test for the key instead of
    // comparing with an empty text.
    const auto info = [](const char *name, const char *desc = nullptr) {
        QMap<QString, QString> map {{QStringLiteral("name"), QString::fromUtf8(name)}};
        if (desc)
            map.insert(QStringLiteral("desc"), QString::fromUtf8(desc));
        return map;
    };
    switch (menu) {
    case BillEditMenu::none:
        return {};
    case BillEditMenu::fav:
        return info("记账模板");
    case BillEditMenu::time:
        return info("时间");
    case BillEditMenu::book:
        return info("账本");
    case BillEditMenu::cash:
        return info("账户");
    case BillEditMenu::picture:
        return info("图片", "开启后图片功能将显示在选项区，不会固定在右侧显示");
    case BillEditMenu::payer:
        return info("付款人", "在AA账本中为必选属性，结算时使用");
    case BillEditMenu::member:
        return info("成员", "在AA账本中可以标记账单是谁消费的（或多成员均摊）");
    case BillEditMenu::tag:
        return info("标签");
    case BillEditMenu::baoxiao:
        return info("报销");
    case BillEditMenu::invoice:
        return info("发票", "关联已有发票或新建发票");
    case BillEditMenu::bnpl:
        return info("先用后付", "下单时先记账，实际支付后再设置扣款账户");
    case BillEditMenu::discount:
        return info("优惠");
    case BillEditMenu::shouxufei:
        return info("手续费");
    case BillEditMenu::more:
        return info("不计入");
    case BillEditMenu::contact:
        return info("联系人", "成员可用于家庭，联系人可用于人情往来");
    case BillEditMenu::merchant:
        return info("商家");
    }
    return {};
}

const QList<BillEditMenu> &BillSetting::defaultEditMenus()
{
    // Built on first use, so a BillSetting constructed during static initialization can already
    // take its editMenu from here. Callers get a reference to the one shared list.
    static const QList<BillEditMenu> menus = [] {
        QList<BillEditMenu> all;
        for (std::size_t i = 0; i < kEditMenuNames.size(); ++i) {
            const auto menu = BillEditMenu(i);
            // picture is left out of the defaults: as its description in billEditMenuInfo() says,
            // switching it on moves it into the option area instead of its fixed place on the
            // right.
            if (menu != BillEditMenu::none && menu != BillEditMenu::picture)
                all.append(menu);
        }
        return all;
    }();
    return menus;
}

const QStringList &BillSetting::billStyleTitles()
{
    static const QStringList titles = {QStringLiteral("默认"), QStringLiteral("极简"), QStringLiteral("简约"),
                                       QStringLiteral("备注优先"), QStringLiteral("时间轴")};
    return titles;
}

const QStringList &BillSetting::typeChooseStyleTitles()
{
    static const QStringList titles = {QStringLiteral("弹窗"), QStringLiteral("内嵌"), QStringLiteral("瀑布流")};
    return titles;
}

BillSetting BillSetting::fromJson(const Json &json)
{
    // Comes first because value() on a JSON value that is not an object throws the library's own
    // exception instead of the TypeError callers expect.
    requireObject(json, "\"bill_setting\"");
    BillSetting setting;
    setting.calendarFormat = calendarFormatFrom(json.value("calendarFormat", Json()));
    const auto editMenu = json.find("editMenu");
    // An array is taken as it stands, so an empty one means that the user has no entries. A
    // missing key or another kind of value leads to the older switches, which start from the
    // defaults.
    setting.editMenu
        = editMenu != json.end() && editMenu->is_array() ? readEditMenus(*editMenu) : readOlderEditMenus(json);
    setting.menuColor = optionalColor(json, "menuColor");
    // The older "thousandth" flag counts when "amountGroupStyle" gives no usable style. Neither
    // key present gives thousand, "thousandth" false alone gives none, and "amountGroupStyle" 2
    // gives tenThousand whatever the flag says.
    setting.amountGroupStyle
        = amountGroupStyleFromJson(json.value("amountGroupStyle", Json()), boolOr(json, "thousandth", true));

    // These fallbacks apply to keys missing from an existing record and are separate from the
    // member initializers in the header. Changing a default in one place does not change the
    // other: a missing "lunar" reads as false, though a default-constructed record has true.
    setting.dialpad = int(intOr(json, "dialpad", 1));
    setting.calc = boolOr(json, "calc", true);
    setting.vibrate = boolOr(json, "vibrate", true);
    setting.twoDeciaml = boolOr(json, "twoDeciaml", true);
    setting.billTime = boolOr(json, "billTime", true);
    setting.newline = boolOr(json, "newline", false);
    setting.historyRemark = boolOr(json, "historyRemark", true);
    setting.calendarStartDay = int(intOr(json, "calendarStartDay", 7));
    setting.hotmap = int(intOr(json, "hotmap", 1));
    setting.showHotmap = int(intOr(json, "showHotmap", 0));
    setting.followStartDay = boolOr(json, "followStartDay", false);
    setting.lunar = boolOr(json, "lunar", false);
    setting.billStyle = int(intOr(json, "billStyle", 0));
    setting.recentUse = boolOr(json, "recentUse", true);
    setting.typeFontSize = numberOr(json, "typeFontSize", 14.0);
    setting.showFullTypename = boolOr(json, "showFullTypename", true);
    setting.typeChooseStyle = int(intOr(json, "typeChooseStyle", 0));
    setting.iconSize = int(intOr(json, "iconSize", 24));
    setting.billWeek = boolOr(json, "billWeek", false);
    setting.menuMultiLine = boolOr(json, "menuMultiLine", false);
    setting.menuButtonHeight = int(intOr(json, "menuButtonHeight", 26));
    setting.aiChatStyle = int(intOr(json, "aiChatStyle", 0));
    setting.aiSuggest = boolOr(json, "aiSuggest", true);
    setting.aiAvatar = boolOr(json, "aiAvatar", true);
    return setting;
}

Json BillSetting::toJson() const
{
    Json json = Json::object();
    json["calc"] = calc;
    json["vibrate"] = vibrate;
    json["dialpad"] = dialpad;
    // Written as an index, which amountGroupStyleFromJson() reads back through its integer branch;
    // reordering the enum would change the meaning of stored records.
    json["amountGroupStyle"] = int(amountGroupStyle);
    json["twoDeciaml"] = twoDeciaml;
    json["billTime"] = billTime;
    json["newline"] = newline;
    json["historyRemark"] = historyRemark;
    json["calendarStartDay"] = calendarStartDay;
    json["showHotmap"] = showHotmap;
    json["billStyle"] = billStyle;
    json["recentUse"] = recentUse;
    json["lunar"] = lunar;
    json["showFullTypename"] = showFullTypename;
    json["iconSize"] = iconSize;
    json["calendarFormat"] = std::string(enumName(kCalendarFormatTexts, calendarFormat));
    json["menuMultiLine"] = menuMultiLine;
    json["menuButtonHeight"] = menuButtonHeight;
    json["typeChooseStyle"] = typeChooseStyle;
    json["billWeek"] = billWeek;
    json["aiChatStyle"] = aiChatStyle;
    json["aiSuggest"] = aiSuggest;
    json["typeFontSize"] = typeFontSize;
    json["aiAvatar"] = aiAvatar;
    json["hotmap"] = hotmap;
    json["followStartDay"] = followStartDay;
    // An absent colour leaves the key out instead of writing null.
    if (menuColor)
        json["menuColor"] = argbJson(*menuColor);
    // The array is written even when it is empty. Without it, the next fromJson() would fall back
    // to the older switches and bring removed entries back.
    Json menus = Json::array();
    for (const BillEditMenu menu : editMenu)
        menus.push_back(std::string(enumName(kEditMenuNames, menu)));
    json["editMenu"] = std::move(menus);
    return json;
}

bool BillSetting::hasMenu(BillEditMenu menu) const
{
    return editMenu.contains(menu);
}

void BillSetting::addEditMenu(BillEditMenu menu)
{
    // Keeps the entry from being added twice; a new one goes to the end, so existing entries hold
    // their position.
    if (!editMenu.contains(menu))
        editMenu.append(menu);
}

void BillSetting::removeEditMenu(BillEditMenu menu)
{
    // Does nothing when the entry is not in the list.
    editMenu.removeOne(menu);
}

Json BillSetting::toThemeShareJson() const
{
    // Each value compared below must equal the reset value of the same key in
    // megreWithThemeShareJson(), since an omitted key tells the receiver to use that value. An
    // iconSize of 24 writes nothing and comes back as 24 on reset, while 30 is written as
    // "bill.iconSize": 30. Fields such as editMenu, menuColor, historyRemark and the ai ones are
    // not part of a theme.
    Json json = Json::object();
    if (!calc)
        json["bill.calc"] = false;
    if (!vibrate)
        json["bill.vibrate"] = false;
    if (dialpad != 1)
        json["bill.dialpad"] = dialpad;
    if (amountGroupStyle != AmountGroupStyle::thousand)
        json["bill.amountGroupStyle"] = int(amountGroupStyle);
    if (!twoDeciaml)
        json["bill.twoDeciaml"] = false;
    if (!billTime)
        json["bill.billTime"] = false;
    if (newline)
        json["bill.newline"] = true;
    if (calendarStartDay != 7)
        json["bill.calendarStartDay"] = calendarStartDay;
    if (showHotmap != 0)
        json["bill.showHotmap"] = showHotmap;
    if (hotmap != 1)
        json["bill.hotmap"] = hotmap;
    if (!lunar)
        json["bill.lunar"] = false;
    if (calendarFormat != CalendarFormat::month)
        json["bill.calendarFormat"] = std::string(enumName(kCalendarFormatTexts, calendarFormat));
    if (billStyle != 0)
        json["bill.billStyle"] = billStyle;
    if (typeChooseStyle != 0)
        json["bill.typeChooseStyle"] = typeChooseStyle;
    // The theme baseline is true while a default-constructed record holds false, so a fresh record
    // does write this key.
    if (!recentUse)
        json["bill.recentUse"] = false;
    if (!showFullTypename)
        json["bill.showFullTypename"] = false;
    if (iconSize != 24)
        json["bill.iconSize"] = iconSize;
    if (menuMultiLine)
        json["bill.menuMultiLine"] = true;
    if (menuButtonHeight != 26)
        json["bill.menuButtonHeight"] = menuButtonHeight;
    return json;
}

void BillSetting::megreWithThemeShareJson(const Json &settings, bool reset)
{
    // Both helpers write straight into the referenced member, so a TypeError partway through
    // leaves the fields already handled changed. Callers that need all or nothing should merge
    // into a copy.
    const auto boolKey = [&](const char *key, bool resetValue, bool &field) {
        setThemeParameter(settings, key, reset, resetValue, [&](const Json &v) { field = asBool(v, key); });
    };
    const auto intKey = [&](const char *key, int resetValue, int &field) {
        setThemeParameter(settings, key, reset, resetValue, [&](const Json &v) { field = intValue(v, key); });
    };
    boolKey("bill.calc", true, calc);
    boolKey("bill.vibrate", true, vibrate);
    intKey("bill.dialpad", 1, dialpad);
    const auto style = settings.find("bill.amountGroupStyle");
    if (style != settings.end()) {
        // A style in the theme applies whether or not `reset` is set. If its value names no style,
        // the current state decides: grouping switched on gives thousand, switched off gives none.
        amountGroupStyle = amountGroupStyleFromJson(*style, amountGroupStyle != AmountGroupStyle::none);
    } else {
        // Themes written before the three-way style carried a thousands flag.
        setThemeParameter(settings, "bill.thousandth", reset, true, [&](const Json &v) {
            amountGroupStyle = asBool(v, "bill.thousandth") ? AmountGroupStyle::thousand : AmountGroupStyle::none;
        });
    }
    boolKey("bill.twoDeciaml", true, twoDeciaml);
    boolKey("bill.billTime", true, billTime);
    boolKey("bill.newline", false, newline);
    intKey("bill.calendarStartDay", 7, calendarStartDay);
    intKey("bill.showHotmap", 0, showHotmap);
    intKey("bill.hotmap", 1, hotmap);
    boolKey("bill.lunar", true, lunar);
    // The reset value is null, which calendarFormatFrom() turns into month.
    setThemeParameter(settings, "bill.calendarFormat", reset, Json(),
                      [&](const Json &v) { calendarFormat = calendarFormatFrom(v); });
    intKey("bill.billStyle", 0, billStyle);
    intKey("bill.typeChooseStyle", 0, typeChooseStyle);
    boolKey("bill.recentUse", true, recentUse);
    boolKey("bill.showFullTypename", true, showFullTypename);
    intKey("bill.iconSize", 24, iconSize);
    boolKey("bill.menuMultiLine", false, menuMultiLine);
    intKey("bill.menuButtonHeight", 26, menuButtonHeight);
}

bool BillSetting::operator==(const BillSetting &other) const
{
    // Listed by hand because one field is excluded, so a new field counts towards equality only
    // once it is added here. The editMenu lists compare in order: the same entries arranged
    // differently make two records unequal.
    return dialpad == other.dialpad && calc == other.calc && vibrate == other.vibrate && twoDeciaml == other.twoDeciaml
        && amountGroupStyle == other.amountGroupStyle && billTime == other.billTime && newline == other.newline
        && historyRemark == other.historyRemark && calendarStartDay == other.calendarStartDay && hotmap == other.hotmap
        && showHotmap == other.showHotmap && followStartDay == other.followStartDay
        && calendarFormat == other.calendarFormat && lunar == other.lunar && billStyle == other.billStyle
        && recentUse == other.recentUse && showFullTypename == other.showFullTypename
        && typeChooseStyle == other.typeChooseStyle && iconSize == other.iconSize && billWeek == other.billWeek
        && editMenu == other.editMenu && menuMultiLine == other.menuMultiLine
        && menuButtonHeight == other.menuButtonHeight && menuColor == other.menuColor
        && aiChatStyle == other.aiChatStyle && aiSuggest == other.aiSuggest && aiAvatar == other.aiAvatar;
}
