/*
 * Checks the lookup of translations, the locale that selects them, the filling of placeholders and
 * the bundled maps themselves. Most lookup tests build a service of their own, while those that go
 * through the free functions translate, translateArgs and translateCount share the process-wide
 * instance and the locale the last test left in it. The tests of the data read the merged table
 * from TranslationService::keys and compare it with the bundled JSON or, for keys written twice,
 * with the text of the source files. Expected values are those of the shipped maps, so editing a
 * translation can require an edit here.
 */
#include "common/translation_service.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {
// Source texts with one extra character at the end, a digit or a space, which gives the same
// Chinese text a second translation. In English "日" is "Sun" while "日1" is "Day". The extra
// character must never reach the user, so the simplified map needs an entry for each of these
// keys. The size check of that map counts the 25 keys listed here, so a new one changes that total
// as well.
const QStringList kSecondKeys
    = {u"已生成1"_s,   u"笔1"_s,       u"笔2"_s,       u"本1"_s,       u"天 "_s,       u"支1"_s,       u"分类统计1"_s,
       u"年1"_s,       u"月1"_s,       u"日1"_s,       u"每天1"_s,     u"分期详情1"_s, u"结算详情1"_s, u"收支1"_s,
       u"我的分享1"_s, u"我的收藏1"_s, u"分类市场1"_s, u"系统分类1"_s, u"迁移账单1"_s, u"不计入1"_s,   u"日均1"_s,
       u"借出1"_s,     u"物品1"_s,     u"季1"_s,       u"张1"_s};

// Gives the text a second key stands for. It drops exactly one character, so "笔1" and "笔2" both
// become "笔" and "天 " becomes "天"; a key with a longer suffix would not fit.
QString plainText(const QString &secondKey)
{
    return secondKey.chopped(1);
}

// Builds a new service for each locale, because a service takes the maps and the locale of its
// first installation only and ignores a later one. It also keeps these tests apart from the
// process-wide instance, whose state carries over from test to test.
std::unique_ptr<TranslationService> installedService(const QString &language)
{
    auto service = std::make_unique<TranslationService>();
    service->installTranslations(AppLocale::fromLanguage(language));
    return service;
}

