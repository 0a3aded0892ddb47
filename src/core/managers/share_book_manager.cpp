#include "core/managers/share_book_manager.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"

ShareBookManager &ShareBookManager::instance()
{
    static ShareBookManager manager;
    return manager;
}

void ShareBookManager::throttleSyncBill()
{
    logInfo(QStringLiteral("shared-book bill sync requested; shared books are not synced here yet"),
            QStringLiteral("ShareBook"));
}

QCoro::Task<bool> ShareBookManager::syncAll()
{
    logInfo(QStringLiteral("shared-book sync requested; shared books are not synced here yet"),
            QStringLiteral("ShareBook"));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::updateLayout(QString sBid, QList<HomeCardBean> cards)
{
    logInfo(QStringLiteral("shared-book layout of %1 (%2 cards) not sent; shared books are not synced here yet")
                .arg(sBid.isEmpty() ? QStringLiteral("-") : sBid)
                .arg(cards.size()),
            QStringLiteral("ShareBook"));
    showToast(translate(QStringLiteral("共享账本的布局暂时无法保存")));
    co_return false;
}

namespace {

void refuseSharedBookChange(const QString &what)
{
    logInfo(QStringLiteral("shared-book %1 refused; shared books are not reachable here yet").arg(what),
            QStringLiteral("ShareBook"));
    showToast(translate(QStringLiteral("该功能暂未开放")));
}

} // namespace

QCoro::Task<bool> ShareBookManager::moveBookBills(BillBookBean from, BillBookBean)
{
    refuseSharedBookChange(QStringLiteral("bill move from %1").arg(from.sBid.value_or(QString())));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::deleteBills(QList<BillBean> bills)
{
    refuseSharedBookChange(QStringLiteral("delete of %1 bills").arg(bills.size()));
    co_return false;
}

QCoro::Task<bool> ShareBookManager::deleteBill(BillBean bill)
{
    refuseSharedBookChange(QStringLiteral("delete of bill %1").arg(bill.rid.value_or(0)));
    co_return false;
}
