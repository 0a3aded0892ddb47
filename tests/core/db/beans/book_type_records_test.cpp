/*
 * Checks how books, types, members, cash accounts, tags, invoices and budgets are looked up,
 * filtered and turned into JSON or stored text. Several record helpers read singleton managers, so
 * the tests fill those managers first and replace what an earlier test put there. The BookTypes
 * fixture loads one fixed set of types before each of its tests. The host base for icons is also
 * shared state, so each test that expects an address on that host sets its own.
 */
#include "core/beans/profile/bill_setting.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "support/dictionary_builders.h"
#include "support/signed_in_user.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

using DictionaryBuilders::tidsOf;

// Most types here differ by their father, so it comes before the count.
BillTypeBean makeType(qint64 tid, qint64 income, std::optional<qint64> father = std::nullopt, qint64 count = 0)
{
    // The builder takes count before father. Literal numbers in the wrong order still compile, so
    // note that makeType(3, 2, 0, 1) means father 0 and count 1.
    return DictionaryBuilders::makeType(tid, income, count, father);
}

class BookTypes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Type 9 is marked deleted and type 10 carries a sTid; neither may be offered to a local
        // book, though both have the same income value as the expected ones.
        BillTypeBean deleted = makeType(9, 2);
        deleted.del = 1;
        BillTypeBean shared = makeType(10, 2);
        shared.sTid = QStringLiteral("s10");
        // 3 sorts before 1 by its order field.
        BillTypeManager::instance().setTypesForTest({makeType(1, 2, std::nullopt, 5), makeType(2, 2, 1), makeType(3, 2, 0, 1),
                                              makeType(4, 1), makeType(5, 2, 3), deleted, shared});
    }
};

TEST_F(BookTypes, LocalBookWithoutListOffersManagerTypes)
{
    BillBookBean book;
    // Father 0 and no father both mean first level, so 3 and 1 are listed while 2 and 5 are not.
    // Order fields 1 and 5 put 3 first.
    EXPECT_EQ(tidsOf(BookRecords::fatherTypes(book, 2)), (QList<qint64> {3, 1}));
    EXPECT_EQ(tidsOf(BookRecords::sonTypes(book, 2, 1)), (QList<qint64> {2}));

    BillBookBean shared;
    shared.sBid = QStringLiteral("b");
    // A book with sBid and no list gets nothing rather than the manager's local types.
    EXPECT_TRUE(BookRecords::fatherTypes(shared, 2).isEmpty());
    EXPECT_TRUE(BookRecords::sonTypes(shared, 2, 1).isEmpty());
}

TEST_F(BookTypes, ListedTypesKeepTheirOrderAndOrphansRise)
{
    BillBookBean book;
    book.types = QStringLiteral("5,1,2,4,9,77");
    // 5's parent 3 is not listed, so it stands at the first level.
    EXPECT_EQ(tidsOf(BookRecords::fatherTypes(book, 2)), (QList<qint64> {5, 1}));
    EXPECT_EQ(tidsOf(BookRecords::sonTypes(book, 2, 1)), (QList<qint64> {2}));
    EXPECT_EQ(tidsOf(BookRecords::fatherTypes(book, 1)), (QList<qint64> {4}));
}

TEST_F(BookTypes, CheckTypesDropsUnknownAndDeleted)
{
    BillBookBean book;
    book.types = QStringLiteral("3,abc,77,9");
    BookRecords::checkTypes(book);
    EXPECT_EQ(book.types, QStringLiteral("3"));
    // An unset list stays unset instead of turning into an empty string.
    BillBookBean empty;
    BookRecords::checkTypes(empty);
    EXPECT_FALSE(empty.types.has_value());
}

TEST_F(BookTypes, TypeRelations)
{
    EXPECT_TRUE(TypeRecords::hasChild(makeType(1, 2)));
    EXPECT_FALSE(TypeRecords::hasChild(makeType(2, 2, 1)));
    // Type 3 has father 0, yet that must not make it a child of tid 0, since 0 means no father.
    EXPECT_FALSE(TypeRecords::hasChild(makeType(0, 2)));
    EXPECT_FALSE(TypeRecords::father(makeType(1, 2)).has_value());
    EXPECT_EQ(TypeRecords::father(makeType(2, 2, 1))->tid, 1);
    // A father that cannot be found gives a bean without tid and with the default icon, which
    // differs from the empty optional of a first-level type.
    const std::optional<BillTypeBean> unknown = TypeRecords::father(makeType(6, 2, 88));
    ASSERT_TRUE(unknown.has_value());
    EXPECT_FALSE(unknown->tid.has_value());
    EXPECT_EQ(unknown->icon, QStringLiteral("qita"));
    EXPECT_EQ(TypeRecords::typeName(makeType(2, 2, 1)), QStringLiteral("t1"));
    EXPECT_EQ(TypeRecords::subname(makeType(2, 2, 1)), QStringLiteral("t2"));
    EXPECT_FALSE(TypeRecords::subname(makeType(1, 2)).has_value());
}

