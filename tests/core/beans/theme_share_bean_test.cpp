/*
 * Shared themes are read from JSON, written back, packed into the local list and passed through
 * the checker that decides what a theme may carry. Helpers build a minimal theme, a copy with one
 * member changed and a theme with its members filled in. ThemeShareBean::fromJson applies the
 * checker's rules, and its origin argument matters because a locally stored picture is accepted
 * from the local list but not from the server. Wrong kinds raise TypeError, excessive sizes raise
 * FormatError, and many smaller faults just remove the value concerned.
 */
#include "core/beans/theme_bundle_checker.h"
#include "core/beans/theme_share_bean.h"
#include "core/beans/theme_share_records.h"

#include "common/errors.h"
#include "common/file_util.h"
#include "common/gzip_text.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// The smallest theme these tests read without an error. Leaving out created_at already makes
// reading fail, so the other cases build on this one.
Json minimalTheme()
{
    return Json {{"id", 7}, {"created_at", "2026-03-01T10:00:00.000"}};
}

// Takes the theme by value, so the caller's object stays as it was and a call can be used directly
// inside a table.
Json withMember(Json theme, const char *key, Json value)
{
    theme[key] = std::move(value);
    return theme;
}

// Sets the members to values that can be told apart from the defaults wherever the round trip
// depends on it, so a member lost on the way can't pass for one that was kept.
ThemeShareBean fullTheme()
{
    ThemeShareBean theme;
    theme.id = 12;
    theme.categories = QList<qint64> {3, 5};
    theme.previewImages
        = QList<QString> {QStringLiteral("https://img.example/a.png"), QStringLiteral("https://img.example/b.png")};
    theme.mainImage = QStringLiteral("https://img.example/main.png");
    theme.user = ThemeShareUser {QStringLiteral("小林"), QStringLiteral("https://img.example/me.png"), 99};
    theme.title = QStringLiteral("海边");
    theme.status = ThemeShareBean::kRefused;
    theme.likeCount = 4;
    theme.isLiked = true;
    theme.settings = Json {{"app.floatAdd", false}, {"bill.iconSize", 30}};
    theme.onlyBillTypes = false;
    theme.hasBillTypes = true;
    HomeCardBean card;
    card.type = CardType::bills;
    card.shape = CardShape::rectangle2;
    card.params
        = HomeCardBean::Params {{QStringLiteral("param_background_key"), QStringLiteral("https://img.example/c.png")}};
    theme.layout = QList<HomeCardBean> {card};
    // The second type has "p1" as its parent, which is the id of the first. The first has no icon
    // and the second has one, so both forms are written.
    theme.billTypes
        = QList<ThemeShareBillType> {{QStringLiteral("🍜餐饮"), true, std::nullopt, QStringLiteral("p1"), QString(), 2},
                                     {QStringLiteral("早餐"), false, QStringLiteral("https://img.example/i.png"),
                                      QStringLiteral("c1"), QStringLiteral("p1"), 2}};
    // The 250 milliseconds are there on purpose: a time format that stops at seconds would fail
    // the round trip.
    theme.createdAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 250));
    theme.updatedAt = QDateTime(QDate(2026, 3, 2), QTime(11, 0));
    theme.reason = QStringLiteral("图片不清晰");
    return theme;
}

} // namespace

