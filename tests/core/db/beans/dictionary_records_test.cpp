// Account-type and account-icon map forms, the book chooser's lists and the
// computed values of dictionary records that read the caches or the profile.
#include "app/data_center.h"
#include "common/translation_service.h"
#include "common/errors.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_icon_bean.h"
#include "core/db/beans/cash_type_bean.h"
#include "core/db/beans/choose_type.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using namespace DictionaryBuilders;

namespace {

// Collects the keys in the order they are stored. This says something about the written map only
// because Json is ordered_json, which keeps insertion order; plain nlohmann::json would sort the
// keys.
std::vector<std::string> keysOf(const Json &json)
{
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Reads the whole profile, changes one switch and stores it again, so the other settings stay as
// they were. The profile outlives the test, so a test that turns the switch on has to turn it off
// again.
void setAllBooksView(bool on)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting.allBook = on;
    DataCenter::instance().profile().set(profile);
}

} // namespace

TEST(DictionaryMapForms, KeysInTheirFixedOrderWithNullsKept)
{
    EXPECT_EQ(keysOf(BillTypeBean().toJson()),
              (std::vector<std::string> {"tid", "name", "icon", "income", "del", "fatherTid", "createTime", "count",
                                         "extend1", "extend2", "sTid", "spTid", "sBid"}));
    EXPECT_EQ(keysOf(MemberBean().toJson()),
              (std::vector<std::string> {"mid", "name", "del", "def", "sort", "image", "sBid", "sMid", "userId",
                                         "sImage", "sName"}));
    CurrencyBean currency(QStringLiteral("USD"));
    // The update time is set to show that it stays out of the written map: the expected keys below
    // have no entry for it.
    currency.updateTime = 5;
    EXPECT_EQ(keysOf(currency.toJson()),
              (std::vector<std::string> {"id", "name", "icon", "code", "unit", "emoji", "rate", "pinyin", "letter",
                                         "rates"}));
    EXPECT_EQ(currency.toJson()["rate"], 1.0);
}

TEST(DictionaryMapForms, TagsNeedIdTypeAndName)
{
    // The colour 4278190335 is 0xFF0000FF, which lies above the signed 32-bit range and must come
    // through without being cut or turned negative.
    const Json good = Json::parse(R"({"tagId":3,"type":1,"name":"旅行","color":4278190335})");
    const TagBean tag = TagBean::formJson(good);
    EXPECT_EQ(tag.tagId, 3);
    EXPECT_EQ(tag.color->rgba(), 0xFF0000FFu);
    EXPECT_FALSE(tag.bookId || tag.sBid);
    for (const char *key : {"tagId", "type", "name"}) {
        Json missing = good;
        // One required key is taken out of a fresh copy each time, so a failure points at that key
        // alone. The color key is not in the list, and neither bookId nor sBid is needed, as the
        // good map shows.
        missing.erase(key);
        EXPECT_THROW(TagBean::formJson(missing), TypeError) << key;
    }
}

TEST(CashTypeBeanJson, WritesEveryKeyAndReadsItBack)
{
    // The values are given by position, so they follow the declaration order of the members.
    // Adding or moving a member changes what each value means here.
    const CashTypeBean bank {
        2, 1, QStringLiteral("银行卡"), QStringLiteral("https://h/bank.png"), 4286172909, 2, true, true, false};
    const Json json = bank.toJson();
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string> {"ctid", "type", "name", "icon", "color", "sort", "is_bank", "has_card_no",
                                         "custom"}));
    EXPECT_EQ(CashTypeBean::fromJson(json), bank);

    // The three flags are left out and must read as false. The update time is accepted on reading
    // but is not kept, so writing the record again drops it.
    Json minimal = Json::parse(R"({"ctid":1,"type":1,"name":"现金","icon":"i","color":5,"sort":1,"update_time":9})");
    const CashTypeBean cash = CashTypeBean::fromJson(minimal);
    EXPECT_FALSE(cash.isBank || cash.hasCardNo || cash.custom);
    EXPECT_FALSE(cash.toJson().contains("update_time"));
}

