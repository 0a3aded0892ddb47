/*
 * Checks the conversion between local beans and the messages exchanged with a server: bills, books
 * with their packed lists, bill types and the sync answer. Local rows hold numeric ids that are
 * translated into server ids, either through lookups passed in or through the cached managers.
 * Received messages go the other way, and local file references are dropped from them. A bad field
 * may throw, leave its value unset or be flagged on the bean, and the tests pin which of these
 * happens.
 */
#include "common/clock.h"
#include "common/errors.h"
#include "common/gzip_text.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/db/type_converters.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "support/deep_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

using Json = nlohmann::ordered_json;

namespace {

// For an id without a server id the lookups return a bean that lacks one, except memberOf, which
// returns nothing above 2. So both ways a translation can fail are covered: an id that is unknown,
// and one that is known but has no server id.
ShareDictionaries dictionaries()
{
    ShareDictionaries d;
    d.bookOf = [](qint64 bid) -> std::optional<BillBookBean> {
        BillBookBean book;
        book.bid = bid;
        if (bid == 2)
            book.sBid = QStringLiteral("B2");
        return book;
    };
    d.typeOfTid = [](qint64 tid) {
        BillTypeBean type;
        if (tid == 40) {
            type.tid = 40;
            type.sTid = QStringLiteral("T40");
        }
        return type;
    };
    d.cashOf = [](qint64 cid) {
        CashBean cash;
        if (cid == 5)
            cash.sCid = QStringLiteral("C5");
        return cash;
    };
    d.tagOf = [](qint64 tagId) -> std::optional<TagBean> {
        TagBean tag(QStringLiteral("t"));
        tag.tagId = tagId;
        if (tagId == 7)
            tag.sTagId = QStringLiteral("G7");
        return tag;
    };
    d.memberOf = [](qint64 mid) -> std::optional<MemberBean> {
        if (mid > 2)
            return std::nullopt;
        MemberBean member;
        member.mid = mid;
        member.sMid = QStringLiteral("M%1").arg(mid);
        return member;
    };
    return d;
}

} // namespace

TEST(SBill, AmountTexts)
{
    const std::pair<double, const char *> cases[]
        = {{12.5, "12.5"}, {100.0, "100"}, {0.5, "0.5"}, {3.456, "3.46"}, {-4.2, "-4.2"}, {0.0, "0"}};
    for (const auto &[amount, text] : cases)
        EXPECT_EQ(SBill::amountText(amount), QString::fromLatin1(text)) << amount;
}

TEST(SBill, BuiltFromALocalRow)
{
    // In the tags 3,x,0,7 the x is no number, and 3 and 0 have no server id, so only 7 stays, as
    // G7. Account 6 has none either, so to_cash is null. The time is cut from 1700000000999 ms to
    // 1700000000 whole seconds, and the null sRid becomes an empty id while cRid fills sid.
    const Json row = Json::parse(R"({"rid":1,"bid":2,"cid":5,"toCid":6,"tid":497,"income":3,
        "billTime":1700000000999,"amount":12.5,"tags":"3,x,0,7","members":"1","payer":"2",
        "noStatistics":1,"excludeBudget":0,"discount":null,"cRid":"c-1","sRid":null,"remark":"r"})");
    const SBill bill = SBill::fromLocalJson(row, dictionaries());
    const Json json = bill.toJson();
    const Json expected = Json::parse(R"({"id":"","sid":"c-1","book_id":"B2","income":3,"amount":"12.5",
        "type":"497","cash":"C5","to_cash":null,"tags":"G7","remark":"r","photos":null,"member":"M1",
        "discount":null,"date":1700000000,"payer":"M2","reckon_out":true,"budget_out":false})");
    EXPECT_EQ(json.dump(), expected.dump());

    Json own = row;
    own["tid"] = 40;
    own["tags"] = "3";
    // A split between two members cannot be sent as one id, so it comes out as JSON text with a
    // members key instead of a plain server id such as M1.
    own["members"]
        = QString(*BillMembersConverter::instance().encode(BillMembers::fromMembers({1, 2}, 12.5))).toStdString();
    own.erase("billTime");
    // A row without billTime takes the current time, so the clock is fixed before the conversion;
    // 1800000000000 ms is sent as 1800000000.
    const ScopedFixedClock clock(QDateTime::fromMSecsSinceEpoch(1800000000000));
    const SBill second = SBill::fromLocalJson(own, dictionaries());
    EXPECT_EQ(second.type, QStringLiteral("T40"));
    EXPECT_FALSE(second.tags);
    EXPECT_EQ(second.toJson()["date"], 1800000000);
    ASSERT_TRUE(second.member);
    const Json split = Json::parse(second.member->toStdString());
    EXPECT_TRUE(split.contains("members"));
}

