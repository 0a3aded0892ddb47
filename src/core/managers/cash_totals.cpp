// The totals other than plain balances: reimbursement, loans, pay-later
// bills, contacts, a credit account's statement cycle and an account's bill
// count. Every figure comes from SQL over bill_record.

#include "core/db/beans/json_kinds.h"
#include "core/managers/cash_manager.h"

#include "common/file_logger.h"
#include "core/core_settings.h"
#include "core/db/app_database.h"
#include "core/db/beans/cash_dates.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/db.h"
#include "core/db/sql_value.h"
#include "core/managers/bill_controller.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"

#include <QStringList>

#include <set>

namespace {

// The adapter is fetched from the database's BillDao on every call and handed out by reference, so
// the DAO keeps ownership and callers only use it for the query at hand.
const QueryAdapter &billQueries()
{
    return dbInstance().dao<BillDao>().queryAdapter();
}

// The ids as a JSON array, bound to "SELECT value FROM json_each(?)"; as
// their decimal texts for a text column such as extend2, whose values would
// never equal numbers.
QString jsonIds(const QList<qint64> &ids, bool asTexts = false)
{
    // Ids 3 and 7 give [3,7], or ["3","7"] with asTexts. An empty list gives [], against which a
    // NOT IN test holds for every row, so callers may bind it without a special case.
    QStringList parts;
    for (const qint64 id : ids)
        parts.append(asTexts ? QLatin1Char('"') + QString::number(id) + QLatin1Char('"') : QString::number(id));
    return QLatin1Char('[') + parts.join(u',') + QLatin1Char(']');
}

// The bill ids the reimbursement page archived; a part that does not parse
// counts as 0.
QList<qint64> archivedReimburseBills()
{
    const std::optional<QString> stored = KVManager::instance().read<QString>(QStringLiteral("kv_archived_reimburse"));
    if (!stored)
        return {};
    // The set drops repeats and sorts the ids, so "12,5,12" gives 5 and 12.
    std::set<qint64> ids;
    for (const QString &part : stored->split(QLatin1Char(',')))
        ids.insert(part.toLongLong());
    return QList<qint64>(ids.cbegin(), ids.cend());
}

// A group counts as archived when its del is 1. Groups without a cmgid are passed over, as no bill
// could be matched to them.
QList<qint64> archivedReimburseGroups()
{
    QList<qint64> ids;
    for (const CommonGroupBean &group : CommonGroupManager::instance().reimburseGroups()) {
        if (group.del == 1 && group.cmgid)
            ids.append(*group.cmgid);
    }
    return ids;
}

// The unreimbursed column when every reimbursable ungrouped expense counts
// with its refunds deducted, then the reimbursed column. The reimbursed
// incomes whose expense was archived are left out through the bound list.
const char kBaoxiaoAllSelect[] = R"(
        TOTAL(
          CASE WHEN canReimbursement=1 AND income=2 AND reimburseGroup IS NULL
            THEN MAX(0, amount-IFNULL(refundAmount,0))
            ELSE 0
          END
        ) as nobaoxiao,
        TOTAL(CASE WHEN tid=507 AND A.extend2 not in (SELECT value FROM json_each(?)) THEN A.amount ELSE 0 END) as baoxiao)";

// The unreimbursed column when an expense counts while nothing reimbursed it
// (a combined head with its parts), then the reimbursed column.
const char kBaoxiaoOpenSelect[] = R"(
        TOTAL(
          CASE
            WHEN canReimbursement=1 AND IFNULL(extend2, '')='' AND reimburseGroup IS NULL
              THEN
                CASE WHEN combine IS NULL THEN amount
                     WHEN combine like '%,%' THEN amount + (SELECT TOTAL(B.amount) FROM bill_record AS B WHERE B.combine=A.rid AND )" PIMO_COUNTABLE_BILL_SQL("B") R"()
                     ELSE 0 END
            WHEN canReimbursement=1 AND IFNULL(extend2, '')='' AND reimburseGroup IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM bill_record AS B WHERE B.reimburseGroup=A.reimburseGroup AND B.tid=507)
              THEN
                CASE WHEN combine IS NULL THEN amount
                     WHEN combine like '%,%' THEN amount + (SELECT TOTAL(B.amount) FROM bill_record AS B WHERE B.combine=A.rid AND )" PIMO_COUNTABLE_BILL_SQL("B") R"()
                     ELSE 0 END
            ELSE 0
          END
        ) as nobaoxiao,
        TOTAL(CASE WHEN tid=507 AND A.extend2 not in (SELECT value FROM json_each(?)) THEN A.amount ELSE 0 END) as baoxiao)";

