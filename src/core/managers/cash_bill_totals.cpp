#include "core/managers/cash_bill_totals.h"

#include "core/db/sql_connection.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/bill_account_sums.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/placeholders.h"
#include "core/db/daos/query_adapter.h"
#include "core/managers/bill_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---- ExactSum ----

void ExactSum::addSpecial(double value, int step)
{
    if (std::isnan(value))
        notNumbers_ += step;
    else if (value > 0)
        positiveInfinities_ += step;
    else
        negativeInfinities_ += step;
}

void ExactSum::add(double value)
{
    if (!std::isfinite(value)) {
        addSpecial(value, 1);
        return;
    }
    // Shewchuk's algorithm: the partials stay exact, non-overlapping and in
    // increasing magnitude.
    double x = value;
    std::size_t kept = 0;
    for (std::size_t j = 0; j < partials_.size(); ++j) {
        double y = partials_[j];
        if (std::abs(x) < std::abs(y))
            std::swap(x, y);
        const double hi = x + y;
        const double lo = y - (hi - x);
        if (lo != 0.0)
            partials_[kept++] = lo;
        x = hi;
    }
    partials_.resize(kept);
    if (x != 0.0)
        partials_.push_back(x);
}

void ExactSum::subtract(double value)
{
    if (std::isfinite(value))
        add(-value);
    else
        addSpecial(value, -1);
}

void ExactSum::add(const ExactSum &other)
{
    for (const double partial : other.partials_)
        add(partial);
    positiveInfinities_ += other.positiveInfinities_;
    negativeInfinities_ += other.negativeInfinities_;
    notNumbers_ += other.notNumbers_;
}