TEST(ThemeShareBeanTest, ReadsTheMembersAsTheRulesSay)
{
    // A row holds a name for messages, the input, and a check to run on the theme that was read.
    struct Case
    {
        const char *name;
        Json json;
        // The checks return void because ASSERT macros need that. A failed ASSERT leaves just the
        // lambda, so the remaining rows still run.
        std::function<void(const ThemeShareBean &)> check;
    };
    // Previews are one comma-joined text; a list in that place is ignored without an error. Other
    // rows cover the defaults for absent members and values that are corrected while reading, such
    // as a like count of -3 that becomes 0.
    const Case cases[] = {
        {"two comma-joined previews",
         withMember(minimalTheme(), "preview_images", "https://a.example/1,https://a.example/2"),
         [](const ThemeShareBean &t) {
             ASSERT_TRUE(t.previewImages);
             EXPECT_EQ(t.previewImages->size(), 2);
         }},
        {"a list of previews is not read",
         withMember(minimalTheme(), "preview_images", Json::array({"https://a.example/1"})),
         [](const ThemeShareBean &t) { EXPECT_FALSE(t.previewImages); }},
        {"absent members take their defaults", minimalTheme(),
         [](const ThemeShareBean &t) {
             EXPECT_EQ(t.status, 0);
             EXPECT_EQ(t.likeCount, 0);
             EXPECT_FALSE(t.isLiked || t.hasBillTypes || t.onlyBillTypes);
             EXPECT_FALSE(t.user || t.title || t.settings || t.layout || t.billTypes || t.updatedAt);
             EXPECT_EQ(t.createdAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
         }},
        {"an unparsable time gives none", withMember(minimalTheme(), "created_at", "soon"),
         [](const ThemeShareBean &t) { EXPECT_FALSE(t.createdAt); }},
        {"an author without uid", withMember(minimalTheme(), "user", Json {{"name", "a"}}),
         [](const ThemeShareBean &t) {
             ASSERT_TRUE(t.user);
             // -1 stands for an author whose uid was not given.
             EXPECT_EQ(t.user->uid, -1);
         }},
        {"a bill type's defaults", withMember(minimalTheme(), "bill_types", Json::array({Json::object()})),
         [](const ThemeShareBean &t) {
             ASSERT_TRUE(t.billTypes);
             ASSERT_EQ(t.billTypes->size(), 1);
             EXPECT_TRUE(t.billTypes->first().useWord);
             EXPECT_EQ(t.billTypes->first().income, 2);
         }},
        {"a negative like count reads as 0", withMember(minimalTheme(), "like_count", -3),
         [](const ThemeShareBean &t) { EXPECT_EQ(t.likeCount, 0); }},
    };
    for (const Case &c : cases) {
        // Adds the row's name to failures raised inside the lambda, which would otherwise not say
        // which case was running.
        SCOPED_TRACE(c.name);
        c.check(ThemeShareBean::fromJson(c.json));
    }

    // An absent created_at is refused, unlike the text "soon" above, which is of the right kind
    // and merely gives no time.
    Json noCreated = minimalTheme();
    noCreated.erase("created_at");
    const Json refusedKinds[]
        = {noCreated, withMember(minimalTheme(), "id", "7"), withMember(minimalTheme(), "user", "x"),
           withMember(minimalTheme(), "categories", Json::array({"a"})),
           withMember(minimalTheme(), "settings", Json::array())};
    for (const Json &json : refusedKinds)
        EXPECT_THROW(ThemeShareBean::fromJson(json), TypeError) << json.dump();
}

TEST(ThemeShareBeanTest, EveryMemberSurvivesARoundTripAndNullsAreLeftOut)
{
    const ThemeShareBean theme = fullTheme();
    const Json json = theme.toJson();
    // The keys are collected in written order, so the comparison fixes the order as well as the
    // names.
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string> {"id", "categories", "preview_images", "main_image", "user", "title", "status",
                                         "like_count", "is_liked", "settings", "only_bill_types", "has_bill_types",
                                         "layout", "bill_types", "created_at", "updated_at", "reason"}));
    EXPECT_EQ(json["preview_images"], "https://img.example/a.png,https://img.example/b.png");
    // Bill types keep an unset icon as an explicit null, unlike the members of the theme itself,
    // which are left out when unset. Testing for the key first tells the two forms apart.
    EXPECT_TRUE(json["bill_types"][0].contains("icon"));
    EXPECT_TRUE(json["bill_types"][0]["icon"].is_null());

    const ThemeShareBean back = ThemeShareBean::fromJson(json);
    EXPECT_EQ(back.id, theme.id);
    EXPECT_EQ(back.categories, theme.categories);
    EXPECT_EQ(back.previewImages, theme.previewImages);
    EXPECT_EQ(back.mainImage, theme.mainImage);
    EXPECT_EQ(back.user, theme.user);
    EXPECT_EQ(back.title, theme.title);
    EXPECT_EQ(back.status, theme.status);
    EXPECT_EQ(back.likeCount, theme.likeCount);
    EXPECT_EQ(back.isLiked, theme.isLiked);
    EXPECT_EQ(back.settings, theme.settings);
    EXPECT_EQ(back.hasBillTypes, theme.hasBillTypes);
    EXPECT_EQ(back.layout, theme.layout);
    EXPECT_EQ(back.billTypes, theme.billTypes);
    EXPECT_EQ(back.createdAt, theme.createdAt);
    EXPECT_EQ(back.updatedAt, theme.updatedAt);
    EXPECT_EQ(back.reason, theme.reason);

    ThemeShareBean bare;
    // Cleared by hand so that created_at, too, has to be missing from the output.
    bare.createdAt.reset();
    const Json bareJson = bare.toJson();
    for (const char *absent : {"title", "user", "created_at", "updated_at", "settings", "bill_types"})
        EXPECT_FALSE(bareJson.contains(absent)) << absent;
}