// The archived bills and groups left out of both reimbursement totals.
QList<SqlFragment> archivedExclusions(const QList<qint64> &bills, const QList<qint64> &groups)
{
    // An empty list adds no condition at all. The group condition needs its null test because NULL
    // NOT IN a filled list yields NULL in SQL, which would drop every ungrouped bill from the
    // result. Each fragment carries its own bound list, so the two stay independent.
    QList<SqlFragment> conditions;
    if (!bills.isEmpty())
        conditions.append(SqlFragment("rid not in (SELECT value FROM json_each(?))", {jsonIds(bills)}));
    if (!groups.isEmpty())
        conditions.append(
            SqlFragment("(A.reimburseGroup is null or A.reimburseGroup not in (SELECT value FROM json_each(?)))",
                        {jsonIds(groups)}));
    return conditions;
}

// Puts the unreimbursed sum first and the reimbursed sum second. The grouped part adds to the
// first only, and without a row both are zero.
QList<double> baoxiaoOfRow(const std::optional<SqlRow> &row, double grouped = 0)
{
    if (!row)
        return {0.0, 0.0};
    return {row->optReal(QStringLiteral("nobaoxiao")).value_or(0.0) + grouped,
            row->optReal(QStringLiteral("baoxiao")).value_or(0.0)};
}

} // namespace

// Returns the unreimbursed and then the reimbursed total. With flag unset, an expense leaves the
// first total once something reimbursed it, and one query does the work. With flag set, refunds
// are deducted instead, and grouped expenses come from a second query whose sum is added to the
// first total.
QList<double> CashManager::queryBaoxiao(const std::optional<QList<qint64>> &cids, bool flag) const
{
    const bool localMultiAssets = isLocalMultiAssets();
    // From here on a missing list and an empty one both become an empty filter. An empty account
    // list therefore has to be answered before that, or it could no longer be told from a call
    // that names no accounts.
    if (localMultiAssets && cids && cids->isEmpty())
        return {0.0, 0.0};
    // Both archive lists are read once, so the two queries of the flagged case leave out the same
    // bills and groups.
    const QList<qint64> archivedBills = archivedReimburseBills();
    const QList<qint64> archivedGroups = archivedReimburseGroups();
    // An empty list leaves every reimbursement income in.
    const QString archivedParents = jsonIds(archivedBills, true);
    const BillController &bills = BillController::instance();

    BillWhereFilter filter;
    filter.extCondition = archivedExclusions(archivedBills, archivedGroups);
    // Only reimbursable expenses and reimbursement incomes add to either
    // column; saying so lets their indexes find the few such bills.
    filter.extCondition.append(SqlFragment("(A.canReimbursement=1 OR A.tid=507)"));
    // This branch applies the given accounts in either asset mode; the flagged one below applies
    // them only with local multi-assets.
    if (!flag) {
        filter.cids = cids.value_or(QList<qint64>());
        return baoxiaoOfRow(bills.queryAmountsNow(filter, SqlFragment(kBaoxiaoOpenSelect, {archivedParents})));
    }

    const QList<qint64> accounts = localMultiAssets ? cids.value_or(QList<qint64>()) : QList<qint64>();
    filter.cids = accounts;
    // Only ungrouped expenses enter the unreimbursed column here, so nothing is counted twice when
    // the grouped part is added. The floor at zero applies per bill: 100 with 30 refunded adds 70,
    // while 100 with 120 refunded adds 0.
    const std::optional<SqlRow> row = bills.queryAmountsNow(filter, SqlFragment(kBaoxiaoAllSelect, {archivedParents}));

    // Each reimbursement group counts with the net total of its expenses,
    // when that is positive.
    BillWhereFilter grouped;
    grouped.income = 2;
    grouped.cids = accounts;
    grouped.extCondition.append(SqlFragment("reimburseGroup is not null"));
    if (!archivedBills.isEmpty())
        grouped.extCondition.append(
            SqlFragment("rid not in (SELECT value FROM json_each(?))", {jsonIds(archivedBills)}));
    if (!archivedGroups.isEmpty())
        grouped.extCondition.append(
            SqlFragment("reimburseGroup not in (SELECT value FROM json_each(?))", {jsonIds(archivedGroups)}));
    grouped.countable = true;
    const SqlCondition groupCondition = BillController::generateWhereSql(grouped);
    // The inner query nets each group as a whole, and the outer one drops groups that are not
    // positive. In one group, 100 with 20 refunded and 50 with 70 refunded give 80 - 20 = 60.
    // Groups netting 60 and -15 then total 60, not 45. The floor thus applies per group, unlike
    // the per-bill floor of the ungrouped part.
    const std::optional<SqlRow> groups = billQueries().queryRow(
        QStringLiteral("SELECT TOTAL(c) AS nobaoxiao FROM (SELECT TOTAL(amount - "
                       "IFNULL(refundAmount, 0)) AS c FROM bill_record ")
            + groupCondition.whereClause() + QStringLiteral(" GROUP BY reimburseGroup) t WHERE c > 0"),
        groupCondition.args);
    const double groupedPart = groups ? groups->optReal(QStringLiteral("nobaoxiao")).value_or(0.0) : 0.0;
    return baoxiaoOfRow(row, groupedPart);
}

