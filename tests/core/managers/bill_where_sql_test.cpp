// The conditions the bill engine builds from filters and search keywords:
// their exact text and bound values, and what they select on a seeded table.
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

// Checks SQL conditions from two sides: their text and bound values against literals, and the rows
// they pick against plain C++ predicates or lists of seed indexes. SetUp fills the manager
// singletons with a few books, types, tags, accounts, members and groups, then stores eight bills
// labelled a to h. Their rids are read back into seeds_, so selected() can run a condition on the
// table while expected() or ridOf() works out the same rids in memory. The dictionaries matter as
// much as the rows, because type families, the list of all books and name searches are resolved
// through them. A changed seed can therefore alter the outcome of many cases at once.
struct BillControllerTestAccess
{
    static SqlCondition search(const QString &keyword) { return BillController::generateSearchWhereSql(keyword); }
};

namespace {

// Local noon on a day of 2024. Seeds and filter bounds both use it, so a seed dated the same day
// as a bound lies exactly on that bound and tests whether it is inclusive.
QDateTime day(int month, int dayOfMonth)
{
    return QDateTime(QDate(2024, month, dayOfMonth), QTime(12, 0));
}

// The same moment in epoch milliseconds, the form in which the conditions write times. It is
// computed at run time because local noon gives a different number in each time zone.
qint64 ms(int month, int dayOfMonth)
{
    return day(month, dayOfMonth).toMSecsSinceEpoch();
}

// One seeded bill and the links the filters look at.
struct Seed
{
    BillBean bill;
    // Rows for bill_tag_rel. The bill's own tags text has to agree with them, since the "no tag"
    // condition reads the tags column while the "tag" condition reads the link table.
    QList<qint64> tagIds;
    // Rows for bill_member_rel, which have to agree with the bill's members text for the same
    // reason: "no members" looks at the column, a member id at the links.
    QList<qint64> memberIds;
};

class BillWhereSqlTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // Book 5 is left out although seed c belongs to it. "All books" thus becomes bid in (1,3)
        // and must not select that bill.
        BookManager::instance().setBookListForTest({DictionaryBuilders::makeBook(1), DictionaryBuilders::makeBook(3)});
        // The expense types form a tree three levels deep: 20 holds 21 and 22, and 21 holds 23.
        // The depth separates two rules: a type filter on 20 reaches one level down and omits 23,
        // while a search for the name of 20 also finds the bill of type 23.
        QList<BillTypeBean> types {DictionaryBuilders::makeType(20, 2), DictionaryBuilders::makeType(21, 2, 0, 20),
                                   DictionaryBuilders::makeType(22, 2, 0, 20), DictionaryBuilders::makeType(30, 1),
                                   DictionaryBuilders::makeType(23, 2, 0, 21)};
        types[0].name = QStringLiteral("餐饮");
        types[1].name = QStringLiteral("早点");
        types[2].name = QStringLiteral("午饭");
        types[3].name = QStringLiteral("Salary");
        types[4].name = QStringLiteral("豆浆");
        BillTypeManager::instance().setTypesForTest(types);
        TagBean trip;
        trip.tagId = 5;
        trip.name = QStringLiteral("Trip");
        TagManager::instance().setTags({trip});
        CashBean wallet;
        wallet.cid = 7;
        wallet.name = QStringLiteral("Wallet");
        CashManager::instance().setCashes({wallet});
        MemberBean mum;
        mum.mid = 3;
        mum.name = QStringLiteral("Mum");
        MemberManager::instance().setMembers({mum});
        // The contact and the shop sit in one group list but are reached through different bill
        // columns: seed a refers to 6 in contact and to 8 in merchantId.
        CommonGroupBean contact;
        contact.cmgid = 6;
        contact.type = 2;
        contact.name = QStringLiteral("张三");
        CommonGroupBean shop;
        shop.cmgid = 8;
        shop.type = 4;
        shop.name = QStringLiteral("Corner Shop");
        CommonGroupManager::instance().setGroups({contact, shop});
        seed();
    }

    // Sets only the fields shared by the seeds. What a seed leaves unset is what the IS NULL cases
    // rely on, and createTime equals billTime, so one date serves both kinds of time filter.
    static BillBean bill(qint64 bid, qint64 income, qint64 tid, double amount, const QDateTime &time)
    {
        BillBean bill;
        bill.bid = bid;
        bill.income = income;
        bill.tid = tid;
        bill.amount = amount;
        bill.billTime = time;
        bill.createTime = time;
        return bill;
    }

    void seed()
    {
        // The only seed with a tag and a member, and the one most name searches find. Its date, 10
        // January, lies before the 15 January bound, so "tag within a range" must select nothing.
        // Its amount of 12.5 equals the lower amount bound and must be included.
        Seed a {bill(1, 2, 20, 12.5, day(1, 10)), {5}, {3}};
        a.bill.cid = 7;
        a.bill.tags = QStringLiteral("5");
        a.bill.members = BillMembers::fromMember(3, 12.5);
        a.bill.merchantId = 8;
        a.bill.contact = 6;
        a.bill.remark = QStringLiteral("it's lunch");
        // Has a payer but no member row, so the combined member and payer case finds it through
        // the payer alone. Merchant 7 is in no group list and can be matched by id only.
        Seed b {bill(3, 2, 21, 40, day(1, 20)), {}, {}};
        b.bill.payer = QStringLiteral("5");
        b.bill.merchantId = 7;
        b.bill.excludeBudget = true;
        // Dated exactly on the "created after" bound of 5 February, which is inclusive. Its amount
        // of 100 is also what the search for "100" finds by value rather than by text.
        Seed c {bill(5, 1, 30, 100, day(2, 5)), {}, {}};
        c.bill.cid = 8;
        c.bill.noStatistics = true;
        // A transfer, income 3, whose target account is 7, so account filters must look at toCid
        // as well as cid. The amount of 50 equals the upper bound, and 10 February is the last
        // seeded date before the exclusive end of 11 February.
        Seed d {bill(1, 3, 497, 50, day(2, 10)), {}, {}};
        d.bill.cid = 9;
        d.bill.toCid = 7;
        d.bill.discount = 2;
        // Its own account is 9, and 7 appears only as bnplPreCid with payState 1. It therefore
        // matches account 7 just when pay-later accounts are included. The quotes in relationId
        // would change the meaning of the SQL if the value were pasted into the text instead of
        // bound.
        Seed e {bill(1, 2, 22, 5, day(2, 12)), {}, {}};
        e.bill.cid = 9;
        e.bill.payState = 1;
        e.bill.bnplPreCid = 7;
        e.bill.relationId = QStringLiteral("x' OR '1'='1");
        e.bill.canReimbursement = true;
        e.bill.extend2 = QStringLiteral("99");
        // The combine text has no comma, which the excludeSubCombine condition treats as a part to
        // leave out; splitFrom marks it as a split part too. Type 23 puts it on the third level of
        // the type tree.
        Seed f {bill(3, 2, 23, 3, day(3, 1)), {}, {}};
        f.bill.combine = QStringLiteral("12");
        f.bill.splitFrom = 4;
        f.bill.extend3 = QStringLiteral("4");
        f.bill.photos = QStringLiteral("https://img.example/p.png");
        // A transfer without a source account: cid is unset and toCid is 8. It counts as "no
        // account" because one missing side is enough for a transfer. It is reimbursable with no
        // extend2, so it is the one awaiting reimbursement.
        Seed g {bill(1, 3, 497, 8, day(3, 2)), {}, {}};
        g.bill.toCid = 8;
        g.bill.rbid = 12;
        g.bill.insId = 2;
        g.bill.payState = 2;
        g.bill.canReimbursement = true;
        g.bill.remark = QStringLiteral("100% sure");
        // An expense with a refund that was never marked reimbursable (NULL).
        Seed h {bill(1, 2, 1, 7, day(3, 3)), {}, {}};
        // A filled extend2 alone does not make a bill reimbursed. With canReimbursement unset,
        // this seed must stay out of both reimbursement cases and out of the reimbursement
        // keywords, and be found by the refund keyword instead.
        h.bill.extend2 = QStringLiteral("5");
        // Goes through pointers so that the new rid is written into the seed itself before it is
        // copied into seeds_. The order of this list also sets the indexes used by the search
        // cases: a is 0 and h is 7.
        for (Seed *s : {&a, &b, &c, &d, &e, &f, &g, &h}) {
            // The bill has to be saved first, as the link rows below need its rid.
            s->bill.rid = saveBill(s->bill);
            for (const qint64 tag : s->tagIds)
                DB::instance().sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, ?2)"),
                                             {*s->bill.rid, tag});
            for (const qint64 member : s->memberIds)
                DB::instance().sql().execute(
                    QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, ?2, 1)"),
                    {*s->bill.rid, member});
            seeds_.append(*s);
        }
    }

    // Runs a condition on the real table. The alias A is there for conditions with a prefix, and
    // bare column names still resolve beside it. An empty condition has to yield a clause that
    // keeps every row. The result is a set because row order is not under test.
    std::set<qint64> selected(const SqlCondition &condition) const
    {
        const QList<SqlRow> rows = DB::instance().sql().rawQuery(
            QStringLiteral("SELECT rid FROM bill_record as A") + condition.whereClause(), condition.args);
        std::set<qint64> rids;
        for (const SqlRow &row : rows)
            rids.insert(row.integer(QStringLiteral("rid")));
        return rids;
    }

    // Applies a predicate to the seeds in memory, without SQL, so a condition whose text is as
    // expected but whose meaning is wrong still fails the comparison.
    std::set<qint64> expected(const std::function<bool(const Seed &)> &matches) const
    {
        std::set<qint64> rids;
        for (const Seed &seed : seeds_) {
            if (matches(seed))
                rids.insert(*seed.bill.rid);
        }
        return rids;
    }

    qint64 ridOf(int index) const { return *seeds_.at(index).bill.rid; }

    QList<Seed> seeds_;
};

