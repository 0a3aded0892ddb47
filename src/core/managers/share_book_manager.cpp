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