TEST(TypeIcons, ProviderByReferenceKind)
{
    TypeRecords::setStaticHostBase(QStringLiteral("https://host.example"));
    struct Case
    {
        std::optional<QString> icon;
        IconSource expected;
    };
    // The form of the reference decides the kind. http: before a bare name is resolved against the
    // host base, file: loses its prefix and the trailing :x, inline data keeps the part after the
    // comma, and a bare name maps to the packaged folder of the style.
    const QList<Case> cases = {
        {QStringLiteral("http:canyin"), {IconSource::Kind::network, "https://host.example/types/flat/canyin", 1, 5}},
        {QStringLiteral("https://x/y.png"), {IconSource::Kind::network, "https://x/y.png", 1, 5}},
        {QStringLiteral("file:/a/b.png:x"), {IconSource::Kind::localFile, "/a/b.png"}},
        {QStringLiteral("assets/images/a.png"), {IconSource::Kind::packaged, "assets/images/a.png"}},
        {QStringLiteral("data:image/png;base64,QUJD"), {IconSource::Kind::inlineData, "QUJD"}},
        {QStringLiteral("canyin"), {IconSource::Kind::packaged, "assets/flat/canyin.webp"}},
        {std::nullopt, {IconSource::Kind::packaged, "assets/flat/qita.webp"}},
    };
    for (const Case &c : cases) {
        BillTypeBean type;
        type.icon = c.icon;
        EXPECT_EQ(TypeRecords::iconProvider(type, IconStyle::flat), c.expected)
            << c.icon.value_or("null").toStdString();
    }
    BillTypeBean none;
    EXPECT_EQ(TypeRecords::iconProvider(none, IconStyle::flat, QStringLiteral("assets/x.png")).location,
              QStringLiteral("assets/x.png"));
    EXPECT_EQ(TypeRecords::styleFolder(IconStyle::filled), QStringLiteral("filled"));
    EXPECT_EQ(TypeRecords::styleFolder(IconStyle::threeD), QStringLiteral("3d"));
}

TEST(TypeIcons, ShareJsonAndLetter)
{
    // This base ends in a slash and the one in the test above does not; the address expected below
    // still has a single slash after the host.
    TypeRecords::setStaticHostBase(QStringLiteral("https://host.example/"));
    BillTypeBean type;
    type.icon = QStringLiteral("data:image/png;base64,QUJD");
    Json json = TypeRecords::toShareJson(type, IconStyle::lineal);
    EXPECT_FALSE(json.contains("icon"));
    EXPECT_TRUE(json["tid"].is_null());
    EXPECT_EQ(json["useWord"], false);
    type.icon = QStringLiteral("canyin");
    TypeRecords::setUseWord(type, true);
    json = TypeRecords::toShareJson(type, IconStyle::outline);
    EXPECT_EQ(json["icon"], "https://host.example/types/assets/outline/canyin.webp");
    EXPECT_EQ(json["useWord"], true);

    type.name = QStringLiteral("👍🏽好");
    // The thumb and its skin tone are two code points in four UTF-16 units, so taking the first
    // QChar would cut the character apart.
    EXPECT_EQ(TypeRecords::iconLetter(type), QStringLiteral("👍🏽"));
    TypeRecords::setUseWord(type, false);
    EXPECT_TRUE(TypeRecords::iconLetter(type).isEmpty());
    EXPECT_FALSE(type.extend1.has_value());
    TypeRecords::setNoBudget(type, true);
    EXPECT_EQ(type.extend2, QStringLiteral("1"));
}

