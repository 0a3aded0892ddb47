#include "core/managers/bill_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/translation_service.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "core/managers/bill_image_mixin.h"
#include "common/toast.h"
#include "core/db/app_database.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QStringList>

namespace {

void appendPhotos(QStringList &images, const std::optional<QString> &photos)
{
    if (!photos)
        return;
    for (const QString &reference : photos->split(QLatin1Char(','), Qt::SkipEmptyParts))
        images.append(reference);
}

void post(BillChange kind, QList<qint64> rids)
{
    AppEventBus::instance().post(EventBill {kind, std::move(rids)});
}

} // namespace

BillController &BillController::instance()
{
    static BillController controller;
    return controller;
}

std::optional<BillBean> BillController::billOf(qint64 rid) const
{
    return dbInstance().dao<BillDao>().findBillWithRid(rid);
}

QList<BillBean> BillController::queryBills(const BillQuery &query) const
{
    AppDatabase &database = dbInstance();
    // A closed database (during a restore) answers lists with nothing: its
    // connection is gone, and the reopen reloads every list anyway.
    if (database.changeListener().isClosed())
        return {};
    QStringList conditions;
    SqlArgs args;
    if (query.rids) {
        conditions.append(QStringLiteral("A.rid IN (SELECT value FROM json_each(?%1))").arg(args.size() + 1));
        args.append(idListJson(*query.rids));
    }
    if (query.splitFrom) {
        conditions.append(QStringLiteral("A.splitFrom = ?%1").arg(args.size() + 1));
        args.append(*query.splitFrom);
    }
    if (query.relationId) {
        conditions.append(QStringLiteral("A.relationId = ?%1").arg(args.size() + 1));
        args.append(*query.relationId);
    }
    QString sql = QStringLiteral("SELECT * FROM bill_record as A ");
    if (!conditions.isEmpty())
        sql += QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    sql += QStringLiteral("ORDER BY billTime DESC, rid DESC");
    QList<BillBean> bills = database.dao<BillDao>().queryAdapter().queryList(sql, args, &BillDao::fromRow);
    if (query.loadAll) {
        for (BillBean &bill : bills)
            bill.loadAll();
    }
    return bills;
}

void BillController::updateBills(QList<BillBean> bills) const
{
    if (bills.isEmpty())
        return;
    QList<qint64> rids;
    for (BillBean &bill : bills) {
        if (bill.isShare())
            bill.unsync = 1;
        rids.append(bill.rid.value_or(0));
    }
    dbInstance().dao<BillDao>().updateRecords(bills);
    post(BillChange::updatedMany, rids);
}

BillBean BillController::createOrUpdateBill(BillBean bill, bool fire) const
{
    const BillDao &dao = dbInstance().dao<BillDao>();
    if (!bill.createTime)
        bill.createTime = Clock::now();
    if (bill.isShare())
        bill.unsync = 1;
    if (!bill.rid) {
        if (!bill.tid || !bill.amount) {
            logError(QStringLiteral("createOrUpdateBill"), QStringLiteral("a new bill needs a type and an amount"));
            return BillBean();
        }
        bill.rid = dao.insertRecord(bill);
        if (fire)
            post(BillChange::created, {*bill.rid});
        return bill;
    }
    bill.modifyTime = Clock::now();
    dao.updateRecord(bill);
    if (fire)
        post(BillChange::updatedOne, {*bill.rid});
    return bill;
}

void BillController::deleteBill(const BillBean &target) const
{
    if (!target.rid)
        return;
    BillBean bill = target;
    const qint64 rid = *bill.rid;
    const BillDao &dao = dbInstance().dao<BillDao>();
    SqlConnection &sql = DB::instance().sql();
    QList<qint64> deleted {rid};
    QStringList images;
    QList<EventBill> changed;

    const auto deleteRow = [&](const BillBean &row) {
        appendPhotos(images, row.photos);
        dao.deleteRecord(row);
        if (row.rid && !deleted.contains(*row.rid))
            deleted.append(*row.rid);
    };

    sql.transaction([&] {
        // The pictures are those the stored row names: in memory a part of a
        // combined payment carries its head's photos, and those are not its
        // own to delete.
        if (const std::optional<BillBean> stored = dao.findBillWithRid(rid))
            appendPhotos(images, stored->photos);
        dao.deleteRecord(bill);

        if (SystemTid::isChild(bill.tid)) {
            if (std::optional<BillBean> origin = bill.originBill()) {
                if (bill.tid == SystemTid::fee) {
                    // Only a transfer that still names this fee bill loses the link.
                    if (origin->extend1 == QString::number(rid)) {
                        origin->extend1.reset();
                        createOrUpdateBill(*origin, false);
                        changed.append(EventBill {BillChange::updatedOne, {origin->rid.value_or(0)}});
                    }
                } else {
                    origin->removeRefundOrBaoxiao(rid);
                }
            }
        } else {
            bill.loadRelateBills();
            if (bill.relateBill) {
                deleteRow(*bill.relateBill);
            } else {
                for (const BillBean &refund : bill.refundBills)
                    deleteRow(refund);
            }
        }

        if (bill.combine && bill.combine->contains(QLatin1Char(','))) {
            QList<qint64> parts;
            for (const qint64 id : JsonKinds::idList(bill.combine)) {
                if (id != 0 && !deleted.contains(id)) {
                    parts.append(id);
                    deleted.append(id);
                }
            }
            if (!parts.isEmpty())
                dao.queryAdapter().execute(
                    QStringLiteral("DELETE FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"),
                    {idListJson(parts)});
        }

        if (bill.relationId && !bill.relationId->isEmpty()) {
            const QList<BillBean> group = queryBills(BillQuery {std::nullopt, std::nullopt, bill.relationId});
            if (group.size() == 1) {
                dao.queryAdapter().execute(
                    QStringLiteral("UPDATE bill_record SET relationId = NULL WHERE relationId = ?1"),
                    {*bill.relationId});
                changed.append(EventBill {BillChange::updatedOne, {group.first().rid.value_or(0)}});
            }
        }

        const SqlArgs ids {idListJson(deleted)};
        sql.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT value FROM json_each(?1))"), ids);
        sql.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT value FROM json_each(?1))"),
                    ids);
    });

    for (EventBill &event : changed)
        AppEventBus::instance().post(std::move(event));
    post(BillChange::deleted, deleted);
    const auto &deleteImages = BillImageMixin::defaultServices().deleteImages;
    if (!images.isEmpty() && deleteImages)
        deleteImages(images);
}

QCoro::Task<bool> BillController::deleteShareBillOrLocal(BillBean bill) const
{
    const bool viaServer = bill.isShare() && bill.sRid && !bill.sRid->isEmpty();
    bool deleted = false;
    try {
        if (bill.isShare() && shareBillDeleter_) {
            // The shared-book manager tells the user itself why the server refused.
            deleted = co_await shareBillDeleter_(bill);
            co_return deleted;
        }
        if (viaServer) {
            // Deleting only here would bring the bill back with the next
            // synchronisation, so nothing is deleted.
            logInfo(QStringLiteral("no shared-book manager to delete bill %1 on the server").arg(bill.rid.value_or(0)),
                    QStringLiteral("deleteShareBillOrLocal"));
        } else {
            deleteBill(bill);
            deleted = true;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleteShareBillOrLocal"), error);
    }
    if (!deleted)
        showToast(translate(QStringLiteral("删除失败")));
    co_return deleted;
}
