#include "core/controllers/recycle_controller.h"

#include "core/db/app_database.h"
#include "core/db/daos/installment_dao.h"
#include "core/db/db.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"

#include <stdexcept>

// PROVISIONAL: replaced by the installment execution.
namespace {
[[noreturn]] void provisional(const char *what)
{
    throw std::logic_error(what);
}
} // namespace

QCoro::Task<> RecycleController::checkInstallment()
{
    provisional("checkInstallment");
    co_return;
}

QCoro::Task<bool> RecycleController::excuteInstallment(InstallmentBean &)
{
    provisional("excuteInstallment");
    co_return false;
}

QCoro::Task<> RecycleController::createInstallmentBillIfNeed(const InstallmentBean &, std::optional<BillBean>)
{
    provisional("createInstallmentBillIfNeed");
    co_return;
}

QCoro::Task<InstallmentBean> RecycleController::prepayInstallment(InstallmentBean plan, InstallmentComponent)
{
    provisional("prepayInstallment");
    co_return plan;
}

QCoro::Task<> RecycleController::mortgageAdjust(InstallmentBean, MortgageAdjuestLog, std::optional<MortgageAdjuestLog>)
{
    provisional("mortgageAdjust");
    co_return;
}

InstallmentBean RecycleController::updateInstallment(InstallmentBean) const
{
    provisional("updateInstallment");
}

void RecycleController::updateInstallments(const QList<InstallmentBean> &) const
{
    provisional("updateInstallments");
}

void RecycleController::deleteInstallment(const InstallmentBean &) const
{
    provisional("deleteInstallment");
}

std::unique_ptr<WatchedQuery<std::optional<InstallmentBean>>> RecycleController::installmentOf(qint64 insId) const
{
    return dbInstance().dao<InstallmentDao>().ofStream(insId);
}

std::unique_ptr<WatchedQuery<QList<InstallmentBean>>> RecycleController::installmentsOfStateAsStream(qint64 state) const
{
    return dbInstance().dao<InstallmentDao>().allOf(state);
}

QList<InstallmentBean> RecycleController::installmentsOfState(qint64 state) const
{
    return dbInstance().dao<InstallmentDao>().ofState(state);
}

QCoro::Task<std::optional<BillBean>>
RecycleController::generateInstallmentBill(InstallmentBean &, const std::optional<CashBean> &, int, const QDateTime &)
{
    provisional("generateInstallmentBill");
    co_return std::nullopt;
}

std::optional<InstallmentBean> RecycleController::snapshotInstallmentOf(qint64 insId) const
{
    const std::optional<SqlRow> row = dbInstance().dao<InstallmentDao>().queryAdapter().queryRow(
        QStringLiteral("SELECT rids, periods, photo FROM installment WHERE insId=?1"), {insId});
    if (!row)
        return std::nullopt;
    InstallmentBean plan;
    plan.rids = row->optText(QStringLiteral("rids"));
    plan.periods = int(row->optInteger(QStringLiteral("periods")).value_or(0));
    plan.photo = row->optText(QStringLiteral("photo"));
    return plan;
}