TEST(SBill, LocalRowsReadTheManagersCaches)
{
    BillBookBean book;
    book.bid = 2;
    book.name = QStringLiteral("合租");
    book.sBid = QStringLiteral("B2");
    // Without a dictionaries argument fromLocalJson looks ids up in these shared instances, so
    // they are filled before the row is read. What is set here stays set after this test ends.
    BookManager::instance().setBookListForTest({book});
    BillTypeBean type;
    type.tid = 40;
    type.name = QStringLiteral("房租");
    type.sTid = QStringLiteral("T40");
    BillTypeManager::instance().setTypesForTest({type});
    CashBean cash;
    cash.cid = 5;
    cash.sCid = QStringLiteral("C5");
    CashManager::instance().setCashes({cash});
    TagBean tag(QStringLiteral("t"));
    tag.tagId = 7;
    tag.sTagId = QStringLiteral("G7");
    TagManager::instance().setTags({tag});
    MemberBean member;
    member.mid = 1;
    member.sMid = QStringLiteral("M1");
    MemberManager::instance().setMembers({member});

    const Json row = Json::parse(R"({"bid":2,"cid":5,"toCid":6,"tid":40,"income":2,"billTime":1700000000000,
        "amount":3.0,"tags":"7,8","members":"1","payer":"1"})");
    const SBill bill = SBill::fromLocalJson(row);
    EXPECT_EQ(bill.bookId, QStringLiteral("B2"));
    EXPECT_EQ(bill.type, QStringLiteral("T40"));
    EXPECT_EQ(bill.cash, QStringLiteral("C5"));
    EXPECT_FALSE(bill.toCash);
    EXPECT_EQ(bill.tags, QStringLiteral("G7"));
    EXPECT_EQ(bill.member, QStringLiteral("M1"));
    EXPECT_EQ(bill.payer, QStringLiteral("M1"));

    // The all-books entry and types that are not cached have no server id.
    Json elsewhere = row;
    elsewhere["bid"] = 0;
    elsewhere["tid"] = 41;
    const SBill other = SBill::fromLocalJson(elsewhere);
    EXPECT_FALSE(other.bookId);
    EXPECT_FALSE(other.type);
}

TEST(SBill, ReadFromTheServer)
{
    const Json message = Json::parse(R"({"id":"s9","sid":"c9","book_id":"B2","income":2,"amount":"8.8",
        "type":"T40","photos":"https://img.example/a.jpg,file:///etc/passwd,/home/u/b.png,webdav://dav/c.jpg",
        "discount":"1.5","date":1700000000,"is_del":true,"created_at":5,"updated_by":3})");
    const SBill bill = SBill::fromJson(message);
    EXPECT_EQ(bill.amount, 8.8);
    EXPECT_EQ(bill.discount, 1.5);
    // The units differ by field: date counts seconds, so 1700000000 becomes 1700000000000 ms,
    // while created_at is already in milliseconds. updated_at is absent and reads as the epoch.
    EXPECT_EQ(bill.date.toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(bill.createdAt->toMSecsSinceEpoch(), 5);
    EXPECT_EQ(bill.updatedAt->toMSecsSinceEpoch(), 0);
    EXPECT_TRUE(bill.isDel);
    // Local file references never survive reading a server message.
    EXPECT_EQ(bill.photos, QStringLiteral("https://img.example/a.jpg,webdav://dav/c.jpg"));

    EXPECT_EQ(SBill::fromJson(Json::parse(R"({"id":"a","amount":8.8})")).amount, 8.8);
    // A text that is no number is kept as unreadable, never read as 0.
    EXPECT_EQ(SBill::fromJson(Json::parse(R"({"id":"a","amount":"abc"})")).unreadableAmount, QStringLiteral("abc"));
    // When no photo survives the filter the field is unset, not an empty text. An unreadable
    // discount is unset too, unlike an amount, which keeps the text that could not be read.
    EXPECT_FALSE(SBill::fromJson(Json::parse(R"({"id":"a","photos":"../x.jpg"})")).photos);
    EXPECT_FALSE(SBill::fromJson(Json::parse(R"({"id":"a","discount":"x"})")).discount);
}