// Parses one translation file from the program's resources. The ordered type keeps the keys in the
// order of the file, which the comparisons of key lists rely on. A resource that cannot be opened
// gives an empty object instead of a parse error, so callers have to check the size before they
// loop over the keys.
nlohmann::ordered_json bundledJson(const QString &name)
{
    QFile file(u":/translations/"_s + name + u".json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return nlohmann::ordered_json::object();
    return nlohmann::ordered_json::parse(file.readAll().toStdString());
}

// Lists the keys in file order, so comparing two of these lists compares the order of the keys
// too.
QStringList jsonKeys(const nlohmann::ordered_json &json)
{
    QStringList keys;
    for (const auto &entry : json.items())
        keys.append(QString::fromStdString(entry.key()));
    return keys;
}

// One row of the lookup test: the language setting, the source text and what the user should see.
struct LookupCase
{
    QString locale;
    QString text;
    QString expected;
};

// The rows are picked so that each step of the lookup gets to answer. For "Dismiss", en_US has no
// entry and zh_CN supplies the text; for a text in neither the Korean nor the zh_CN map, the
// source itself comes back.
TEST(TranslationServiceTest, LookupFollowsExactLocaleThenLanguageThenFallbackThenSource)
{
    const QList<LookupCase> cases = {
        // Keys match exactly, white space included.
        {u"en_US"_s, u"保存"_s, u"Save"_s},
        {u"en_US"_s, u"保 存"_s, u"Save"_s},
        {u"en_US"_s, u"天 "_s, u"day"_s},
        {u"en_US"_s, u"天"_s, u"Days"_s},
        {u"en_US"_s, u"笔1"_s, u"generated"_s},
        {u"en_US"_s, u"日"_s, u"Sun"_s},
        {u"en_US"_s, u"日1"_s, u"Day"_s},
        {u"en_US"_s, u"借出1"_s, u"Borrow"_s},
        {u"en_US"_s, u"今"_s, u"T"_s},
        {u"en_US"_s, u"腊月"_s, u"12th Mo."_s},
        {u"en_US"_s, u"廿二"_s, u"22nd"_s},
        {u"en_US"_s, u"第1"_s, u"1st"_s},
        {u"en_US"_s, u"日常生活"_s, u"Daily Life"_s},
        // Missing in en_US: the zh_CN map answers.
        {u"en_US"_s, u"Dismiss"_s, u"关闭"_s},
        {u"ko_KR"_s, u"栗朵记账"_s, u"Pimo 가계부"_s},
        {u"ko_KR"_s, u"今"_s, u"오늘"_s},
        {u"ko_KR"_s, u"运行时拼出的文字"_s, u"运行时拼出的文字"_s},
        {u"zh_CN"_s, u"已生成1"_s, u"已生成"_s},
        {u"zh_CN"_s, u"笔1"_s, u"笔"_s},
        {u"zh_CN"_s, u"季1"_s, u"季"_s},
        {u"zh_CN"_s, u"Dismiss"_s, u"关闭"_s},
        {u"zh_CN"_s, u"May"_s, u"5月"_s},
        {u"zh_CN"_s, u"picker_year"_s, u"年"_s},
        {u"zh_CN"_s, u"保存"_s, u"保存"_s},
        {u"zh_TW"_s, u"栗朵记账"_s, u"栗朵記賬"_s},
        {u"zh_TW"_s, u"笔1"_s, u"筆"_s},
        {u"zh_TW"_s, u"春节"_s, u"春節"_s},
        {u"zh_TW"_s, u"惊蛰"_s, u"驚蟄"_s},
        {u"zh_TW"_s, u"%s%s"_s, u"%s %s"_s},
        // Not in the traditional festival map, nor in zh_CN.
        {u"zh_TW"_s, u"立春"_s, u"立春"_s},
        // No map of its own: the last map of the language, zh_CN, answers.
        {u"zh_SG"_s, u"笔1"_s, u"笔"_s},
        {u"zh_SG"_s, u"栗朵记账"_s, u"栗朵记账"_s},
        // A language without a map goes to the fallback locale.
        {u"fr_FR"_s, u"今"_s, u"今"_s},
        {u"fr_FR"_s, u"季1"_s, u"季"_s},
        {u"ja_JP"_s, u"Today"_s, u"今天"_s},
    };
    for (const LookupCase &c : cases) {
        const auto service = installedService(c.locale);
        EXPECT_EQ(service->translate(c.text), c.expected) << qPrintable(c.locale) << " " << qPrintable(c.text);
    }
}

TEST(TranslationServiceTest, EmptyTranslationsAreShownAsEmptyInsteadOfFallingBack)
{
    const auto service = installedService(u"en_US"_s);
    // An empty value is a translation that was found, not a missing one. For "picker_year" the
    // zh_CN map holds "年", so a lookup that took empty for missing would show a Chinese character
    // in the English interface.
    for (const QString &text : {u"已生成1"_s, u"本1"_s, u"年1"_s, u"月1"_s, u"张1"_s, u"笔2"_s, u" 月"_s,
                                u"picker_year"_s, u"picker_day"_s}) {
        const QString shown = service->translate(text);
        EXPECT_TRUE(shown.isEmpty()) << qPrintable(text) << " -> " << qPrintable(shown);
    }
}

TEST(TranslationServiceTest, HongKongShowsExactlyWhatTaiwanShows)
{
    const TranslationTable table = TranslationService::keys();
    ASSERT_NE(table.find(u"zh_TW"_s), nullptr);
    const auto taiwan = installedService(u"zh_TW"_s);
    const auto hongKong = installedService(u"zh_HK"_s);
    const TextMap &traditional = *table.find(u"zh_TW"_s);
    // An empty map would let the loop below pass without comparing anything.
    ASSERT_GT(traditional.size(), 0);
    for (const QString &key : traditional.keys())
        EXPECT_EQ(hongKong->translate(key), taiwan->translate(key)) << qPrintable(key);
    EXPECT_TRUE(*table.find(u"zh_HK"_s) == traditional);
}

TEST(TranslationServiceTest, LookupBeforeInstallationReturnsTheSource)
{
    TranslationService service;
    EXPECT_EQ(service.translate(u"保存"_s), u"保存"_s);
    // Applying a locale only selects a language and loads no maps. Until an installation the key
    // comes back unchanged, even the suffix of a second key such as "季1".
    service.applyLocale(AppLocale {u"en"_s, u"US"_s});
    EXPECT_EQ(service.translate(u"保存"_s), u"保存"_s);
    EXPECT_EQ(service.translate(u"季1"_s), u"季1"_s);
}

// Needs the process-wide instance before anything has installed maps into it. Tests further down
// do install them, so this one has to stay ahead of them, and the first assertion stops it when
// the order is broken.
TEST(TranslationServiceTest, ProcessStoreInstallsOnceAndAnnouncesEveryLocaleChange)
{
    TranslationService &service = TranslationService::instance();
    ASSERT_FALSE(service.isInstalled());
    // The spy has to exist before the first locale change, since it records only signals sent
    // after its creation.
    QSignalSpy changes(&service, &TranslationService::localeChanged);

    // Start-up applies the profile's locale before the root view installs the maps.
    applyLocale(AppLocale::fromLanguage(u"en_US"_s));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(translate(u"保存"_s), u"保存"_s);

    service.installTranslations(AppLocale::fromLanguage(u"ko_KR"_s));
    EXPECT_EQ(translate(u"保存"_s), u"저장"_s);
    // The second installation is ignored together with its locale, so the Korean text stays.
    service.installTranslations(AppLocale::fromLanguage(u"zh_CN"_s));
    EXPECT_EQ(translate(u"保存"_s), u"저장"_s);

    applyLocale(AppLocale::fromLanguage(u"en_US"_s));
    // One signal came from each of the two applyLocale calls. The installation in between moved
    // the locale from en_US to ko_KR without announcing it.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(translate(u"保存"_s), u"Save"_s);
    EXPECT_EQ(service.currentLocale(), (AppLocale {u"en"_s, u"US"_s}));
}

TEST(TranslationServiceTest, SystemLocaleChangeOverridesTheLanguageSetting)
{
    TranslationService service;
    service.installTranslations(AppLocale::fromLanguage(u"ko_KR"_s));
    QSignalSpy changes(&service, &TranslationService::localeChanged);

    // The event goes to the application object, not to the service, so the service has to be
    // watching the application. sendEvent delivers before it returns and does not take ownership,
    // which is why the event can live on the stack and the spy can be read at once.
    QEvent localeChange(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &localeChange);

    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(service.currentLocale(), AppLocale::device());
}

TEST(TranslationServiceTest, ArgumentsFillThePlaceholdersOfTheTranslationInOrder)
{
    // The installation does nothing when an earlier test has already installed the maps, and its
    // locale is then ignored as well. The applyLocale call that follows sets English in either
    // case.
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(u"en_US"_s));
    applyLocale(AppLocale::fromLanguage(u"en_US"_s));
    const QString selected = u"已选 %s / %s 笔"_s;
    EXPECT_EQ(translateArgs(selected, {u"2"_s, u"5"_s}), u"2 / 5 selected"_s);
    // With too few arguments the placeholders left over stay visible as "%s", and with too many
    // the surplus is dropped. Neither case is an error.
    EXPECT_EQ(translateArgs(selected, {u"2"_s}), u"2 / %s selected"_s);
    EXPECT_EQ(translateArgs(selected, {u"2"_s, u"5"_s, u"9"_s}), u"2 / 5 selected"_s);
    EXPECT_EQ(translateArgs(selected, {}), u"%s / %s selected"_s);
    EXPECT_EQ(translateArgs(u"%s（全部）"_s, {u"Food"_s}), u"Food (All)"_s);
    // A text built at run time has no key and is filled as it stands.
    EXPECT_EQ(translateArgs(u"共 %s 项"_s, {u"3"_s}), u"共 3 项"_s);
    // An argument's own "%s" is text, not a placeholder for the next argument.
    EXPECT_EQ(translateArgs(u"%s%s"_s, {u"50%s"_s, u"off"_s}), u"50%s off"_s);
    // Texts stored in their source form are filled without translating them.
    EXPECT_EQ(fillArgs(u"%s还款"_s, {u"50%s"_s}), u"50%s还款"_s);
}

