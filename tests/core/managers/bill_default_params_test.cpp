/*
 * Checks how a book's stored default set fills the account, members, payer and tags of a new bill.
 * Most tests plant earlier bills with earlier(), put a set into the key-value store with
 * storeSet(), pass a bill from newBill() to setBillDefParam and read back the fields it changed. A
 * true first, second or fourth flag of that call keeps the bill's own account, members or tags.
 * Settings, signed-in user, members and books sit in singletons, so the fixture initialises the
 * store before each test and resets user and members after it.
 */
#include "core/managers/bill_default_params.h"

#include "common/errors.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "support/await_task.h"
#include "support/signed_in_user.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

class BillDefaultParamsTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // Waits for the store to finish initialising, so no test reads or writes settings while it
        // is still loading.
        awaitTask(KVManager::instance().init());
    }
    void TearDown() override
    {
        // The user and the member list live in singletons that outlast the fixture. Without this
        // reset, user 900 and members 61 to 63 of the shared book test would still be there for
        // the next test.
        signInForTest(0);
        MemberManager::instance().setMembers({});
        FreshDatabaseTest::TearDown();
    }

    static void store(const QString &json)
    {
        // Writes the raw text under the settings key without going through BillDefaultParams,
        // which is what lets a test plant text that no saved set would produce.
        awaitTask(KVManager::instance().write(QLatin1String(BillDefaultParams::kStorageKey), json));
    }
    static void storeSet(qint64 bookId, const BillDefaultParams &params)
    {
        BillDefaultParams::saveSetting({{QString::number(bookId), params}});
        // saveSetting hands back nothing to wait on here, so the pending writes are waited for
        // before a test goes on to read the set.
        awaitTask(KVManager::instance().waitForPendingWrites());
    }

    // A stored bill of book 1 at `day` (later days are newer).
    static qint64 earlier(qint64 tid, std::optional<qint64> cid, int day, std::optional<QString> payer = std::nullopt,
                          std::optional<BillMembers> members = std::nullopt, std::optional<QString> tags = std::nullopt)
    {
        BillBean bill;
        bill.bid = 1;
        bill.income = 2;
        bill.tid = tid;
        bill.cid = cid;
        bill.amount = 30;
        bill.payer = payer;
        bill.members = members;
        bill.tags = tags;
        bill.billTime = QDateTime(QDate(2026, 3, day), QTime(12, 0));
        const qint64 rid = saveBill(bill);
        if (members) {
            // The link rows tie the bill to each member with that member's own amount. OR REPLACE
            // overwrites a row that has the same unique key instead of failing the insert.
            for (const BillMember &member : members->members)
                DB::instance().sql().rawInsert(
                    QStringLiteral("INSERT OR REPLACE INTO bill_member_rel (billId, memberId, amount) VALUES (?1, ?2, ?3)"),
                    {SqlValue(rid), SqlValue(member.mid), SqlValue(member.amount)});
        }
        return rid;
    }

    // Account, payer, members and tags stay empty, so what a test later finds there came from the
    // defaults or from the test itself. Book 1 and income 2 match the bills of earlier().
    static BillBean newBill(qint64 tid, std::optional<double> amount = std::nullopt)
    {
        BillBean bill;
        bill.bid = 1;
        bill.income = 2;
        bill.tid = tid;
        bill.amount = amount;
        return bill;
    }

    // Gives an empty list both for a bill without members and for one with an empty member list; a
    // test that must tell them apart looks at bill.members itself.
    static QList<qint64> mids(const BillBean &bill)
    {
        QList<qint64> ids;
        if (bill.members)
            for (const BillMember &member : bill.members->members)
                ids.append(member.mid);
        return ids;
    }
};

