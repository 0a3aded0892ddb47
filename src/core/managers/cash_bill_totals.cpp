#include "core/managers/cash_bill_totals.h"

#include "core/db/sql_connection.h"

#include "core/db/beans/bill_bean.h"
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

// The terms of billAmount, once with each bill's own account in the place of
// the account asked for, once with its target account when that is another
// one: each bill counts for exactly the accounts billAmount counts it for.
// Both statements are read from their covering indexes.
const QString kSourceShares = QStringLiteral("SELECT A.rid AS rid, A.cid AS account, CAST(case")
    + CashBillTotals::accountFreeTerms() + QStringLiteral(R"(
    when A.income = 3 and (A.toCid IS NULL OR A.toCid!=A.cid) then -IFNULL(A.payAmount, A.amount)
    else 0
  end AS REAL) AS share FROM bill_record AS A WHERE A.cid IS NOT NULL)");

const QString kTargetShares = QStringLiteral("SELECT A.rid AS rid, A.toCid AS account, CAST(case")
    + CashBillTotals::accountFreeTerms() + QStringLiteral(R"(
    when A.income = 3 then IFNULL(A.currencyAmount, A.amount)
    else 0
  end AS REAL) AS share FROM bill_record AS A WHERE A.toCid IS NOT NULL AND (A.cid IS NULL OR A.cid!=A.toCid))");

// The bills of counted, undeleted loans, with their terms of loanAmount.
const QString kLoanShares = QStringLiteral(R"(SELECT A.rid AS rid, L.lid AS lid,
  CAST(case
      when A.income=4 and A.tid=501 then A.amount
      when A.income=4 and A.tid=509 then -A.amount
      else 0
    end AS REAL) AS loanIn,
  CAST(case
      when A.income=4 and A.tid=502 then A.amount
      when A.income=4 and A.tid=508 then -A.amount
      else 0
    end AS REAL) AS loanOut
FROM bill_record as A join loan as L on L.lid = A.extend3
WHERE A.tid IN (501, 502, 508, 509) and L.del is null and (L.reckon=1 or L.reckon is null))");

// Of each pending bill only what its base amount and its book need.
const QString kPendingBills
    = QStringLiteral("SELECT rid, bid, tid, amount, combine, extend2, bnplPreCid FROM bill_record WHERE payState = 1");

const QString kAmongRids = QStringLiteral(" AND A.rid IN (SELECT value FROM json_each(?1))");

} // namespace

QString CashBillTotals::accountFreeTerms()
{
    return QStringLiteral(R"(
    when A.income = 4 and A.tid in (501, 508) then IFNULL(A.payAmount, A.amount)
    when A.income = 4 and A.tid in (502, 509) then -IFNULL(A.payAmount, A.amount)
    when A.income = 2 then -IFNULL(A.payAmount, A.amount)
    when A.income = 1 then IFNULL(A.payAmount, A.amount)
    when A.income = 5 and A.tid = 498 then IFNULL(A.payAmount, A.amount))");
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
    sourceShares_.clear();
    targetShares_.clear();
    loanShares_.clear();
    accountTotals_.clear();
    loanTotals_.clear();
    pending_.clear();
}

void CashBillTotals::capture(const QueryAdapter &queries)
{
    // Room for as many shares as the last reading held, so a full reading
    // does not grow the tables step by step.
    const std::size_t sources = sourceShares_.size();
    const std::size_t targets = targetShares_.size();
    clear();
    sourceShares_.reserve(sources);
    targetShares_.reserve(targets);
    readShares(queries, QString(), {});
    readPending(queries, QString(), {});
    complete_ = true;
}

void CashBillTotals::update(const QueryAdapter &queries, const QSet<qint64> &named)
{
    if (named.isEmpty())
        return;
    const QList<qint64> rids(named.cbegin(), named.cend());
    // Half-updated shares are no shares: a failure below leaves the next
    // pass to read every bill again.
    complete_ = false;
    for (const qint64 rid : rids)
        dropShares(rid);
    readShares(queries, kAmongRids, rids);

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

void CashBillTotals::dropShares(qint64 rid)
{
    if (const Share *source = sourceShares_.find(rid)) {
        accountTotals_[source->account].subtract(source->amount);
        sourceShares_.erase(rid);
    }
    if (const Share *target = targetShares_.find(rid)) {
        accountTotals_[target->account].subtract(target->amount);
        targetShares_.erase(rid);
    }
    if (const LoanShare *loan = loanShares_.find(rid)) {
        LoanSums &sums = loanTotals_[loan->lid];
        sums.loanIn.subtract(loan->loanIn);
        sums.loanOut.subtract(loan->loanOut);
        loanShares_.erase(rid);
    }
}

void CashBillTotals::readShares(const QueryAdapter &queries, const QString &where, const QList<qint64> &rids)
{
    // Columns by position: these are the statements' own columns, and a
    // full read goes through every bill.
    const SqlArgs args = rids.isEmpty() ? SqlArgs() : SqlArgs {idListJson(rids)};
    // A reading of every bill fills the emptied tables in bulk.
    const bool bulk = rids.isEmpty();
    // A bill counts for no account when any of its money columns cannot be
    // counted (a refund amount, a rate or a discount as well as the share's
    // own money), as in the statements over the account's bills; the
    // shares' covering indexes do not hold those other columns.
    QSet<qint64> leftOut;
    queries.queryNumbers(leftOutBillsSql() + where, args,
                         [&](const SqlNumericRow &row) { leftOut.insert(row.integer(0)); });
    const auto readInto = [&](const QString &sql, RidTable<Share> &shares) {
        qint64 lastAccount = 0;
        ExactSum *total = nullptr;
        // Streamed: a full read goes through every bill, and building a row
        // object for each would cost more than SQLite's own work.
        queries.queryNumbers(sql + where, args, [&](const SqlNumericRow &row) {
            const qint64 rid = row.integer(0);
            const Share share {row.integer(1), !leftOut.isEmpty() && leftOut.contains(rid) ? 0.0 : row.real(2)};
            if (bulk)
                shares.append(rid, share);
            else
                shares.insertOrAssign(rid, share);
            // The bills come by account: one lookup per account, not per bill.
            if (!total || share.account != lastAccount) {
                total = &accountTotals_[share.account];
                lastAccount = share.account;
            }
            total->add(share.amount);
        });
    };
    readInto(kSourceShares, sourceShares_);
    readInto(kTargetShares, targetShares_);
    queries.queryNumbers(kLoanShares + where, args, [&](const SqlNumericRow &row) {
        const LoanShare share {row.integer(1), row.real(2), row.real(3)};
        if (bulk)
            loanShares_.append(row.integer(0), share);
        else
            loanShares_.insertOrAssign(row.integer(0), share);
        LoanSums &sums = loanTotals_[share.lid];
        sums.loanIn.add(share.loanIn);
        sums.loanOut.add(share.loanOut);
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
    const auto found = accountTotals_.constFind(cid);
    return found == accountTotals_.cend() ? 0.0 : found->value();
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