// One filter with its exact SQL, its bound values and a C++ predicate that states the same rule.
// The text is compared character by character, so the spaces around some bracketed groups are part
// of the expectation.
struct GoldenCase
{
    const char *name;
    BillWhereFilter filter;
    QString text;
    SqlArgs args;
    std::function<bool(const Seed &)> matches;
};

// An unset value is in no list, just as NULL IN (...) is not true in SQL. Without that, predicates
// would count bills with empty columns that the query leaves out.
bool in(const std::optional<qint64> &value, std::initializer_list<qint64> ids)
{
    return value && std::find(ids.begin(), ids.end(), *value) != ids.end();
}

TEST_F(BillWhereSqlTest, EveryRuleWritesItsTextBindsItsValuesAndSelectsTheRightBills)
{
    // Accepts every seed. It serves cases with no condition and also those whose condition happens
    // to cover all seeds: for contacts {0, 6}, seed a has contact 6 and the others have none.
    const auto none = [](const Seed &) { return true; };
    const QString t1 = QString::number(ms(1, 15));
    const QString t2 = QString::number(ms(2, 11));
    // Ids and times are written into the text, while amounts and strings are bound through "?". A
    // 0 in a list usually means "has none" and becomes an IS NULL or empty-text test, but for
    // books it means all known books, and for loans both 0 and -1 are dropped, so {0, 4, -1}
    // leaves (4). Repeats collapse: types {20, 21} expand to 20, 21, 22 and 21, 23, written as
    // (20,21,22,23).
    const QList<GoldenCase> cases {
        {"no filter", {}, QString(), {}, none},
        {"all books", {.bids = {0}}, QStringLiteral("bid in (1,3)"), {}, [](const Seed &s) { return in(s.bill.bid, {1, 3}); }},
        {"one book", {.bids = {3}}, QStringLiteral("bid = 3"), {}, [](const Seed &s) { return s.bill.bid == 3; }},
        {"two books", {.bids = {3, 5}}, QStringLiteral("bid in (3,5)"), {}, [](const Seed &s) { return in(s.bill.bid, {3, 5}); }},
        {"income", {.income = 1}, QStringLiteral("income = 1"), {}, [](const Seed &s) { return s.bill.income == 1; }},
        {"no tag", {.tagIds = {0}}, QStringLiteral("IFNULL(tags, '') = ''"), {},
         [](const Seed &s) { return s.tagIds.isEmpty(); }},
        {"tag", {.tagIds = {5}}, QStringLiteral("rid IN (SELECT billId FROM bill_tag_rel WHERE tagId IN (5))"), {},
         [](const Seed &s) { return s.tagIds.contains(5); }},
        {"tag within a range", {.prefix = BillAlias::a, .tagIds = {5}, .begin = day(1, 15)},
         QStringLiteral("EXISTS (SELECT 1 FROM bill_tag_rel WHERE tagId IN (5) AND billId=rid) AND ") + t1
             + QStringLiteral(" <= A.billTime"),
         {}, [](const Seed &s) { return s.tagIds.contains(5) && *s.bill.billTime >= day(1, 15); }},
        {"tag or none", {.tagIds = {0, 5}},
         QStringLiteral("(IFNULL(tags, '')='' or EXISTS (SELECT 1 FROM bill_tag_rel WHERE tagId IN (5) AND billId=rid))"), {},
         none},
        {"time range", {.prefix = BillAlias::a, .begin = day(1, 15), .end = day(2, 11)},
         t1 + QStringLiteral(" <= A.billTime AND ") + t2 + QStringLiteral(" > A.billTime"), {},
         [](const Seed &s) { return *s.bill.billTime >= day(1, 15) && *s.bill.billTime < day(2, 11); }},
        {"amounts", {.prefix = BillAlias::a, .minAmount = 12.5, .maxAmount = 50.0},
         QStringLiteral("A.amount >= ? AND A.amount <= ?"), {12.5, 50.0},
         [](const Seed &s) { return *s.bill.amount >= 12.5 && *s.bill.amount <= 50; }},
        {"created after", {.createTimeRange = std::array<std::optional<QDateTime>, 2> {day(2, 5), std::nullopt}},
         QStringLiteral("createTime >= ") + QString::number(ms(2, 5)), {},
         [](const Seed &s) { return *s.bill.createTime >= day(2, 5); }},
        {"marks", {.excludeBudget = false, .noStatistics = true},
         QStringLiteral("(excludeBudget is NULL or excludeBudget = 0) AND noStatistics=1"), {},
         [](const Seed &s) { return !s.bill.excludeBudget.value_or(false) && s.bill.noStatistics.value_or(false); }},
        {"one account, pay-later included", {.prefix = BillAlias::a, .cids = {7}, .includeBnplPreCidInCids = true},
         QStringLiteral("(A.cid = 7 or A.toCid = 7 or (A.payState = 1 and A.bnplPreCid = 7))"), {},
         [](const Seed &s) { return s.bill.cid == 7 || s.bill.toCid == 7 || (s.bill.payState == 1 && s.bill.bnplPreCid == 7); }},
        {"no account", {.prefix = BillAlias::a, .cids = {0}},
         QStringLiteral("((A.income=3 and (cid is NULL or toCid is NULL)) or (A.income!=3 and cid is NULL))"), {},
         [](const Seed &s) { return s.bill.income == 3 ? (!s.bill.cid || !s.bill.toCid) : !s.bill.cid; }},
        {"no account or these", {.prefix = BillAlias::a, .cids = {0, 7, 8}},
         QStringLiteral("((A.income=3 and (A.cid is NULL or A.toCid is NULL or A.cid in (7,8) or A.toCid in (7,8))) or "
                        "(A.income!=3 and (A.cid is NULL or A.cid in (7,8))))"),
         {},
         [](const Seed &s) {
             // A transfer has two accounts, and either one being missing or listed is enough. Seed
             // d qualifies through toCid 7 although its cid 9 is not listed.
             if (s.bill.income == 3)
                 return !s.bill.cid || !s.bill.toCid || in(s.bill.cid, {7, 8}) || in(s.bill.toCid, {7, 8});
             // Other bills are judged by cid alone. Seeds b, f and h pass without an account, a
             // and c pass with 7 and 8, and e fails with 9.
             return !s.bill.cid || in(s.bill.cid, {7, 8});
         }},
        {"several accounts", {.cids = {8, 9}, .includeBnplPreCidInCids = true},
         QStringLiteral("((income=3 and (cid in (8,9) or toCid in (8,9))) or (income!=3 and (cid in (8,9) or (payState = 1 "
                        "and bnplPreCid in (8,9)))))"),
         {},
         [](const Seed &s) {
             // The pay-later account plays no part for transfers; d matches through cid 9 and g
             // through toCid 8.
             if (s.bill.income == 3)
                 return in(s.bill.cid, {8, 9}) || in(s.bill.toCid, {8, 9});
             // Pay-later accounts count only while payState is 1. Seed e gets in here through its
             // own cid 9, since its bnplPreCid of 7 is not in the list.
             return in(s.bill.cid, {8, 9}) || (s.bill.payState == 1 && in(s.bill.bnplPreCid, {8, 9}));
         }},
        {"type with sub-types", {.prefix = BillAlias::a, .tids = {20}}, QStringLiteral("A.tid in (20,21,22)"), {},
         [](const Seed &s) { return in(s.bill.tid, {20, 21, 22}); }},
        {"type alone", {.prefix = BillAlias::a, .tids = {20}, .includeSubType = false}, QStringLiteral("A.tid = 20"), {},
         [](const Seed &s) { return s.bill.tid == 20; }},
        {"each type once", {.tids = {20, 21}}, QStringLiteral("tid in (20,21,22,23)"), {},
         [](const Seed &s) { return in(s.bill.tid, {20, 21, 22, 23}); }},
        {"loans", {.lids = {0, 4, -1}}, QStringLiteral("extend3 in (4)"), {},
         [](const Seed &s) { return s.bill.extend3 == QStringLiteral("4"); }},
        {"members or payers, one group", {.memberIds = {3}, .payerMids = {5}},
         QStringLiteral(" (EXISTS (SELECT 1 FROM bill_member_rel WHERE memberId IN (3) AND billId=rid) OR payer in (5)) "), {},
         [](const Seed &s) { return s.memberIds.contains(3) || s.bill.payer == QStringLiteral("5"); }},
        {"no members", {.memberIds = {0}}, QStringLiteral(" (IFNULL(members, '')='') "), {},
         [](const Seed &s) { return s.memberIds.isEmpty(); }},
        {"contacts", {.contactIds = {0, 6}}, QStringLiteral(" (contact IS NULL OR contact in (6)) "), {}, none},
        {"periodic and installment", {.rbid = 12, .insId = 2}, QStringLiteral("rbid = 12 AND insId = 2"), {},
         [](const Seed &s) { return s.bill.rbid == 12 && s.bill.insId == 2; }},
        {"pay states once each", {.payStates = {1, 2, 1}}, QStringLiteral("payState in (1,2)"), {},
         [](const Seed &s) { return in(s.bill.payState, {1, 2}); }},
        {"reimbursed", {.reimursed = true}, QStringLiteral("canReimbursement=1 AND IFNULL(extend2, '') != ''"), {},
         [](const Seed &s) { return s.bill.canReimbursement.value_or(false) && s.bill.extend2; }},
        {"awaiting reimbursement", {.reimursed = false}, QStringLiteral("canReimbursement=1 AND IFNULL(extend2, '') = ''"), {},
         [](const Seed &s) { return s.bill.canReimbursement.value_or(false) && !s.bill.extend2; }},
        {"combined and split parts", {.prefix = BillAlias::a, .excludeSubCombine = true, .excludeSubSplit = true},
         QStringLiteral("(A.combine IS NULL OR A.combine LIKE '%,%') AND A.splitFrom IS NULL"), {},
         [](const Seed &s) { return !s.bill.combine && !s.bill.splitFrom; }},
        {"split parent", {.splitFrom = 4}, QStringLiteral("splitFrom = 4"), {}, [](const Seed &s) { return s.bill.splitFrom == 4; }},
        {"relation group is bound", {.prefix = BillAlias::a, .relationId = QStringLiteral("x' OR '1'='1")},
         QStringLiteral("A.relationId = ?"), {QStringLiteral("x' OR '1'='1")},
         [](const Seed &s) { return s.bill.relationId.has_value(); }},
        {"empty relation group", {.relationId = QString()}, QString(), {}, none},
        {"merchant list wins", {.prefix = BillAlias::a, .merchantIds = QList<qint64> {8}, .merchantId = 7},
         QStringLiteral(" (A.merchantId in (8)) "), {}, [](const Seed &s) { return s.bill.merchantId == 8; }},
        {"one merchant or none", {.merchantIds = QList<qint64> {0, 7}},
         QStringLiteral(" (merchantId IS NULL OR merchantId in (7)) "), {},
         [](const Seed &s) { return !s.bill.merchantId || s.bill.merchantId == 7; }},
        {"extra conditions with values", {.income = 2, .extCondition = {SqlFragment("A.amount > ?", {10.0})}},
         QStringLiteral("income = 2 AND A.amount > ?"), {10.0},
         [](const Seed &s) { return s.bill.income == 2 && *s.bill.amount > 10; }},
        {"or join", {.andJoin = false, .income = 1, .rbid = 12, .extCondition = {SqlFragment("tid = 22")}},
         QStringLiteral("income = 1 OR rbid = 12 OR tid = 22"), {},
         [](const Seed &s) { return s.bill.income == 1 || s.bill.rbid == 12 || s.bill.tid == 22; }},
    };
    for (const GoldenCase &golden : cases) {
        // Adds the case name to failures from any of the three checks below, which otherwise would
        // not show which filter was being built.
        SCOPED_TRACE(golden.name);
        const SqlCondition condition = BillController::generateWhereSql(golden.filter);
        EXPECT_EQ(condition.text, golden.text);
        EXPECT_EQ(condition.args, golden.args);
        // Comparing rows as well as text catches a wrong expectation in the table above, not just
        // a change in the builder.
        EXPECT_EQ(selected(condition), expected(golden.matches));
    }
}

