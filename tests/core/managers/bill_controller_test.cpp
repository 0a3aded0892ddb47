#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "core/managers/bill_image_mixin.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

class BillControllerTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        BillImageMixin::Services &services = BillImageMixin::defaultServices();
        savedServices_ = services;
        services.deleteImages = [this](QStringList references) { deletedImages_ += references; };
        AppEventBus::instance().listen<EventBill>(&context_, [this](const EventBill &event) { events_.append(event); });
    }

    void TearDown() override
    {
        BillImageMixin::defaultServices() = savedServices_;
        BillController::instance().setShareBillDeleter({});
        FreshDatabaseTest::TearDown();
    }

    static SqlConnection &sql() { return DB::instance().sql(); }
    static BillController &controller() { return BillController::instance(); }

    static void link(qint64 rid)
    {
        sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 1)"), {rid});
        sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, 1, 1.0)"),
                      {rid});
    }

    static qint64 links(qint64 rid)
    {
        const QString count = QStringLiteral("SELECT (SELECT count(*) FROM bill_tag_rel WHERE billId = ?1) + "
                                             "(SELECT count(*) FROM bill_member_rel WHERE billId = ?1) AS n");
        return sql().rawQuery(count, {rid}).first().integer(QStringLiteral("n"));
    }

    // The ids of the deletion event, once it arrived.
    QList<qint64> deletedIds()
    {
        const auto deletion = [this] {
            return std::find_if(events_.cbegin(), events_.cend(),
                                [](const EventBill &event) { return event.kind == BillChange::deleted; });
        };
        if (!processEventsUntil([&] { return deletion() != events_.cend(); }))
            return {};
        QList<qint64> ids = deletion()->rids;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QObject context_;
    QList<EventBill> events_;
    QStringList deletedImages_;
    BillImageMixin::Services savedServices_;
};

} // namespace

TEST_F(BillControllerTest, CreateOrUpdate)
{
    ScopedFixedClock clock(QDateTime::fromMSecsSinceEpoch(1700000000000));
    BillBean untyped;
    untyped.amount = 3.0;
    EXPECT_FALSE(controller().createOrUpdateBill(untyped).rid);
    BillBean shared;
    shared.tid = 1;
    shared.amount = 3.0;
    shared.sBid = QStringLiteral("b1");
    const BillBean created = controller().createOrUpdateBill(shared);
    ASSERT_TRUE(created.rid);
    EXPECT_EQ(created.createTime, Clock::now());
    EXPECT_EQ(controller().billOf(*created.rid)->unsync, 1);

    clock.set(QDateTime::fromMSecsSinceEpoch(1700000500000));
    const BillBean updated = controller().createOrUpdateBill(created);
    EXPECT_EQ(controller().billOf(*created.rid)->modifyTime, Clock::now());
    EXPECT_EQ(updated.createTime, created.createTime);
    ASSERT_TRUE(processEventsUntil([&] { return events_.size() == 2; }));
    EXPECT_EQ(events_[0].kind, BillChange::created);
    EXPECT_EQ(events_[1].kind, BillChange::updatedOne);
    EXPECT_EQ(events_[1].rids, (QList<qint64> {*created.rid}));
}

TEST_F(BillControllerTest, DeletingAnOriginTakesItsFeeBillAndLinks)
{
    BillBean transfer;
    transfer.income = BillKind::transfer;
    transfer.photos = QStringLiteral("https://img/a.png,https://img/b.png");
    BillBean fee;
    fee.tid = SystemTid::fee;
    fee.photos = QStringLiteral("https://img/fee.png");
    saveLinked(transfer, fee, &BillBean::extend1, &BillBean::extend1);
    const qint64 feeRid = *fee.rid;
    link(*transfer.rid);
    link(feeRid);

    controller().deleteBill(transfer);
    EXPECT_FALSE(controller().billOf(*transfer.rid));
    EXPECT_FALSE(controller().billOf(feeRid));
    EXPECT_EQ(links(*transfer.rid) + links(feeRid), 0);
    EXPECT_EQ(deletedIds(), (QList<qint64> {*transfer.rid, feeRid}));
    deletedImages_.sort();
    EXPECT_EQ(deletedImages_,
              (QStringList {QStringLiteral("https://img/a.png"), QStringLiteral("https://img/b.png"),
                            QStringLiteral("https://img/fee.png")}));
}

