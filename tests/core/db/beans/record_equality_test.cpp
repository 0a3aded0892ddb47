/*
 * Pins down which fields decide whether two records are equal, and that equal records also have
 * equal hashes. The usual pattern is to copy a record, change fields that must not count, and then
 * change one that must. Where a test goes on after an unequal result, it first restores the
 * changed field or copies the record again, so that the next comparison depends on one difference.
 * The last tests do the same with rows read from a database and with a hashed set.
 */
#include "core/db/beans/record_equality.h"

#include "core/db/app_database.h"
#include "core/db/daos/bill_dao.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QHash>
#include <QSet>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

BillMember member(qint64 mid, double amount = 0)
{
    BillMember result;
    result.mid = mid;
    result.amount = amount;
    return result;
}

// Builds a new bill on each call, so two calls share no state. The member amounts of 60 and 40 add
// up to the total of 100.
BillBean sampleBill()
{
    BillBean bill;
    bill.rid = 7;
    bill.bid = 2;
    bill.cid = 3;
    bill.tid = 11;
    bill.billTime = QDateTime::fromMSecsSinceEpoch(1700000000123);
    bill.amount = 100.0;
    bill.tags = QStringLiteral("[1,2]");
    BillMembers members;
    members.members = {member(1, 60), member(2, 40)};
    members.total = 100;
    bill.members = members;
    return bill;
}

// Qt's hashed containers look in the bucket chosen by the hash, so equal records with different
// hashes would be kept twice. The reverse is not tested, because unequal records may share a hash.
template<typename T> void expectEqualWithHash(const T &a, const T &b)
{
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
}

