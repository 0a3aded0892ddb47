/*
 * Reads and writes invoices and remembers which ids recent writes touched, so that a caller can
 * refresh those and not the whole list. The list queries split on del: 1 is archived, NULL or
 * another value is live. Each write takes the announcement count first, runs through adapter_,
 * then calls noteWritten(), which files the ids in written_ under the new count.
 * idsWrittenBetween() joins those entries for a span of counts, or reports that it cannot.
 * listsBefore() repeats the order of the list queries in C++.
 */
#include "core/db/daos/invoice_dao.h"

#include "core/db/change_stream.h"
#include "core/db/type_converters.h"

namespace {

const QString kInvoiceTable = QStringLiteral("invoice");
const QString kById = QStringLiteral("SELECT * FROM invoice WHERE invId = ?1");
const QString kArchived = QStringLiteral("SELECT * FROM invoice WHERE del = 1 ORDER BY invoiceTime DESC, invId DESC");
// The NULL test is needed because `NULL <> 1` is not true in SQL, so rows with an unset del would
// drop out. invId breaks ties between equal times; listsBefore() has to follow any change to this
// order.
const QString kLive
    = QStringLiteral("SELECT * FROM invoice WHERE (del IS NULL OR del <> 1) ORDER BY invoiceTime DESC, invId DESC");
// Bounds both the size of written_ and the span that idsWrittenBetween() accepts.
constexpr std::size_t kWritesKept = 256;

// Invoices without an id are left out, as they cannot match a stored row.
QList<qint64> idsOf(const QList<InvoiceBean> &invoices)
{
    QList<qint64> ids;
    for (const InvoiceBean &invoice : invoices) {
        if (invoice.invId)
            ids.append(*invoice.invId);
    }
    return ids;
}

} // namespace

InvoiceDao::InvoiceDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<InvoiceBean>(kInvoiceTable, {QStringLiteral("invId")}, &InvoiceDao::toRow))
{
}

// Finds archived invoices too, as kById does not test del.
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

// Archived invoices are passed over. If several live ones share the number, which of them comes
// back is not fixed.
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
    return queryAdapter().queryListStream(kLive, {}, kInvoiceTable, &fromRow);
}

QList<InvoiceBean> InvoiceDao::findLive() const
{
    return queryAdapter().queryList(kLive, {}, &fromRow);
}

std::unique_ptr<WatchedQuery<QList<InvoiceBean>>> InvoiceDao::archivedStream() const
{
    return queryAdapter().queryListStream(kArchived, {}, kInvoiceTable, &fromRow);
}

qint64 InvoiceDao::insertInvoice(const InvoiceBean &invoice) const
{
    // Has to be read before the insert, since noteWritten() compares it with the count afterwards.
    // Without a change stream it is 0 and goes unused.
    const quint64 before = changeListener() ? changeListener()->announcements(kInvoiceTable) : 0;
    const qint64 id = adapter_.insert(invoice);
    // An insert that returned id 0 announced nothing, so noteWritten() sees an unchanged count and
    // drops it.
    noteWritten(before, {id});
    return id;
}

qint64 InvoiceDao::updateInvoice(const InvoiceBean &invoice) const
{
    const quint64 before = changeListener() ? changeListener()->announcements(kInvoiceTable) : 0;
    // An update that finds no row leaves the count as it was and is not noted; one whose values
    // are already stored still announces and is.
    const qint64 changed = adapter_.update(invoice);
    noteWritten(before, idsOf({invoice}));
    return changed;
}

void InvoiceDao::deleteInvoice(const InvoiceBean &invoice) const
{
    const quint64 before = changeListener() ? changeListener()->announcements(kInvoiceTable) : 0;
    adapter_.remove(invoice);
    noteWritten(before, idsOf({invoice}));
}

qint64 InvoiceDao::updateInvoices(const QList<InvoiceBean> &invoices) const
{
    const quint64 before = changeListener() ? changeListener()->announcements(kInvoiceTable) : 0;
    // The whole list makes one announcement, so its ids share one entry, including those whose row
    // was not found.
    const qint64 changed = adapter_.updateList(invoices);
    noteWritten(before, idsOf(invoices));
    return changed;
}

void InvoiceDao::deleteInvoices(const QList<InvoiceBean> &invoices) const
{
    const quint64 before = changeListener() ? changeListener()->announcements(kInvoiceTable) : 0;
    adapter_.removeList(invoices);
    noteWritten(before, idsOf(invoices));
}

// Files `ids` under the announcement the write just made: with a count of 7 before and 8 now, they
// go under 8. With 9 now, this call stores nothing, and a span over a missing entry later yields
// nullopt.
void InvoiceDao::noteWritten(quint64 announcedBefore, QList<qint64> ids) const
{
    if (!changeListener())
        return;
    const quint64 now = changeListener()->announcements(kInvoiceTable);
    // One write announces once; anything else is left to a whole reading.
    if (now != announcedBefore + 1)
        return;
    written_[now] = std::move(ids);
    while (written_.size() > kWritesKept)
        written_.erase(written_.begin());
}

// The distinct ids of the writes announced after `after`, up to and including `upTo`: for 10 and
// 12 it joins entries 11 and 12. An empty list, as for equal counts, means there is nothing to
// refresh, while nullopt means the ids are unknown and the whole list has to be read.
std::optional<QList<qint64>> InvoiceDao::idsWrittenBetween(quint64 after, quint64 upTo) const
{
    // The order is tested first because the unsigned subtraction would wrap. A span longer than
    // kWritesKept cannot be complete, as no more entries are kept.
    if (upTo < after || upTo - after > kWritesKept)
        return std::nullopt;
    QList<qint64> ids;
    for (quint64 announcement = after + 1; announcement <= upTo; ++announcement) {
        const auto found = written_.find(announcement);
        // One gap makes the whole answer unknown, since the ids gathered so far would pass for all
        // of them.
        if (found == written_.end())
            return std::nullopt;
        for (const qint64 id : found->second) {
            if (!ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

// Whether `a` stands before `b` in kLive and kArchived. The encoded times are compared because
// they are what the column holds, so times that encode alike tie here as they do in SQL. Two unset
// times tie as well.
bool InvoiceDao::listsBefore(const InvoiceBean &a, const InvoiceBean &b)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    const std::optional<qint64> timeA = dates.encode(a.invoiceTime);
    const std::optional<qint64> timeB = dates.encode(b.invoiceTime);
    if (timeA != timeB) {
        // Descending, and SQLite's NULL below every number.
        if (!timeA || !timeB)
            return timeA.has_value();
        return *timeA > *timeB;
    }
    // The larger id comes first and an unset one counts as 0. Equal ids give false, as a strict
    // ordering for sorting requires.
    return a.invId.value_or(0) > b.invId.value_or(0);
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

// invoiceTime goes through the same encoder as in listsBefore(); changing one alone would set the
// two orders apart. An unset billId becomes NULL, which findUnlinked() looks for.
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