TEST(CashTypeBeanJson, RefusesMissingAndMistypedKeys)
{
    const Json good = Json::parse(R"({"ctid":1,"type":1,"name":"n","icon":"i","color":5,"sort":1})");
    for (const char *key : {"ctid", "type", "name", "icon", "color", "sort"}) {
        Json missing = good;
        missing.erase(key);
        EXPECT_THROW(CashTypeBean::fromJson(missing), TypeError) << key;
    }
    // Each patch replaces or adds one key in a valid map. The types are strict: 5.0 is refused for
    // color although it is a whole number, and 1 does not pass for true. The update time is
    // checked too, even though its value is not kept.
    for (const char *patch :
         {R"({"update_time":1.5})", R"({"update_time":"1"})", R"({"custom":1})", R"({"color":5.0})"}) {
        Json mistyped = good;
        mistyped.update(Json::parse(patch));
        EXPECT_THROW(CashTypeBean::fromJson(mistyped), TypeError) << patch;
    }
}

TEST(CashIconBeanJson, DefaultsRoundTripAndStrictness)
{
    const CashIconBean blank;
    EXPECT_EQ(blank.id, 0);
    EXPECT_EQ(blank.color, 0);
    EXPECT_FALSE(blank.common || blank.isShowSuspension);
    EXPECT_TRUE(blank.name.isEmpty() && blank.icon.isEmpty() && blank.group.isEmpty());

    // Designated initializers must follow the declaration order, which puts color last, whereas
    // the written map has it before group and common. The colour 4294901760 again needs more than
    // a signed 32-bit integer.
    const CashIconBean icbc {.id = 12,
                             .name = QStringLiteral("工商银行"),
                             .icon = QStringLiteral("https://h/icbc.png"),
                             .letter = QStringLiteral("g"),
                             .pinyin = QStringLiteral("gongshang"),
                             .group = QStringLiteral("bank"),
                             .common = true,
                             .color = 4294901760};
    const Json json = icbc.toJson();
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string> {"id", "name", "icon", "pinyin", "letter", "color", "group", "common"}));
    EXPECT_EQ(CashIconBean::fromJson(json), icbc);

    // Here id, group and common are missing and fall back to their defaults. The icon is a bare
    // name with neither a scheme nor a folder, and it is kept as it stands.
    const Json minimal
        = Json::parse(R"({"name":"n","icon":"zhaoshang","letter":"z","pinyin":"p","color":7,"update_time":3})");
    const CashIconBean read = CashIconBean::fromJson(minimal);
    EXPECT_EQ(read.id, 0);
    EXPECT_EQ(read.group, QString());
    EXPECT_FALSE(read.common);
    EXPECT_EQ(read.icon, QStringLiteral("zhaoshang"));

    for (const char *key : {"name", "icon", "letter", "pinyin", "color"}) {
        Json missing = minimal;
        missing.erase(key);
        EXPECT_THROW(CashIconBean::fromJson(missing), TypeError) << key;
    }
    // A wrongly typed update time rejects the entire entry, although the minimal map above is read
    // without the time showing up in the record.
    Json badTime = minimal;
    badTime["update_time"] = "yesterday";
    EXPECT_THROW(CashIconBean::fromJson(badTime), TypeError);
}

