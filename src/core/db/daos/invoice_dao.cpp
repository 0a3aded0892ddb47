#include "core/db/daos/invoice_dao.h"

#include "core/db/type_converters.h"

namespace {

const QString kInvoiceTable = QStringLiteral("invoice");
const QString kById = QStringLiteral("SELECT * FROM invoice WHERE invId = ?1");
const QString kArchived = QStringLiteral("SELECT * FROM invoice WHERE del = 1 ORDER BY invoiceTime DESC, invId DESC");

} // namespace

InvoiceDao::InvoiceDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<InvoiceBean>(kInvoiceTable, {QStringLiteral("invId")}, &InvoiceDao::toRow))
{
}

std::optional<InvoiceBean> InvoiceDao::findWithId(qint64 invId) const
{
    return queryAdapter().query(kById, {invId}, &fromRow);
}

QList<InvoiceBean> InvoiceDao::findWithBillId(qint64 billId) const
{
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM invoice WHERE billId = ?1 AND (del IS NULL OR del "
                                                   "<> 1) ORDER BY invoiceTime DESC, invId DESC"),
                                    {billId}, &fromRow);
}

std::optional<InvoiceBean> InvoiceDao::findWithNumber(const QString &number) const
{
    return queryAdapter().query(
        QStringLiteral("SELECT * FROM invoice WHERE number = ?1 AND (del IS NULL OR del <> 1) LIMIT 1"), {number},
        &fromRow);
}

QList<InvoiceBean> InvoiceDao::findArchived() const
{
    return queryAdapter().queryList(kArchived, {}, &fromRow);
}

QList<InvoiceBean> InvoiceDao::findUnlinked() const
{
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM invoice WHERE billId IS NULL AND (del IS NULL OR "
                                                   "del <> 1) ORDER BY invoiceTime DESC, invId DESC"),
                                    {}, &fromRow);
}

std::unique_ptr<WatchedQuery<std::optional<InvoiceBean>>> InvoiceDao::watchWithId(qint64 invId) const
{
    return queryAdapter().queryStream(kById, {invId}, kInvoiceTable, &fromRow);
}

std::unique_ptr<WatchedQuery<QList<InvoiceBean>>> InvoiceDao::allStream() const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM invoice WHERE (del IS NULL OR del <> 1) ORDER BY invoiceTime DESC, invId DESC"),
        {}, kInvoiceTable, &fromRow);
}

std::unique_ptr<WatchedQuery<QList<InvoiceBean>>> InvoiceDao::archivedStream() const
{
    return queryAdapter().queryListStream(kArchived, {}, kInvoiceTable, &fromRow);
}

qint64 InvoiceDao::insertInvoice(const InvoiceBean &invoice) const
{
    return adapter_.insert(invoice);
}

qint64 InvoiceDao::updateInvoice(const InvoiceBean &invoice) const
{
    return adapter_.update(invoice);
}

void InvoiceDao::deleteInvoice(const InvoiceBean &invoice) const
{
    adapter_.remove(invoice);
}

qint64 InvoiceDao::updateInvoices(const QList<InvoiceBean> &invoices) const
{
    return adapter_.updateList(invoices);
}

void InvoiceDao::deleteInvoices(const QList<InvoiceBean> &invoices) const
{
    adapter_.removeList(invoices);
}

InvoiceBean InvoiceDao::fromRow(const SqlRow &row)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    InvoiceBean invoice;
    invoice.invId = row.optInteger(QStringLiteral("invId"));
    invoice.billId = row.optInteger(QStringLiteral("billId"));
    invoice.rgId = row.optInteger(QStringLiteral("rgId"));
    invoice.merchantId = row.optInteger(QStringLiteral("merchantId"));
    invoice.taxNumber = row.optText(QStringLiteral("taxNumber"));
    invoice.number = row.optText(QStringLiteral("number"));
    invoice.amount = row.optReal(QStringLiteral("amount"));
    invoice.currency = row.optText(QStringLiteral("currency"));
    invoice.invoiceTime = dates.decode(row.optInteger(QStringLiteral("invoiceTime")));
    invoice.status = row.integer(QStringLiteral("status"));
    invoice.del = row.optInteger(QStringLiteral("del"));
    invoice.files = row.optText(QStringLiteral("files"));
    invoice.createTime = dates.decode(row.optInteger(QStringLiteral("createTime")));
    return invoice;
}

SqlRecord InvoiceDao::toRow(const InvoiceBean &invoice)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    return {
        {QStringLiteral("invId"), invoice.invId},
        {QStringLiteral("billId"), invoice.billId},
        {QStringLiteral("rgId"), invoice.rgId},
        {QStringLiteral("merchantId"), invoice.merchantId},
        {QStringLiteral("taxNumber"), invoice.taxNumber},
        {QStringLiteral("number"), invoice.number},
        {QStringLiteral("amount"), invoice.amount},
        {QStringLiteral("currency"), invoice.currency},
        {QStringLiteral("invoiceTime"), dates.encode(invoice.invoiceTime)},
        {QStringLiteral("status"), invoice.status},
        {QStringLiteral("del"), invoice.del},
        {QStringLiteral("files"), invoice.files},
        {QStringLiteral("createTime"), dates.encode(invoice.createTime)},
    };
}
