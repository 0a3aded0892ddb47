#include "core/controllers/recycle_controller.h"

#include "core/db/beans/bill_bean.h"

#include <stdexcept>

// PROVISIONAL: replaced by the periodic generation.
namespace {
[[noreturn]] void provisional(const char *what)
{
    throw std::logic_error(what);
}
} // namespace

RecycleController &RecycleController::instance()
{
    static RecycleController controller;
    return controller;
}

QCoro::Task<> RecycleController::checkRecycle()
{
    provisional("checkRecycle");
    co_return;
}

QCoro::Task<bool> RecycleController::excuteRecycle(RecycleBillBean)
{
    provisional("excuteRecycle");
    co_return false;
}

QCoro::Task<bool> RecycleController::excuteFixedDeposit(RecycleBillBean)
{
    provisional("excuteFixedDeposit");
    co_return false;
}

RecycleBillBean RecycleController::updateRecycleBill(RecycleBillBean) const
{
    provisional("updateRecycleBill");
}

void RecycleController::updateRecycles(const QList<RecycleBillBean> &) const
{
    provisional("updateRecycles");
}

void RecycleController::deleteRecycle(const RecycleBillBean &, bool) const
{
    provisional("deleteRecycle");
}

std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> RecycleController::recycleBillsAsStream(qint64) const
{
    provisional("recycleBillsAsStream");
}

QCoro::Task<> RecycleController::generateBill(RecycleBillBean &, const QDateTime &)
{
    provisional("generateBill");
    co_return;
}