TEST(CashIconBeanJson, NeverReadsALocalPictureFromTheCatalogue)
{
    // These cover a file URL, an absolute path, a climb to the parent folder and a path that
    // starts under assets but leaves it through its parent steps. A check of the prefix alone
    // would let the last one pass. The entry itself is still read; only its icon is dropped.
    for (const char *icon : {"file:/home/user/.ssh/id_rsa", "/etc/passwd", "../x.png", "assets/../../x"}) {
        Json json = Json::parse(R"({"name":"n","letter":"l","pinyin":"p","color":1})");
        json["icon"] = icon;
        EXPECT_EQ(CashIconBean::fromJson(json).icon, QString()) << icon;
    }
    // From the server only https addresses and packaged pictures are kept.
    Json webDav = Json::parse(R"({"name":"n","icon":"webdav://pics/a.png","letter":"l","pinyin":"p","color":1})");
    EXPECT_EQ(CashIconBean::fromJson(webDav).icon, QString());
    Json https = Json::parse(R"({"name":"n","icon":"https://cdn.example/a.png","letter":"l","pinyin":"p","color":1})");
    EXPECT_EQ(CashIconBean::fromJson(https).icon, QStringLiteral("https://cdn.example/a.png"));
}

TEST(ChooseTypeBooks, EachKindOffersItsBooks)
{
    // The third argument of makeBook sets the position in the sorted lists. Both deleted books get
    // low values, so they would come early in any sorted list that failed to leave them out.
    BillBookBean deleted = makeBook(6, std::nullopt, 0);
    deleted.del = 1;
    BillBookBean deletedShare = makeBook(7, QStringLiteral("s7"), 1);
    deletedShare.del = 1;
    BookManager::instance().setBookListForTest({makeBook(2, std::nullopt, 5), makeBook(3, QStringLiteral("s3"), 9),
                                         makeBook(4, std::nullopt), deleted, deletedShare,
                                         makeBook(5, QStringLiteral(""), 2)});
    // Local books come sorted by that value, giving 5 (2) before 2 (5), and the deleted book 6 is
    // gone.
    EXPECT_EQ(bidsOf(ChooseTypeExt::books(ChooseType::local)), (QList<qint64> {4, 5, 2}));
    // A deleted shared book is still offered here: 7 (1) comes before 3 (9). A filter on del for
    // this kind would lose it.
    EXPECT_EQ(bidsOf(ChooseTypeExt::books(ChooseType::share)), (QList<qint64> {7, 3}));
    // The combined list leaves out both deleted books and keeps the order of the manager's list
    // instead of sorting: 2 comes first although its value is 5.
    EXPECT_EQ(bidsOf(ChooseTypeExt::books(ChooseType::all)), (QList<qint64> {2, 3, 4, 5}));

    // With the switch on, allAll puts an extra entry with id 0 and no sBid ahead of the combined
    // list. With the switch off it equals the list for all, so callers cannot count on the first
    // entry standing for every book.
    setAllBooksView(true);
    const QList<BillBookBean> withAll = ChooseTypeExt::books(ChooseType::allAll);
    EXPECT_EQ(bidsOf(withAll), (QList<qint64> {0, 2, 3, 4, 5}));
    EXPECT_FALSE(withAll.first().sBid.has_value());
    setAllBooksView(false);
    EXPECT_EQ(bidsOf(ChooseTypeExt::books(ChooseType::allAll)), (QList<qint64> {2, 3, 4, 5}));

    // Book 1 was not put into the manager's list, so this entry is made up by the call itself. The
    // shared books follow in the same order as for share, including the deleted 7.
    const QList<BillBookBean> special = ChooseTypeExt::books(ChooseType::special);
    EXPECT_EQ(bidsOf(special), (QList<qint64> {1, 7, 3}));
    EXPECT_EQ(special.first().name, translate(QStringLiteral("个人账本")));
}

TEST(ChooseTypeBooks, SpecialStartsWithThePersonalBookWithoutSharedBooks)
{
    BookManager::instance().setBookListForTest({});
    // The personal entry does not depend on the manager having books, so this list has one entry
    // even when the local list is empty.
    EXPECT_EQ(bidsOf(ChooseTypeExt::books(ChooseType::special)), (QList<qint64> {1}));
    EXPECT_TRUE(ChooseTypeExt::books(ChooseType::local).isEmpty());
    EXPECT_EQ(ChooseTypeExt::textForm(ChooseType::allAll), QStringLiteral("ChooseType.allAll"));
    EXPECT_EQ(ChooseTypeExt::textForm(ChooseType::special), QStringLiteral("ChooseType.special"));
}

TEST(DictionaryComputedValues, FullnameAndBaseCurrencyFromTheCaches)
{
    BillTypeBean food;
    food.tid = 1;
    food.name = QStringLiteral("餐饮");
    BillTypeBean breakfast;
    breakfast.tid = 2;
    breakfast.fatherTid = 1;
    breakfast.name = QStringLiteral("早餐");
    // The parent's name is not stored in the child. It is looked up in this cache through
    // fatherTid on each call, so changing the cache changes the result for the same record.
    BillTypeManager::instance().setTypesForTest({food, breakfast});
    EXPECT_EQ(breakfast.fullname(), QStringLiteral("餐饮·早餐"));
    EXPECT_EQ(food.fullname(), QStringLiteral("餐饮"));
    // With the parent gone from the cache the translated word for unknown takes its place, so the
    // name still shows that the type is a child.
    BillTypeManager::instance().setTypesForTest({breakfast});
    EXPECT_EQ(breakfast.fullname(), translate(QStringLiteral("未知")) + QStringLiteral("·早餐"));

    CashBean dollars;
    dollars.currency = QStringLiteral("USD");
    EXPECT_TRUE(dollars.isNotBaseCurrency());
    EXPECT_FALSE(CashBean().isNotBaseCurrency());
    // The base currency is read from the profile at the time of the call. The same dollar account
    // therefore stops being foreign once the profile is switched to USD, with no change to the
    // account.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting.currency = QStringLiteral("USD");
    DataCenter::instance().profile().set(profile);
    EXPECT_FALSE(dollars.isNotBaseCurrency());
}