TEST_F(BillDefaultParamsTest, JsonKeepsItsKeyOrderAndReadsMissingKindsAsDefaults)
{
    BillDefaultParams params;
    params.cash = 5;
    params.member = QStringLiteral("2,5");
    params.tag = QStringLiteral("-1");
    // Compared as text, so the key order counts too. Payer, income and billType were not set above
    // and show their defaults -1, 2 and 0.
    EXPECT_EQ(params.toJson().dump(), R"({"cash":5,"member":"2,5","payer":-1,"tag":"-1","income":2,"billType":0})");
    const auto read = BillDefaultParams::fromJson(
        nlohmann::ordered_json::parse(R"({"cash":0,"member":"","payer":3,"tag":"","income":null})"));
    // A null income and a missing billType both end up as the default. The wrong type is another
    // matter: a cash of "1" as a string throws below.
    EXPECT_EQ(read.income, 2);
    EXPECT_EQ(read.billType, 0);
    EXPECT_EQ(read.payer, 3);
    EXPECT_THROW(BillDefaultParams::fromJson(nlohmann::ordered_json::parse(R"({"cash":"1","member":"","payer":3,"tag":""})")),
                 TypeError);

    storeSet(7, params);
    EXPECT_EQ(BillDefaultParams::settingsOf(7), params);
    EXPECT_EQ(BillDefaultParams::settingsOf(8), BillDefaultParams()) << "a book without a set uses the defaults";
}

// The sets come back with a restored backup: they are outside input.
TEST_F(BillDefaultParamsTest, StoredValuesThatDoNotReadAreLeftOut)
{
    // `sets` is the number of books still readable. In the fifth case the key "1 OR 1=1" is no
    // book id, so only book 2 counts and the result is 1.
    const struct
    {
        const char *stored;
        int sets;
    } cases[] = {
        {"not json", 0},
        {"[1,2]", 0},
        {R"({"1":{"cash":"x","member":"","payer":0,"tag":""}})", 0},
        {R"({"1":{"cash":1,"member":"","payer":0}})", 0}, // no "tag"
        {R"({"1 OR 1=1":{"cash":1,"member":"","payer":0,"tag":""},"2":{"cash":1,"member":"","payer":0,"tag":""}})", 1},
        {R"({"1":{"cash":1,"member":"","payer":0,"tag":"","income":3,"billType":-1}})", 1},
    };
    for (const auto &c : cases) {
        store(QString::fromUtf8(c.stored));
        EXPECT_EQ(BillDefaultParams::loadSettings().size(), c.sets) << c.stored;
    }
    // Reads what the last case left in the store, so a case added after it would change this
    // result.
    EXPECT_EQ(BillDefaultParams::settingsOf(1).income, 3);
}

TEST_F(BillDefaultParamsTest, DefaultSetTakesTheAccountOfTheTypesLatestBill)
{
    earlier(3, 11, 1);
    earlier(3, 12, 5);
    // The newest bill of all, but of type 4: a lookup that ignored the type would give account 13
    // instead of 12.
    earlier(4, 13, 9);
    BillBean bill = newBill(3);
    BillDefaultParams::setBillDefParam(bill, false, false, false, false);
    EXPECT_EQ(bill.cid, std::optional<qint64>(12));
    BillBean unused = newBill(52);
    // Set beforehand so that the empty result proves the account was cleared, not merely never
    // filled.
    unused.cid = 99;
    BillDefaultParams::setBillDefParam(unused, false, false, false, false);
    EXPECT_EQ(unused.cid, std::nullopt) << "no earlier bill of the type: no account";
    BillBean kept = newBill(3);
    kept.cid = 99;
    BillDefaultParams::setBillDefParam(kept, true, false, false, false);
    EXPECT_EQ(kept.cid, std::optional<qint64>(99));
}

TEST_F(BillDefaultParamsTest, MembersOfTheTypesLatestBillAreSpreadOverTheNewAmount)
{
    earlier(3, 11, 2, std::nullopt, BillMembers::fromMembers({2, 5, 8}, 30));
    BillBean bill = newBill(3, 90);
    BillDefaultParams::setBillDefParam(bill, false, false, false, false);
    // Stops the test when the members differ, because the lines below dereference bill.members.
    ASSERT_EQ(mids(bill), (QList<qint64> {2, 5, 8}));
    EXPECT_DOUBLE_EQ(bill.members->total, 90);
    // The new amount of 90 over three members gives 30 each; the earlier bill's total of 30 is not
    // carried over.
    for (const BillMember &member : bill.members->members)
        EXPECT_DOUBLE_EQ(member.amount, 30);
}

