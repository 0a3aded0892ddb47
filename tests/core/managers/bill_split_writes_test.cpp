/*
 * Splits stored bills into a parent and its parts and checks, row by row in the database, that net
 * amounts and discounts still add up. Static helpers save a family, build the input for a new part
 * or an edit, and read the rows back. save and deletePart write more than the row they are given,
 * so a bill held in a local variable goes stale and is read again before its next use. Sums are
 * compared in whole cents. A trigger that makes one update fail shows that a half-done split or
 * deletion is undone.
 */
#include "common/errors.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_split_writes.h"
#include "core/managers/bill_type_manager.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using namespace BillSplitWrites;

// The two types differ in kind, so a part can be given a type of the wrong kind for its income
// flag.
constexpr qint64 kExpenseType = 30;
constexpr qint64 kIncomeType = 31;

class BillSplitWritesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first, and the two types then replace whatever list the manager
        // holds.
        FreshDatabaseTest::SetUp();
        BillTypeManager::instance().setTypesForTest(
            {DictionaryBuilders::makeType(kExpenseType, 2), DictionaryBuilders::makeType(kIncomeType, 1)});
    }

    void TearDown() override
    {
        // The manager is reached through a shared instance, so types left in it could be seen by
        // the next test. They are cleared before the base class takes its own state down.
        BillTypeManager::instance().setTypesForTest({});
        FreshDatabaseTest::TearDown();
    }

    static SqlConnection &sql() { return DB::instance().sql(); }
    static BillController &controller() { return BillController::instance(); }

    // Saves a bill directly, past the checks of save. The net amount goes into all three amount
    // fields, and a discount of 0 leaves the field unset. A part is marked as split, but its
    // parent's row is not touched, so a test that needs the parent's flag must set it.
    static BillBean stored(double net, double discount = 0, std::optional<qint64> splitFrom = std::nullopt)
    {
        BillBean bill;
        bill.tid = kExpenseType;
        bill.amount = net;
        bill.currencyAmount = net;
        bill.payAmount = net;
        if (discount != 0)
            bill.discount = discount;
        if (splitFrom) {
            bill.splitFrom = splitFrom;
            bill.splitted = true;
        }
        bill.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
        bill.rid = saveBill(bill);
        return bill;
    }

    // Dereferences the result unchecked, so the row must exist. Tests that expect a row to be gone
    // ask billOf directly.
    static BillBean reread(qint64 rid) { return *controller().billOf(rid); }

    // Finds the bills whose splitFrom is the parent's rid. The parent itself is not among them,
    // which is why familyCents adds it first.
    static QList<BillBean> parts(qint64 parentRid)
    {
        return controller().queryBills(BillQuery {.where = {.splitFrom = parentRid}});
    }

    // Net amounts and discounts of the stored family, in whole cents.
    static std::pair<qint64, qint64> familyCents(qint64 parentRid)
    {
        QList<BillBean> family {reread(parentRid)};
        family += parts(parentRid);
        qint64 net = 0;
        qint64 discount = 0;
        for (const BillBean &bill : family) {
            // Rounding per bill before adding keeps the sums exact: 46.67 and 43.33 become 4667 +
            // 4333 = 9000, with no drift from adding doubles.
            net += std::llround(netAmount(bill) * 100);
            discount += std::llround(discountOf(bill) * 100);
        }
        return {net, discount};
    }

    // Input for a part that has no rid yet. Leaving before unset is what sets it apart from an
    // edit. The amount is gross, and the family's discount total is worked out when the helper is
    // called, so the parent passed in should be freshly read.
    static SplitSave newPartOf(const BillBean &parent, double amount)
    {
        BillBean part;
        part.tid = kExpenseType;
        part.income = parent.income;
        part.bid = parent.bid;
        part.billTime = parent.billTime;
        return SplitSave {.editing = part,
                          .parent = parent,
                          .splitAmount = amount,
                          .initialTotalDiscount = familyDiscount(parent.rid, discountOf(parent))};
    }

    // Input for changing a stored bill. Passing the same bill as bill and parent edits the parent
    // itself. before and the initial reimbursement flag keep the stored state, so a test that
    // wants a difference changes editing afterwards.
    static SplitSave editOf(const BillBean &bill, const BillBean &parent, double amount)
    {
        return SplitSave {.editing = bill,
                          .before = bill,
                          .parent = parent,
                          .splitAmount = amount,
                          .initialTotalDiscount = familyDiscount(parent.rid, discountOf(parent)),
                          .initialCanReimbursement = bill.canReimbursement};
    }

    // Gives the message of a refused save, or an empty string when the save went through. In that
    // second case the rows have been written, so an accepted input changes the family for the
    // checks that follow. Exceptions of other kinds pass through and fail the test.
    static QString refusal(const SplitSave &input)
    {
        try {
            save(input);
        } catch (const AppException &error) {
            return error.message();
        }
        return {};
    }

    // Any later update of the row fails, as a full disk or a lock would.
    static void failUpdatesOf(qint64 rid)
    {
        // Only updates of this one row are hit, so inserting or deleting a part still works and
        // the failure comes from the write to the parent. SQLite takes no bound values inside a
        // trigger, hence the rid in the text. The trigger's name is fixed, so one call per
        // database is the limit.
        sql().execute(QStringLiteral("CREATE TRIGGER fail_split_write BEFORE UPDATE ON bill_record WHEN OLD.rid = %1 "
                                     "BEGIN SELECT RAISE(ABORT, 'write failed'); END")
                          .arg(rid));
    }
};

} // namespace

