#include "core/managers/bill_controller.h"

#include "app/app_event_bus.h"
#include "app/app_events.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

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
    QStringList conditions;
    SqlArgs args;
    if (query.rids) {
        QJsonArray ids;
        for (const qint64 rid : *query.rids)
            ids.append(rid);
        conditions.append(QStringLiteral("A.rid IN (SELECT value FROM json_each(?%1))").arg(args.size() + 1));
        args.append(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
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
    return dbInstance().dao<BillDao>().queryAdapter().queryList(sql, args, &BillDao::fromRow);
}

void BillController::updateBills(QList<BillBean> bills) const
{
    if (bills.isEmpty())
        return;
    QList<qint64> rids;
    for (BillBean &bill : bills) {
        if (bill.isShare())
            bill.unsync = 1;
        if (bill.rid)
            rids.append(*bill.rid);
    }
    dbInstance().dao<BillDao>().updateRecords(bills);
    AppEventBus::instance().post(EventBill {int(BillChange::updatedMany), rids});
}
