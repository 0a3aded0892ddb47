// The member split: its computations, rounding and JSON forms.
#include "core/db/beans/bill_members.h"

#include "common/errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Collects the amounts in member order, so a comparison also checks who receives the rounding
// remainder.
QList<double> amounts(const BillMembers &split)
{
    QList<double> result;
    for (const BillMember &member : split.members)
        result.append(member.amount);
    return result;
}

QList<double> portions(const BillMembers &split)
{
    QList<double> result;
    for (const BillMember &member : split.members)
        result.append(member.portion);
    return result;
}

BillMember participant(qint64 mid, double amount, double portion, bool fixed)
{
    return BillMember {mid, std::nullopt, amount, portion, fixed};
}

} // namespace

TEST(BillMembersTest, TheTwoRoundingRulesDiffer)
{
    // The double nearest to 2.675 lies slightly below it. centRound still gives 2.68, while the
    // text rule follows the exact binary value down to 2.67.
    EXPECT_DOUBLE_EQ(centRound(2.675), 2.68);
    EXPECT_DOUBLE_EQ(twoDecimalTextRound(2.675), 2.67);
    // 0.125 is exact in binary, so this is a true tie. It goes away from zero, on the negative
    // side too.
    EXPECT_DOUBLE_EQ(twoDecimalTextRound(0.125), 0.13);
    EXPECT_DOUBLE_EQ(twoDecimalTextRound(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(centRound(-2.5), -2.5);
    EXPECT_DOUBLE_EQ(centRound(-0.005), -0.01);
}

TEST(BillMembersTest, SharesSpreadTheRemainderOnTheLastFreeParticipant)
{
    // Each share is 100 / 3, rounded to 33.33. The last participant takes what is left, 100 -
    // 66.66 = 33.34.
    const BillMembers split = BillMembers::fromMembers({3, 5, 8}, 100.0);
    EXPECT_EQ(split.calcType, 1);
    EXPECT_EQ(amounts(split), QList<double>({33.33, 33.33, 33.34}));
    EXPECT_EQ(portions(split), QList<double>({1, 1, 1}));
    // Compared with a tolerance, because sums of such decimals need not be exact in binary.
    EXPECT_NEAR(split.remain(), 0.0, 1e-9);
}

TEST(BillMembersTest, RecomputationKeepsHandSetParticipants)
{
    struct Case
    {
        const char *name;
        BillMembers split;
        QList<double> amounts;
        QList<double> portions;
    };
    // The first number of each split is its calcType: 1 for shares, 2 for fixed amounts, 3 for
    // percentages. With 30 fixed out of 100, the other two halve 70; with 0.5 fixed, they halve
    // the other 0.5. Two shares out of four take 5 of 10. When all shares are fixed, the last
    // participant still absorbs the odd cent.
    const Case cases[] = {
        {"fixed amount",
         {2, 100.0, {participant(1, 30, 0, true), participant(2, 0, 0, false), participant(3, 0, 0, false)}, {}},
         {30, 35, 35},
         {0, 0, 0}},
        {"percentage",
         {3, 100.0, {participant(1, 50, 0.5, true), participant(2, 0, 0, false), participant(3, 0, 0, false)}, {}},
         {50, 25, 25},
         {0.5, 0.25, 0.25}},
        {"shares all fixed",
         {1, 10.0, {participant(1, 0, 1, true), participant(2, 0, 1, true), participant(3, 0, 1, true)}, {}},
         {3.33, 3.33, 3.34},
         {1, 1, 1}},
        {"shares with a double share",
         {1, 10.0, {participant(1, 0, 2, true), participant(2, 0, 1, false), participant(3, 0, 1, false)}, {}},
         {5, 2.5, 2.5},
         {2, 1, 1}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        BillMembers split = testCase.split;
        split.computeMemberAmount();
        EXPECT_EQ(amounts(split), testCase.amounts);
        EXPECT_EQ(portions(split), testCase.portions);
    }
}

TEST(BillMembersTest, CopyWithSpreadsANewTotal)
{
    const BillMembers shares = BillMembers::fromMembers({1, 2, 3}, 30.0);
    const BillMembers copy = shares.copyWith(10.0);
    EXPECT_EQ(amounts(copy), QList<double>({3.33, 3.33, 3.34}));
    EXPECT_EQ(copy.total, 10.0);
    EXPECT_EQ(amounts(shares), QList<double>({10, 10, 10}));

    BillMembers settled = shares;
    settled.members[0].fixed = true;
    settled.settles = QList<MemberSettle> {MemberSettle {1, std::nullopt, 1.0, 2.0, 3.0, 4.0, 0.0}};
    // The new total is less than a cent away from 30. The settles survive such a copy, but the
    // hand-set mark is cleared.
    const BillMembers same = settled.copyWith(30.004);
    ASSERT_TRUE(same.settles);
    EXPECT_EQ(same.settles->size(), 1);
    EXPECT_FALSE(same.members[0].fixed);

    // A split with one participant comes out as calcType 2, and that participant carries the whole
    // new total.
    const BillMembers single = BillMembers::fromMembers({7}, 10.0).copyWith(20.0);
    EXPECT_EQ(single.calcType, 2);
    EXPECT_EQ(amounts(single), QList<double>({20.0}));

    BillMembers fixedAmounts {2, 10.0, {participant(1, 4, 0, false), participant(2, 6, 0, false)}, {}};
    // Unfixed amounts keep their ratio: 4 and 6 of 10 become 2 and 3 of 5.
    EXPECT_EQ(amounts(fixedAmounts.copyWith(5.0)), QList<double>({2, 3}));
}

TEST(BillMembersTest, ResetWithAmount)
{
    // A total of zero gives no ratio to scale by. The amounts stay 0, the new total is taken, and
    // all of it shows up as remaining.
    BillMembers zero {2, 0.0, {participant(1, 0, 0, false), participant(2, 0, 0, false)}, {}};
    zero.resetWithAmount(100.0);
    EXPECT_EQ(amounts(zero), QList<double>({0, 0}));
    EXPECT_EQ(zero.total, 100.0);
    EXPECT_EQ(zero.remain(), 100.0);

    // Without members the call changes nothing, not even the total.
    BillMembers empty {1, 5.0, {}, {}};
    empty.resetWithAmount(100.0);
    EXPECT_EQ(empty.total, 5.0);

    BillMembers shares = BillMembers::fromMembers({1, 2, 3}, 30.0);
    shares.resetWithAmount(10.0);
    EXPECT_EQ(amounts(shares), QList<double>({3.33, 3.33, 3.34}));

    BillMembers percent {3, 10.0, {participant(1, 5, 0.5, false), participant(2, 5, 0.5, false)}, {}};
    percent.resetWithAmount(20.0);
    EXPECT_EQ(amounts(percent), QList<double>({10, 10}));
    EXPECT_EQ(percent.total, 20.0);
}

TEST(BillMembersTest, JsonFormsKeepTheirKeysAndOrder)
{
    BillMembers split = BillMembers::fromMembers({3, 5}, 100.0);
    // The last value, 9.0, appears in neither JSON form, and the server id s3 only in the server
    // form.
    split.settles = QList<MemberSettle> {MemberSettle {3, QStringLiteral("s3"), 1.0, 0.0, 0.0, 2.0, 9.0}};
    EXPECT_EQ(split.toJson().dump(),
              "{\"calcType\":1,\"total\":100.0,\"members\":[{\"mid\":3,\"amount\":50.0,\"portion\":1.0},{\"mid\":5,"
              "\"amount\":50.0,\"portion\":1.0}],\"settles\":[{\"mid\":3,\"cost\":1.0,\"income\":0.0,\"shoukuan\":0.0,"
              "\"fukuan\":2.0}]}");

    // Knows member 3 alone, so member 5 exercises the path for an unknown member.
    const MemberLookup lookup = [](qint64 mid) -> std::optional<MemberBean> {
        if (mid != 3)
            return std::nullopt;
        MemberBean member;
        member.mid = 3;
        member.name = QStringLiteral("A");
        member.sMid = QStringLiteral("srv3");
        return member;
    };
    // The server form replaces mid by sMid, which is null for a member the lookup does not find.
    // The settle keeps its own s3 and does not take srv3 from the lookup.
    EXPECT_EQ(split.toServerJson(lookup).dump(),
              "{\"calcType\":1,\"total\":100.0,\"members\":[{\"sMid\":\"srv3\",\"amount\":50.0,\"portion\":1.0},"
              "{\"sMid\":null,\"amount\":50.0,\"portion\":1.0}],\"settles\":[{\"sMid\":\"s3\",\"cost\":1.0,\"income\":"
              "0.0,\"shoukuan\":0.0,\"fukuan\":2.0}]}");
    EXPECT_EQ(split.members[1].info(lookup).name, QStringLiteral("？"));

    // Reading is lenient in places: an absent mid becomes 0, whole numbers are accepted as
    // amounts, and an empty settles list reads as unset.
    const auto read = BillMembers::fromJson(nlohmann::ordered_json::parse(
        R"({"calcType":3,"total":10,"members":[{"amount":4,"portion":0.4}],"settles":[]})"));
    EXPECT_EQ(read.calcType, 3);
    EXPECT_EQ(read.members.first().mid, 0);
    EXPECT_EQ(read.members.first().amount, 4.0);
    EXPECT_FALSE(read.settles);
    EXPECT_THROW(BillMembers::fromJson(nlohmann::ordered_json::parse(R"({"calcType":"1","total":10})")), TypeError);
    // Unlike mid, a missing portion is an error.
    EXPECT_THROW(BillMember::fromJson(nlohmann::ordered_json::parse(R"({"mid":1,"amount":1})")), TypeError);
    // A settle is more tolerant than a member: its missing cost reads as 0.
    EXPECT_EQ(MemberSettle::fromJson(nlohmann::ordered_json::parse(R"({"mid":2})")).cost, 0.0);
}
