/*
 * Serves a partial installment plan straight from one SQL row lookup by `insId`, without loading
 * the whole bean; the single static controller holds no state.
 */
#include "core/managers/recycle_controller.h"

#include "core/db/app_database.h"
#include "core/db/daos/installment_dao.h"
#include "core/db/db.h"

RecycleController &RecycleController::instance()
{
    static RecycleController controller;
    return controller;
}

std::optional<InstallmentBean> RecycleController::snapshotInstallmentOf(qint64 insId) const
{
    const std::optional<SqlRow> row = dbInstance().dao<InstallmentDao>().queryAdapter().queryRow(
        QStringLiteral("SELECT rids, periods, photo FROM installment WHERE insId=?1"), {insId});
    if (!row)
        return std::nullopt;
    InstallmentBean plan;
    plan.rids = row->optText(QStringLiteral("rids"));
    // A null `periods` reads as 0, so callers cannot tell it from a stored zero.
    plan.periods = int(row->optInteger(QStringLiteral("periods")).value_or(0));
    plan.photo = row->optText(QStringLiteral("photo"));
    return plan;
}