// With no book known, "all books" must narrow to nothing rather than drop the condition, which
// would show the bills of every book.
TEST_F(BillWhereSqlTest, AllBooksWithoutAnyBookMatchesNothing)
{
    BookManager::instance().setBookListForTest({});
    const SqlCondition condition = BillController::generateWhereSql({.bids = {0}});
    // SQLite accepts an empty IN list and evaluates it as false, so this text runs and needs no
    // special case.
    EXPECT_EQ(condition.text, QStringLiteral("bid in ()"));
    EXPECT_TRUE(selected(condition).empty());
}

TEST_F(BillWhereSqlTest, SearchKeywordsMatchFieldsAndLinkedRecords)
{
    struct KeywordCase
    {
        QString keyword;
        QList<int> seeds; // indexes into the seeded bills
    };
    // Indexes follow the order a to h. "wallet" finds a through cid and d through toCid, but not
    // e, whose link to account 7 is only bnplPreCid. "不计入预算" finds both b, kept out of the budget,
    // and c, kept out of statistics. "报销" covers e and g, which the two longer words then tell
    // apart. "仅支出" is surrounded by spaces to show that the keyword is trimmed before it is
    // recognised.
    const QList<KeywordCase> cases {
        // a type name matches its whole family
        {QStringLiteral("餐饮"), {0, 1, 4, 5}},
        {QStringLiteral("早点"), {1, 5}},
        // amounts taken to two decimals; the remark "100% sure" and the salary of 100
        {QStringLiteral("12.5"), {0}},
        {QStringLiteral("100"), {2, 6}},
        // a quote in the keyword stays text; % typed by the user is a wildcard
        {QStringLiteral("it's"), {0}},
        {QStringLiteral("0% s"), {6}},
        // names of tags, accounts, members, contacts (also in pinyin) and merchants
        {QStringLiteral("trip"), {0}},
        {QStringLiteral("wallet"), {0, 3}},
        {QStringLiteral("mum"), {0}},
        {QStringLiteral("zhangs"), {0}},
        {QStringLiteral("corner"), {0}},
        // the words of the marks and kinds
        {QStringLiteral("不计入预算"), {1, 2}},
        {QStringLiteral("转账"), {3, 6}},
        {QStringLiteral("优惠"), {3}},
        {QStringLiteral("报销"), {4, 6}},
        {QStringLiteral("已报销"), {4}},
        {QStringLiteral("待报销"), {6}},
        {QStringLiteral("包含图片"), {5}},
        {QStringLiteral("仅收入"), {2}},
        {QStringLiteral(" 仅支出 "), {0, 1, 4, 5, 7}},
        {QStringLiteral("退款"), {7}},
    };
    for (const KeywordCase &search : cases) {
        SCOPED_TRACE(search.keyword.toStdString());
        std::set<qint64> wanted;
        // Indexes become rids only here, because the rids are not known until the seeds are saved.
        for (const int index : search.seeds)
            wanted.insert(ridOf(index));
        EXPECT_EQ(selected(BillControllerTestAccess::search(search.keyword)), wanted);
    }
    // A kind word replaces the text search altogether: the condition is just the income test, with
    // no match on remarks or names. It always uses the prefix A, so the query has to give
    // bill_record that alias.
    EXPECT_EQ(BillControllerTestAccess::search(QStringLiteral("仅收入")).text, QStringLiteral(" A.income=1 "));
    // Spaces alone give the condition of no keyword at all.
    EXPECT_TRUE(BillControllerTestAccess::search(QStringLiteral("   ")).isEmpty());
}

// Goes through the public query instead of the bare condition, to show that filter and keyword are
// joined and that the keyword is trimmed on this path too.
TEST_F(BillWhereSqlTest, QueryBillsTakesTheKeywordAndLeavesItOutWhenBlank)
{
    const BillController &controller = BillController::instance();
    // Account 7 is found on a and d, but d is a transfer, so joining with income 2 must leave a
    // alone. If the two were joined by OR, more bills would come back.
    const QList<BillBean> wallet = controller.queryBills({.where = {.income = 2}, .keyword = QStringLiteral(" wallet ")});
    // Has to stop the test on failure, as first() below needs a non-empty list.
    ASSERT_EQ(wallet.size(), 1);
    EXPECT_EQ(wallet.first().rid, ridOf(0));
    EXPECT_EQ(controller.queryBills({.keyword = QStringLiteral("   ")}).size(), seeds_.size());
    // The quote in this keyword must remain part of the searched text. No bill contains it, so the
    // result is empty, and the count on the next line shows that all the rows are still there.
    EXPECT_EQ(controller.queryBills({.keyword = QStringLiteral("'); DROP TABLE bill_record; --")}).size(), 0);
    EXPECT_EQ(controller.totalBillCount(), seeds_.size());
}

} // namespace
