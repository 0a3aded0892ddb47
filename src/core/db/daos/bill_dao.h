#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/daos/dao_base.h"

// `bill_record` rows as BillBean.
class BillDao : public DaoBase
{
public:
    BillDao(SqlConnection &connection, ChangeStream *changeListener);

    static BillBean fromRow(const SqlRow &row);
    // Every column, in table order; raises an ArgumentError for an amount that
    // is not a finite number, which SQLite would store as NULL or infinity.
    static SqlRecord toRow(const BillBean &bill);
    // What a write stores: `toRow`, without the money columns a bill whose
    // money could not be read holds none for (they keep what is stored).
    static SqlRecord writtenRow(const BillBean &bill);
    // The same values without their names, in the order of `columns`.
    static SqlArgs toValues(const BillBean &bill);
    static const QStringList &columns();
    // "UPDATE OR ABORT `bill_record` SET `a` = v.column2, ... FROM (VALUES (?,
    // ?, ...), ...) AS v WHERE bill_record.rid = v.column1" for `rows` bills,
    // each bound as its rid and then its values of `columns`. Each row of the
    // VALUES list names a different rid, so every bill is written once with
    // its own values; one statement for many bills, because each statement
    // that fires the month sums' triggers copies every page it changes for
    // its own undo.
    static QString groupedUpdateSql(const QStringList &columns, qsizetype rows);

    std::optional<BillBean> findBillWithRid(qint64 rid) const;
    std::optional<BillBean> findLastBill(int income, qint64 bid) const;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> findWithRidAsStream(qint64 rid) const;
    std::unique_ptr<WatchedQuery<QList<BillBean>>> findWithRelationIdAsStream(const QString &relationId) const;
    QList<BillBean> findCashRecords(qint64 cid) const;

    qint64 insertRecord(const BillBean &bill) const;
    QList<qint64> insertRecords(const QList<BillBean> &bills) const;
    qint64 updateRecord(const BillBean &bill) const;
    qint64 updateRecords(const QList<BillBean> &bills) const;
    void deleteRecord(const BillBean &bill) const;

private:
    EntityAdapter<BillBean> adapter_;
};
