/*
 * Holds a table of the theme settings that are accepted, with the kind and range of each, and
 * tests a theme read from JSON against it and against the size bounds. check() drives the work: it
 * tests texts and counts first, then cleans pictures, settings, cards and bill types in place.
 * Broken bounds go through refuse(), which throws, while a single bad value is dropped or emptied.
 * The ThemeOrigin passed down decides whether pictures of the local store are accepted. The
 * settings functions share ruleOf() and isSoundValue(), so they agree on what is sound.
 */
#include "core/beans/theme_bundle_checker.h"

#include "common/errors.h"
#include "common/file_util.h"
#include "common/translation_service.h"
#include "core/beans/profile/bill_setting.h"

#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <array>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// The kind selects the test in isSoundValue(); a new kind needs its own case there, or its values
// are all turned down.
enum class SettingKind { cover, color, boolean, integer, real, text, choice, pages, groupStyle };

struct ThemeSettingRule
{
    const char *key;
    SettingKind kind;
    const char *title; // nullptr: the key has no title of its own
    // Inclusive bounds, read for integer and real kinds only. For real they are hundredths: 50 and
    // 300 mean 0.5 to 3.0.
    qint64 low = 0;
    qint64 high = 0;
    std::initializer_list<const char *> choices = {};
};

// The settings a theme may carry. Integer ranges are those the settings'
// choosers offer, with room for a few more styles of a newer version.
const std::array<ThemeSettingRule, 41> &settingRules()
{
    // The array size must equal the number of rows. A larger one would leave rows with a null key,
    // which ruleOf() would then compare.
    static const std::array<ThemeSettingRule, 41> rules = {{
        {"bookCover", SettingKind::cover, "账本封面"},
        {"cashCover", SettingKind::cover, "资产背景图"},
        {"cashColor", SettingKind::color, "资产卡片文字颜色"},
        {"savingCover", SettingKind::cover, "存钱计划背景图"},
        {"userCover", SettingKind::cover, "个人中心背景图"},
        {"iconStyle", SettingKind::choice, "分类图标样式", 0, 0, {"lineal", "flat", "outline", "3d", "filled"}},
        {"iconDecoration", SettingKind::integer, "分类图标背景", 0, 2},
        {"app.pages", SettingKind::pages, "导航"},
        {"app.floatAdd", SettingKind::boolean, "记账按钮悬浮"},
        {"app.appBarColor", SettingKind::boolean, "标题栏跟随主题色"},
        {"app.bottomBarColor", SettingKind::boolean, "导航栏跟随主题色"},
        {"app.appBarBrightness", SettingKind::choice, "标题栏文字颜色", 0, 0, {"Brightness.light", "Brightness.dark"}},
        {"app.tintColor", SettingKind::color, "主题色"},
        {"app.incomeColor", SettingKind::color, "收入颜色"},
        {"app.payoutColor", SettingKind::color, "支出颜色"},
        {"app.fontScale", SettingKind::real, "字体缩放", 50, 300},
        {"app.numFont", SettingKind::boolean, "数字字体"},
        {"app.themeMode", SettingKind::choice, "浅色或深色外观", 0, 0, {"system", "light", "dark"}},
        {"app.incomeColorInDark", SettingKind::boolean, "深色模式收支颜色为白色"},
        {"app.audio", SettingKind::text, "点击音效"},
        {"app.palette", SettingKind::integer, "图表配色", 0, 31},
        {"bill.calc", SettingKind::boolean, "记账键盘-计算器"},
        {"bill.vibrate", SettingKind::boolean, "记账键盘-震动"},
        {"bill.dialpad", SettingKind::integer, "记账键盘-数字顺序", 0, 3},
        {"bill.amountGroupStyle", SettingKind::groupStyle, "金额分隔显示"},
        {"bill.thousandth", SettingKind::boolean, "千分位显示金额"},
        {"bill.twoDeciaml", SettingKind::boolean, "金额保留两位小数"},
        {"bill.billTime", SettingKind::boolean, nullptr},
        {"bill.newline", SettingKind::boolean, "记账备注回车换行"},
        {"bill.calendarStartDay", SettingKind::integer, "日历-星期始于", 1, 7},
        {"bill.showHotmap", SettingKind::integer, "日历-数据", 0, 9},
        {"bill.hotmap", SettingKind::integer, nullptr, 0, 9},
        {"bill.lunar", SettingKind::boolean, "日历-农历"},
        {"bill.calendarFormat",
         SettingKind::choice,
         "日历-样式",
         0,
         0,
         {"CalendarFormat.month", "CalendarFormat.twoWeeks", "CalendarFormat.week"}},
        {"bill.billStyle", SettingKind::integer, "账单列表-样式", 0, 15},
        {"bill.typeChooseStyle", SettingKind::integer, "分类选择-样式", 0, 15},
        {"bill.recentUse", SettingKind::boolean, "分类选择-最近使用"},
        {"bill.showFullTypename", SettingKind::boolean, "账单列表-分类显示全名"},
        {"bill.iconSize", SettingKind::integer, "账单列表-分类图标大小", 12, 64},
        {"bill.menuMultiLine", SettingKind::boolean, "记账选项-多行"},
        {"bill.menuButtonHeight", SettingKind::integer, nullptr, 16, 80},
    }};
    return rules;
}

