#pragma once

#include "core/db/beans/saving_bank_bean.h"
#include "core/db/daos/dao_base.h"

// Table `saving_bank`: the saving plans with their deposit lists.
class SavingBankDao : public DaoBase
{
public:
    SavingBankDao(SqlConnection &connection, ChangeStream *changeListener);

    std::unique_ptr<WatchedQuery<std::optional<SavingBankBean>>> savingBankOfAsStream(qint64 savingId) const;
    // Every plan, archived ones included, by `sort`.
    std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> allSavingBanks() const;
    // The plans whose `del` holds any value.
    std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> archiveSavingBanksStream() const;

    qint64 insertFn(const SavingBankBean &plan) const;
    void updateFn(const SavingBankBean &plan) const;
    void updatesFn(const QList<SavingBankBean> &plans) const;
    void deleteFn(const SavingBankBean &plan) const;
    // Whether a stored plan, archived ones included, shows `image`.
    bool namesImage(const QString &image) const;

    // A `records` text that is not a list of deposits fails the read.
    static SavingBankBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const SavingBankBean &plan);

private:
    EntityAdapter<SavingBankBean> adapter_;
};
