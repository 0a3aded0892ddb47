#include "core/managers/share_book_manager.h"

#include "common/file_logger.h"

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
