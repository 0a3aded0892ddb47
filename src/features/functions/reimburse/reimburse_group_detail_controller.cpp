/*
 * Feeds a project page from three live queries: the project row, its bills a page at a time, and
 * the invoices filtered down to the project. start() opens them under a new generation number, and
 * each delivery compares the number it captured with the current one before it stores anything.
 * Bills are cut at the page limit, merged by batch and published together with freshly computed
 * figures, so the bill stream is what renews the totals. showMore() only widens the limit and
 * follows the bills again, while setGroup() closes, clears and starts over.
 */
#include "features/functions/reimburse/reimburse_group_detail_controller.h"

#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/common_group_manager.h"

#include <QSet>

namespace {

// The count query below spells this type as 507; the row count fits the merged list only while
// both name the same type.
constexpr qint64 kDetailMoneyBackTid = SystemTid::reimbursement;

// Compares no type, so callers check first that both are money-back bills. Missing currency codes
// count as the base currency, as the IFNULLs in the count query have it.
bool sameBatch(const BillBean &head, const BillBean &bill)
{
    return head.billTime == bill.billTime && head.cid == bill.cid && head.bid == bill.bid &&
           head.currencyCodeOrBaseCode() == bill.currencyCodeOrBaseCode() &&
           head.baseCodeNotNull() == bill.baseCodeNotNull();
}

// The rows the project's list has: its bills less the combined parts, a
// batch of money-back bills (same time, account, book and currencies) one.
int projectRowCount(qint64 id)
{
    // Three ordinary bills and four money-back bills in two batches give n = 3 and batches = 2, so
    // 5 rows. IFNULL around tid keeps bills without a type in the count, since NULL != 507 would
    // not be true in SQL.
    const QList<SqlRow> rows = dbInstance().database().rawQuery(
        QStringLiteral("SELECT COUNT(CASE WHEN (combine IS NULL OR combine LIKE '%,%') AND IFNULL(tid, 0) != 507 "
                       "THEN 1 END) AS n, (SELECT COUNT(*) FROM (SELECT 1 FROM bill_record WHERE reimburseGroup = ?1 "
                       "AND tid = 507 AND (combine IS NULL OR combine LIKE '%,%') GROUP BY billTime, cid, bid, "
                       "IFNULL(currencyCode, ?2), IFNULL(baseCode, ?2))) AS batches FROM bill_record WHERE "
                       "reimburseGroup = ?1"),
        {id, BillAmountEnvironment::current().baseCodeOrDefault()});
    if (rows.isEmpty())
        return 0;
    return int(rows.first().optInteger(QStringLiteral("n")).value_or(0)
               + rows.first().optInteger(QStringLiteral("batches")).value_or(0));
}

} // namespace

// Nothing is followed until start(), which leaves the owner time to attach its listeners.
ReimburseGroupDetailController::ReimburseGroupDetailController(const ReimburseGroup &shown, QObject *parent)
    : QObject(parent)
    , group(shown.copy())
{
}

ReimburseGroupDetailController::~ReimburseGroupDetailController()
{
    close();
}

QList<BillBean> ReimburseGroupDetailController::mergeMoneyBackBills(QList<BillBean> bills)
{
    // Parts go before the walk, so that one lying between two bills of a batch cannot end it.
    bills.removeIf([](const BillBean &bill) { return bill.isSubCombineBill(); });
    QSet<qint64> merged;
    BillBean *head = nullptr;
    for (BillBean &bill : bills) {
        if (bill.tid.value_or(0) != kDetailMoneyBackTid) {
            // An ordinary bill ends the batch: money-back bills after it begin a new head even
            // when they match the old one.
            head = nullptr;
            continue;
        }
        if (!head || !sameBatch(*head, bill)) {
            head = &bill;
            continue;
        }
        // The amount is added last because the other two sums fall back to it. A head of 30 and a
        // bill of 20, neither with a currency amount, give 30 + 20 = 50; with the amount raised
        // first it would be 50 + 20 = 70.
        head->currencyAmount = head->currencyAmount.value_or(head->amount.value_or(0)) +
                               bill.currencyAmount.value_or(bill.amount.value_or(0));
        head->payAmount = head->payAmount.value_or(head->amount.value_or(0)) +
                          bill.payAmount.value_or(bill.amount.value_or(0));
        head->amount = head->amount.value_or(0) + bill.amount.value_or(0);
        if (!head->combineBills)
            head->combineBills = QList<BillBean>();
        // Only the others are listed here, so the head's own share is its sum less these parts.
        head->combineBills->append(bill);
        merged.insert(bill.rid.value_or(0));
    }
    // The merged bills stay in the list until the walk ends, so the head's
    // pointer stays valid while they are added to it.
    bills.removeIf([&](const BillBean &bill) { return bill.rid && merged.contains(*bill.rid); });
    return bills;
}

