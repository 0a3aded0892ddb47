/*
 * Holds the rules a template has to meet before it is stored, and the writes themselves. The
 * editor calls prepareForSave() on a copy of its bill and then save(); save() does no checking of
 * its own, so the order is the caller's duty. Database exceptions pass through uncaught.
 */
#include "features/functions/template_bill/template_bill_store.h"

#include "core/db/app_database.h"
#include "core/db/daos/template_bill_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/reorder_dialog.h"

namespace {

// The system type every transfer template carries.
constexpr qint64 kTransferTid = 497;

} // namespace

namespace TemplateBillStore {

// The new id is written back into `bean`, so a second save of the same object updates the row
// instead of inserting another.
void save(TemplateBillBean &bean)
{
    TemplateBillDao &dao = dbInstance().dao<TemplateBillDao>();
    if (bean.tbid)
        dao.updateFn(bean);
    else
        bean.tbid = dao.insertFn(bean);
}

void remove(const TemplateBillBean &bean)
{
    if (bean.tbid)
        dbInstance().dao<TemplateBillDao>().deleteFn(bean);
}

QList<TemplateBillBean> reorder(QList<TemplateBillBean> templates, int from, int to)
{
    // `templates` is the function's own copy, so the caller's list stays as it was if the update
    // throws. Example: A, B, C with 2 moved to 0 becomes C, A, B, stored with `sort` 0, 1, 2.
    applyReorderStep(templates, from, to);
    for (int index = 0; index < templates.size(); ++index)
        templates[index].sort = index;
    dbInstance().dao<TemplateBillDao>().updatesFn(templates);
    return templates;
}

// Changes `bill` in place and may do so before it refuses: a transfer without accounts already has
// its type set when the message comes back.
std::optional<QString> prepareForSave(BillBean &bill)
{
    if (bill.bid.value_or(0) == 0)
        return QStringLiteral("请选择账本");
    // A missing amount counts as 0, and 0 passes.
    if (bill.amount.value_or(0.0) < 0)
        return QStringLiteral("账单金额不能为负数");
    if (bill.income == BillKind::transfer) {
        bill.tid = kTransferTid;
        if (!bill.cid || !bill.toCid)
            return QStringLiteral("请选择转入转出账户");
        if (*bill.cid == *bill.toCid)
            return QStringLiteral("转入转出不能为同一个账户");
        if (bill.book().isShare()) {
            const std::optional<CashBean> out = CashManager::instance().cashOfOrNull(bill.cid);
            const std::optional<CashBean> in = CashManager::instance().cashOfOrNull(bill.toCid);
            const auto sBidOf
                = [](const std::optional<CashBean> &cash) { return cash ? cash->sBid : std::optional<QString>(); };
            // An account that is not found has no `sBid`: one found account with an `sBid` beside
            // an unknown one is refused, while two unknown ones pass.
            if ((out || in) && sBidOf(out) != sBidOf(in))
                return QStringLiteral("共享账本不支持跨账本转账");
        }
    } else {
        if (!bill.tid)
            return QStringLiteral("请选择账单分类");
        bill.toCid.reset();
    }
    if (const std::optional<QString> refusal = BillTemplateMixin::rateRefusal(bill))
        return refusal;
    if (bill.isShare()) {
        bill.noStatistics.reset();
        bill.canReimbursement.reset();
        bill.excludeBudget.reset();
        bill.exchangerate.reset();
    }
    return std::nullopt;
}

QString displayName(const TemplateBillBean &bean)
{
    if (bean.name && !bean.name->isEmpty())
        return *bean.name;
    return BillTypeManager::instance().typeOfTid(bean.bill.tid.value_or(0)).fullname();
}

} // namespace TemplateBillStore