TEST(BookMembers, MyMemberAndOwnership)
{
    MemberBean mine;
    mine.mid = 1;
    mine.sBid = QStringLiteral("b1");
    mine.sMid = QStringLiteral("m1");
    mine.userId = 42;
    MemberBean other = mine;
    other.mid = 2;
    other.sBid = QStringLiteral("b2");
    MemberBean local;
    local.mid = 3;
    MemberManager::instance().setMembers({mine, other, local});

    BillBookBean shared;
    shared.sBid = QStringLiteral("b2");
    shared.ownerUser = 42;
    EXPECT_EQ(BookRecords::members(shared).size(), 1);
    // Nobody signed in (uid 0): a book without owner is not owned either.
    signInForTest(0);
    EXPECT_FALSE(BookRecords::isOwner(BillBookBean()));
    signInForTest(42);
    EXPECT_TRUE(BookRecords::isOwner(shared));
    // b2's only member belongs to user 42 as well.
    EXPECT_EQ(BookRecords::myMember(shared).mid, 2);
    shared.sBid = QStringLiteral("b3");
    EXPECT_EQ(BookRecords::myMember(shared).name, QStringLiteral("？"));
    EXPECT_FALSE(BookRecords::myMember(shared).mid.has_value());
    BillBookBean localBook;
    EXPECT_EQ(BookRecords::members(localBook).size(), 1);

    CashBean a;
    a.cid = 5;
    a.bid = 7;
    CashBean b;
    b.cid = 6;
    b.bid = 8;
    CashManager::instance().setCashes({a, b, a});
    localBook.bid = 7;
    // Accounts are matched by bid and repeats are kept: a is in the list twice, so its cid 5 comes
    // back twice.
    EXPECT_EQ(BookRecords::ownerCids(localBook), (QList<qint64> {5, 5}));
}

TEST(BookRecordsMisc, BackgroundsTagsMembersInvoices)
{
    BillBookBean book;
    EXPECT_TRUE(BookRecords::isDefaultBackground(book));
    book.assetIcon = QStringLiteral("assets/images/other.jpg");
    EXPECT_FALSE(BookRecords::isDefaultBackground(book));
    book.assetIcon = QStringLiteral("assets/images/daily.jpg");
    book.customIcon = QStringLiteral("file:/x.jpg");
    EXPECT_FALSE(BookRecords::isDefaultBackground(book));
    // An empty list is stored as [] while nullopt clears the field, so the two states stay
    // distinct.
    BookRecords::setCards(book, QList<HomeCardBean> {});
    EXPECT_EQ(book.extend1, QStringLiteral("[]"));
    BookRecords::setCards(book, std::nullopt);
    EXPECT_FALSE(book.extend1.has_value());

    TagBean tag;
    tag.name = QStringLiteral("旅行");
    tag.sort = 2;
    EXPECT_EQ(TagRecords::toServerJson(tag).dump(), R"({"name":"旅行","sort":2})");
    tag.color = QColor(0xFF112233);
    EXPECT_EQ(TagRecords::toServerJson(tag)["color"], 0xFF112233u);
    EXPECT_TRUE(TagRecords::isGroup(tag));
    tag.father = 1;
    EXPECT_FALSE(TagRecords::isGroup(tag));
    // With sBid set, the local father 1 no longer counts and the tag is a group again.
    tag.sBid = QStringLiteral("b");
    EXPECT_TRUE(TagRecords::isGroup(tag));

    MemberBean member;
    member.mid = 3;
    member.name = QStringLiteral("我");
    member.image = QStringLiteral("a.png");
    EXPECT_EQ(MemberRecords::toShareJson(member).dump(), R"({"name":"我","image":"a.png","mid":3})");
    member.sName = QStringLiteral("服务器");
    EXPECT_EQ(MemberRecords::toShareJson(member)["name"], "服务器");
    // sName wins over name in the shared form and is the sole key of the server form here.
    EXPECT_EQ(MemberRecords::toServerJson(member).dump(), R"({"sName":"服务器"})");

    InvoiceBean invoice;
    EXPECT_TRUE(InvoiceRecords::fileUrls(invoice).isEmpty());
    InvoiceRecords::setFileUrls(invoice, {QStringLiteral("a"), QString(), QStringLiteral("b")});
    // The empty entry is dropped before joining; otherwise the text would be a,,b.
    EXPECT_EQ(invoice.files, QStringLiteral("a,b"));
    EXPECT_EQ(InvoiceRecords::fileUrls(invoice), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));

    BudgetBean budget;
    budget.budgetId = 4;
    budget.amount = 10;
    const BudgetBean copy = copyOf(budget);
    EXPECT_FALSE(copy.budgetId.has_value());
    EXPECT_EQ(copy.amount, 10);
}

} // namespace