TEST(SBill, MalformedMessagesAreRefusedWhole)
{
    // The id must be present and a text, and the other fields must have their own type, so an
    // is_del of yes is refused here although a book accepts that word. 18446744073709551614 would
    // turn into -2 if it were forced into a signed 64-bit integer.
    const char *bad[]
        = {R"({"sid":"c"})", R"({"id":5})", R"({"id":"a","income":"2"})", R"({"id":"a","created_at":"today"})",
           R"({"id":"a","remark":3})", R"({"id":"a","is_del":"yes"})",
           // Ids and times past their ranges: no wrap, no overflow.
           R"({"id":"a","creator":18446744073709551614})", R"({"id":"a","updated_by":9223372036854775808})",
           R"({"id":"a","created_at":8640000000000001})", R"([1,2])"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(SBill::fromJson(Json::parse(text)), TypeError);
    }
    // A date that is no stored time refuses that bill, not the whole message.
    for (const char *text : {R"({"id":"a","date":9223372036854775807})", R"({"id":"a","date":-9223372036854775807})",
                             R"({"id":"a","date":8640000000001})", R"({"id":"a","date":"today"})"}) {
        SCOPED_TRACE(text);
        // Seconds become milliseconds by a factor of 1000, which for 9223372036854775807 would
        // overflow 64 bits, so the range has to be tested before multiplying.
        EXPECT_FALSE(SBill::fromJson(Json::parse(text)).dateReadable);
    }
    EXPECT_EQ(SBill::fromJson(Json::parse(R"({"id":"a","date":4133980799})")).date.toMSecsSinceEpoch(), 4133980799000);
}

