/*
 * Feeds an invoice list page and answers which bills have an invoice. Each controller follows the
 * live invoices, keeps the full list, and on a new list or a changed status filter rebuilds the
 * month groups that counts, selection and totals read from. Deleting and archiving go to the DAO
 * and do not touch the groups directly. Amounts are summed in their own currency when they share
 * one, otherwise in the base currency. The bill lookup is separate: one process-wide set of bill
 * ids, filled by its own follower, which must be started before the lookup can find anything.
 */
#include "core/controllers/invoice_controller.h"

#include "core/controllers/live_invoices.h"

#include "common/num_extension.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/watched_query.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/managers/cash_manager.h"

#include <algorithm>

namespace {

// Process-wide: which bills have a live linked invoice.
QSet<qint64> &invoiceLinkedBillIds()
{
    static QSet<qint64> ids;
    return ids;
}

LiveInvoices &linkedBillInvoices()
{
    static LiveInvoices invoices;
    return invoices;
}

// Empty for an unknown currency and for one flagged as having no rate, so that amountInBase picks
// the fallback instead of using a meaningless number.
std::optional<double> invoiceRateOf(const QString &code)
{
    const std::optional<CurrencyBean> currency = CashManager::instance().currencyOf(code);
    if (!currency || currency->rateMissing)
        return std::nullopt;
    return currency->rate;
}

} // namespace

QString InvoiceMonthStats::totalDisplay() const
{
    return InvoiceController::formatInvoicesAmountSum(invoices);
}

InvoiceController::InvoiceController(qint64 statusFilterValue)
    : statusFilter(statusFilterValue)
    , live_(std::make_unique<LiveInvoices>())
{
}

InvoiceController::~InvoiceController()
{
    dispose();
}

InvoiceController &InvoiceController::instance()
{
    static InvoiceController controller;
    return controller;
}

void InvoiceController::startListening()
{
    // Ends the earlier following first, so calling this twice does not leave two filter
    // connections that each rebuild the groups.
    dispose();
    // A save through the DAO reads only its invoices again, where a watched
    // query would read every invoice for one.
    live_->start([this](const QList<InvoiceBean> &invoices) {
        invoices_ = invoices;
        // Needed here as well as on a filter change: the groups hold copies of the invoices and
        // would otherwise keep showing the old ones.
        applyFilters();
    });
    std::unique_ptr<WatchedQuery<QList<InvoiceBean>>> archived = dbInstance().dao<InvoiceDao>().archivedStream();
    archived->listen(nullptr, [this](const QList<InvoiceBean> &invoices) { hasArchived.set(!invoices.isEmpty()); });
    archivedSubscription_ = std::move(archived);
    filterWorker_ = QObject::connect(&statusFilter, &ObservableBase::changed, &statusFilter, [this] { applyFilters(); });
}

void InvoiceController::dispose()
{
    live_->stop();
    archivedSubscription_.reset();
    if (filterWorker_)
        QObject::disconnect(filterWorker_);
    filterWorker_ = {};
}

// Only 1 selects the issued invoices; any other filter value shows those not issued, so no value
// shows both.
bool InvoiceController::matchesTab(const InvoiceBean &invoice, qint64 statusFilterValue)
{
    return statusFilterValue == 1 ? isIssued(invoice) : !isIssued(invoice);
}

void InvoiceController::applyFilters()
{
    QList<InvoiceBean> shown;
    for (const InvoiceBean &invoice : invoices_) {
        if (matchesTab(invoice, statusFilter.get()))
            shown.append(invoice);
    }
    monthStats.replace(getMonthStats(shown));
}

int InvoiceController::invoiceCount() const
{
    int count = 0;
    for (const InvoiceMonthStats &group : monthStats.get())
        count += int(group.invoices.size());
    return count;
}

bool InvoiceController::allSelected() const
{
    // An empty list does not count as all selected, although zero selected ids would equal zero
    // invoices.
    const int count = invoiceCount();
    return count != 0 && selectedIds.get().size() == count;
}

// Looks only through the groups now shown: a selected id that the status filter hides is passed
// over, so deleting, archiving and the selected sum leave that invoice out.
QList<InvoiceBean> InvoiceController::selectedInvoices() const
{
    QList<InvoiceBean> selected;
    for (const InvoiceMonthStats &group : monthStats.get()) {
        for (const InvoiceBean &invoice : group.invoices) {
            if (invoice.invId && selectedIds.get().contains(*invoice.invId))
                selected.append(invoice);
        }
    }
    return selected;
}

QString InvoiceController::selectedAmountDisplay() const
{
    return formatInvoicesAmountSum(selectedInvoices());
}

void InvoiceController::deleteSelected()
{
    if (selectedIds.get().isEmpty())
        return;
    const QList<InvoiceBean> selected = selectedInvoices();
    if (selected.isEmpty())
        return;
    dbInstance().dao<InvoiceDao>().deleteInvoices(selected);
    // Cleared only after the DAO call returns; if that throws, the selection is still there.
    selectedIds.set({});
}

void InvoiceController::archiveSelected()
{
    if (selectedIds.get().isEmpty())
        return;
    QList<InvoiceBean> selected = selectedInvoices();
    if (selected.isEmpty())
        return;
    // Marks copies; the shown groups keep their own invoices until the live list delivers again.
    for (InvoiceBean &invoice : selected)
        invoice.del = 1;
    dbInstance().dao<InvoiceDao>().updateInvoices(selected);
    selectedIds.set({});
}