TEST(ThemeShareBeanTest, TheLocalListIsGzipAndBase64AndWorksOutItsFlags)
{
    // Three themes cover the outcomes of the flags: bill types alone, bill types with a card, and
    // neither. The flags are worked out from the content and not trusted as stored.
    ThemeShareBean typesOnly;
    typesOnly.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    typesOnly.billTypes
        = QList<ThemeShareBillType> {{QStringLiteral("餐饮"), true, std::nullopt, QStringLiteral("a"), QString(), 2}};
    // An empty settings object does not count as content, so this theme must still be read as bill
    // types only.
    typesOnly.settings = Json::object();
    ThemeShareBean withCard = typesOnly;
    withCard.id = 1;
    withCard.layout = QList<HomeCardBean> {HomeCardBean::defCards().first()};
    ThemeShareBean nothing;
    nothing.id = 2;
    nothing.createdAt = typesOnly.createdAt;
    // A list that is present but empty counts as having no bill types.
    nothing.billTypes = QList<ThemeShareBillType> {};
    nothing.hasBillTypes = true; // stale: worked out afresh on reading

    const QString packed = ThemeShareBean::themesToZipString({typesOnly, withCard, nothing});
    const QList<ThemeShareBean> read = ThemeShareBean::themesFromZipString(packed);
    // Stops here on a wrong size, since the lines below index the list.
    ASSERT_EQ(read.size(), 3);
    EXPECT_TRUE(read[0].hasBillTypes && read[0].onlyBillTypes);
    EXPECT_TRUE(read[1].hasBillTypes);
    // The one card in the layout is enough to make the theme more than bill types.
    EXPECT_FALSE(read[1].onlyBillTypes);
    EXPECT_FALSE(read[2].hasBillTypes || read[2].onlyBillTypes);

    // Another reader of the stored value: coreutils and gzip.
    QProcess shell;
    // Unpacks the value with tools that share no code with the packing, so a mistake made alike in
    // writing and reading can't hide. The test needs sh, base64 and gzip on the machine.
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("base64 -d | gzip -dc")});
    ASSERT_TRUE(shell.waitForStarted());
    shell.write(packed.toLatin1());
    // base64 reads until its input ends. Without this the pipeline would keep waiting, and
    // waitForFinished would run into its timeout.
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished());
    // The exit code of a pipeline is that of its last command, here gzip, which fails on data that
    // is not in its format.
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    const Json decoded = Json::parse(shell.readAllStandardOutput().toStdString());
    ASSERT_TRUE(decoded.is_array());
    EXPECT_EQ(decoded[1], withCard.toJson());

    // Covers failures at different depths: no usable base64, valid packing around an object
    // instead of a list, an element whose id has the wrong kind, and JSON that is cut short. The
    // caller gets an empty list, not an exception.
    const QString broken[] = {QString(), QStringLiteral("not base64 at all!"), zipString(QStringLiteral("{\"a\":1}")),
                              zipString(QStringLiteral("[{\"id\": \"x\", \"created_at\": \"2026\"}]")),
                              zipString(QStringLiteral("[1, 2"))};
    for (const QString &value : broken)
        EXPECT_TRUE(ThemeShareBean::themesFromZipString(value).isEmpty()) << value.toStdString();
}

