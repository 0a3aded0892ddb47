#include "core/managers/backup_sync_manager.h"

#include "core/db/change_stream.h"
#include "core/db/db.h"

BackupSyncManager &BackupSyncManager::instance()
{
    static BackupSyncManager manager;
    return manager;
}

void BackupSyncManager::onDBInited()
{
    disconnect(dbChangeSubscription_);
    dbChangeSubscription_ = connect(&DB::instance().streamController(), &ChangeStream::tableChanged, this,
                                    &BackupSyncManager::queueDataHashReset);
}

void BackupSyncManager::queueDataHashReset(const QString &table)
{
    dataHashChain_.append(table);
    Q_EMIT dataHashResetQueued(table);
}