// Groups by local calendar month, newest month first; within a month the invoices keep their
// incoming order. An invoice without an invoice time is placed by its creation time, and without
// either by `now`.
QList<InvoiceMonthStats> InvoiceController::getMonthStats(const QList<InvoiceBean> &invoices, const QDateTime &now)
{
    QList<InvoiceMonthStats> groups;
    for (const InvoiceBean &invoice : invoices) {
        const QDateTime date = invoice.invoiceTime ? *invoice.invoiceTime : invoice.createTime.value_or(now);
        // Local time decides the month: 31 March 23:30 UTC read in a UTC+8 zone is 1 April, so
        // that invoice goes into the April group.
        const QDate local = date.toLocalTime().date();
        const QDateTime month(QDate(local.year(), local.month(), 1), QTime(0, 0));
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&month](const InvoiceMonthStats &group) { return group.month == month; });
        if (found == groups.end())
            groups.append(InvoiceMonthStats {month, {invoice}});
        else
            found->invoices.append(invoice);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const InvoiceMonthStats &a, const InvoiceMonthStats &b) { return a.month > b.month; });
    return groups;
}

QString InvoiceController::effectiveCurrencyCode(const InvoiceBean &invoice, const QString &baseCurrency)
{
    return invoice.currency && !invoice.currency->isEmpty() ? *invoice.currency : baseCurrency;
}

QString InvoiceController::effectiveCurrencyCode(const InvoiceBean &invoice)
{
    return effectiveCurrencyCode(invoice, CashManager::baseCurrency());
}

double InvoiceController::amountInBase(const InvoiceBean &invoice, const QString &baseCurrency,
                                       const RateLookup &rateOf)
{
    const double amount = invoice.amount.value_or(0.0);
    const QString code = effectiveCurrencyCode(invoice, baseCurrency);
    if (code == baseCurrency)
        return amount;
    // Rates are units of the currency per one base unit, hence the division: 70 at a rate of 7
    // gives 10. A missing rate counts as 1, and a zero rate leaves the amount unconverted rather
    // than dividing by zero.
    const double rate = rateOf(code).value_or(1.0);
    return rate == 0.0 ? amount : amount / rate;
}

double InvoiceController::amountInBase(const InvoiceBean &invoice)
{
    return amountInBase(invoice, CashManager::baseCurrency(), invoiceRateOf);
}

QString InvoiceController::formatInvoicesAmountSum(const QList<InvoiceBean> &invoices, const QString &baseCurrency,
                                                   const RateLookup &rateOf)
{
    if (invoices.isEmpty())
        return NumExtension::numCurrencyWithCode(0.0, baseCurrency, true);
    // The effective codes decide the display, so an invoice without a currency counts as a base
    // currency one. With base USD, 5 USD and 70 CNY at rate 7 give 15 USD, while 70 CNY and 30 CNY
    // stay 100 CNY.
    QSet<QString> codes;
    for (const InvoiceBean &invoice : invoices)
        codes.insert(effectiveCurrencyCode(invoice, baseCurrency));
    double sum = 0.0;
    if (codes.size() >= 2) {
        for (const InvoiceBean &invoice : invoices)
            sum += amountInBase(invoice, baseCurrency, rateOf);
        return NumExtension::numCurrencyWithCode(sum, baseCurrency, true);
    }
    for (const InvoiceBean &invoice : invoices)
        sum += invoice.amount.value_or(0.0);
    // The list is not empty and has fewer than two codes, so the set holds exactly one.
    return NumExtension::numCurrencyWithCode(sum, *codes.begin(), true);
}

QString InvoiceController::formatInvoicesAmountSum(const QList<InvoiceBean> &invoices)
{
    return formatInvoicesAmountSum(invoices, CashManager::baseCurrency(), invoiceRateOf);
}

InvoiceBean InvoiceController::createDraft(std::optional<QDateTime> invoiceTime, std::optional<qint64> merchantId,
                                           std::optional<qint64> rgId, std::optional<double> amount)
{
    InvoiceBean invoice;
    const QDateTime now = QDateTime::currentDateTime();
    invoice.invoiceTime = invoiceTime.value_or(now);
    invoice.merchantId = merchantId;
    invoice.rgId = rgId;
    invoice.amount = amount;
    invoice.status = 0;
    invoice.createTime = now;
    // The row is stored at once, so the returned draft already carries its id and later changes
    // can update it.
    invoice.invId = dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
    dbInstance().changeListener().announce(QStringLiteral("invoice"));
    return invoice;
}

QList<InvoiceBean> InvoiceController::findUnlinkedInvoices()
{
    return dbInstance().dao<InvoiceDao>().findUnlinked();
}

QStringList InvoiceController::issuedInvoiceAttachmentUrlsForBillId(qint64 billId)
{
    const QList<InvoiceBean> invoices = dbInstance().dao<InvoiceDao>().findWithBillId(billId);
    // Only the first invoice found for the bill counts: if it is not issued the result is empty,
    // even when a later one is.
    if (invoices.isEmpty() || !isIssued(invoices.first()))
        return {};
    return invoices.first().fileUrls();
}

void InvoiceController::ensureLinkedBillIdsListening()
{
    // A closed database ended the following too; follow the open one.
    if (linkedBillInvoices().isFollowing())
        return;
    restartLinkedBillIdsListening();
}

void InvoiceController::restartLinkedBillIdsListening()
{
    linkedBillInvoices().start([](const QList<InvoiceBean> &invoices) {
        QSet<qint64> ids;
        for (const InvoiceBean &invoice : invoices) {
            if (invoice.billId)
                ids.insert(*invoice.billId);
        }
        // The whole set is replaced, so a bill whose invoice was unlinked or left the live list
        // drops out.
        invoiceLinkedBillIds() = std::move(ids);
    });
}

bool InvoiceController::hasLinkedInvoiceForBill(std::optional<qint64> billId) const
{
    // Answers from memory without a query, so it is false for every bill until the follower has
    // delivered a list; a missing id is false too.
    return billId && invoiceLinkedBillIds().contains(*billId);
}