TEST(ThemeShareBeanTest, LookupsOfNamesPicturesAndTitles)
{
    struct NameCase
    {
        const char *name;
        bool useWord;
        const char *real;
    };
    // With useWord on, a leading picture is taken off the name, but a name of one character stays
    // whole. The family picture is three emoji held together by two joiners, eight UTF-16 units in
    // all, and must go as one. With useWord off the name is left alone.
    const NameCase names[] = {{"餐", true, "餐"},
                              {"🍜餐饮", true, "餐饮"},
                              {"👨‍👩‍👧家庭", true, "家庭"},
                              {"🍜餐饮", false, "🍜餐饮"},
                              {"", true, ""}};
    for (const NameCase &c : names) {
        ThemeShareBillType type;
        type.name = QString::fromUtf8(c.name);
        type.useWord = c.useWord;
        EXPECT_EQ(type.realName(), QString::fromUtf8(c.real)) << c.name;
    }

    ThemeShareBean theme = fullTheme();
    // userCover is put in first, yet bookCover is expected first, so the result does not follow
    // the order of the settings.
    theme.settings = Json {{"userCover", "https://a.example/u.png"}, {"bookCover", "https://a.example/b.png"}};
    EXPECT_EQ(theme.coverUrls(),
              (QStringList {QStringLiteral("https://a.example/b.png"), QStringLiteral("https://a.example/u.png")}));
    // One of the two bill types has an icon, so there is a single address.
    EXPECT_EQ(theme.typeUrls(), QStringList {QStringLiteral("https://img.example/i.png")});
    EXPECT_EQ(theme.layoutUrls(), QStringList {QStringLiteral("https://img.example/c.png")});
    // A theme without settings gives an empty list and no error.
    EXPECT_TRUE(ThemeShareBean().coverUrls().isEmpty());

    // A real settings key without a title gets the same text as an unknown key.
    EXPECT_EQ(settingsTitle(QStringLiteral("bill.billTime")), QStringLiteral("未知"));
    EXPECT_EQ(settingsTitle(QStringLiteral("anything")), QStringLiteral("未知"));
    EXPECT_EQ(settingsTitle(QStringLiteral("app.tintColor")), QStringLiteral("主题色"));
    // Counts the checker's keys that have a title of their own. Giving a title to another of them,
    // or taking one away, changes the 38, which then has to be updated here.
    int titled = 0;
    for (const QString &key : ThemeBundleChecker::settingsKeys())
        titled += settingsTitle(key) != QStringLiteral("未知");
    EXPECT_EQ(titled, 38);
}

TEST(ThemeShareBeanTest, TheCheckerRefusesOversizedThemesWhole)
{
    // Repeats one element, which is enough where a size rule counts entries without regard to
    // their content.
    const auto many = [](int count, const Json &element) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(element);
        return list;
    };
    // Built separately because the ids have to differ: a repeated id is left out on its own, and
    // this case is meant to reach the limit on the number of types.
    Json manyTypes = Json::array();
    for (int i = 0; i < 501; ++i)
        manyTypes.push_back(Json {{"name", "a"}, {"id", std::to_string(i)}});
    // Joined into one text further down, since previews are read from a comma-joined string and a
    // list would be ignored.
    QStringList pictures;
    for (int i = 0; i < 21; ++i)
        pictures.append(QStringLiteral("https://a.example/%1").arg(i));
    const Json card = HomeCardBean::defCards().first().toJson();
    Json wideCard = card;
    // Adds 33 parameters to those the default card may already have.
    for (int i = 0; i < 33; ++i)
        wideCard["params"]["p" + std::to_string(i)] = "v";
    Json longParam = card;
    // One character more than 4096, in a single parameter.
    longParam["params"]["p"] = std::string(4097, 'x');
    // Excess in one place refuses the whole theme with a FormatError. Nothing is shortened to fit:
    // a title of 201 characters, a reason of 501 or 51 categories each fail on their own.
    const Json refused[] = {
        withMember(minimalTheme(), "title", std::string(201, 'a')),
        withMember(minimalTheme(), "reason", std::string(501, 'a')),
        withMember(minimalTheme(), "user", Json {{"name", std::string(65, 'a')}}),
        withMember(minimalTheme(), "categories", many(51, 1)),
        withMember(minimalTheme(), "preview_images", pictures.join(QLatin1Char(',')).toStdString()),
        withMember(minimalTheme(), "layout", many(51, card)),
        withMember(minimalTheme(), "layout", Json::array({wideCard})),
        withMember(minimalTheme(), "layout", Json::array({longParam})),
        withMember(minimalTheme(), "bill_types", manyTypes),
        withMember(minimalTheme(), "bill_types", Json::array({Json {{"name", std::string(65, 'a')}}})),
        withMember(minimalTheme(), "settings", Json {{"app.audio", std::string(1024 * 1024, 'a')}}),
    };
    // The message is cut to 120 characters, because some of these inputs are very long.
    for (const Json &json : refused)
        EXPECT_THROW(ThemeShareBean::fromJson(json), FormatError) << json.dump().substr(0, 120);
    // The other side of the edge: a title of exactly 200 characters is accepted.
    EXPECT_NO_THROW(ThemeShareBean::fromJson(withMember(minimalTheme(), "title", std::string(200, 'a'))));
}

