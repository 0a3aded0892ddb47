#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/daos/dao_base.h"

// `cash` rows as CashBean. The `alias` column of upgraded files is neither
// read nor written.
class CashDao : public DaoBase
{
public:
    CashDao(SqlConnection &connection, ChangeStream *changeListener);

    static CashBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const CashBean &cash);
    // The card's columns, which an account of a shared book carries too.
    static SqlRecord cardRow(const CashBean &cash);

    std::unique_ptr<WatchedQuery<QList<CashBean>>> findAllCashAsStream() const;
    // The first result of findAllCashAsStream, read at once.
    QList<CashBean> findAllCash() const;

    qint64 insertCash(const CashBean &cash) const;
    qint64 updateFn(const CashBean &cash) const;
    qint64 updatesFn(const QList<CashBean> &cashes) const;
    void deleteFn(const CashBean &cash) const;

private:
    EntityAdapter<CashBean> adapter_;
};
