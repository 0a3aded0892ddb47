// The one calculator step that writes: a booked period's bill follows the
// amounts set for its period. Apart from the pure figures, so that those can
// be built without the bill engine.
#include "core/db/beans/installment_calculator.h"

#include "core/db/beans/bill_operations.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/member_manager.h"

#include <algorithm>

namespace InstallmentCalculator {

void setComponent(InstallmentBean &plan, const InstallmentComponent &component)
{
    const bool replaced = plan.components
        && std::any_of(plan.components->begin(), plan.components->end(),
                       [&](const InstallmentComponent &c) { return c.peroid == component.peroid; });
    storeComponent(plan, component);
    if (!replaced || component.peroid > plan.paidPeriod() || component.peroid < 1)
        return;
    const QStringList rids = plan.rids->split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool ok = false;
    const qint64 rid = rids.at(component.peroid - 1).trimmed().toLongLong(&ok);
    std::optional<BillBean> bill = BillController::instance().billOf(ok ? rid : 0);
    if (!bill)
        return;
    bill->setAmount(component.total());
    bill->ensureMembers();
    BillController::instance().updateBills({*bill});
    SqlBatch batch = DB::instance().sql().batch();
    MemberManager::instance().recreateBillMemberRel(*bill, &batch);
    BillOperations::buildTagRel(*bill, &batch, true);
    batch.commit();
}

} // namespace InstallmentCalculator
