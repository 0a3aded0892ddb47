/*
 * Puts saved bills into relation groups, takes them out again and totals them, then compares what
 * the calls return with the rows read back from the database. Bills belong together when they
 * carry the same relationId, so the helpers build a group by saving bills with one id. The calls
 * under test also change the current bill passed to them, which is why both the bean and its row
 * are looked at. Bill events are collected by the fixture and need the event loop to run before
 * they can be read.
 */
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/db/beans/bill_operations.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_relation_writes.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QRegularExpression>

namespace {

using namespace BillRelationWrites;

class BillRelationWritesTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        AppEventBus::instance().listen<EventBill>(&context_, [this](const EventBill &event) { events_.append(event); });
    }

    // The id from saveBill is put into the returned bean, so callers may dereference rid. Amount
    // and currencyAmount are equal, which keeps totals the same whichever of the two is summed.
    static BillBean bill(std::optional<QString> relationId = std::nullopt, int income = BillKind::expense,
                         double amount = 10)
    {
        BillBean made;
        made.income = income;
        made.amount = amount;
        made.currencyAmount = amount;
        made.relationId = relationId;
        made.rid = saveBill(made);
        return made;
    }

    static QList<BillBean> group(const QString &relationId, int size)
    {
        QList<BillBean> bills;
        for (int index = 0; index < size; ++index)
            bills.append(bill(relationId));
        return bills;
    }

    // Reads the row again instead of looking at the bean, which may be stale after a write. Both
    // optionals are dereferenced unchecked, so the bill must have been saved and still exist.
    static std::optional<QString> relationOf(const BillBean &made)
    {
        return BillController::instance().billOf(*made.rid)->relationId;
    }

    QObject context_;
    QList<EventBill> events_;
};

} // namespace

TEST_F(BillRelationWritesTest, MergePlansOverGroupLayouts)
{
    const QString g1 = QStringLiteral("group00001");
    const QString g2 = QStringLiteral("group00002");
    struct Case
    {
        const char *name;
        std::optional<QString> currentGroup;
        std::optional<QString> chosenGroup;
        int groups;
        // Counts the bills that end up in the merged group: with g1 and g2 it is the current bill,
        // its 2 companions, the chosen bill and its 2, so 6; with one group it is 1 + 1 + 2 = 4.
        int bills;
        bool confirm;
        std::optional<QString> target;
    };
    const Case cases[] = {
        {"none and none", std::nullopt, std::nullopt, 0, 2, false, std::nullopt},
        {"none joins G", std::nullopt, g1, 1, 4, false, g1},
        {"G takes a bill without a group", g1, std::nullopt, 1, 4, false, g1},
        {"two groups merge into the current one", g1, g2, 2, 6, true, g1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The cases reuse the same group ids, so rows left by an earlier case would be counted in
        // the next one.
        openFreshDatabase();
        BillBean current = bill(test.currentGroup);
        if (test.currentGroup)
            group(*test.currentGroup, 2);
        const BillBean chosen = bill(test.chosenGroup);
        if (test.chosenGroup)
            group(*test.chosenGroup, 2);

        // The preview is built before the write, since afterwards the bills would already share
        // one group and the counts would differ.
        const RelationMergePlan preview = buildMergePlan(current, {chosen});
        EXPECT_EQ(preview.relationGroupCount(), test.groups);
        EXPECT_EQ(preview.affectedBillCount(), test.bills);
        EXPECT_EQ(preview.needConfirmMerge(), test.confirm);

        const std::optional<RelationMergePlan> written = addRelatedBills(current, {chosen});
        ASSERT_TRUE(written);
        const RelationMergePlan &plan = *written;
        EXPECT_EQ(plan.billIds, preview.billIds);
        if (test.target) {
            EXPECT_EQ(plan.targetRelationId, *test.target);
        } else {
            EXPECT_TRUE(
                QRegularExpression(QStringLiteral("^[_\\-0-9a-zA-Z]{10}$")).match(plan.targetRelationId).hasMatch());
        }
        EXPECT_EQ(current.relationId, plan.targetRelationId);
        for (const qint64 rid : plan.billIds)
            EXPECT_EQ(BillController::instance().billOf(rid)->relationId, plan.targetRelationId);
    }
}

TEST_F(BillRelationWritesTest, NewIdsDiffer)
{
    EXPECT_NE(newRelationId(), newRelationId());
    EXPECT_EQ(newRelationId().size(), kRelationIdLength);
}

TEST_F(BillRelationWritesTest, AddingAnnouncesTheIdsAfterTheWrite)
{
    BillBean current = bill();
    const BillBean other = bill();
    BillBean unsaved;
    EXPECT_FALSE(addRelatedBills(current, {}));
    // The unsaved bill has no rid, so it is passed over: the event names the current bill first
    // and then the other one. An empty choice gives no plan at all.
    ASSERT_TRUE(addRelatedBills(current, {other, unsaved}));
    ASSERT_TRUE(processEventsUntil([&] { return !events_.isEmpty(); }));
    EXPECT_EQ(events_.last().kind, BillChange::updatedOne);
    EXPECT_EQ(events_.last().rids, (QList<qint64> {*current.rid, *other.rid}));
}

TEST_F(BillRelationWritesTest, UnlinkingDissolvesAGroupOfOne)
{
    const QString id = QStringLiteral("relation01");
    // One of three: the other two stay related.
    BillBean current = bill(id);
    const QList<BillBean> others = group(id, 2);
    EXPECT_EQ(unlinkBill(current, others[0]), (QList<qint64> {*others[0].rid}));
    EXPECT_FALSE(relationOf(others[0]));
    EXPECT_EQ(relationOf(others[1]), id);
    EXPECT_EQ(current.relationId, id);

    // One of two: both leave, the current bill included.
    EXPECT_EQ(unlinkBill(current, others[1]), (QList<qint64> {*others[1].rid, *current.rid}));
    EXPECT_FALSE(relationOf(current));
    EXPECT_FALSE(current.relationId);

    // A bill in no group changes nothing.
    EXPECT_TRUE(unlinkBill(current, *BillController::instance().billOf(*others[1].rid)).isEmpty());
}

TEST_F(BillRelationWritesTest, SignedTotalOfAGroup)
{
    const QString id = QStringLiteral("relation02");
    BillBean current = bill(id, BillKind::expense, 30);
    // The income counts as positive and the current expense as negative: 50 - 30 = 20.
    bill(id, BillKind::income, 50);
    current.loadRelatedBills();
    EXPECT_DOUBLE_EQ(BillOperations::relatedBillsTotalAmountWithSelfMultiCurrency(current), 20.0);

    // A bill in another currency: everything counts in the base currency.
    BillBean dollars;
    dollars.income = BillKind::income;
    dollars.currencyCode = QStringLiteral("USD");
    dollars.baseCode = QStringLiteral("CNY");
    dollars.currencyAmount = 10;
    // The base amount is what joins the total: 20 + 70 = 90, whereas adding the 10 dollars would
    // give 30.
    dollars.amount = 70;
    dollars.relationId = id;
    saveBill(dollars);
    current.loadRelatedBills();
    EXPECT_TRUE(BillOperations::relatedBillsHasMultipleCurrencies(current));
    EXPECT_DOUBLE_EQ(BillOperations::relatedBillsTotalAmountWithSelfMultiCurrency(current), 90.0);
    EXPECT_EQ(BillOperations::relatedBillsTotalAmountCurrencyCode(current), current.baseCodeNotNull());
}