// Needs no database, so it runs without the fixture. Shares are in cents and in the order of the
// nets. With three nets of 1 and a total of 0.10, each gets 3 cents and the tenth goes to the
// first, giving 4, 3, 3.
TEST(BillSplitDiscountShares, SharesAddUpToTheTotalInCents)
{
    struct Case
    {
        QList<double> nets;
        double total;
        QList<qint64> shares;
    };
    // The last four cases yield an empty list, meaning nothing to spread: a total of zero or less,
    // or nets that add up to zero, which could not be divided by.
    const Case cases[] = {
        {{70, 30}, 10.00, {700, 300}},
        {{1, 1, 1}, 0.10, {4, 3, 3}},
        // Floors of 0.29 × 1.00 × 100 in doubles give 28 cents here.
        {{29, 71}, 1.00, {29, 71}},
        {{71, 29}, 1.00, {71, 29}},
        {{0.29, 0.71}, 1.00, {29, 71}},
        {{70, 30}, 0, {}},
        {{70, 30}, -1, {}},
        {{0, 0}, 5, {}},
        {{10, -10}, 5, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << "nets " << test.nets.size() << " total " << test.total);
        const QList<qint64> shares = discountShares(test.nets, test.total);
        EXPECT_EQ(shares, test.shares);
        if (!shares.isEmpty()) {
            // Checked apart from the expected list, so a wrongly worked case that loses a cent
            // fails too.
            EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), qint64(0)), std::llround(test.total * 100));
        }
    }
}

TEST_F(BillSplitWritesTest, RedistributeKeepsNetAmountsAndSpreadsTheTotal)
{
    // The whole discount of 10 starts on the parent and none on the part. Spread over nets of 70
    // and 30, it becomes 7 and 3.
    const BillBean parent = stored(70, 10, std::nullopt);
    const BillBean part = stored(30, 0, parent.rid);
    redistributeDiscounts(*parent.rid, 10.0);
    EXPECT_DOUBLE_EQ(*reread(*parent.rid).discount, 7.0);
    EXPECT_DOUBLE_EQ(*reread(*part.rid).discount, 3.0);
    EXPECT_DOUBLE_EQ(netAmount(reread(*parent.rid)), 70.0);
    EXPECT_DOUBLE_EQ(netAmount(reread(*part.rid)), 30.0);

    // A family without a total keeps the discounts typed on it.
    redistributeDiscounts(*parent.rid, 0);
    // With a total of 0 there are no shares to write, so the 3.00 from the first call stays
    // instead of being cleared.
    EXPECT_DOUBLE_EQ(*reread(*part.rid).discount, 3.0);
}