// Exact, case-sensitive match. The pointer leads into the static table and stays valid; null means
// the key is unknown, and callers test for that.
const ThemeSettingRule *ruleOf(std::string_view key)
{
    for (const ThemeSettingRule &rule : settingRules()) {
        if (key == rule.key)
            return &rule;
    }
    return nullptr;
}

// Page names as they are stored in "app.pages". They are compared letter for letter, so changing a
// spelling here makes stored lists that use it fail.
constexpr std::array<std::string_view, 15> kThemePageNames
    = {"none",   "home",    "cash",    "calendar", "anaylse", "mine",         "targetday", "saving",
       "budget", "gallery", "contact", "shopping", "gold",    "subscription", "item"};

bool isThemePageName(const std::string &name)
{
    for (const std::string_view known : kThemePageNames) {
        if (name == known)
            return true;
    }
    return false;
}

bool isWebAddress(const QString &reference)
{
    if (reference.size() > ThemeBundleChecker::kMaxAddress || !reference.startsWith(QLatin1String("https://")))
        return false;
    const QUrl url(reference, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// A built-in picture: "assets/…" with plain path segments only.
bool isAssetName(const QString &reference)
{
    // Each segment must start with a letter, digit, underscore or hyphen and may have one
    // extension. "assets/img/a.png" matches; "assets/../a.png" and "assets/a.b.png" do not.
    static const QRegularExpression asset(QStringLiteral("^assets(/[A-Za-z0-9_\\-]+(\\.[A-Za-z0-9]+)?)+$"));
    return reference.size() <= ThemeBundleChecker::kMaxAddress && asset.match(reference).hasMatch();
}

// For any origin but the local list the answer is false before the file system helper is asked.
bool isLocalStorePicture(const QString &reference, ThemeOrigin origin)
{
    return origin == ThemeOrigin::localList && reference.startsWith(QLatin1String("file"))
        && FileUtil::localImageFile(reference).has_value();
}

bool isIconName(const QString &icon)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_\\-]{1,64}$"));
    return name.match(icon).hasMatch();
}

// Accepts "data:image…;base64,…" only when the part after the first comma is strict Base64 and the
// bytes load as an image. The length bound comes first, so no oversized text is decoded.
bool isInlinePicture(const QString &icon)
{
    if (!icon.startsWith(QLatin1String("data:image")) || icon.size() > ThemeBundleChecker::kMaxInlineIcon)
        return false;
    const qsizetype comma = icon.indexOf(QLatin1Char(','));
    if (comma < 0 || !icon.left(comma).endsWith(QLatin1String(";base64")))
        return false;
    // toLatin1() turns characters outside Latin-1 into "?", which is not in the Base64 alphabet
    // and so ends the decoding with an error.
    const auto decoded
        = QByteArray::fromBase64Encoding(icon.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    return !QImage::fromData(decoded.decoded).isNull();
}

// Does not return, so code after a call can rely on the bound being kept.
void refuse(const QString &what)
{
    throw FormatError(QStringLiteral("theme refused: ") + what);
}

// A missing text passes. The length counts UTF-16 units, so an emoji outside the basic plane
// counts as 2.
void checkTextLength(const std::optional<QString> &text, qsizetype limit, const char *what)
{
    if (text && text->size() > limit)
        refuse(QString::fromLatin1(what));
}

// Both bounds are inclusive. A real number such as 2.0 fails, because its JSON type is not an
// integer.
bool isIntegerIn(const Json &value, qint64 low, qint64 high)
{
    // Values above the signed 64-bit range would turn negative when read as signed:
    // 18446744073709551615 would become -1. They are compared unsigned, and the cast for the lower
    // bound happens only once the value is known to fit.
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        return high >= 0 && number <= std::uint64_t(high) && qint64(number) >= low;
    }
    return value.is_number_integer() && value.get<std::int64_t>() >= low && value.get<std::int64_t>() <= high;
}

bool isArgb(const Json &value)
{
    return isIntegerIn(value, 0, 0xFFFFFFFFll);
}