TEST_F(BillControllerTest, DeletingAChildUpdatesItsOrigin)
{
    BillBean transfer;
    transfer.income = BillKind::transfer;
    BillBean fee;
    fee.tid = SystemTid::fee;
    saveLinked(transfer, fee, &BillBean::extend1, &BillBean::extend1);
    controller().deleteBill(fee);
    EXPECT_FALSE(controller().billOf(*transfer.rid)->extend1);
    ASSERT_TRUE(controller().billOf(*transfer.rid));

    BillBean origin;
    origin.amount = 100.0;
    origin.rid = saveBill(origin);
    BillBean older;
    older.tid = SystemTid::refund;
    older.income = BillKind::income;
    older.amount = 30.0;
    older.extend2 = QString::number(*origin.rid);
    older.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    older.rid = saveBill(older);
    BillBean newer = older;
    newer.rid.reset();
    newer.amount = 50.0;
    newer.billTime = QDateTime::fromMSecsSinceEpoch(1700000100000);
    newer.rid = saveBill(newer);
    origin.processRefundOrBaoxiao(older);
    origin.processRefundOrBaoxiao(newer);

    controller().deleteBill(newer);
    const BillBean after = *controller().billOf(*origin.rid);
    EXPECT_EQ(after.extend2, QString::number(*older.rid));
    EXPECT_DOUBLE_EQ(after.refundAmount.value_or(-1), 30.0);
    EXPECT_TRUE(controller().billOf(*older.rid));
}

TEST_F(BillControllerTest, CombinedPaymentsRefundsAndRelationGroups)
{
    // The head of a combined payment takes its parts; a part's in-memory copy
    // of the head's photos is not its own to delete.
    BillBean head;
    head.photos = QStringLiteral("https://img/head.png");
    head.relationId = QStringLiteral("g");
    head.rid = saveBill(head);
    BillBean part;
    part.combine = QString::number(*head.rid);
    part.rid = saveBill(part);
    head.combine = QStringLiteral("%1,x,%2").arg(*head.rid).arg(*part.rid);
    controller().createOrUpdateBill(head, false);
    BillBean partner;
    partner.relationId = QStringLiteral("g");
    partner.rid = saveBill(partner);

    BillBean loadedPart = *controller().billOf(*part.rid);
    loadedPart.loadCommbines();
    ASSERT_EQ(loadedPart.photos, head.photos);
    BillBean lonePart = loadedPart;
    lonePart.combine.reset();
    controller().deleteBill(lonePart);
    EXPECT_TRUE(deletedImages_.isEmpty());
    part.rid = saveBill(BillBean {});
    head.combine = QStringLiteral("%1,%2").arg(*head.rid).arg(*part.rid);
    controller().createOrUpdateBill(head, false);
    drainEvents();
    events_.clear();

    controller().deleteBill(head);
    EXPECT_FALSE(controller().billOf(*part.rid));
    EXPECT_FALSE(controller().billOf(*partner.rid)->relationId);
    EXPECT_EQ(deletedIds(), (QList<qint64> {*head.rid, *part.rid}));
    EXPECT_TRUE(std::any_of(events_.cbegin(), events_.cend(), [&](const EventBill &event) {
        return event.kind == BillChange::updatedOne && event.rids == QList<qint64> {*partner.rid};
    }));

    // Without a fee bill an origin takes its refunds.
    BillBean origin;
    BillBean refund;
    refund.tid = SystemTid::refund;
    saveLinked(origin, refund, &BillBean::extend2, &BillBean::extend2);
    controller().deleteBill(origin);
    EXPECT_FALSE(controller().billOf(*refund.rid));
}

TEST_F(BillControllerTest, SharedBillsGoThroughTheServer)
{
    BillBean local;
    local.rid = saveBill(local);
    EXPECT_TRUE(awaitTask(controller().deleteShareBillOrLocal(local)));
    EXPECT_FALSE(controller().billOf(*local.rid));

    // Without the shared-book manager a bill the server knows stays.
    BillBean shared;
    shared.sBid = QStringLiteral("b1");
    shared.sRid = QStringLiteral("s1");
    shared.rid = saveBill(shared);
    EXPECT_FALSE(awaitTask(controller().deleteShareBillOrLocal(shared)));
    EXPECT_TRUE(controller().billOf(*shared.rid));

    QList<qint64> handed;
    controller().setShareBillDeleter([&handed](BillBean bill) -> QCoro::Task<bool> {
        handed.append(bill.rid.value_or(0));
        co_return false;
    });
    EXPECT_FALSE(awaitTask(controller().deleteShareBillOrLocal(shared)));
    EXPECT_EQ(handed, (QList<qint64> {*shared.rid}));
    EXPECT_TRUE(controller().billOf(*shared.rid));

    // A failing local delete answers false instead of throwing.
    DB::instance().close();
    EXPECT_FALSE(awaitTask(controller().deleteShareBillOrLocal(local)));
}
