#pragma once

#include "core/db/beans/invoice_bean.h"
#include "core/db/daos/dao_base.h"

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
    std::unique_ptr<WatchedQuery<QList<InvoiceBean>>> archivedStream() const;

    qint64 insertInvoice(const InvoiceBean &invoice) const;
    qint64 updateInvoice(const InvoiceBean &invoice) const;
    void deleteInvoice(const InvoiceBean &invoice) const;
    qint64 updateInvoices(const QList<InvoiceBean> &invoices) const;
    void deleteInvoices(const QList<InvoiceBean> &invoices) const;

    static InvoiceBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const InvoiceBean &invoice);

private:
    EntityAdapter<InvoiceBean> adapter_;
};