TEST_F(BillSplitWritesTest, TheThreeModesKeepTheFamilyNetTotal)
{
    // Net 90 with a discount of 10 is a gross amount of 100. Splits move net amounts inside the
    // family, so 9000 and 1000 cents are the totals to hold on to.
    BillBean parent = stored(90, 10);
    ASSERT_EQ(familyCents(*parent.rid), std::make_pair(qint64(9000), qint64(1000)));

    // A new part of gross 30 takes 30 off the parent's net amount.
    const BillBean part = save(newPartOf(parent, 30));
    ASSERT_TRUE(part.rid);
    // save has changed the parent's row, and the next input is built from this copy, so it must be
    // read again.
    parent = reread(*parent.rid);
    EXPECT_TRUE(parent.splitted.value_or(false));
    EXPECT_TRUE(reread(*part.rid).splitted.value_or(false));
    EXPECT_EQ(reread(*part.rid).splitFrom, parent.rid);
    EXPECT_DOUBLE_EQ(netAmount(parent), 60.0);
    EXPECT_DOUBLE_EQ(netAmount(reread(*part.rid)), 30.0);
    // 10.00 over nets 60 and 30: 6.66 and 3.33, the cent left on the parent.
    EXPECT_DOUBLE_EQ(*parent.discount, 6.67);
    EXPECT_DOUBLE_EQ(*reread(*part.rid).discount, 3.33);
    EXPECT_EQ(familyCents(*parent.rid), std::make_pair(qint64(9000), qint64(1000)));

    // Editing the part to gross 50 (discount 3.33) moves the change of its
    // net amount onto the parent; the discounts are spread again.
    const BillBean storedPart = reread(*part.rid);
    // The new net is 50 - 3.33 = 46.67, a rise of 16.67 over 30. The parent pays for it: 60 -
    // 16.67 = 43.33.
    save(editOf(storedPart, parent, 50));
    EXPECT_DOUBLE_EQ(netAmount(reread(*part.rid)), 46.67);
    EXPECT_DOUBLE_EQ(netAmount(reread(*parent.rid)), 43.33);
    EXPECT_EQ(familyCents(*parent.rid), std::make_pair(qint64(9000), qint64(1000)));

    // Editing the parent changes only the parent's net amount.
    parent = reread(*parent.rid);
    const double partNet = netAmount(reread(*part.rid));
    save(editOf(parent, parent, 100));
    EXPECT_NEAR(netAmount(reread(*parent.rid)), 100.0 - discountOf(parent), 0.001);
    EXPECT_DOUBLE_EQ(netAmount(reread(*part.rid)), partNet);
    // Only the discount half is compared, because the family's net total has grown with the
    // parent's new amount.
    EXPECT_EQ(familyCents(*parent.rid).second, 1000);
}