double ExactSum::value() const
{
    if (notNumbers_ > 0 || (positiveInfinities_ > 0 && negativeInfinities_ > 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (positiveInfinities_ > 0)
        return std::numeric_limits<double>::infinity();
    if (negativeInfinities_ > 0)
        return -std::numeric_limits<double>::infinity();
    std::size_t n = partials_.size();
    if (n == 0)
        return 0.0;
    double hi = partials_[--n];
    double lo = 0.0;
    while (n > 0) {
        const double x = hi;
        const double y = partials_[--n];
        hi = x + y;
        lo = y - (hi - x);
        if (lo != 0.0)
            break;
    }
    // Rounds half to even across the partials left below: the result is the
    // correctly rounded exact sum, whatever partials hold it.
    if (n > 0 && ((lo < 0.0 && partials_[n - 1] < 0.0) || (lo > 0.0 && partials_[n - 1] > 0.0))) {
        const double y = lo * 2.0;
        const double x = hi + y;
        if (y == x - hi)
            hi = x;
    }
    return hi;
}

// ---- CashBillTotals ----

namespace {

// Of each pending bill only what its base amount and its book need.
const QString kPendingBills
    = QStringLiteral("SELECT rid, bid, tid, amount, combine, extend2, bnplPreCid FROM bill_record WHERE payState = 1");

} // namespace

QString CashBillTotals::accountFreeTerms()
{
    return BillAccountSums::accountFreeTerms();
}

QString CashBillTotals::leftOutBillsSql()
{
    // Word for word the condition of index_bill_record_uncountable: with
    // any other SQLite would go through every row of the table to find none.
    return QStringLiteral("SELECT A.rid AS rid FROM bill_record AS A WHERE NOT ")
        + CountableAmount::billRowSql(QStringLiteral("A"));
}

void CashBillTotals::clear()
{
    complete_ = false;
    accountTotals_.clear();
    loanTotals_.clear();
    pending_.clear();
}

void CashBillTotals::capture(const QueryAdapter &queries)
{
    clear();
    readKept(queries);
    readPending(queries, QString(), {});
    complete_ = true;
}

void CashBillTotals::update(const QueryAdapter &queries, const QSet<qint64> &named)
{
    if (named.isEmpty())
        return;
    const QList<qint64> rids(named.cbegin(), named.cend());
    // Half-updated figures are no figures: a failure below leaves the next
    // pass to read everything again.
    complete_ = false;
    readKept(queries);

    // A pending bill's amount includes its parts and refunds: it is read
    // again when one of them was named.
    QList<qint64> pendingAgain = rids;
    for (auto it = pending_.begin(); it != pending_.end();) {
        const bool reads = named.contains(it->first)
            || std::any_of(it->second.reads.cbegin(), it->second.reads.cend(),
                           [&](qint64 read) { return named.contains(read); });
        if (reads) {
            if (!named.contains(it->first))
                pendingAgain.append(it->first);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    readPending(queries, QStringLiteral(" AND rid IN (SELECT value FROM json_each(?1))"), pendingAgain);
    complete_ = true;
}

void CashBillTotals::readKept(const QueryAdapter &queries)
{
    // The database keeps these in the transaction of every write, whoever
    // writes: a handful of rows, read whole each time.
    accountTotals_.clear();
    queries.queryNumbers(BillAccountSums::accountTotalsSql(), {}, [&](const SqlNumericRow &row) {
        accountTotals_.insert(row.integer(0), row.real(1));
    });
    loanTotals_.clear();
    queries.queryNumbers(BillAccountSums::countedLoanTotalsSql(), {}, [&](const SqlNumericRow &row) {
        LoanSums &sums = loanTotals_[row.integer(0)];
        sums.loanIn.add(row.real(1));
        sums.loanOut.add(row.real(2));
    });
}

void CashBillTotals::readPending(const QueryAdapter &queries, const QString &where, const QList<qint64> &rids)
{
    if (!where.isEmpty() && rids.isEmpty())
        return;
    const SqlArgs args = rids.isEmpty() ? SqlArgs() : SqlArgs {idListJson(rids)};
    const QList<SqlRow> rows = queries.queryRows(kPendingBills + where, args);
    QList<BillBean> bills;
    bills.reserve(rows.size());
    QList<qint64> refundIds;
    for (const SqlRow &row : rows) {
        BillBean &bill = bills.emplace_back();
        bill.rid = row.optInteger(QStringLiteral("rid"));
        bill.bid = row.optInteger(QStringLiteral("bid"));
        bill.tid = row.optInteger(QStringLiteral("tid"));
        bill.amount = row.optReal(QStringLiteral("amount"));
        bill.combine = row.optText(QStringLiteral("combine"));
        bill.extend2 = row.optText(QStringLiteral("extend2"));
        bill.bnplPreCid = row.optInteger(QStringLiteral("bnplPreCid"));
        refundIds += bill.refundRids();
    }
    // The refunds of all these bills in one reading, as a bill list loads
    // them, rather than one statement per refunded bill.
    QHash<qint64, BillBean> refunds;
    if (!refundIds.isEmpty()) {
        for (BillBean &refund : BillController::instance().queryBills(BillQuery {.where = {.rids = refundIds}}))
            refunds.insert(refund.rid.value_or(0), std::move(refund));
    }
    for (BillBean &bill : bills) {
        // The parts of a combined payment and the refunds are loaded for the
        // few bills that have them.
        bill.loadRelateBills(refundIds.isEmpty() ? nullptr : &refunds);
        bill.loadCommbines();
        PendingBill pending;
        pending.bid = bill.bid;
        pending.bnplPreCid = bill.bnplPreCid;
        pending.amount = bill.realBaseAmount();
        pending.reads = JsonKinds::idList(bill.extend2) + JsonKinds::idList(bill.combine);
        pending_.insert_or_assign(bill.rid.value_or(0), std::move(pending));
    }
}

double CashBillTotals::billTotal(qint64 cid) const
{
    return accountTotals_.value(cid, 0.0);
}

std::pair<double, double> CashBillTotals::loanTotals(const QList<qint64> &lids) const
{
    ExactSum loanIn;
    ExactSum loanOut;
    for (const qint64 lid : lids) {
        if (const auto found = loanTotals_.constFind(lid); found != loanTotals_.cend()) {
            loanIn.add(found->loanIn);
            loanOut.add(found->loanOut);
        }
    }
    return {loanIn.value(), loanOut.value()};
}