double ReimburseGroupDetailController::outstanding() const
{
    const double left = group.get().total - group.get().reimbursed;
    return left > 0 ? left : 0.0;
}

void ReimburseGroupDetailController::start()
{
    const int generation = ++generation_;
    const qint64 id = groupId();
    groupRow_.follow(CommonGroupManager::instance().groupOfStream(id),
                     [this, generation](const std::optional<CommonGroupBean> &row) {
                         if (generation != generation_)
                             return;
                         // Only the row is exchanged here; the totals stay as they were until the
                         // bill stream computes them anew.
                         ReimburseGroup next = group.get();
                         if (row) {
                             next.bean = *row;
                         } else {
                             // Gone (disbanded elsewhere): a row without id
                             // turns the page into its "not found" view.
                             CommonGroupBean missing;
                             missing.type = 1;
                             missing.name = QString();
                             next.bean = missing;
                         }
                         group.replace(std::move(next));
                     });
    limit_ = kPageRows;
    followBills();
    invoiceRows_.follow(dbInstance().dao<InvoiceDao>().allStream(), [this, generation](const QList<InvoiceBean> &rows) {
        // A missing project has groupId() 0, so it returns before any invoice is compared with
        // that.
        if (generation != generation_ || !exists())
            return;
        QList<InvoiceBean> own;
        for (const InvoiceBean &invoice : rows) {
            if (invoice.rgId == groupId())
                own.append(invoice);
        }
        invoices.replace(std::move(own));
    });
}

void ReimburseGroupDetailController::followBills()
{
    const int generation = generation_;
    const qint64 id = groupId();
    BillsStreamQuery query;
    query.where.extCondition.append(SqlFragment("A.reimburseGroup = ?", {id}));
    // One more than the pages read tells whether more follow.
    query.limit = limit_ + 1;
    const int limit = limit_;
    billRows_.follow(BillController::instance().queryBillsAsStream(query),
                     [this, generation, limit, id](const QList<BillBean> &rows) {
                         // showMore() keeps the generation but changes the limit, so both are
                         // compared to drop a late delivery of the smaller page.
                         if (generation != generation_ || limit != limit_)
                             return;
                         QList<BillBean> read = rows;
                         const bool more = read.size() > limit;
                         if (more) {
                             // Copied before the resize, which cuts this row off.
                             const BillBean next = read.at(limit);
                             read.resize(limit);
                             // A batch of money-back bills cut by the page comes whole with
                             // the next one.
                             if (next.tid.value_or(0) == kDetailMoneyBackTid) {
                                 qsizetype keep = read.size();
                                 while (keep > 0 && read.at(keep - 1).tid.value_or(0) == kDetailMoneyBackTid
                                        && sameBatch(read.at(keep - 1), next))
                                     --keep;
                                 // With a limit of 200, if rows 199 to 201 are one batch, keep
                                 // ends at 198 and the batch waits for the next page. A batch that
                                 // fills the whole page leaves keep at 0 and is shown cut, as the
                                 // list would otherwise be empty.
                                 if (keep > 0)
                                     read.resize(keep);
                             }
                         }
                         QList<BillBean> shown = mergeMoneyBackBills(std::move(read));
                         ReimburseGroup fresh = ReimburseController::getGroupStats(group.get().bean);
                         if (generation != generation_)
                             return;
                         // Set ahead of the two replaces, because listeners that redraw read
                         // hasMore() and rowCount(). The count query runs only while rows are left
                         // unread; otherwise the shown list is its own count.
                         more_ = more;
                         rowCount_ = more ? projectRowCount(id) : int(shown.size());
                         bills.replace(std::move(shown));
                         group.replace(std::move(fresh));
                     });
}

void ReimburseGroupDetailController::showMore()
{
    if (!more_)
        return;
    // Cleared until the next delivery sets it again, so repeated scroll signals cannot raise the
    // limit more than once per page.
    more_ = false;
    limit_ += kPageRows;
    followBills();
}

void ReimburseGroupDetailController::close()
{
    groupRow_.cancel();
    billRows_.cancel();
    invoiceRows_.cancel();
}

void ReimburseGroupDetailController::setGroup(const ReimburseGroup &next)
{
    if (next.bean.cmgid.value_or(0) == groupId())
        return;
    // The old streams end before the data changes, and the new project is in place before start(),
    // which takes the id to follow from it.
    close();
    group.replace(next.copy());
    bills.replace({});
    invoices.replace({});
    more_ = false;
    rowCount_ = 0;
    start();
}
