#pragma once

#include <QObject>
#include <QStringList>

// Backup and synchronisation. For now: following the open database's change
// stream, so that every table change queues a reset of the data hash that
// drives the automatic backup.
class BackupSyncManager : public QObject
{
    Q_OBJECT
public:
    static BackupSyncManager &instance();

    // Drops the subscription to a previous database and follows the change
    // stream of the one just opened.
    void onDBInited();

    // The table names whose data-hash reset is queued, oldest first; the
    // reset itself drains them in that order.
    const QStringList &pendingDataHashResets() const { return dataHashChain_; }

Q_SIGNALS:
    void dataHashResetQueued(const QString &table);

private:
    BackupSyncManager() = default;

    void queueDataHashReset(const QString &table);

    QMetaObject::Connection dbChangeSubscription_;
    QStringList dataHashChain_;
};