TEST(TranslationServiceTest, ACountOfOneTakesTheSingularWhereTheLanguageHasOne)
{
    // The singular depends on the size of the count and not its sign, so -1 takes it like 1, while
    // 0 takes the plural in English.
    const QString bills = u"共%s笔"_s;
    const struct
    {
        const char *language;
        qint64 count;
        const char *shown;
    } cases[] = {
        {"en_US", 1, "1 bill"},  {"en_US", -1, "-1 bill"}, {"en_US", 0, "0 bills"},
        {"en_US", 2, "2 bills"}, {"ko_KR", 1, nullptr},     {"zh_CN", 1, "共1笔"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        TranslationService::instance().installTranslations(AppLocale::fromLanguage(QString::fromLatin1(c.language)));
        applyLocale(AppLocale::fromLanguage(QString::fromLatin1(c.language)));
        // The number selects the form and the argument list supplies the digits shown, so the
        // caller passes the count twice. This lets a caller format the figure in its own way.
        const QString shown = translateCount(bills, c.count, {QString::number(c.count)});
        // Korean has no singular: the one form stands, never the key's "#one".
        if (c.shown)
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        else
            EXPECT_EQ(shown, translateArgs(bills, {u"1"_s}));
        EXPECT_FALSE(shown.contains(u'#'));
    }
    // The locale of the shared instance outlives this test, so it is left at zh_CN.
    applyLocale(AppLocale::fromLanguage(u"zh_CN"_s));
}

// The end of the label decides about the space, as all rows run under one locale. Latin and Korean
// words and the ASCII colon get one, Chinese characters and the full-width colon do not. A label
// that already ends in a space gets no second one, and a null label leaves the figure alone.
TEST(TranslationServiceTest, AFigureKeepsASpaceAfterAWordOfALanguageWithSpaces)
{
    const struct
    {
        QString label;
        QString shown;
    } cases[] = {
        {u"Fee"_s, u"Fee 2.00"_s},         {u"수수료"_s, u"수수료 2.00"_s}, {u"手续费"_s, u"手续费2.00"_s},
        {u"结余："_s, u"结余：2.00"_s},    {u"Balance: "_s, u"Balance: 2.00"_s}, {u"Balance:"_s, u"Balance: 2.00"_s},
        {QString(), u"2.00"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(labelledFigure(c.label, u"2.00"_s), c.shown) << qPrintable(c.label);
}

TEST(TranslationServiceTest, LocaleComesFromTheLanguageSettingOrTheDevice)
{
    EXPECT_EQ(AppLocale::fromLanguage(u"zh_CN"_s), (AppLocale {u"zh"_s, u"CN"_s}));
    EXPECT_EQ(AppLocale::fromLanguage(u"en_US"_s), (AppLocale {u"en"_s, u"US"_s}));
    // A setting counts only when it has exactly a language and a country. Nothing at all, one part
    // as in "zh" or three parts as in "zh_Hant_TW" all mean the locale of the device.
    for (const QString &followsDevice : {QString(), u""_s, u"zh"_s, u"zh_Hant_TW"_s})
        EXPECT_EQ(AppLocale::fromLanguage(followsDevice), AppLocale::device()) << qPrintable(followsDevice);

    // The key is what selects a map, so different spellings of one locale have to meet in it. The
    // old language codes "iw" and "in" become "he" and "id", the case is normalised, and without a
    // country there is no trailing underscore.
    const struct
    {
        AppLocale locale;
        QString key;
    } keys[] = {
        {{u"en"_s, u"US"_s}, u"en_US"_s}, {{u"iw"_s, u"IL"_s}, u"he_IL"_s}, {{u"in"_s, u"ID"_s}, u"id_ID"_s},
        {{u"EN"_s, u"us"_s}, u"en_US"_s}, {{u"zh"_s, QString()}, u"zh"_s},
    };
    for (const auto &[locale, key] : keys)
        EXPECT_EQ(locale.key(), key) << qPrintable(locale.language) << "_" << qPrintable(locale.country);
}

TEST(TranslationServiceTest, LastMapOfALanguageStandsForIt)
{
    TextMap british;
    british.insert(u"颜色"_s, u"Colour"_s);
    TextMap american;
    american.insert(u"颜色"_s, u"Color"_s);
    TranslationTable table;
    table.add(u"en_GB"_s, british);
    table.add(u"en_US"_s, american);
    // findLanguage returns a pointer that is null for an unknown language, so it is checked before
    // the next line follows it.
    ASSERT_NE(table.findLanguage(u"en"_s), nullptr);
    EXPECT_EQ(table.findLanguage(u"en"_s)->value(u"颜色"_s), u"Color"_s);

    // Replacing a map keeps its place in the table.
    table.add(u"en_GB"_s, british);
    EXPECT_EQ(table.localeKeys(), (QStringList {u"en_GB"_s, u"en_US"_s}));
    // Had the replacement moved en_GB to the end, it would now stand for English and answer
    // "Colour".
    EXPECT_EQ(table.findLanguage(u"en"_s)->value(u"颜色"_s), u"Color"_s);
    EXPECT_EQ(table.findLanguage(u"fr"_s), nullptr);
}

TEST(TranslationServiceTest, TextMapMergeAppendsNewKeysAndReplacesInPlace)
{
    TextMap map;
    map.insert(u"a"_s, u"1"_s);
    map.insert(u"b"_s, u"2"_s);
    TextMap later;
    later.insert(u"c"_s, u"3"_s);
    later.insert(u"a"_s, u"4"_s);
    map.merge(later);
    // The merged map lists "c" before "a", yet "a" stays in front with only its value changed and
    // "c" goes to the end. A merge that removed and inserted again would give b, c, a.
    EXPECT_EQ(map.keys(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(map.value(u"a"_s), u"4"_s);
}

TEST(TranslationServiceTest, TableHoldsTheFiveMapsInOrderWithTheTitleFirst)
{
    const TranslationTable table = TranslationService::keys();
    // The order is part of the behaviour: the last map of a language stands for it, so zh_CN must
    // come after zh_TW and zh_HK for a locale such as zh_SG to show simplified text.
    EXPECT_EQ(table.localeKeys(), (QStringList {u"en_US"_s, u"ko_KR"_s, u"zh_TW"_s, u"zh_HK"_s, u"zh_CN"_s}));
    const struct
    {
        QString locale;
        QString title;
    } titles[] = {{u"en_US"_s, u"PimoAccounting"_s},
                  {u"ko_KR"_s, u"Pimo 가계부"_s},
                  {u"zh_TW"_s, u"栗朵記賬"_s},
                  {u"zh_HK"_s, u"栗朵記賬"_s}};
    for (const auto &[locale, title] : titles) {
        const TextMap *map = table.find(locale);
        ASSERT_NE(map, nullptr) << qPrintable(locale);
        // Taking the first key of an empty list is undefined, so an empty map has to end the test
        // here.
        ASSERT_FALSE(map->keys().isEmpty());
        EXPECT_EQ(map->keys().first(), u"栗朵记账"_s) << qPrintable(locale);
        EXPECT_EQ(map->value(u"栗朵记账"_s), title) << qPrintable(locale);
    }
    // Each new calling gets a table of its own.
    EXPECT_TRUE(*TranslationService::keys().find(u"en_US"_s) == *table.find(u"en_US"_s));
}

TEST(TranslationServiceTest, SecondKeysHaveTheirOwnEntriesAndSimplifiedShowsThePlainText)
{
    // The table is kept in a variable because the references below point to maps inside it and are
    // valid only while it lives.
    const TranslationTable table = TranslationService::keys();
    const TextMap &simplified = *table.find(u"zh_CN"_s);
    const TextMap &traditional = *table.find(u"zh_TW"_s);
    for (const QString &key : kSecondKeys) {
        for (const QString &locale : {u"en_US"_s, u"ko_KR"_s, u"zh_TW"_s, u"zh_HK"_s})
            EXPECT_TRUE(table.find(locale)->contains(key)) << qPrintable(locale) << " " << qPrintable(key);
        EXPECT_EQ(simplified.value(key), plainText(key));
        // The traditional entry is the plain text in traditional script, never the key itself.
        EXPECT_EQ(traditional.value(key), traditional.value(plainText(key))) << qPrintable(key);
    }
    // This key ends in "1" but is a text of its own, "1st" in English, and not a second key. An
    // entry that cut off its last character would show "第" for it.
    EXPECT_FALSE(simplified.contains(u"第1"_s));
}

TEST(TranslationServiceTest, SimplifiedMapHoldsToolkitTextsAndNamedKeys)
{
    const TranslationTable table = TranslationService::keys();
    const TextMap &simplified = *table.find(u"zh_CN"_s);
    const struct
    {
        QString key;
        QString value;
    } entries[] = {
        {u"Search"_s, u"搜索"_s},       {u"No Replacements Found"_s, u"没有找到替换"_s},
        {u"%s minutes"_s, u"%s分钟"_s}, {u"Jan"_s, u"1月"_s},
        {u"December"_s, u"12月"_s},     {u"Mon"_s, u"周一"_s},
        {u"Sun"_s, u"周日"_s},          {u"picker_day"_s, u"日"_s},
    };
    for (const auto &[key, value] : entries)
        EXPECT_EQ(simplified.value(key), value) << qPrintable(key);
    // 25 second keys, 41 toolkit texts, 4 named keys; texts mapped to themselves are left out.
    EXPECT_EQ(simplified.size(), 70);
    EXPECT_TRUE(simplified.value(u"copyright"_s).startsWith(u"APP里所展示的图片内容"_s));
    EXPECT_TRUE(simplified.value(u"share_tip"_s).contains(u"- **保护隐私**："_s));
    // A text without an entry comes back as it is, so an entry equal to its key would change
    // nothing on screen and only upset the count above.
    for (const QString &key : simplified.keys())
        EXPECT_NE(simplified.value(key), key) << qPrintable(key);
}

TEST(TranslationServiceTest, FestivalMapsCoverTheCalendarNamesAndAgreeWithTheBaseMaps)
{
    const nlohmann::ordered_json english = bundledJson(u"festival_en_US"_s);
    const nlohmann::ordered_json korean = bundledJson(u"festival_ko_KR"_s);
    const nlohmann::ordered_json traditional = bundledJson(u"festival_zh_TW"_s);
    EXPECT_EQ(english.size(), 94u);
    // Both the names and their order have to agree, since the lists are in file order.
    EXPECT_EQ(jsonKeys(korean), jsonKeys(english));
    // The traditional file holds only some of the names. One it lacks, such as "立春", is shown as
    // its source text.
    EXPECT_EQ(traditional.size(), 31u);
    for (const QString &key : jsonKeys(traditional))
        EXPECT_TRUE(english.contains(key.toStdString())) << qPrintable(key);

    const TranslationTable table = TranslationService::keys();
    const struct
    {
        QString locale;
        QString festivals;
        QString base;
    } locales[] = {{u"en_US"_s, u"festival_en_US"_s, u"en_US"_s},
                   {u"ko_KR"_s, u"festival_ko_KR"_s, u"ko_KR"_s},
                   {u"zh_TW"_s, u"festival_zh_TW"_s, u"zh_TW"_s}};
    for (const auto &[locale, festivals, base] : locales) {
        // A key that is not in the file gives the empty string passed as default instead of an
        // exception.
        const std::string festivalValue = bundledJson(festivals).value("春节", "");
        // Both files define this festival and end up in one map, where a later value replaces an
        // earlier one. With equal values the order of merging does not matter for it.
        EXPECT_EQ(bundledJson(base).value("春节", ""), festivalValue) << qPrintable(locale);
        EXPECT_EQ(table.find(locale)->value(u"春节"_s), QString::fromStdString(festivalValue));
    }
}

TEST(TranslationServiceTest, EveryTranslationKeepsThePlaceholdersOfItsKey)
{
    const TranslationTable table = TranslationService::keys();
    for (const QString &locale : table.localeKeys()) {
        const TextMap &map = *table.find(locale);
        for (const QString &key : map.keys()) {
            const QString value = map.value(key);
            // An empty translation hides the text on purpose and so has no placeholders to keep.
            if (value.isEmpty())
                continue;
            // With fewer placeholders than the key an argument would vanish from the text, and
            // with more a bare "%s" would be shown. "已选 %s / %s 笔" has two, and so has "%s / %s
            // selected".
            EXPECT_EQ(value.count(u"%s"_s), key.count(u"%s"_s))
                << qPrintable(locale) << " " << qPrintable(key) << " -> " << qPrintable(value);
        }
    }
}

TEST(TranslationServiceTest, TraditionalMapCoversEverySourceTextOfTheBaseMaps)
{
    const QStringList english = jsonKeys(bundledJson(u"en_US"_s));
    const QStringList korean = jsonKeys(bundledJson(u"ko_KR"_s));
    const TranslationTable table = TranslationService::keys();
    const TextMap &traditional = *table.find(u"zh_TW"_s);
    // A resource that failed to open would give an empty list, and the loops would then have
    // nothing to check.
    ASSERT_GT(english.size(), 100);
    // Together with the loop over the Korean keys this makes the two base files hold the same set
    // of keys. A text added to one has to be added to the other, and the traditional map must know
    // it too.
    for (const QString &key : english) {
        EXPECT_TRUE(korean.contains(key)) << "ko_KR lacks " << qPrintable(key);
        EXPECT_TRUE(traditional.contains(key)) << "zh_TW lacks " << qPrintable(key);
    }
    for (const QString &key : korean)
        EXPECT_TRUE(english.contains(key)) << "en_US lacks " << qPrintable(key);
    // Converted by phrase, with the product word kept as written.
    EXPECT_EQ(traditional.value(u"信贷账户"_s), u"信貸賬戶"_s);
    EXPECT_FALSE(traditional.value(u"copyright"_s).contains(u"图片"_s));
    EXPECT_TRUE(traditional.value(u"copyright"_s).contains(u"圖片"_s));
}

// The sources' folder, which tests/CMakeLists.txt writes next to the program.
QString sourcesFolder()
{
    QFile sourceDir(QCoreApplication::applicationDirPath() + u"/source_dir.txt"_s);
    if (!sourceDir.open(QIODevice::ReadOnly))
        return {};
    // Trimming removes the line end of the file, which would otherwise become part of the path.
    return QString::fromUtf8(sourceDir.readAll()).trimmed();
}

// A key written twice in one file loads as whichever the parser keeps, so one
// of the two translations is silently lost.
TEST(TranslationServiceTest, NoTranslationFileHoldsAKeyTwice)
{
    const QString sources = sourcesFolder();
    // An unreadable source_dir.txt gives an empty path, which is no directory, so the test stops
    // here instead of scanning nothing.
    ASSERT_TRUE(QFileInfo(sources).isDir()) << qPrintable(sources);
    QDirIterator files(sources + u"/resources/translations"_s, {u"*.json"_s}, QDir::Files);
    // Matches a quoted key at the start of a line followed by a colon. A backslash takes the next
    // character with it, so an escaped quote does not end the key. The files have to keep one
    // entry per line, because only the first key of a line is seen.
    const QRegularExpression keyLine(u"^\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*:"_s);
    int scannedFiles = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        ++scannedFiles;
        // Starts empty for each file, as the same key in several languages is normal.
        QSet<QString> seen;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QRegularExpressionMatch match = keyLine.match(line);
            if (!match.hasMatch())
                continue;
            EXPECT_FALSE(seen.contains(match.captured(1)))
                << qPrintable(file.fileName()) << " holds \"" << qPrintable(match.captured(1)) << "\" twice";
            seen.insert(match.captured(1));
        }
    }
    // An empty or moved folder would otherwise pass without one file read.
    EXPECT_GT(scannedFiles, 0);
}
} // namespace