TEST(RecordEquality, BillsCompareStoredColumnsOnly)
{
    const BillBean original = sampleBill();
    BillBean attached = sampleBill();
    // Account, balance and refunds are attached to the bill and take no part in the comparison.
    attached.cash = std::make_shared<CashBean>();
    attached.balance = 99;
    attached.refundBills = {sampleBill()};
    expectEqualWithHash(original, attached);

    // Setting a field that the sample left alone to an empty text, zero or false already makes a
    // different bill. So does the same instant expressed in UTC.
    const std::vector<std::function<void(BillBean &)>> changes = {
        [](BillBean &b) { b.remark = QString(); },
        [](BillBean &b) { b.relationId = QStringLiteral("r"); },
        [](BillBean &b) { b.billTime = b.billTime->toUTC(); },
        [](BillBean &b) { b.members->members[0].amount = 61; },
        [](BillBean &b) { b.discount = 0.0; },
        [](BillBean &b) { b.splitted = false; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        BillBean changed = sampleBill();
        changes[i](changed);
        EXPECT_FALSE(original == changed) << "change " << i;
    }
}

TEST(RecordEquality, DoublesCompareNumerically)
{
    BillBean zero = sampleBill();
    BillBean negativeZero = sampleBill();
    zero.amount = 0.0;
    negativeZero.amount = -0.0;
    // 0.0 and −0.0 compare equal but differ in their bits, so the hash may not be taken from the
    // raw bytes.
    expectEqualWithHash(zero, negativeZero);

    BillBean nan = sampleBill();
    nan.amount = std::numeric_limits<double>::quiet_NaN();
    // NaN differs even from itself, so a bill with such an amount does not equal itself either.
    EXPECT_FALSE(nan == nan);
}

TEST(RecordEquality, BillMembersKeepOrder)
{
    BillMembers forward;
    forward.members = {member(1), member(2)};
    BillMembers backward;
    backward.members = {member(2), member(1)};
    EXPECT_FALSE(forward == backward);

    BillMembers withSettles = forward;
    // Settlements are not compared, unlike the order of the members.
    withSettles.settles = QList<MemberSettle> {MemberSettle {}};
    expectEqualWithHash(forward, withSettles);
}

TEST(RecordEquality, BookTypeOnlyCountsAsPersonalOrNot)
{
    BillBookBean a;
    a.bid = 1;
    a.name = QStringLiteral("日常");
    BillBookBean b = a;
    // 0, 2 and an absent type all count as the same; just 1 stands apart.
    a.bookType = 0;
    b.bookType = 2;
    expectEqualWithHash(a, b);
    b.bookType = 1;
    EXPECT_FALSE(a == b);
    BillBookBean absent = a;
    absent.bookType.reset();
    expectEqualWithHash(a, absent);
}

TEST(RecordEquality, TargetDaysCompareByCalendarDay)
{
    TargetDayBean a;
    a.targetId = 1;
    a.name = QStringLiteral("生日");
    a.date = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    a.repeat = RepeatBean();
    a.repeat->unit = RepeatUnit::Year;
    TargetDayBean b = a;
    // The id and the creation date do not count, and 8:00 and 23:59 fall on the same day.
    b.targetId = 2;
    b.date = QDateTime(QDate(2024, 5, 1), QTime(23, 59));
    b.createDate = QDateTime::currentDateTime();
    expectEqualWithHash(a, b);
    b.date = QDateTime(QDate(2024, 5, 2), QTime(8, 0));
    EXPECT_FALSE(a == b);
    // Takes a fresh copy, since the changed date alone would already make the two unequal.
    b = a;
    b.repeat->count = 2;
    EXPECT_FALSE(a == b);
}

TEST(RecordEquality, RemindersIgnoreTheirEventId)
{
    NotifyBean a;
    a.time = QTime(9, 30);
    a.type = NotifyType::SameDay;
    a.notifyId = QStringLiteral("1");
    NotifyBean b = a;
    // Fifteen seconds more still count as the same time, as reminders compare to the minute.
    b.time = QTime(9, 30, 15);
    b.notifyId = QStringLiteral("2");
    expectEqualWithHash(a, b);
    b.type = NotifyType::Before1;
    EXPECT_FALSE(a == b);

    // The same rule must hold when the reminder sits inside a loan.
    LoanBean loanA;
    loanA.notify = a;
    LoanBean loanB = loanA;
    loanB.notify->notifyId = QStringLiteral("other");
    expectEqualWithHash(loanA, loanB);
}

TEST(RecordEquality, InstallmentsIgnoreTypeAndComponents)
{
    InstallmentBean a;
    a.insId = 3;
    a.amount = 1200;
    a.periods = 12;
    a.templateBill = sampleBill();
    InstallmentBean b = a;
    // Neither the type nor the stored periods count, but the template bill does, down to its
    // remark.
    b.type = 2;
    b.components = QList<InstallmentComponent> {InstallmentComponent {}};
    expectEqualWithHash(a, b);
    b.remainMethod = 1;
    EXPECT_FALSE(a == b);
    b = a;
    BillBean other = sampleBill();
    other.remark = QStringLiteral("x");
    b.templateBill = other;
    EXPECT_FALSE(a == b);
}

TEST(RecordEquality, MortgageAdjustmentsAgreeWithinTolerance)
{
    MortgageAdjuestLog a;
    a.period = 3;
    a.rate = 4.1;
    MortgageAdjuestLog b = a;
    // A difference of 1e-11 is within the tolerance and 1e-9 is not. The hash must therefore not
    // depend on the exact rate. A gjj of zero agrees with one that was not set.
    b.rate = 4.1 + 1e-11;
    b.gjj = 0.0;
    expectEqualWithHash(a, b);
    b.rate = 4.1 + 1e-9;
    EXPECT_FALSE(a == b);
    b = a;
    b.periods = 120;
    EXPECT_FALSE(a == b);
}

TEST(RecordEquality, SavingRecordsCompareDatesByMilliseconds)
{
    SavingRecord a;
    a.date = QDateTime::fromMSecsSinceEpoch(1700000000000);
    a.money = 50;
    SavingRecord b = a;
    // Here the instant alone counts, so the switch to UTC makes no difference, unlike for bills. A
    // single millisecond does.
    b.date = a.date->toUTC();
    b.isTodo = true;
    expectEqualWithHash(a, b);
    b.date = a.date->addMSecs(1);
    EXPECT_FALSE(a == b);
}

TEST(RecordEquality, TemplatesAndPeriodicBillsCompareTheirBills)
{
    TemplateBillBean a;
    a.tbid = 1;
    a.bill = sampleBill();
    TemplateBillBean b = a;
    // Read back from its stored map, the bill is the same bill.
    b.bill = BillBean::formJson(a.bill.toJson());
    expectEqualWithHash(a, b);
    b.immediately = true;
    EXPECT_FALSE(a == b);

    RecycleBillBean periodicA;
    periodicA.rbid = 4;
    periodicA.bill = sampleBill();
    RecycleBillBean periodicB = periodicA;
    // The date of the last run does not count, but the days on which the bill repeats do.
    periodicB.lastExcuteDate = QDateTime::currentDateTime();
    expectEqualWithHash(periodicA, periodicB);
    periodicB.date.values = {1, 15};
    EXPECT_FALSE(periodicA == periodicB);
}

TEST(RecordEquality, AccountsCountCachedTotalButNotHeldLimit)
{
    CashBean a;
    a.cid = 1;
    a.name = QStringLiteral("现金");
    CashBean b = a;
    // The held limit is ignored, while the cached total makes the accounts differ.
    b.lockLimit = 300;
    expectEqualWithHash(a, b);
    b.billTotal = 10;
    EXPECT_FALSE(a == b);
}

TEST(RecordEquality, AssetsCompareExtraAsText)
{
    AssetBean a;
    a.aid = 1;
    a.extra = QStringLiteral("{\"a\":1}");
    AssetBean b = a;
    expectEqualWithHash(a, b);
    EXPECT_TRUE(a == a);
    // Both texts hold the same JSON, but one extra space is enough to make them unequal.
    b.extra = QStringLiteral("{\"a\": 1}");
    EXPECT_FALSE(a == b);
}

// For each type a copy must be equal, and changing a single field must be noticed; for the colour
// that is one step of blue.
TEST(RecordEquality, EveryRecordChangesWithOneField)
{
    BillTypeBean typeA;
    typeA.tid = 1;
    BillTypeBean typeB = typeA;
    expectEqualWithHash(typeA, typeB);
    typeB.spTid = QStringLiteral("s");
    EXPECT_FALSE(typeA == typeB);

    TagBean tagA;
    tagA.tagId = 1;
    tagA.color = QColor(0xFF112233);
    TagBean tagB = tagA;
    expectEqualWithHash(tagA, tagB);
    tagB.color = QColor(0xFF112234);
    EXPECT_FALSE(tagA == tagB);

    MemberBean memberA;
    memberA.mid = 1;
    MemberBean memberB = memberA;
    expectEqualWithHash(memberA, memberB);
    memberB.sName = QStringLiteral("n");
    EXPECT_FALSE(memberA == memberB);

    ShoppingBean shopA;
    shopA.sid = 1;
    shopA.price = 2.5;
    ShoppingBean shopB = shopA;
    expectEqualWithHash(shopA, shopB);
    shopB.info = QStringLiteral("{}");
    EXPECT_FALSE(shopA == shopB);

    AppKVBean kvA;
    kvA.key = QStringLiteral("k");
    kvA.value = QStringLiteral("v");
    AppKVBean kvB = kvA;
    expectEqualWithHash(kvA, kvB);
    kvB.value.reset();
    EXPECT_FALSE(kvA == kvB);
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the database test needs a fixture
// with its own name.
class RecordEqualityOfRows : public FreshDatabaseTest
{
};

TEST_F(RecordEqualityOfRows, TwoReadsOfOneBillRowAreEqual)
{
    BillDao &dao = database().dao<BillDao>();
    BillBean bill = sampleBill();
    // Drops the sample's fixed id; the row is looked up by the id that insertRecord returns.
    bill.rid.reset();
    bill.remark = QStringLiteral("午饭");
    bill.exchangerate = 0.14;
    bill.canReimbursement = true;
    const qint64 rid = dao.insertRecord(bill);
    const std::optional<BillBean> first = dao.findBillWithRid(rid);
    std::optional<BillBean> second = dao.findBillWithRid(rid);
    ASSERT_TRUE(first && second);
    expectEqualWithHash(*first, *second);
    second->remark = QString();
    EXPECT_FALSE(*first == *second);
}

TEST(RecordEquality, RecordsKeyHashedSets)
{
    QSet<BillBean> bills;
    bills.insert(sampleBill());
    BillBean attached = sampleBill();
    attached.balance = 5;
    // The balance does not count, so the set finds the first bill and stays at one entry.
    bills.insert(attached);
    EXPECT_EQ(bills.size(), 1);
}

} // namespace