TEST_F(BillDefaultParamsTest, FixedMembersPayerAndTags)
{
    BillDefaultParams params;
    params.cash = 0;
    params.member = QStringLiteral("2, 5,x");
    params.payer = 5;
    params.tag = QStringLiteral("7,8");
    storeSet(1, params);
    BillBean bill = newBill(3, 40);
    // Gives the bill an account, so that cash 0 has something to clear.
    bill.cid = 4;
    BillDefaultParams::setBillDefParam(bill, false, false, false, false);
    EXPECT_EQ(mids(bill), (QList<qint64> {2, 5})) << "ids are read as integers; the rest is dropped";
    // Members from a fixed list come with total 0 even though the bill's amount is 40.
    EXPECT_DOUBLE_EQ(bill.members->total, 0);
    EXPECT_EQ(bill.payer, QStringLiteral("5"));
    EXPECT_EQ(bill.tags, QStringLiteral("7,8"));
    EXPECT_EQ(bill.cid, std::nullopt) << "cash 0: no account";

    // The same bill goes through a second set, so members 2 and 5, payer 5 and tags 7,8 are its
    // starting state. Member "0" and payer 0 remove what was there.
    params.member = QStringLiteral("0");
    params.payer = 0;
    params.tag.clear();
    storeSet(1, params);
    BillDefaultParams::setBillDefParam(bill, false, false, false, false);
    EXPECT_EQ(bill.members, std::nullopt);
    EXPECT_EQ(bill.payer, std::nullopt);
    EXPECT_EQ(bill.tags, QStringLiteral("7,8")) << "an empty tag setting leaves the tags alone";
}

TEST_F(BillDefaultParamsTest, AccountOfTheMembersOrPayersLatestBill)
{
    earlier(9, 21, 1, std::nullopt, BillMembers::fromMembers({2, 3}, 30));
    earlier(9, 22, 4, std::nullopt, BillMembers::fromMembers({5}, 30));
    earlier(9, 23, 6, std::nullopt, BillMembers::fromMembers({7}, 30));
    // This bill and the one of member 7 are newer than account 22's bill but have neither member 2
    // nor 5, so they must not win the member lookup.
    earlier(9, 31, 8, QStringLiteral("4"));
    BillBean bill = newBill(3);
    bill.members = BillMembers::fromMembers({2, 5}, 0);
    EXPECT_EQ(BillDefaultParams::getCash(bill, -2), std::optional<qint64>(22)) << "member 2 or member 5, newest";
    bill.payer = QStringLiteral("4");
    EXPECT_EQ(BillDefaultParams::getCash(bill, -3), std::optional<qint64>(31));
    // Spliced into the SQL text, this payer would make the condition true for every bill; as a
    // bound value it equals no stored payer.
    bill.payer = QStringLiteral("4' OR '1'='1");
    EXPECT_EQ(BillDefaultParams::getCash(bill, -3), std::nullopt) << "the payer is a bound value";
    bill.members.reset();
    EXPECT_EQ(BillDefaultParams::getCash(bill, -2), std::nullopt);
    // A positive setting is the account id itself and needs no earlier bill. The negative value -5
    // names no rule and gives no account.
    EXPECT_EQ(BillDefaultParams::getCash(bill, 17), std::optional<qint64>(17));
    EXPECT_EQ(BillDefaultParams::getCash(bill, -5), std::nullopt);
}