TEST_F(BillSplitWritesTest, ChecksRunInOrder)
{
    const BillBean parent = stored(100);
    const BillBean part = stored(30, 0, parent.rid);
    // Has no type and an amount of 0 as well, so the message shows which of the two checks comes
    // first.
    SplitSave untyped = newPartOf(parent, 0);
    untyped.editing.tid.reset();
    SplitSave wrongKind = newPartOf(parent, 10);
    wrongKind.editing.tid = kIncomeType;
    SplitSave incomeWrongKind = wrongKind;
    incomeWrongKind.editing.income = BillKind::income;
    incomeWrongKind.editing.tid = kExpenseType;
    SplitSave belowDiscount = newPartOf(parent, 5);
    belowDiscount.editing.discount = 6;
    // A discount equal to the amount is allowed: 6 against 6 passes, while 5 against 6 above is
    // refused.
    SplitSave atDiscount = newPartOf(parent, 6);
    atDiscount.editing.discount = 6;

    struct Case
    {
        const char *name;
        SplitSave input;
        QString refusal;
    };
    // Amounts are compared with a tolerance of 0.000001: 0.0000005 counts as zero, and 100.00001
    // is above 100. The edit to 200 exceeds the parent's 100 and the part's own 30 together.
    const Case cases[] = {
        {"no type comes first", untyped, QStringLiteral("请选择分类")},
        {"zero", newPartOf(parent, 0.0000005), QStringLiteral("金额必须大于0")},
        {"negative", newPartOf(parent, -3), QStringLiteral("金额必须大于0")},
        {"below the discount", belowDiscount, QStringLiteral("优惠金额不能大于账单金额")},
        {"above the parent", newPartOf(parent, 100.00001), QStringLiteral("拆分金额不能大于原账单金额")},
        {"an expense of an income type", wrongKind, QStringLiteral("请选择支出类别")},
        {"an income of an expense type", incomeWrongKind, QStringLiteral("请选择收入类别")},
        {"editing a part beyond the parent", editOf(part, parent, 200), QStringLiteral("拆分金额不能大于原账单金额")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(refusal(test.input), test.refusal);
        // A refused save writes nothing: the family still has its one part and the parent its 100.
        // Later cases rely on that, since they share these rows.
        EXPECT_EQ(parts(*parent.rid).size(), 1);
        EXPECT_DOUBLE_EQ(netAmount(reread(*parent.rid)), 100.0);
    }
    // This input is accepted and changes the parent, so it has to come after the loop.
    EXPECT_EQ(refusal(atDiscount), QString());
    // Within 0.000001 of the parent's amount is the parent's amount.
    const BillBean whole = stored(100);
    EXPECT_EQ(refusal(newPartOf(whole, 100.0000005)), QString());
    // A new part may take the parent's whole amount and leave it at zero.
    EXPECT_NEAR(netAmount(reread(*whole.rid)), 0.0, 0.001);
}

TEST_F(BillSplitWritesTest, EditingAPartCannotLeaveTheParentNegative)
{
    BillBean parent = stored(100);
    const BillBean part = save(newPartOf(parent, 60));
    parent = reread(*parent.rid);
    // The parent was handed in before another part took most of its amount.
    BillBean stale = parent;
    stale.currencyAmount = 10;
    stale.amount = 10;
    // Its combined payment holds 30 more, so the limit lets 80 through.
    BillBean sub;
    sub.amount = 30;
    sub.currencyAmount = 30;
    stale.combineBills = QList<BillBean> {sub};
    // Going from 60 to 80 takes 20 more from the parent, whose own amount is now 10. It would end
    // at -10, so the second check refuses what the limit let through.
    SplitSave grow = editOf(reread(*part.rid), stale, 80);
    grow.parent = stale;
    EXPECT_EQ(refusal(grow), QStringLiteral("拆分后原账单金额必须大于0"));
    EXPECT_DOUBLE_EQ(netAmount(reread(*part.rid)), 60.0);
}

TEST_F(BillSplitWritesTest, AFailedWriteLeavesTheFamilyAsItWas)
{
    const BillBean parent = stored(90, 10);
    failUpdatesOf(*parent.rid);
    // The failing update hits the parent after the checks have passed. The new part must be gone
    // again and the parent's amount and split flag unchanged.
    EXPECT_THROW(save(newPartOf(parent, 30)), std::exception);
    EXPECT_TRUE(parts(*parent.rid).isEmpty());
    EXPECT_DOUBLE_EQ(netAmount(reread(*parent.rid)), 90.0);
    EXPECT_FALSE(reread(*parent.rid).splitted.value_or(false));
}

TEST_F(BillSplitWritesTest, DeletingTheLastPartMakesTheParentWhole)
{
    BillBean parent = stored(70, 2);
    const BillBean part = stored(30, 1, parent.rid);
    // stored does not mark the parent as split, so the flag is set here. Otherwise the check that
    // it is cleared would prove nothing.
    sql().execute(QStringLiteral("UPDATE bill_record SET splitted = 1 WHERE rid = ?1"), {*parent.rid});
    // The part's net and discount go back to the parent: 70 + 30 = 100 and 2 + 1 = 3. With no
    // parts left, the parent is no longer split.
    ASSERT_TRUE(deletePart(*parent.rid, part));
    parent = reread(*parent.rid);
    EXPECT_FALSE(controller().billOf(*part.rid));
    EXPECT_FALSE(parent.splitted.value_or(false));
    EXPECT_DOUBLE_EQ(netAmount(parent), 100.0);
    EXPECT_DOUBLE_EQ(*parent.discount, 3.0);
}

TEST_F(BillSplitWritesTest, DeletingOneOfSeveralPartsSpreadsTheOldTotal)
{
    const BillBean parent = stored(40, 4);
    const BillBean first = stored(30, 3, parent.rid);
    stored(30, 3, parent.rid);
    // The deleted part's net of 30 returns to the parent, making 70 beside the remaining 30. The
    // old discount total of 10 is then spread as 7 and 3.
    ASSERT_TRUE(deletePart(*parent.rid, first));
    EXPECT_DOUBLE_EQ(netAmount(reread(*parent.rid)), 70.0);
    EXPECT_EQ(familyCents(*parent.rid), std::make_pair(qint64(10000), qint64(1000)));
    EXPECT_DOUBLE_EQ(*reread(*parent.rid).discount, 7.0);

    // A parent that is gone deletes nothing.
    const BillBean orphan = stored(5, 0, 999999);
    EXPECT_FALSE(deletePart(999999, orphan));
    EXPECT_TRUE(controller().billOf(*orphan.rid));
}

TEST_F(BillSplitWritesTest, AFailedDeletionLeavesThePart)
{
    const BillBean parent = stored(70, 0);
    const BillBean part = stored(30, 0, parent.rid);
    failUpdatesOf(*parent.rid);
    // Deleting the part and paying its amount back to the parent succeed or fail together;
    // otherwise 30 would vanish from the family.
    EXPECT_THROW(deletePart(*parent.rid, part), std::exception);
    EXPECT_TRUE(controller().billOf(*part.rid));
    EXPECT_DOUBLE_EQ(netAmount(reread(*parent.rid)), 70.0);
}

TEST_F(BillSplitWritesTest, ReimbursableFlagRetypesAndRegroupsTheRefunds)
{
    const BillBean parent = stored(100);
    BillBean part = save(newPartOf(parent, 40));
    BillBean refund;
    refund.tid = SystemTid::refund;
    refund.income = BillKind::income;
    // Links the refund and the part both ways through extend2. The part is read again below so
    // that the edit starts from the linked row.
    saveLinked(part, refund, &BillBean::extend2, &BillBean::extend2);
    part = reread(*part.rid);
    BillBean reimbursable = part;
    reimbursable.canReimbursement = true;
    reimbursable.reimburseGroup = 12;
    // Built from the part before it is flagged, so the old state has no reimbursement. Replacing
    // editing next is what makes the flag a change; the amount stays 40.
    SplitSave input = editOf(part, reread(*parent.rid), 40);
    input.editing = reimbursable;
    save(input);
    // The refund was not part of the input: save reaches it through the link, changes its type to
    // reimbursement and gives it the part's group.
    EXPECT_EQ(reread(*refund.rid).tid, SystemTid::reimbursement);
    EXPECT_EQ(reread(*refund.rid).reimburseGroup, 12);
}