// The type of the JSON value is tested before it is read, because get() throws on a mismatch. A
// false result means "leave this key out", not "refuse the theme".
bool isSoundValue(const ThemeSettingRule &rule, const Json &value, ThemeOrigin origin)
{
    switch (rule.kind) {
    case SettingKind::cover:
        return value.is_string()
            && ThemeBundleChecker::isAllowedPicture(QString::fromStdString(value.get<std::string>()), origin);
    case SettingKind::color:
        return isArgb(value);
    case SettingKind::boolean:
        return value.is_boolean();
    case SettingKind::integer:
        return isIntegerIn(value, rule.low, rule.high);
    case SettingKind::real:
        // Whole numbers pass too, so a scale stored as 1 is as good as 1.0.
        return value.is_number() && value.get<double>() >= rule.low / 100.0 && value.get<double>() <= rule.high / 100.0;
    case SettingKind::text:
        return value.is_string()
            && QString::fromStdString(value.get<std::string>()).size() <= ThemeBundleChecker::kMaxName;
    case SettingKind::choice:
        if (!value.is_string())
            return false;
        for (const char *choice : rule.choices) {
            if (value.get<std::string>() == choice)
                return true;
        }
        return false;
    // One unknown page name makes the whole list unsound; the list is not shortened. An empty list
    // is sound, and repeated names are not looked for.
    case SettingKind::pages:
        if (!value.is_array() || qsizetype(value.size()) > ThemeBundleChecker::kMaxPages)
            return false;
        for (const Json &page : value) {
            if (!page.is_string() || !isThemePageName(page.get<std::string>()))
                return false;
        }
        return true;
    case SettingKind::groupStyle:
        // Three spellings are accepted: "AmountGroupStyle.thousand", "thousand", or an integer
        // from 0 to 2. The prefix is 17 characters long, which is what substr() skips.
        if (value.is_string()) {
            std::string name = value.get<std::string>();
            if (name.starts_with("AmountGroupStyle."))
                name = name.substr(17);
            return name == "none" || name == "thousand" || name == "tenThousand";
        }
        return isIntegerIn(value, 0, 2);
    }
    return false;
}

// Changes the cards in place. Too many or too long parameters refuse the theme, but a background
// picture that is not allowed is only emptied and its key stays.
void checkLayout(QList<HomeCardBean> &cards, ThemeOrigin origin)
{
    if (cards.size() > ThemeBundleChecker::kMaxCards)
        refuse(QStringLiteral("too many cards"));
    const QString backgroundKey = QStringLiteral("param_background_key");
    for (HomeCardBean &card : cards) {
        if (!card.params)
            continue;
        if (card.params->size() > ThemeBundleChecker::kMaxCardParams)
            refuse(QStringLiteral("too many card parameters"));
        for (auto &[key, value] : *card.params) {
            // Counted in UTF-8 bytes, not characters: 1365 Chinese characters of 3 bytes each make
            // 4095 and fit, one more does not.
            if (key.toUtf8().size() > ThemeBundleChecker::kMaxParamBytes
                || value.toUtf8().size() > ThemeBundleChecker::kMaxParamBytes)
                refuse(QStringLiteral("card parameter too long"));
            if (key == backgroundKey && !value.isEmpty() && !ThemeBundleChecker::isAllowedPicture(value, origin))
                value.clear();
        }
    }
}

// Works in two passes: the first drops unusable types and moves the rest to a new list, the second
// repairs parent links among those that remain. The order matters, since a dropped type must not
// serve as a parent.
void checkBillTypes(QList<ThemeShareBillType> &types, ThemeOrigin origin)
{
    if (types.size() > ThemeBundleChecker::kMaxBillTypes)
        refuse(QStringLiteral("too many bill types"));
    QList<ThemeShareBillType> kept;
    QSet<QString> ids;
    for (ThemeShareBillType &type : types) {
        // Tested before the type can be skipped, so an overlong text refuses the theme even in a
        // type that would be dropped.
        if (type.name.size() > ThemeBundleChecker::kMaxName || type.id.size() > ThemeBundleChecker::kMaxTypeId
            || type.pid.size() > ThemeBundleChecker::kMaxTypeId)
            refuse(QStringLiteral("bill type text too long"));
        // Of several types with the same id the first one stays. Empty ids count as equal too.
        if ((type.income != 1 && type.income != 2) || ids.contains(type.id))
            continue;
        ids.insert(type.id);
        // A type that loses its icon is switched to its word, so it does not rely on a picture it
        // no longer has.
        if (type.icon && !ThemeBundleChecker::isAllowedTypeIcon(*type.icon, origin)) {
            type.icon.reset();
            type.useWord = true;
        }
        kept.append(std::move(type));
    }
    // A parent must be a top-level type of the same theme; anything else (a
    // missing parent, a grandchild, a loop) travels as a top-level type.
    QSet<QString> topLevel;
    for (const ThemeShareBillType &type : kept) {
        if (type.pid.isEmpty())
            topLevel.insert(type.id);
    }
    // With A at the top, B under A and C under B, the set holds only A: B keeps its parent and C
    // becomes top-level. The set is not updated in this loop, so the result does not depend on the
    // order of the types.
    for (ThemeShareBillType &type : kept) {
        if (!type.pid.isEmpty() && (!topLevel.contains(type.pid) || type.pid == type.id))
            type.pid.clear();
    }
    types = std::move(kept);
}

} // namespace