TEST_F(BillDefaultParamsTest, LinkedStepsReadEachOthersResults)
{
    // payer -2 takes the account first (cash -3 reads the payer the bill
    // has then), then the payer of that account's latest bill.
    earlier(9, 41, 2, QStringLiteral("6"));
    // Newer than account 41's bill, so taking simply the latest bill would give 42 and payer 8.
    // Payer 6 leads to account 41, whose latest bill names payer 6 again.
    earlier(9, 42, 3, QStringLiteral("8"));
    BillDefaultParams params;
    params.cash = -3;
    params.member.clear();
    params.payer = -2;
    storeSet(1, params);
    BillBean bill = newBill(3);
    bill.payer = QStringLiteral("6");
    BillDefaultParams::setBillDefParam(bill, false, false, false, false);
    EXPECT_EQ(bill.cid, std::optional<qint64>(41));
    EXPECT_EQ(bill.payer, QStringLiteral("6"));

    // Kept members with member -2: neither members nor account change.
    params.member = QStringLiteral("-2");
    // A fixed account would normally replace 7, and the account flag below is false. The 7
    // survives because the members are kept while the member setting is -2.
    params.cash = 42;
    params.payer = 0;
    storeSet(1, params);
    BillBean kept = newBill(3);
    kept.cid = 7;
    kept.members = BillMembers::fromMember(2, 0);
    BillDefaultParams::setBillDefParam(kept, false, true, false, false);
    EXPECT_EQ(kept.cid, std::optional<qint64>(7));
    EXPECT_EQ(mids(kept), QList<qint64> {2});
}

TEST_F(BillDefaultParamsTest, TagsAndPayerOfTheTypesLatestBill)
{
    earlier(3, 11, 2, QStringLiteral("9"), std::nullopt, QStringLiteral("4,6"));
    BillDefaultParams params;
    params.tag = QStringLiteral("-1");
    storeSet(1, params);
    BillBean bill = newBill(3);
    BillDefaultParams::setBillDefParam(bill, false, false, false, false);
    EXPECT_EQ(bill.tags, QStringLiteral("4,6"));
    // The set leaves payer at its default of -1, which takes the payer of the type's latest bill
    // just as tag "-1" takes its tags.
    EXPECT_EQ(bill.payer, QStringLiteral("9"));
    BillBean kept = newBill(3);
    kept.tags = QStringLiteral("1");
    BillDefaultParams::setBillDefParam(kept, false, false, false, true);
    EXPECT_EQ(kept.tags, QStringLiteral("1"));
}

TEST_F(BillDefaultParamsTest, SharedAaBookWithoutASetSharesTheBillAmongItsMembers)
{
    BillBookBean book;
    book.bid = 5;
    book.name = QStringLiteral("AA");
    book.sBid = QStringLiteral("sb-5");
    book.bookType = 1;
    BookManager::instance().setBookListForTest({book});
    const auto member = [](qint64 mid, qint64 userId, const QString &sBid) {
        MemberBean bean;
        bean.mid = mid;
        bean.userId = userId;
        bean.sBid = sBid;
        return bean;
    };
    // Members 61 and 62 belong to the bill's shared book and 63 to another, so 63 must not get a
    // share. User 900 is member 61, and the payer is expected as the member id, not the user id.
    MemberManager::instance().setMembers({member(61, 900, QStringLiteral("sb-5")), member(62, 901, QStringLiteral("sb-5")),
                                          member(63, 902, QStringLiteral("other"))});
    signInForTest(900);
    BillBean bill = newBill(3, 60);
    bill.bid = 5;
    bill.sBid = QStringLiteral("sb-5");
    BillDefaultParams::setBillDefParam(bill, false, false, false, false);
    EXPECT_EQ(bill.payer, QStringLiteral("61")) << "the current user pays; the set's payer is not applied";
    EXPECT_EQ(mids(bill), (QList<qint64> {61, 62}));
    EXPECT_DOUBLE_EQ(bill.members->total, 60);

    // Only the book type changes here, and the plain bill has no sBid: the members shrink from
    // everyone in the book to the current user.
    book.bookType = 0;
    BookManager::instance().setBookListForTest({book});
    BillBean plain = newBill(3, 60);
    plain.bid = 5;
    BillDefaultParams::setBillDefParam(plain, false, false, false, false);
    EXPECT_EQ(mids(plain), QList<qint64> {61}) << "the current user alone";
}

} // namespace