namespace {

// Outstanding lent and borrowed money of counted, undeleted loans; loan bills
// linked to no loan count as well (the join leaves L's columns NULL). Only
// the four types count, which lets the type index find their bills.
QString loanAmountSql(const std::optional<QList<qint64>> &lids)
{
    // A missing or empty list sets no restriction and so covers all loans. Naming ids also shuts
    // out bills linked to no loan, since their L.lid is NULL and matches nothing.
    QString lidCondition;
    if (lids && !lids->isEmpty()) {
        lidCondition = QStringLiteral("L.lid IN (") + JsonKinds::idListText(*lids) + QStringLiteral(") and ");
    }
    // Repayments carry the opposite sign to principal: lending 1000 (502) and collecting 300 (508)
    // leaves loanOut at 700. The ids are written into the text itself, so both callers run it with
    // no arguments.
    return QStringLiteral(R"(SELECT
  TOTAL(
    case
      when A.income=4 and A.tid=502 then A.amount
      when A.income=4 and A.tid=508 then -A.amount
      else 0
    end
  ) AS loanOut,
  TOTAL(
    case
      when A.income=4 and A.tid=501 then A.amount
      when A.income=4 and A.tid=509 then -A.amount
      else 0
    end
  ) AS loanIn
FROM bill_record as A left join loan as L on L.lid = A.extend3
WHERE A.tid IN (501, 502, 508, 509) and )")
        + lidCondition + QStringLiteral("L.del is null and (L.reckon=1 or L.reckon is null)");
}

// Borrowed money comes first and lent money second, the reverse of the SELECT's column order.
// Callers rely on these positions.
QList<double> loanAmountOfRow(const SqlRow &row)
{
    return {row.optReal(QStringLiteral("loanIn")).value_or(0.0), row.optReal(QStringLiteral("loanOut")).value_or(0.0)};
}

} // namespace

