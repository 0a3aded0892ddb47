/*
 * Keeps an in-memory invoice list in step with the database by following its change stream. start
 * queues a first full reading; after that, an announcement of the invoice table runs follow, which
 * patches the list or falls back to readAll. Both maintain readUpTo_, the announcement count the
 * list covers, which tells follow which writes it still has to take in.
 */
#include "core/controllers/live_invoices.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"

#include <QObject>

#include <algorithm>

namespace {

const QString kInvoiceTable = QStringLiteral("invoice");

} // namespace

LiveInvoices::LiveInvoices() = default;

LiveInvoices::~LiveInvoices() = default;

void LiveInvoices::start(Changed changed)
{
    stop();
    changed_ = std::move(changed);
    follower_ = std::make_unique<QObject>();
    ChangeStream &changes = dbInstance().changeListener();
    QObject::connect(&changes, &ChangeStream::tableChanged, follower_.get(), [this](const QString &table) {
        if (table == kInvoiceTable)
            follow();
    });
    QObject::connect(&changes, &ChangeStream::closed, follower_.get(), [this] {
        loaded_ = false;
        // The follower is the context object of this very slot, so the event loop deletes it later
        // instead of it being destroyed during the call.
        follower_.release()->deleteLater();
    });
    // Through the event loop, as a watched query's first rows come.
    QMetaObject::invokeMethod(
        follower_.get(), [this] { readAll(); }, Qt::QueuedConnection);
}

void LiveInvoices::stop()
{
    // Destroying the follower drops its connections and a first reading still queued; invoices_
    // keeps its last rows.
    follower_.reset();
    loaded_ = false;
}

void LiveInvoices::readAll()
{
    // Taken before the query, so a write arriving in between is read again rather than missed.
    readUpTo_ = dbInstance().changeListener().announcements(kInvoiceTable);
    invoices_ = dbInstance().dao<InvoiceDao>().findLive();
    loaded_ = true;
    if (changed_)
        changed_(invoices_);
}

void LiveInvoices::follow()
{
    // The first reading, still queued, takes in whatever was written.
    if (!loaded_)
        return;
    const quint64 now = dbInstance().changeListener().announcements(kInvoiceTable);
    if (now == readUpTo_)
        return;
    const InvoiceDao &dao = dbInstance().dao<InvoiceDao>();
    const std::optional<QList<qint64>> named = dao.idsWrittenBetween(readUpTo_, now);
    if (!named) {
        readAll();
        return;
    }
    readUpTo_ = now;
    for (const qint64 id : *named) {
        // Removed even if it is listed again below, since the write may have changed its place,
        // archived it or deleted its row.
        invoices_.removeIf([id](const InvoiceBean &invoice) { return invoice.invId == id; });
        std::optional<InvoiceBean> invoice = dao.findWithId(id);
        if (!invoice || invoice->del == 1)
            continue;
        // The first listed invoice that the new one precedes; with none, it goes to the end.
        const auto place = std::find_if(invoices_.begin(), invoices_.end(), [&](const InvoiceBean &listed) {
            return InvoiceDao::listsBefore(*invoice, listed);
        });
        invoices_.insert(place, std::move(*invoice));
    }
    if (changed_)
        changed_(invoices_);
}
