#pragma once

#include "core/db/beans/invoice_bean.h"
#include "core/db/daos/dao_base.h"

#include <map>
#include <optional>

// Table `invoice`. An invoice is archived exactly when `del` is 1; lists
// come newest first, by `invoiceTime` then `invId`.
class InvoiceDao : public DaoBase
{
public:
    InvoiceDao(SqlConnection &connection, ChangeStream *changeListener);

    std::optional<InvoiceBean> findWithId(qint64 invId) const;
    QList<InvoiceBean> findWithBillId(qint64 billId) const;
    // Live invoices only, the number compared exactly.
    std::optional<InvoiceBean> findWithNumber(const QString &number) const;
    QList<InvoiceBean> findArchived() const;
    QList<InvoiceBean> findUnlinked() const;
    std::unique_ptr<WatchedQuery<std::optional<InvoiceBean>>> watchWithId(qint64 invId) const;
    std::unique_ptr<WatchedQuery<QList<InvoiceBean>>> allStream() const;
    // What allStream delivers, read once.
    QList<InvoiceBean> findLive() const;
    std::unique_ptr<WatchedQuery<QList<InvoiceBean>>> archivedStream() const;

    qint64 insertInvoice(const InvoiceBean &invoice) const;
    qint64 updateInvoice(const InvoiceBean &invoice) const;
    void deleteInvoice(const InvoiceBean &invoice) const;
    qint64 updateInvoices(const QList<InvoiceBean> &invoices) const;
    void deleteInvoices(const QList<InvoiceBean> &invoices) const;

    // The invoices the writes through this DAO named, when every
    // announcement of "invoice" after `after` up to `upTo` was one of them:
    // a reader that holds the table as of `after` then reads only these
    // again. None when another writer announced the table in between, or
    // when the span is older than the writes kept.
    std::optional<QList<qint64>> idsWrittenBetween(quint64 after, quint64 upTo) const;

    static InvoiceBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const InvoiceBean &invoice);

    // Sorts as the lists do: newest invoice time first (none last), then
    // the larger id.
    static bool listsBefore(const InvoiceBean &a, const InvoiceBean &b);

private:
    // Notes the invoices of a write that announced the table.
    void noteWritten(quint64 announcedBefore, QList<qint64> ids) const;

    EntityAdapter<InvoiceBean> adapter_;
    // By the announcement each write made; the latest 256.
    mutable std::map<quint64, QList<qint64>> written_;
};