// The query text is built once, for the loans named at the time of the call. The lambda outlives
// this call, so it copies the text; the adapter is held by pointer and must live as long as the
// watched query.
std::unique_ptr<WatchedQuery<QList<double>>> CashManager::loanAmount(const std::optional<QList<qint64>> &lids) const
{
    AppDatabase &database = dbInstance();
    const QueryAdapter *queries = &database.dao<BillDao>().queryAdapter();
    const QString sql = loanAmountSql(lids);
    return std::make_unique<WatchedQuery<QList<double>>>(
        &database.changeListener(), QStringLiteral("bill_record"), [queries, sql]() -> QList<double> {
            const std::optional<SqlRow> row = queries->queryRow(sql, {});
            return row ? loanAmountOfRow(*row) : QList<double>();
        });
}

// Runs the same SQL as loanAmount once, without watching. If no row comes back the list is empty
// rather than two zeros, so check its size before indexing.
QList<double> CashManager::loanAmountNow(const std::optional<QList<qint64>> &lids) const
{
    const std::optional<SqlRow> row = dbInstance().dao<BillDao>().queryAdapter().queryRow(loanAmountSql(lids), {});
    return row ? loanAmountOfRow(*row) : QList<double>();
}

LoanStatistics CashManager::queryLoanStatistics(const LoanBean &loan) const
{
    if (!loan.lid)
        return {};
    const qint64 lid = *loan.lid;
    // Starts as the currency of the loan's account and may stay unset, when the loan has no
    // account or the account has no currency. It has to change together with the money expression
    // below, or the sums would be labelled with the wrong code.
    std::optional<QString> currency;
    if (loan.cid)
        currency = cashOf(*loan.cid).currency;
    QString money = QStringLiteral("IFNULL(payAmount, amount)");
    if (coreSettings().currencyEnable()) {
        const QString base = baseCurrency();
        if (!currency)
            currency = base;
        // A failed count is only logged; the sums then go ahead with payAmount and the currency
        // chosen so far.
        try {
            // A bill's code is payCode, then currencyCode, then the base currency. With base EUR,
            // one USD bill and one without any code count as 2, so the sums switch to amount and
            // EUR. If all bills are USD the count is 1 and payAmount stays in use.
            const std::optional<SqlRow> counted = billQueries().queryRow(
                QStringLiteral("SELECT COUNT(DISTINCT COALESCE(payCode, currencyCode, ?1)) AS cnt FROM bill_record "
                               "WHERE extend3 = ?2 AND tid IN (501, 502, 508, 509, 504, 503)"),
                {base, QString::number(lid)});
            // Bills in several currencies only add up in base amounts.
            if (counted && counted->optInteger(QStringLiteral("cnt")).value_or(0) >= 2) {
                money = QStringLiteral("IFNULL(amount, 0)");
                currency = base;
            }
        } catch (const std::exception &error) {
            logError(QStringLiteral("queryLoanStatistics"), error);
        }
    }
    // %1 takes the SQL expression chosen above, while ?1 is the bound loan id. The CASEs have no
    // ELSE, so other bills yield NULL, which TOTAL skips. This query runs outside the try, so an
    // exception from it reaches the caller.
    const std::optional<SqlRow> row = billQueries().queryRow(QStringLiteral(R"(SELECT
TOTAL(
  CASE
    WHEN tid IN (501,502) THEN %1
  END
) AS total,
TOTAL(
  CASE
    WHEN tid IN (508,509) THEN %1
  END
) AS paid,
TOTAL(
  CASE
    WHEN tid IN (504,503) THEN %1
  END
) AS interest
FROM bill_record where extend3 = ?1;)")
                                                                 .arg(money),
                                                             {QString::number(lid)});
    if (!row)
        return {};
    LoanStatistics statistics;
    statistics.total = row->optReal(QStringLiteral("total")).value_or(0.0);
    statistics.paid = row->optReal(QStringLiteral("paid")).value_or(0.0);
    statistics.interest = row->optReal(QStringLiteral("interest")).value_or(0.0);
    statistics.currency = currency;
    return statistics;
}

