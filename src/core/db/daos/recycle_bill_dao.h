#pragma once

#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/daos/dao_base.h"

// Table `recycle_bill`: recurring bills (type NULL or 0) and fixed deposits
// (type 1); state 0 is running.
class RecycleBillDao : public DaoBase
{
public:
    RecycleBillDao(SqlConnection &connection, ChangeStream *changeListener);

    std::unique_ptr<WatchedQuery<std::optional<RecycleBillBean>>> findRecycleBillWithLidAsStream(qint64 rbid) const;
    std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> streamOfFixedDeposits() const;
    // Recurring bills only, of that state.
    std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> streamOfState(qint64 state) const;
    // Every running row of both kinds: the runner's work list.
    QList<RecycleBillBean> findAvailableRecycles() const;

    qint64 insertFn(const RecycleBillBean &recycle) const;
    void updateFn(const RecycleBillBean &recycle) const;
    void updatesFn(const QList<RecycleBillBean> &recycles) const;
    void deleteFn(const RecycleBillBean &recycle) const;

    static RecycleBillBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const RecycleBillBean &recycle);

private:
    EntityAdapter<RecycleBillBean> adapter_;
};