TEST(ThemeShareBeanTest, TheCheckerLeavesOutWhatAThemeMayNotCarry)
{
    QTemporaryDir folder;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(image.save(path));
    // Puts a real picture in place through FileUtil, so the checks work with the kind of reference
    // the program itself produces.
    const QString stored = FileUtil::moveFileToDocumentDir(path);
    ASSERT_TRUE(stored.startsWith(QLatin1String("file")));
    QByteArray png;
    {
        // The inner block ends the buffer's life before png is read.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Made from the bytes of a real image, as a counterpart to the data text "AAAA" below, which
    // has the right prefix but is no picture.
    const std::string inlineIcon = "data:image/png;base64," + png.toBase64().toStdString();

    // Mixes values to keep with values to drop. The tint 4294942720 fits into 32 bits, whereas
    // 4294967296 is one past the largest such number and -1 lies below the range. Others fail by
    // kind ("yes" for floatAdd), by unknown name ("Brightness.dim"), by range (a font scale of
    // 9.0, start day 8), by a plain http address, or because the key itself is unknown.
    const Json settings {{"cashCover", "https://a.example/c.png"},
                         {"bookCover", "assets/images/book1.png"},
                         {"userCover", stored.toStdString()},
                         {"savingCover", "http://a.example/plain.png"},
                         {"app.tintColor", 4294942720ull},
                         {"app.incomeColor", 4294967296ll},
                         {"app.payoutColor", -1},
                         {"app.floatAdd", "yes"},
                         {"app.themeMode", "dark"},
                         {"app.appBarBrightness", "Brightness.dim"},
                         {"app.pages", {"home", "cash"}},
                         {"app.fontScale", 9.0},
                         {"bill.calendarStartDay", 8},
                         {"bill.amountGroupStyle", "AmountGroupStyle.tenThousand"},
                         {"iconDecoration", 2},
                         {"evil.key", 1}};
    // Returns the surviving keys in their checked order, so the comparisons also show that the
    // checker keeps the order of the input.
    const auto kept = [&](ThemeOrigin origin) {
        QStringList keys;
        const Json checked = ThemeBundleChecker::checkedSettings(settings, origin);
        for (auto it = checked.begin(); it != checked.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        return keys;
    };
    const QStringList serverKeys {QStringLiteral("cashCover"),     QStringLiteral("bookCover"),
                                  QStringLiteral("app.tintColor"), QStringLiteral("app.themeMode"),
                                  QStringLiteral("app.pages"),     QStringLiteral("bill.amountGroupStyle"),
                                  QStringLiteral("iconDecoration")};
    EXPECT_EQ(kept(ThemeOrigin::server), serverKeys);
    QStringList localKeys = serverKeys;
    // userCover follows bookCover in the input, so it belongs at index 2 between bookCover and the
    // tint.
    localKeys.insert(2, QStringLiteral("userCover"));
    EXPECT_EQ(kept(ThemeOrigin::localList), localKeys) << "a stored picture only in the local list";
    // The same rules can also report: checkedSettings drops a bad value quietly, while
    // settingsFaults says that something was wrong.
    EXPECT_FALSE(ThemeBundleChecker::settingsFaults(settings, ThemeOrigin::server).isEmpty());
    // One unknown page is a fault even though "home" beside it is valid.
    EXPECT_FALSE(
        ThemeBundleChecker::settingsFaults(Json {{"app.pages", Json::array({"home", "nowhere"})}}, ThemeOrigin::server)
            .isEmpty());

    Json card = HomeCardBean::defCards().first().toJson();
    card["params"]["param_background_key"] = stored.toStdString();
    // Each entry breaks a different rule or stands as a good example beside one that does. Most
    // faults cost a single property; an unknown income kind or a repeated id costs the entry.
    const Json types = Json::array({
        Json {{"id", "a"}, {"pid", "b"}, {"name", "A"}}, // loop
        Json {{"id", "b"}, {"pid", "a"}, {"name", "B"}}, // loop
        Json {{"id", "c"}, {"pid", "c"}, {"name", "C"}}, // own parent
        Json {{"id", "d"}, {"name", "D"}, {"income", 3}}, // unknown kind
        Json {{"id", "a"}, {"name", "again"}}, // repeated id
        Json {{"id", "e"}, {"name", "E"}, {"useWord", false}, {"icon", stored.toStdString()}},
        Json {{"id", "f"}, {"name", "F"}, {"useWord", false}, {"icon", "../../etc/passwd"}},
        Json {{"id", "g"}, {"name", "G"}, {"useWord", false}, {"icon", inlineIcon}},
        Json {{"id", "h"}, {"name", "H"}, {"useWord", false}, {"icon", "data:image/png;base64,AAAA"}},
        Json {{"id", "i"}, {"name", "I"}, {"useWord", false}, {"icon", "ic_food"}},
        Json {{"id", "j"}, {"pid", "i"}, {"name", "J"}, {"income", 1}},
    });
    Json json = minimalTheme();
    json["layout"] = Json::array({card});
    json["bill_types"] = types;
    // A local path that does not come from the program's own picture storage, used where a web
    // address is expected.
    json["main_image"] = "file:///etc/passwd";

    const ThemeShareBean server = ThemeShareBean::fromJson(json, ThemeOrigin::server);
    EXPECT_FALSE(server.mainImage);
    // The card itself stays in the layout; just its background is taken away.
    EXPECT_EQ(server.layout->first().param(QStringLiteral("param_background_key")), QString());
    // Packs a type into one text as id, parent, useWord and an optional icon mark, so "j:i:1" is
    // type j under parent i, shown by its word and without an icon.
    QStringList ids;
    for (const ThemeShareBillType &type : *server.billTypes)
        ids.append(type.id + QLatin1Char(':') + type.pid + QLatin1Char(':') + QString::number(type.useWord)
                   + (type.icon ? QStringLiteral(":icon") : QString()));
    // a, b and c lose their parents because of the loops; d and the second a are gone. e, f and h
    // lose their icons and go back to useWord 1, since there would be nothing left to show. g and
    // i keep theirs, and j keeps its valid parent.
    EXPECT_EQ(ids,
              (QStringList {QStringLiteral("a::1"), QStringLiteral("b::1"), QStringLiteral("c::1"),
                            QStringLiteral("e::1"), QStringLiteral("f::1"), QStringLiteral("g::0:icon"),
                            QStringLiteral("h::1"), QStringLiteral("i::0:icon"), QStringLiteral("j:i:1")}));

    const ThemeShareBean local = ThemeShareBean::fromJson(json, ThemeOrigin::localList);
    EXPECT_EQ(local.layout->first().param(QStringLiteral("param_background_key")), stored);
    // Index 3 is e, because d was dropped before it. Its stored picture is now accepted, although
    // the server reading above removed the same value.
    EXPECT_EQ(local.billTypes->at(3).icon, stored);
    // The temporary folder removes itself with its contents, but the stored picture has to be
    // deleted by hand.
    FileUtil::deleteLocalImageIfNeed(stored);
}

TEST(ThemeShareRecordsTest, CategoriesAndIconResults)
{
    EXPECT_EQ(ThemeShareCategory::fromJson(Json {{"id", 2}, {"name", "简约"}}).name, QStringLiteral("简约"));
    // A category without an id is refused, not given a default.
    EXPECT_THROW(ThemeShareCategory::fromJson(Json {{"name", "x"}}), TypeError);
    // Whole numbers may arrive in floating form: 3.0 and 8.0 are read as the integers 3 and 8.
    const ThemeBillTypeIconResult result = ThemeBillTypeIconResult::fromJson(Json {
        {"count", 3.0}, {"results", {{{"name", "面"}, {"theme_id", 8.0}, {"icon", "ic_a"}, {"use_word", true}}}}});
    EXPECT_EQ(result.count, 3);
    ASSERT_EQ(result.results.size(), 1);
    EXPECT_EQ(result.results.first().themeId, 8);
    EXPECT_TRUE(result.results.first().useWord);
    // An answer without a results member is valid and gives an empty list.
    EXPECT_TRUE(ThemeBillTypeIconResult::fromJson(Json::object()).results.isEmpty());
}
