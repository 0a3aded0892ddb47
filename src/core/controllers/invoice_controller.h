#pragma once

#include "common/observable.h"
#include "core/db/beans/invoice_bean.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class LiveInvoices;
class WatchedQueryBase;

// One month of invoices, in the order they were met.
struct InvoiceMonthStats
{
    // The first day of the month at local midnight.
    QDateTime month;
    QList<InvoiceBean> invoices;

    QString totalDisplay() const;
};

// The invoices of one list page (its tab, the month groups, the selection,
// whether archived invoices exist) and the operations other screens use
// without a page: month grouping, totals over currencies, drafts, and which
// bills have a linked invoice.
class InvoiceController
{
public:
    // The rate of a currency against the base currency, none when unknown.
    using RateLookup = std::function<std::optional<double>(const QString &code)>;

    explicit InvoiceController(qint64 statusFilter = 0);
    ~InvoiceController();
    InvoiceController(const InvoiceController &) = delete;
    InvoiceController &operator=(const InvoiceController &) = delete;

    // The process-wide controller bill rows ask about linked invoices.
    static InvoiceController &instance();

    Observable<qint64> statusFilter;
    Observable<QSet<qint64>> selectedIds;
    Observable<QList<InvoiceMonthStats>> monthStats;
    Observable<bool> hasArchived {false};

    // (Re)subscribes to the live invoices and the archived ones.
    void startListening();
    void dispose();

    int invoiceCount() const;
    bool allSelected() const;
    QList<InvoiceBean> selectedInvoices() const;
    QString selectedAmountDisplay() const;
    // Neither asks; a selection of ids no longer listed writes nothing and stays.
    void deleteSelected();
    void archiveSelected();

    // Issued is status 1; every other status is pending.
    static bool isIssued(const InvoiceBean &invoice) { return invoice.status == 1; }
    // Whether the invoice belongs on the tab of `statusFilter` (0 pending, 1 issued).
    static bool matchesTab(const InvoiceBean &invoice, qint64 statusFilter);

    static QList<InvoiceMonthStats> getMonthStats(const QList<InvoiceBean> &invoices,
                                                  const QDateTime &now = QDateTime::currentDateTime());
    static QString effectiveCurrencyCode(const InvoiceBean &invoice, const QString &baseCurrency);
    static QString effectiveCurrencyCode(const InvoiceBean &invoice);
    // A currency without a known rate counts at rate 1; a rate of 0 leaves
    // the amount unconverted.
    static double amountInBase(const InvoiceBean &invoice, const QString &baseCurrency, const RateLookup &rateOf);
    static double amountInBase(const InvoiceBean &invoice);
    // One currency: a plain sum in it; two or more: the sum in the base currency.
    static QString formatInvoicesAmountSum(const QList<InvoiceBean> &invoices, const QString &baseCurrency,
                                           const RateLookup &rateOf);
    static QString formatInvoicesAmountSum(const QList<InvoiceBean> &invoices);

    // Inserts a pending invoice and announces "invoice".
    static InvoiceBean createDraft(std::optional<QDateTime> invoiceTime, std::optional<qint64> merchantId,
                                   std::optional<qint64> rgId, std::optional<double> amount);
    static QList<InvoiceBean> findUnlinkedInvoices();
    // The attachments of the bill's newest live invoice when that one is issued.
    static QStringList issuedInvoiceAttachmentUrlsForBillId(qint64 billId);

    // Subscribes the set of linked bill ids unless a subscription is live; the
    // bill rows call it on every build.
    void ensureLinkedBillIdsListening();
    // Drops the subscription and subscribes anew, for a (re)opened database.
    void restartLinkedBillIdsListening();
    bool hasLinkedInvoiceForBill(std::optional<qint64> billId) const;

private:
    void applyFilters();

    QList<InvoiceBean> invoices_;
    std::unique_ptr<LiveInvoices> live_;
    std::unique_ptr<WatchedQueryBase> archivedSubscription_;
    QMetaObject::Connection filterWorker_;
};