namespace ThemeBundleChecker {

// Measures the compact dump, so whitespace in the text that was received does not count.
void checkJsonSize(const Json &json)
{
    if (qsizetype(json.dump().size()) > kMaxThemeJsonBytes)
        refuse(QStringLiteral("theme too large"));
}

bool isAllowedPicture(const QString &reference, ThemeOrigin origin)
{
    return isWebAddress(reference) || isAssetName(reference) || isLocalStorePicture(reference, origin);
}

bool isAllowedTypeIcon(const QString &icon, ThemeOrigin origin)
{
    return isWebAddress(icon) || isIconName(icon) || isInlinePicture(icon) || isLocalStorePicture(icon, origin);
}

// After a FormatError the theme may be partly cleaned, because the layout and the bill types are
// checked after other fields have changed; it must not be used then.
void check(ThemeShareBean &theme, ThemeOrigin origin)
{
    checkTextLength(theme.title, kMaxTitle, "title too long");
    checkTextLength(theme.reason, kMaxReason, "reason too long");
    if (theme.user && theme.user->name.size() > kMaxName)
        refuse(QStringLiteral("author name too long"));
    if (theme.categories && theme.categories->size() > kMaxCategories)
        refuse(QStringLiteral("too many categories"));
    // Counts the pictures before the filter below, so 21 entries refuse the theme even if some
    // would have been dropped.
    if (theme.previewImages && theme.previewImages->size() > kMaxPictures)
        refuse(QStringLiteral("too many pictures"));
    theme.likeCount = std::max<qint64>(theme.likeCount, 0);
    if (theme.previewImages) {
        QList<QString> kept;
        for (const QString &image : *theme.previewImages) {
            // Built-in asset names are not accepted here, unlike for covers. If nothing passes,
            // the result is an empty list rather than no list.
            if (isWebAddress(image) || isLocalStorePicture(image, origin))
                kept.append(image);
        }
        theme.previewImages = kept;
    }
    // The main image and the author's avatar must be web addresses even in the local list.
    if (theme.mainImage && !isWebAddress(*theme.mainImage))
        theme.mainImage.reset();
    if (theme.user && !theme.user->avatar.isEmpty() && !isWebAddress(theme.user->avatar))
        theme.user->avatar.clear();
    if (theme.settings)
        theme.settings = checkedSettings(*theme.settings, origin);
    if (theme.layout)
        checkLayout(*theme.layout, origin);
    if (theme.billTypes)
        checkBillTypes(*theme.billTypes, origin);
}

// Names the same keys that checkedSettings() leaves out. A value that is not an object has no keys
// and so reports no fault.
QStringList settingsFaults(const Json &settings, ThemeOrigin origin)
{
    QStringList faults;
    if (!settings.is_object())
        return faults;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const ThemeSettingRule *rule = ruleOf(it.key());
        if (!rule || !isSoundValue(*rule, it.value(), origin))
            faults.append(QString::fromStdString(it.key()));
    }
    return faults;
}

// Builds a new object and leaves the input untouched; the kept keys stay in their original order.
Json checkedSettings(const Json &settings, ThemeOrigin origin)
{
    Json kept = Json::object();
    if (!settings.is_object())
        return kept;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const ThemeSettingRule *rule = ruleOf(it.key());
        if (rule && isSoundValue(*rule, it.value(), origin))
            kept[it.key()] = it.value();
    }
    return kept;
}

const QStringList &settingsKeys()
{
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // run.
    static const QStringList keys = [] {
        QStringList all;
        for (const ThemeSettingRule &rule : settingRules())
            all.append(QString::fromLatin1(rule.key));
        return all;
    }();
    return keys;
}

} // namespace ThemeBundleChecker

QString settingsTitle(const QString &key)
{
    const ThemeSettingRule *rule = ruleOf(key.toStdString());
    // Covers both an unknown key and a known one with a null title, such as "bill.hotmap". Titles
    // hold Chinese text, hence fromUtf8().
    return translate(rule && rule->title ? QString::fromUtf8(rule->title) : QStringLiteral("未知"));
}