// Goes through the batch query, so both give the same figures. An id with no entry in the result,
// including zero and negative ids, comes back with all sums at 0.
ContactStatistics CashManager::queryContactStatistics(qint64 contactId) const
{
    return queryContactStatisticsOf({contactId}).value(contactId);
}

// Contacts without matching bills may have no entry in the result; read it with value(), which
// then gives zeros.
QHash<qint64, ContactStatistics> CashManager::queryContactStatisticsOf(const QList<qint64> &contactIds) const
{
    QHash<qint64, ContactStatistics> statistics;
    // Ids that are not positive and repeats are dropped, keeping the first order: 5, 0, 5, -1, 8
    // becomes 5, 8.
    QList<qint64> ids;
    for (const qint64 id : contactIds) {
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    }
    if (ids.isEmpty())
        return statistics;
    // A failure is logged and whatever was gathered until then is returned, so loan sums may be
    // present while income and payout are still 0.
    try {
        // A loan names its contact by the id as text; only the loan bills
        // count, so the loan bills' own index is read, not every bill.
        QStringList marks;
        SqlArgs names;
        for (const qint64 id : std::as_const(ids)) {
            // The mark is numbered before its name is appended, so it matches the one-based bind
            // position: ids 5 and 8 give "?1, ?2" bound to "5" and "8".
            marks.append(QStringLiteral("?%1").arg(names.size() + 1));
            names.append(QString::number(id));
        }
        // The inner join leaves out bills linked to no loan. In contrast to loanAmountSql, a
        // loan's del and reckon are not looked at here.
        const QList<SqlRow> loans = billQueries().queryRows(QStringLiteral(R"(SELECT L.name AS contact,
TOTAL(
  CASE
    WHEN B.tid = 501 THEN B.amount
    WHEN B.tid = 509 THEN -B.amount
  END
) AS loanIn,
TOTAL(
  CASE
    WHEN B.tid = 502 THEN B.amount
    WHEN B.tid = 508 THEN -B.amount
  END
) AS loanOut
FROM bill_record AS B INNER JOIN loan AS L ON B.extend3 = L.lid
WHERE B.tid IN (501, 502, 508, 509) AND L.name IN (%1) GROUP BY L.name;)")
                                                                .arg(marks.join(QStringLiteral(", "))),
                                                            names);
        for (const SqlRow &row : loans) {
            // A failed parse would return 0; the check keeps such a row from creating an entry for
            // contact 0.
            bool number = false;
            const qint64 id = row.text(QStringLiteral("contact")).toLongLong(&number);
            if (!number)
                continue;
            ContactStatistics &own = statistics[id];
            own.loanIn = row.optReal(QStringLiteral("loanIn")).value_or(0.0);
            own.loanOut = row.optReal(QStringLiteral("loanOut")).value_or(0.0);
        }
        // Income and payout come from a separate query and are merged by contact id into the
        // entries made above, or into new ones for contacts that have no loan bills.
        IncomeQuery incomes;
        incomes.where.contactIds = ids;
        for (const KeyedIncome &totals : BillController::instance().queryIncomePer(incomes, IncomeKey::contact)) {
            ContactStatistics &own = statistics[totals.key];
            own.income = totals.totals.income;
            own.payout = totals.totals.payout;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("queryContactStatistics"), error);
    }
    return statistics;
}

QList<LoanBean> CashManager::getLoansByContact(qint64 contactId) const
{
    return dbInstance().dao<LoanDao>().findLoansWithContact(contactId);
}