TEST(SBook, ReadsPackedListsAndCoercesIsDel)
{
    // The lists cashes, tags, types and cash_groups and the layout travel packed by zipString,
    // while members arrives as plain JSON text.
    const QString cashes = zipString(QStringLiteral(R"([{"name":"卡","amount":10,"sCid":"C1","icon":"/etc/x.png"}])"));
    const QString tags = zipString(QStringLiteral(R"([{"name":"a","sTagId":"G1","color":4294901760},{"name":"b"}])"));
    const QString groups = zipString(QStringLiteral(R"([{"sCgid":"g","icon":"file:///x"}])"));
    Json message = Json::object();
    message["id"] = "B1";
    message["name"] = "家";
    message["background"] = "/home/user/secret.png";
    message["start_day"] = 15;
    message["layout"] = zipString(QStringLiteral("[]")).toStdString();
    message["types"] = zipString(QStringLiteral(R"([{"s":"T1","n":"餐","p":"canyin","i":2}])")).toStdString();
    message["members"]
        = R"([{"sMid":"m1","sImage":"https://a/b.png"},{"sName":"x"},{"sMid":"m3","sImage":"C:\\a.png"}])";
    message["cashes"] = cashes.toStdString();
    message["tags"] = tags.toStdString();
    message["cash_groups"] = groups.toStdString();
    message["is_del"] = "Yes ";

    const SBook book = SBook::fromJson(message);
    EXPECT_TRUE(book.isDel);
    EXPECT_FALSE(book.background);
    EXPECT_EQ(book.startDay, 15);
    EXPECT_EQ(book.layout, QStringLiteral("[]"));
    // A member without sMid keeps its empty place, so positions in this text match those in
    // members.
    EXPECT_EQ(book.sMids(), QStringLiteral("m1,,m3"));
    ASSERT_EQ(book.members->size(), 3);
    EXPECT_EQ(book.members->at(0).sImage, QStringLiteral("https://a/b.png"));
    EXPECT_EQ(book.members->at(1).name, QStringLiteral("x"));
    EXPECT_FALSE(book.members->at(2).sImage);
    EXPECT_EQ(book.members->at(0).name, QStringLiteral("??"));
    ASSERT_EQ(book.cashes->size(), 1);
    // The packed cash does not say which book it belongs to; it gets the id of the book around it.
    EXPECT_EQ(book.cashes->first().sBid, QStringLiteral("B1"));
    EXPECT_FALSE(book.cashes->first().customIcon);
    // The tag b has no sTagId and is left out of the list. The colour of the other, 4294901760, is
    // 0xFFFF0000, an opaque red with alpha in the top byte.
    ASSERT_EQ(book.tags->size(), 1);
    EXPECT_EQ(book.tags->first().color->rgba(), 0xFFFF0000u);
    EXPECT_FALSE(book.cashGroups->first().icon);
    const QList<SBillType> types = book.billTypes();
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types.first().toJson().dump(), R"({"s":"T1","n":"餐","p":"canyin","i":2})");

    // Texts are compared without regard to case and outer blanks, so YES after a blank counts as
    // deleted; null and no do not.
    const std::pair<const char *, bool> isDel[]
        = {{"true", true}, {"1", true}, {"\"no\"", false}, {"0", false}, {"null", false}, {"\" YES\"", true}};
    for (const auto &[value, expected] : isDel)
        EXPECT_EQ(coerceSBookIsDel(Json::parse(value)), expected) << value;

    // Unlike the path above, a plain name such as cover_3 is kept as background.
    Json cover = Json::object();
    cover["id"] = "B3";
    cover["background"] = "cover_3";
    EXPECT_EQ(SBook::fromJson(cover).background, QStringLiteral("cover_3"));

    Json numeric = Json::object();
    numeric["id"] = "B2";
    // A number here counts as no list at all, whereas a text that cannot be unpacked is an error,
    // as the next test shows.
    numeric["cashes"] = 5;
    EXPECT_FALSE(SBook::fromJson(numeric).cashes);
    EXPECT_FALSE(SBook::fromJson(numeric).isDel);
}

TEST(SBook, MalformedMessagesRaiseAClearError)
{
    struct Case
    {
        const char *name;
        const char *key;
        Json value;
    };
    const Case cases[] = {
        {"cashes not base64", "cashes", "%%%not base64%%%"},
        {"cashes not gzip", "cashes", "aGVsbG8="},
        {"tags not a list", "tags", zipString(QStringLiteral("{\"a\":1}")).toStdString()},
        {"members not json", "members", "[{"},
        {"members hold numbers", "members", "[1,2]"},
        {"name a number", "name", 5},
        {"created_at a text", "created_at", "yesterday"},
        {"created_at past the dates", "created_at", Json(std::numeric_limits<qint64>::max())},
        {"owner past the signed range", "owner_user", Json(std::numeric_limits<quint64>::max() - 1)},
        {"members nested too deep", "members", deepArrayText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json message = Json::object();
        message["id"] = "B1";
        message[c.key] = c.value;
        // Any std::exception will do, so the kind of error is left open; it only has to yield a
        // text that is not empty. Returning normally is recorded as a failure.
        try {
            SBook::fromJson(message);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception &error) {
            EXPECT_FALSE(errorText(error).isEmpty());
        }
    }
    // A layout that does not unpack is held as the empty text, not an error.
    Json layout = Json::object();
    layout["id"] = "B1";
    layout["layout"] = "!!";
    EXPECT_EQ(SBook::fromJson(layout).layout, QString());
}

TEST(SBillType, DropsNullsAndLocalIcons)
{
    BillTypeBean type;
    type.sTid = QStringLiteral("T1");
    type.name = QStringLiteral("餐");
    type.icon = QStringLiteral("canyin");
    type.income = 2;
    type.extend1 = QStringLiteral("x");
    // extend1 is set on the type but is not sent, and the unset fields leave no null keys behind.
    EXPECT_EQ(SBillType::fromBillType(type).toJson().dump(), R"({"s":"T1","n":"餐","p":"canyin","i":2})");
    EXPECT_FALSE(SBillType::formJson(Json::parse(R"({"p":"file:///etc/passwd"})")).p);
    EXPECT_FALSE(SBillType::formJson(Json::parse(R"({"p":"../../x"})")).p);
    EXPECT_THROW(SBillType::formJson(Json::parse(R"({"i":"2"})")), TypeError);
}

// The received forms the sync relies on, one row each: text amounts, the
// packed tag list absent, empty or unreadable, and the sync answer's lists.
TEST(SBook, TagListFormsAndTheSyncAnswer)
{
    EXPECT_EQ(SBill::fromJson(Json::parse(R"({"id":"a","amount":"12.30"})")).amount, 12.3);
    // An empty list and no list have to stay apart: a packed [] gives a list of size 0, a number
    // gives none, and an empty text is an error.
    const struct
    {
        const char *name;
        Json tags;
        std::optional<qsizetype> size; // none: no list; -1: refused
    } cases[] = {
        {"not a text", 5, std::nullopt},
        {"an empty array", zipString(QStringLiteral("[]")).toStdString(), 0},
        {"an empty text", "", -1},
        {"two tags, one without id", zipString(QStringLiteral(R"([{"sTagId":"g"},{"name":"x"}])")).toStdString(), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Json message = Json::object();
        message["id"] = "B1";
        message["tags"] = c.tags;
        if (c.size == -1) {
            EXPECT_THROW(SBook::fromJson(message), FormatError);
            continue;
        }
        const SBook book = SBook::fromJson(message);
        // This stops the test before the size is read from a list that is not there.
        ASSERT_EQ(book.tags.has_value(), c.size.has_value());
        if (c.size)
            EXPECT_EQ(book.tags->size(), *c.size);
    }

    // nullptr becomes a JSON null, which reads as an answer with no bills and no books.
    const SyncAllAnswer empty = SyncAllAnswer::read(nullptr);
    EXPECT_TRUE(empty.bills.empty());
    EXPECT_TRUE(empty.books.empty());
    const SyncAllAnswer page = SyncAllAnswer::read(Json::parse(R"({"bills":[{"id":"a"}],"invalid_types":["t"]})"));
    EXPECT_EQ(page.bills.size(), 1u);
    EXPECT_EQ(page.invalidTypes, QStringList {QStringLiteral("t")});
    for (const char *bad : {R"([])", R"({"bills":{}})", R"({"invalid_types":[1]})", R"("x")"})
        EXPECT_THROW(SyncAllAnswer::read(Json::parse(bad)), TypeError) << bad;
    // A page holds no more bills than it was asked for.
    Json overfull = Json::object();
    overfull["bills"] = Json::array();
    // The loop runs from 0 to 2000 inclusive and adds 2001 bills, each valid by itself, so only
    // their count can cause the refusal.
    for (int i = 0; i <= 2000; ++i)
        overfull["bills"].push_back(Json {{"id", "a"}});
    EXPECT_THROW(SyncAllAnswer::read(overfull), FormatError);
    EXPECT_THROW(readBookList(Json::parse(R"({"id":"B1"})")), TypeError);
    EXPECT_EQ(readBookList(Json::parse(R"([{"id":"B1"},{"id":"B2"}])")).size(), 2);
}
