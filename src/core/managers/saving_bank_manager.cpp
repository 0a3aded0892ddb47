/*
 * Forwards saving-plan writes and live queries to the DAO of the currently open database. Only
 * saving one plan does more: it settles the records first, then lets the plan's id decide between
 * insert and rewrite.
 */
#include "core/managers/saving_bank_manager.h"

#include "core/db/app_database.h"
#include "core/db/daos/saving_bank_dao.h"
#include "core/db/db.h"

namespace {

// Looked up anew on each call and not to be cached, since the database may be replaced between
// calls.
SavingBankDao &savingBankDao()
{
    return dbInstance().dao<SavingBankDao>();
}

} // namespace

SavingBankManager &SavingBankManager::instance()
{
    static SavingBankManager manager;
    return manager;
}

SavingBankBean SavingBankManager::update(SavingBankBean plan) const
{
    // Must run before the write, so that the row and the returned plan carry the same slots.
    plan.normalizeRecords();
    SavingBankDao &dao = savingBankDao();
    if (!plan.savingId)
        plan.savingId = dao.insertFn(plan);
    else
        dao.updateFn(plan);
    return plan;
}

void SavingBankManager::updates(const QList<SavingBankBean> &plans) const
{
    savingBankDao().updatesFn(plans);
}

void SavingBankManager::remove(const SavingBankBean &plan) const
{
    if (!plan.savingId)
        return;
    savingBankDao().deleteFn(plan);
}

bool SavingBankManager::namesImage(const QString &image) const
{
    return savingBankDao().namesImage(image);
}

std::unique_ptr<WatchedQuery<std::optional<SavingBankBean>>>
SavingBankManager::savingBankOfAsStream(qint64 savingId) const
{
    return savingBankDao().savingBankOfAsStream(savingId);
}

std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> SavingBankManager::all() const
{
    return savingBankDao().allSavingBanks();
}

std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> SavingBankManager::archives() const
{
    return savingBankDao().archiveSavingBanksStream();
}