// Sums what moved on the account since its last statement, money in as positive and money out as
// negative. Spending 200 and transferring 50 in gives -150. An unknown account or one without a
// statement date gives 0.
double CashManager::getCurrentRepayAmount(qint64 cid) const
{
    const std::optional<CashBean> cash = cashOfOrNull(cid);
    if (!cash)
        return 0.0;
    const std::optional<QDate> statement = CashDates::lastOutDate(*cash);
    if (!statement)
        return 0.0;
    // For a statement dated 10 May the range begins on 11 May at 00:00 when outDay is above 100,
    // otherwise on 10 May at 00:00. No end is set. Bills with payState 2 are placed by
    // bnplPaidTime when they have one, so they fall into the cycle in which they were paid.
    BillWhereFilter where;
    // A statement day above 100 closes its cycle at the end of that day.
    where.begin = cash->outDay.value_or(0) > 100 ? statement->addDays(1).startOfDay() : statement->startOfDay();
    where.cids = {cid};
    where.timeSql
        = SqlFragment("CASE WHEN payState = 2 AND bnplPaidTime IS NOT NULL THEN bnplPaidTime ELSE billTime END");
    where.extCondition = {SqlFragment("tid != 498")};
    where.countable = true;
    const SqlCondition condition = BillController::generateWhereSql(where);
    // A transfer subtracts on the paying side and adds on the receiving side, where currencyAmount
    // is read instead of payAmount. A transfer from the account to itself matches neither branch
    // and adds 0. The account id is filled in before the condition is appended, so a percent sign
    // in the condition is left alone.
    const std::optional<SqlRow> row = billQueries().queryRow(QStringLiteral(R"(SELECT
  TOTAL(
      CASE
        WHEN income = 4 AND tid IN (501, 508) THEN IFNULL(payAmount, amount)
        WHEN income = 4 AND tid IN (502, 509) THEN -IFNULL(payAmount, amount)
        WHEN income = 1 THEN IFNULL(payAmount, amount)
        WHEN income = 2 THEN -IFNULL(payAmount, amount)
        WHEN income = 3 and cid=%1 and (toCid IS NULL OR toCid!=%1) then -IFNULL(payAmount, amount)
        when income = 3 and (cid IS NULL OR cid!=%1) and toCid=%1 then IFNULL(currencyAmount, amount)
        ELSE 0
      END
    ) AS total
FROM bill_record )")
                                                                     .arg(cid)
                                                                 + condition.whereClause(),
                                                             condition.args);
    return row ? row->optReal(QStringLiteral("total")).value_or(0.0) : 0.0;
}

// Counts stored bills without the countable filter used for the totals. Each row counts once even
// if several of the tests match it, and pay-later bills with payState 1 count for the account in
// bnplPreCid.
qint64 CashManager::billCount(std::optional<qint64> cid) const
{
    if (!cid)
        return 0;
    const std::optional<SqlRow> row = billQueries().queryRow(
        QStringLiteral("SELECT COUNT(*) as count FROM bill_record WHERE cid=%1 or toCid=%1 or (payState=1 and "
                       "bnplPreCid=%1)")
            .arg(*cid));
    return row ? row->optInteger(QStringLiteral("count")).value_or(0) : 0;
}

// Adds to the bnplAmount already in books without resetting it, so a second run over the same map
// would double the figures.
void CashManager::loadBnplPendingStats(QMap<qint64, CashStatistics> &books,
                                       const std::map<qint64, CashBillTotals::PendingBill> &pending) const
{
    // The pending bills as the pass read them, in rid order: the same sums
    // whether they were read all at once or some of them since.
    for (const auto &[rid, bill] : pending) {
        // Zero, negative and tiny amounts below 1e-10 add nothing.
        const double amount = bill.amount;
        if (amount <= 0 || amount < 1e-10)
            continue;
        // Bills whose payer account is not counted are skipped. If the payer cannot be found, the
        // bill still counts, under its own book.
        const std::optional<CashBean> payer = cashOfOrNull(bill.bnplPreCid);
        if (payer && !payer->reckon)
            continue;
        // The payer's book wins over the bill's: a payer in book 2 puts a bill of book 5 into book
        // 2. A missing book id becomes 0.
        const qint64 key = payer ? payer->bid.value_or(0) : bill.bid.value_or(0);
        // A book with no entry in the map falls back to book 0, which is created if needed, so the
        // amount is kept rather than lost and no entry for the unknown book appears.
        const auto entry = books.find(key);
        (entry != books.end() ? *entry : books[0]).bnplAmount += amount;
    }
}
