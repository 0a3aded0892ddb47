/*
 * Declares the DAO that reads `bill_book` once or as watched streams and writes it through an
 * entity adapter built on toRow.
 */
#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/daos/dao_base.h"

// `bill_book` rows as BillBookBean.
class BillBookDao : public DaoBase
{
public:
    BillBookDao(SqlConnection &connection, ChangeStream *changeListener);

    static BillBookBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const BillBookBean &book);

    // Sorted by `sort`, with no row left out on account of its `del` value.
    QList<BillBookBean> books() const;
    std::unique_ptr<WatchedQuery<QList<BillBookBean>>> booksStream() const;
    std::optional<BillBookBean> bookWithBid(qint64 bid) const;
    std::unique_ptr<WatchedQuery<std::optional<BillBookBean>>> bookStream(qint64 bid) const;

    qint64 insertFn(const BillBookBean &book) const;
    qint64 updateFn(const BillBookBean &book) const;
    qint64 updatesFn(const QList<BillBookBean> &books) const;

private:
    EntityAdapter<BillBookBean> adapter_;
};
