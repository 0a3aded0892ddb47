// The live totals, bill lists and breakdowns of the bill engine. Every query
// here names the bill row A; a member's split row is BMR.

#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_controller.h"

#include "core/db/app_database.h"
#include "core/db/bill_member_sums.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace {

// ---- the amounts of one bill row ----

// Spent or earned, net of refunds.
const QString kNetAmount = QStringLiteral("MAX(0, A.amount-IFNULL(A.refundAmount, 0))");
// What refunds brought back beyond the expense itself.
const QString kSurplusRefund = QStringLiteral("MAX(0, IFNULL(A.refundAmount, 0)-A.amount)");
const QString kHasRefunds = QStringLiteral("(A.extend2 IS NOT NULL AND A.extend2 <> '')");
// Sub-bills of a combined payment hold their head's single id and count
// through it.
const QString kHeadCount = QStringLiteral("TOTAL(CASE WHEN A.combine IS NULL OR A.combine LIKE '%,%' THEN 1 ELSE 0 "
                                          "END) AS count");
// Refund and reimbursement bills are netted on their origin and never count
// as income of their own.
const QString kOwnIncome = QStringLiteral("(A.income=1 AND A.tid NOT IN (506, 507))");

// ---- a member's share of one bill ----

// The part of A's refunds that belongs to the member of BMR: that member's
// rows of the refund bills naming A. The id is compared as text, as the
// refund stores it, so that the refund bills are found through their index.
// CROSS JOIN keeps the refund bills as the outer loop: left to choose, the
// planner walks every row of the member (its index) for each refunded bill.
const QString kMemberRefund = QStringLiteral(
    "(SELECT TOTAL(R.amount) FROM bill_record AS B CROSS JOIN bill_member_rel AS R ON R.billId = B.rid "
    "WHERE B.extend2 = CAST(A.rid AS TEXT) AND B.income=1 AND R.memberId = BMR.memberId)");

// Money comparisons treat a difference below 1e-10 as none.
QString refundExceedsShare()
{
    return kMemberRefund + QStringLiteral(" - BMR.amount > 1e-10");
}

QString shareExceedsRefund()
{
    return QStringLiteral("BMR.amount - ") + kMemberRefund + QStringLiteral(" > 1e-10");
}

QString refundEqualsShare()
{
    return QStringLiteral("ABS(") + kMemberRefund + QStringLiteral(" - BMR.amount) <= 1e-10");
}

QString memberIncome()
{
    return QStringLiteral("TOTAL(CASE WHEN A.income=2 AND %1 THEN MAX(0, %2 - BMR.amount) WHEN A.income=2 THEN 0 "
                          "WHEN %3 THEN BMR.amount ELSE 0 END)")
        .arg(kHasRefunds, kMemberRefund, kOwnIncome);
}

QString memberExpenseAmount()
{
    return QStringLiteral("TOTAL(CASE WHEN %1 THEN MAX(0, BMR.amount - %2) ELSE BMR.amount END)")
        .arg(kHasRefunds, kMemberRefund);
}

QString memberPayout()
{
    return QStringLiteral("TOTAL(CASE WHEN A.income=2 AND %1 THEN MAX(0, BMR.amount - %2) WHEN A.income=2 THEN "
                          "BMR.amount ELSE 0 END)")
        .arg(kHasRefunds, kMemberRefund);
}

// A bill counts for the member unless their whole share came back.
QString memberCountSettled()
{
    return QStringLiteral("TOTAL(CASE WHEN A.income=2 AND %1 AND %2 THEN 0 WHEN A.income=2 THEN 1 WHEN %3 THEN 1 "
                          "ELSE 0 END)")
        .arg(kHasRefunds, refundEqualsShare(), kOwnIncome);
}

// An expense counts as the member's income only when refunds gave them
// back more than their share.
QString memberCountIncome()
{
    return QStringLiteral("TOTAL(CASE WHEN A.income=2 AND %1 AND %2 THEN 1 WHEN A.income=2 THEN 0 WHEN %3 THEN 1 "
                          "ELSE 0 END)")
        .arg(kHasRefunds, refundExceedsShare(), kOwnIncome);
}

QString memberExpenseCount()
{
    return QStringLiteral("TOTAL(CASE WHEN %1 THEN (CASE WHEN %2 THEN 1 ELSE 0 END) ELSE 1 END)")
        .arg(kHasRefunds, shareExceedsRefund());
}

// ---- helpers ----

template<class Mapper> auto watchList(const QString &sql, const SqlArgs &args, Mapper mapper)
{
    return dbInstance().dao<BillDao>().queryAdapter().queryListStream(sql, args, QStringLiteral("bill_record"), mapper);
}

// The filter values every breakdown passes on; bills kept out of
// statistics never count.
BillWhereFilter analyseFilter(const BillWhereFilter &from, bool withMembers)
{
    BillWhereFilter where;
    where.excludeBudget = from.excludeBudget;
    where.noStatistics = false;
    where.bids = from.bids;
    where.cids = from.cids;
    where.begin = from.begin;
    where.end = from.end;
    where.tids = from.tids;
    if (withMembers)
        where.memberIds = from.memberIds;
    where.payerMids = from.payerMids;
    where.contactIds = from.contactIds;
    where.tagIds = from.tagIds;
    where.merchantIds = from.merchantIds;
    where.includeSubType = from.includeSubType;
    where.prefix = BillAlias::a;
    where.countable = true;
    return where;
}

// "SELECT select FROM from own AND filter GROUP BY sqlId ORDER BY amount
// DESC", where `own` is the breakdown's own condition ("WHERE ..."), or
// " WHERE filter" without one.
std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> watchAnalyse(const QString &select, const QString &from,
                                                                  const QString &own, const SqlCondition &filter)
{
    QString sql = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from;
    if (own.isEmpty())
        sql += filter.whereClause();
    else
        sql += QLatin1Char(' ') + own + QStringLiteral(" AND ") + filter.text + QLatin1Char(' ');
    sql += QStringLiteral(" GROUP BY sqlId ORDER BY amount DESC");
    return watchList(sql, filter.args, &SQLAnalyseBean::fromRow);
}

// A breakdown by `group` (the group id and, where there is one, its name)
// of the net amounts and the head count.
std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>> watchNetAnalyse(const QString &group, const QString &from,
                                                                     const QString &own, const SqlCondition &filter)
{
    return watchAnalyse(group + QStringLiteral(", ") + BillSql::netAmountTotal.text() + QStringLiteral(" AS amount, ")
                            + kHeadCount,
                        from, own, filter);
}

// ---- a member's kept month figures ----

// The longest period whose bills a member's totals read through their time
// rather than through the member's links.
constexpr qint64 kShortPeriodMs = 62LL * 86'400'000;

// The local month (year × 100 + month) `at` starts, when it is the first
// instant of one; none otherwise.
std::optional<qint64> monthStartingAt(const QDateTime &at)
{
    if (!at.isValid())
        return std::nullopt;
    const QDateTime local = at.toLocalTime();
    if (local.date().day() != 1 || local.time() != QTime(0, 0))
        return std::nullopt;
    return qint64(local.date().year()) * 100 + local.date().month();
}

// The condition on the kept member rows as A (by month, or by type when
// `byType`) that keeps those of `memberId` the analysis filter `where`
// counts, when the rows can answer it: only books, the budget mark, and
// whole local months for the month rows or types for the type rows.
std::optional<QString> memberSumsCondition(const BillWhereFilter &where, qint64 memberId, bool byType)
{
    if (byType ? (where.begin || where.end) : !where.tids.isEmpty())
        return std::nullopt;
    if (!where.cids.isEmpty() || !where.payerMids.isEmpty() || !where.contactIds.isEmpty() || !where.tagIds.isEmpty()
        || !where.memberIds.isEmpty() || !where.rids.isEmpty() || !where.lids.isEmpty()
        || (where.merchantIds && !where.merchantIds->isEmpty()) || where.merchantId || where.timeSql || where.minAmount
        || where.maxAmount || where.createTimeRange || where.income || !where.extCondition.isEmpty())
        return std::nullopt;
    if (!KeptSchema::present(dbInstance().database(), BillMemberSums::figures()))
        return std::nullopt;
    QStringList terms {QStringLiteral("A.memberId = %1").arg(memberId)};
    if (where.begin) {
        const std::optional<qint64> month = monthStartingAt(*where.begin);
        if (!month)
            return std::nullopt;
        terms.append(QStringLiteral("A.month >= %1").arg(*month));
    }
    if (where.end) {
        const std::optional<qint64> month = monthStartingAt(*where.end);
        if (!month)
            return std::nullopt;
        terms.append(QStringLiteral("A.month < %1").arg(*month));
    }
    if (where.excludeBudget)
        terms.append(*where.excludeBudget ? QStringLiteral("A.budget = 1") : QStringLiteral("A.budget = 0"));
    BillWhereFilter keys;
    keys.bids = where.bids;
    keys.tids = where.tids;
    keys.includeSubType = where.includeSubType;
    keys.prefix = BillAlias::a;
    const SqlCondition condition = BillController::generateWhereSql(keys);
    Q_ASSERT(condition.args.isEmpty());
    if (!condition.isEmpty())
        terms.append(QLatin1Char('(') + condition.text + QLatin1Char(')'));
    return terms.join(QStringLiteral(" AND "));
}

// The member's bills the kept figures leave out, with their link BMR and
// the bill A, read from the short list of them rather than from every bill
// of the member.
QString memberOutsideFrom()
{
    return QStringLiteral("%1 AS O CROSS JOIN bill_member_rel AS BMR ON BMR.billId = O.billId AND BMR.memberId = "
                          "O.memberId CROSS JOIN bill_record AS A ON A.rid = O.billId")
        .arg(QLatin1String(BillMemberSums::kOutsideTable));
}

// The period key of a kept month row, as localDateSql names the period.
QString keptPeriodSql(GroupUnit unit)
{
    return unit == GroupUnit::year ? QStringLiteral("printf('%04d', A.month / 100)")
                                   : QStringLiteral("printf('%04d-%02d', A.month / 100, A.month % 100)");
}

// A kept row's own income: refunds and reimbursements are not.
const QString kKeptOwnIncome = QStringLiteral("(A.income = 1 AND A.own = 1)");
const QString kKeptTypeOwnIncome = QStringLiteral("(A.income = 1 AND A.tid NOT IN (506, 507))");

// ---- the period of each bill ----

// Far beyond any offset of a local time from UTC (they stay within a day).
constexpr qint64 kLocalOffsetMarginMs = 2 * 86'400'000;
// A longer range is grouped through the local conversion alone.
constexpr int kMostPeriodBranches = 48;

QDate periodStart(const QDate &day, GroupUnit unit)
{
    return unit == GroupUnit::year ? QDate(day.year(), 1, 1) : QDate(day.year(), day.month(), 1);
}

QDate nextPeriodStart(const QDate &start, GroupUnit unit)
{
    return unit == GroupUnit::year ? start.addYears(1) : start.addMonths(1);
}

} // namespace

// A bill more than two days away from the edges of a period in UTC lies in
// that period in every local time, so it takes the period's name from a
// range test; the bills near an edge, and any range too long or unbounded,
// take the local conversion as before. The groups, the bills in them and
// their order are the same.
QString periodKeySql(const QString &column, GroupUnit unit, int shiftDays, const BillWhereFilter &filter)
{
    const QString exact = localDateSql(column, unit, shiftDays);
    // The range must be that of the bill time itself.
    if (unit == GroupUnit::day || filter.timeSql || !filter.begin || !filter.end || !filter.begin->isValid()
        || !filter.end->isValid())
        return exact;
    const qint64 from = filter.begin->toMSecsSinceEpoch();
    const qint64 to = filter.end->toMSecsSinceEpoch();
    // The key is that of the bill's local time less the shift.
    const qint64 shift = qint64(shiftDays) * 86'400'000;
    const auto utcMs = [](const QDate &day) { return QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(); };
    const QString pattern = unit == GroupUnit::year ? QStringLiteral("yyyy") : QStringLiteral("yyyy-MM");
    QStringList branches;
    int periods = 0;
    for (QDate start = periodStart(QDateTime::fromMSecsSinceEpoch(from - shift, Qt::UTC).date(), unit);
         start.isValid() && utcMs(start) + shift < to; start = nextPeriodStart(start, unit)) {
        if (++periods > kMostPeriodBranches)
            return exact;
        // Four-digit years only: the name is then the same text.
        if (start.year() < 1000 || start.year() > 9999)
            continue;
        const qint64 low = std::max(utcMs(start) + shift + kLocalOffsetMarginMs, from);
        const qint64 high = std::min(utcMs(nextPeriodStart(start, unit)) + shift - kLocalOffsetMarginMs, to);
        if (low < high)
            branches.append(QStringLiteral("WHEN %1 >= %2 AND %1 < %3 THEN '%4'")
                                .arg(column)
                                .arg(low)
                                .arg(high)
                                .arg(start.toString(pattern)));
    }
    if (branches.isEmpty())
        return exact;
    return QStringLiteral("(CASE ") + branches.join(QLatin1Char(' ')) + QStringLiteral(" ELSE ") + exact
        + QStringLiteral(" END)");
}

namespace {

KeyedIncome keyedIncomeFromRow(const SqlRow &row)
{
    return {row.optInteger(QStringLiteral("groupKey")).value_or(0), SQLIncomeBean::fromRow(row)};
}

} // namespace

// ---- live totals and lists ----

std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>> BillController::queryIncomeStream(const IncomeQuery &query) const
{
    const SqlCondition statement = incomeStatement(query);
    return watchList(statement.text, statement.args, &SQLIncomeBean::fromRow);
}

QList<SQLIncomeBean> BillController::queryIncome(const IncomeQuery &query) const
{
    const SqlCondition statement = incomeStatement(query);
    return dbInstance().dao<BillDao>().queryAdapter().queryList(statement.text, statement.args,
                                                                &SQLIncomeBean::fromRow);
}

std::unique_ptr<WatchedQuery<QList<KeyedIncome>>> BillController::queryIncomePerStream(const IncomeQuery &query,
                                                                                     IncomeKey key) const
{
    const SqlCondition statement = incomePerStatement(query, key);
    return watchList(statement.text, statement.args, &keyedIncomeFromRow);
}

QList<KeyedIncome> BillController::queryIncomePer(const IncomeQuery &query, IncomeKey key) const
{
    const SqlCondition statement = incomePerStatement(query, key);
    return dbInstance().dao<BillDao>().queryAdapter().queryList(statement.text, statement.args,
                                                                &keyedIncomeFromRow);
}

SqlCondition BillController::incomePerStatement(const IncomeQuery &query, IncomeKey key)
{
    IncomeQuery flat = query;
    flat.groupEnable = false;
    return incomeStatementWithKey(flat, key == IncomeKey::book ? QStringLiteral("A.bid") : QStringLiteral("A.contact"));
}

SqlCondition BillController::incomeKeyedStatement(const IncomeQuery &query, const QString &keyColumn,
                                                  const SqlCondition &part, const QString &indexedBy)
{
    IncomeQuery flat = query;
    flat.groupEnable = false;
    return incomeStatementWithKey(flat, keyColumn, false, part, indexedBy);
}

SqlCondition BillController::incomeStatement(const IncomeQuery &query)
{
    return incomeStatementWithKey(query, {});
}

SqlCondition BillController::leftOutStatement(const IncomeQuery &query)
{
    return incomeStatementWithKey(query, {}, true);
}

SqlCondition BillController::leftOutPartStatement(const IncomeQuery &query, const SqlCondition &part)
{
    return incomeStatementWithKey(query, {}, true, part);
}

namespace {

qint64 leftOutRidFromRow(const SqlRow &row)
{
    return row.integer(QStringLiteral("rid"));
}

} // namespace

std::unique_ptr<WatchedQuery<QList<qint64>>> BillController::queryLeftOutStream(const IncomeQuery &query) const
{
    const SqlCondition statement = leftOutStatement(query);
    return watchList(statement.text, statement.args, &leftOutRidFromRow);
}

std::unique_ptr<WatchedQuery<QList<qint64>>>
BillController::queryAmountsLeftOutStream(const BillWhereFilter &filter) const
{
    BillWhereFilter where = amountsWhere(filter);
    where.countable = false;
    const SqlCondition condition = generateWhereSql(where);
    return watchList(QStringLiteral("SELECT A.rid AS rid FROM bill_record as A ") + condition.whereClause(),
                     condition.args, &leftOutRidFromRow);
}

QList<qint64> BillController::queryLeftOut(const IncomeQuery &query) const
{
    const SqlCondition statement = leftOutStatement(query);
    return dbInstance().dao<BillDao>().queryAdapter().queryList(statement.text, statement.args, &leftOutRidFromRow);
}

SqlCondition BillController::incomeStatementWithKey(const IncomeQuery &query, const QString &keyColumn, bool leftOut,
                                                    const SqlCondition &part, const QString &indexedBy)
{
    const BillWhereFilter &from = query.where;
    BillWhereFilter where;
    if (query.listConditions) {
        // The list's query as it is, pending pay-later bills found by their
        // planned account as the list finds them; the kind leads the
        // condition below and the members choose the form of the sums.
        where = from;
        where.prefix = BillAlias::a;
        where.includeBnplPreCidInCids = true;
        where.income.reset();
        where.memberIds.clear();
    } else {
        // The breakdowns' filter values without members, with the caller's
        // statistics mark and a few of the totals' own.
        where = analyseFilter(from, false);
        where.noStatistics = from.noStatistics;
        where.rbid = from.rbid;
        where.insId = from.insId;
        where.createTimeRange = from.createTimeRange;
        where.minAmount = from.minAmount;
        where.maxAmount = from.maxAmount;
    }
    where.countable = !leftOut;
    if (query.excludeRefund.value_or(true)) {
        where.extCondition.append(SqlFragment("tid != 506"));
        where.extCondition.append(SqlFragment("tid != 507"));
    }
    if (query.excludeShouxufei.value_or(false))
        where.extCondition.append(SqlFragment("tid != 505"));

    SqlCondition condition {
        from.income ? QStringLiteral("income=%1").arg(*from.income) : QStringLiteral("income is not null"), {}};
    appendCondition(condition, generateWhereSql(where), QStringLiteral(" AND "));
    if (query.keyword && !query.keyword->trimmed().isEmpty()) {
        const SqlCondition search = generateSearchWhereSql(*query.keyword);
        appendCondition(condition, SqlCondition {QLatin1Char('(') + search.text + QLatin1Char(')'), search.args},
                        QStringLiteral(" AND "));
    }
    // The part first: SQLite tests the terms in their order, and a part is
    // meant to pass few bills.
    if (!part.isEmpty()) {
        SqlCondition narrowed {QLatin1Char('(') + part.text + QLatin1Char(')'), part.args};
        appendCondition(narrowed, condition, QStringLiteral(" AND "));
        condition = std::move(narrowed);
    }

    const QList<qint64> &memberIds = from.memberIds;
    QList<qint64> others = memberIds;
    others.removeAll(0);
    const bool withoutMembers = others.size() < memberIds.size();
    QString join;
    QString income;
    QString payout;
    QString count;
    if (memberIds.isEmpty() || (withoutMembers && others.isEmpty())) {
        income = QStringLiteral("TOTAL(CASE WHEN A.income=1 THEN %1 WHEN A.income=2 AND %2 THEN %3 ELSE 0 END) as "
                                "income")
                     .arg(kNetAmount, kHasRefunds, kSurplusRefund);
        payout = QStringLiteral("TOTAL(CASE WHEN A.income=2 THEN %1 ELSE 0 END) AS payout").arg(kNetAmount);
        if (memberIds.isEmpty()) {
            count = kHeadCount;
        } else {
            condition.text += QStringLiteral(" AND IFNULL(A.members, '')=''");
            count = QStringLiteral("count(DISTINCT A.rid) AS count");
        }
    } else if (withoutMembers) {
        // Bills without a split count whole; split bills by the shares of
        // the members asked for.
        condition.text
            += QStringLiteral(" and (BMR.memberId is NULL or BMR.memberId in (%1))").arg(JsonKinds::idListText(others));
        join = QStringLiteral("LEFT JOIN bill_member_rel as BMR on BMR.billId = A.rid");
        const auto share = [](int kind) {
            return QStringLiteral("TOTAL(CASE WHEN A.income=%1 AND BMR.billId IS NOT NULL THEN BMR.amount WHEN "
                                  "A.income=%1 THEN %2 ELSE 0 END)")
                .arg(kind)
                .arg(kNetAmount);
        };
        income = share(1) + QStringLiteral(" as income");
        payout = share(2) + QStringLiteral(" as payout");
        count = QStringLiteral("count(DISTINCT A.rid) AS count");
    } else {
        // Over a few weeks (a day's or a month's totals of a member's list)
        // the period's bills are fewer than a busy member's, so they are
        // read through their time and each looked up among the links;
        // longer periods walk the member's links.
        const bool shortPeriod = where.begin && where.end && where.begin->isValid() && where.end->isValid()
            && where.begin->msecsTo(*where.end) <= kShortPeriodMs;
        condition.text += QStringLiteral(" and %1BMR.memberId in (%2)")
                              .arg(shortPeriod ? QStringLiteral("+") : QString(), JsonKinds::idListText(memberIds));
        join = QStringLiteral("INNER JOIN bill_member_rel as BMR on BMR.billId = A.rid");
        income = memberIncome() + QStringLiteral(" AS income");
        payout = memberPayout() + QStringLiteral(" AS payout");
        count = memberCountSettled() + QStringLiteral(" AS count");
    }

    if (leftOut)
        return {QStringLiteral("SELECT DISTINCT A.rid AS rid FROM bill_record as A ") + join + condition.whereClause()
                    + QStringLiteral(" ORDER BY A.rid"),
                condition.args};
    QString select
        = income + QStringLiteral(", ") + payout + QStringLiteral(", TOTAL(A.discount) as discount, ") + count;
    QString tail;
    if (query.groupEnable) {
        // Months that start on a later day: a bill before that day belongs
        // to the month before.
        const int startDay = query.startDay.value_or(1);
        const int shiftDays = query.group == GroupUnit::month && startDay >= 2 ? startDay - 1 : 0;
        select = periodKeySql(QStringLiteral("billTime"), query.group, shiftDays, where) + QStringLiteral(" as date, ")
            + select;
        tail = QStringLiteral(" group by date ORDER BY COALESCE(billTime, 0) DESC");
    } else if (!keyColumn.isEmpty()) {
        select = keyColumn + QStringLiteral(" AS groupKey, ") + select;
        tail = QStringLiteral(" GROUP BY ") + keyColumn;
    }
    const QString table = indexedBy.isEmpty()
        ? QStringLiteral(" FROM bill_record as A ")
        : QStringLiteral(" FROM bill_record as A INDEXED BY %1 ").arg(quotedIdentifier(indexedBy));
    const QString sql = QStringLiteral("SELECT ") + select + table + join + condition.whereClause() + tail;
    return {sql, condition.args};
}

std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>>
BillController::queryMemberIncomeStream(const MemberIncomeQuery &query) const
{
    // The same filter values as the breakdowns take; the member is the query's own.
    const BillWhereFilter where = analyseFilter(query.where, false);
    const SqlCondition filter = generateWhereSql(where);

    const QString totals = memberPayout() + QStringLiteral(" AS payout, ") + memberIncome()
        + QStringLiteral(" AS income, TOTAL(A.discount) as discount, ") + memberCountSettled()
        + QStringLiteral(" as count");
    const std::optional<QString> kept = query.group == GroupUnit::day && query.groupEnable
        ? std::nullopt
        : memberSumsCondition(where, query.memberId, false);
    if (kept) {
        // The plain bills from their months' rows, the others one by one.
        const QString date = query.groupEnable ? QStringLiteral("date, ") : QString();
        QString plain = QStringLiteral("SELECT ");
        QString outside = plain;
        if (query.groupEnable) {
            plain += keptPeriodSql(query.group) + QStringLiteral(" AS date, ");
            outside += periodKeySql(QStringLiteral("A.billTime"), query.group, 0, where) + QStringLiteral(" AS date, ");
        }
        plain += QStringLiteral("TOTAL(CASE WHEN A.income = 2 THEN A.share ELSE 0 END) AS payout, TOTAL(CASE WHEN "
                                "%1 THEN A.share ELSE 0 END) AS income, TOTAL(A.discount) AS discount, TOTAL(CASE "
                                "WHEN A.income = 2 OR %1 THEN A.bills ELSE 0 END) AS count FROM %2 WHERE EXISTS "
                                "(SELECT 1 FROM member WHERE mid = %3) AND %4")
                     .arg(kKeptOwnIncome, BillMemberSums::monthsSourceSql(QStringLiteral("A")))
                     .arg(query.memberId)
                     .arg(*kept);
        outside += totals
            + QStringLiteral(" FROM %1 CROSS JOIN member AS M ON M.mid = BMR.memberId WHERE O.memberId = %2 AND ")
                  .arg(memberOutsideFrom())
                  .arg(query.memberId)
            + filter.text.trimmed();
        if (query.groupEnable) {
            plain += QStringLiteral(" GROUP BY date");
            outside += QStringLiteral(" GROUP BY date");
        }
        QString sql = QStringLiteral("SELECT %1TOTAL(payout) AS payout, TOTAL(income) AS income, TOTAL(discount) AS "
                                     "discount, TOTAL(count) AS count FROM (%2 UNION ALL %3)")
                          .arg(date, plain, outside);
        if (query.groupEnable)
            sql += QStringLiteral(" GROUP BY date ORDER BY date DESC");
        return watchList(sql, filter.args, &SQLIncomeBean::fromRow);
    }

    QString sql = QStringLiteral("SELECT ");
    if (query.groupEnable)
        sql += periodKeySql(QStringLiteral("A.billTime"), query.group, 0, where) + QStringLiteral(" as date, ");
    sql += totals
        + QStringLiteral(" FROM bill_member_rel as BMR INNER JOIN member AS M on BMR.memberId = M.mid "
                         "INNER JOIN bill_record as A on BMR.billId = A.rid WHERE M.mid = %1 AND ")
              .arg(query.memberId)
        + filter.text.trimmed();
    if (query.groupEnable)
        sql += QStringLiteral(" GROUP BY date ORDER BY COALESCE(A.billTime, 0) DESC");
    return watchList(sql, filter.args, &SQLIncomeBean::fromRow);
}

std::unique_ptr<WatchedQuery<QList<BillBean>>> BillController::queryBillsAsStream(const BillsStreamQuery &query) const
{
    const BillWhereFilter &from = query.where;
    BillWhereFilter where;
    where.bids = from.bids;
    where.rids = from.rids;
    where.begin = from.begin;
    where.end = from.end;
    if (query.lid)
        where.lids = {*query.lid};
    where.rbid = from.rbid;
    where.extCondition = from.extCondition;
    if (query.excludeRefund.value_or(false)) {
        where.extCondition.append(SqlFragment("tid != 506"));
        where.extCondition.append(SqlFragment("tid != 507"));
    }
    where.createTimeRange = from.createTimeRange;
    where.contactIds = from.contactIds;
    where.splitFrom = from.splitFrom;
    where.merchantId = from.merchantId;
    where.includeBnplPreCidInCids = true;
    where.prefix = BillAlias::a;
    const SqlCondition condition = generateWhereSql(where);

    QString sql = QStringLiteral("SELECT A.* FROM bill_record as A ") + condition.whereClause()
        + QStringLiteral(" ORDER BY billTime DESC, rid DESC ");
    if (query.limit)
        sql += QStringLiteral("LIMIT %1").arg(*query.limit);
    AppDatabase &database = dbInstance();
    const QueryAdapter *queries = &database.dao<BillDao>().queryAdapter();
    const bool loadAll = query.loadAll;
    return std::make_unique<WatchedQuery<QList<BillBean>>>(
        &database.changeListener(), QStringLiteral("bill_record"), [queries, sql, args = condition.args, loadAll] {
            QList<BillBean> bills = queries->queryList(sql, args, &BillDao::fromRow);
            if (loadAll) {
                for (BillBean &bill : bills)
                    bill.loadAll();
            }
            return bills;
        });
}

std::unique_ptr<WatchedQuery<std::optional<BillBean>>> BillController::billOfAsStream(qint64 rid) const
{
    AppDatabase &database = dbInstance();
    const QueryAdapter *queries = &database.dao<BillDao>().queryAdapter();
    return std::make_unique<WatchedQuery<std::optional<BillBean>>>(
        &database.changeListener(), QStringLiteral("bill_record"), [queries, rid] {
            std::optional<BillBean> bill
                = queries->query(QStringLiteral("SELECT * FROM bill_record WHERE rid = ?1"), {rid}, &BillDao::fromRow);
            if (bill) {
                bill->loadAll();
                bill->loadRelatedBills();
            }
            return bill;
        });
}

// ---- live breakdowns ----

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
BillController::queryTypeAnalyseStream(const BillAnalyseQuery &query) const
{
    BillWhereFilter where = analyseFilter(query.where, true);
    where.merchantId = query.where.merchantId;
    QList<qint64> payers = where.payerMids;
    if (query.payer)
        payers.append(*query.payer);
    where.payerMids.clear();
    for (const qint64 id : payers) {
        if (!where.payerMids.contains(id))
            where.payerMids.append(id);
    }
    const QString group = query.bySubType
        ? QStringLiteral("A.tid AS sqlId")
        : QStringLiteral("(CASE WHEN fatherTid is NULL OR fatherTid=0 THEN A.tid ELSE fatherTid END) AS sqlId");
    return watchNetAnalyse(group, QStringLiteral("bill_record AS A INNER JOIN bill_type ON bill_type.tid = A.tid"),
                           QStringLiteral("WHERE A.income=%1").arg(query.income), generateWhereSql(where));
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
BillController::querySubTypeAnalyseStream(const BillAnalyseQuery &query) const
{
    return watchNetAnalyse(QStringLiteral("A.tid AS sqlId"),
                           QStringLiteral("bill_record AS A INNER JOIN bill_type ON bill_type.tid = A.tid"),
                           QStringLiteral("WHERE (bill_type.fatherTid=%1 or A.tid=%1) and A.income=%2")
                               .arg(query.fatherTid)
                               .arg(query.income),
                           generateWhereSql(analyseFilter(query.where, true)));
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
BillController::queryOneMemberGroupByTypeAsStream(const BillAnalyseQuery &query) const
{
    // Without an open database this raises the state error, as every stream does.
    dbInstance();
    if (query.income != 1 && query.income != 2) {
        // A query made without a change stream is closed from the start: it
        // takes no listener and never runs, so it delivers nothing, as a
        // query of a database being replaced does.
        return std::make_unique<WatchedQuery<QList<SQLAnalyseBean>>>(nullptr, QStringLiteral("bill_record"),
                                                                     [] { return QList<SQLAnalyseBean>(); });
    }
    const bool isIncome = query.income == 1;
    const QString amount = isIncome ? memberIncome() : memberExpenseAmount();
    const QString count = isIncome ? memberCountIncome() : memberExpenseCount();
    const BillWhereFilter where = analyseFilter(query.where, false);
    if (const std::optional<QString> kept = memberSumsCondition(where, query.memberId, true)) {
        // The plain bills from their months' rows, the others one by one.
        const SqlCondition filter = generateWhereSql(where);
        const QString plainAmount = isIncome
            ? QStringLiteral("CASE WHEN %1 THEN A.share ELSE 0 END").arg(kKeptTypeOwnIncome)
            : QStringLiteral("A.share");
        const QString plainCount = isIncome
            ? QStringLiteral("CASE WHEN %1 THEN A.bills ELSE 0 END").arg(kKeptTypeOwnIncome)
            : QStringLiteral("A.bills");
        const QString plain
            = QStringLiteral("SELECT A.tid AS sqlId, T.name AS name, TOTAL(%1) AS amount, TOTAL(%2) AS count FROM %3 "
                             "INNER JOIN bill_type AS T ON T.tid = A.tid WHERE A.income = %4 AND %5 GROUP BY A.tid")
                  .arg(plainAmount, plainCount, BillMemberSums::typesSourceSql(QStringLiteral("A")))
                  .arg(query.income)
                  .arg(*kept);
        const QString outside = QStringLiteral("SELECT A.tid AS sqlId, T.name AS name, %1 AS amount, %2 AS count FROM "
                                               "%3 INNER JOIN bill_type AS T ON T.tid = A.tid WHERE O.memberId = %4 "
                                               "AND A.income = %5 AND %6 GROUP BY A.tid")
                                    .arg(amount, count, memberOutsideFrom())
                                    .arg(query.memberId)
                                    .arg(query.income)
                                    .arg(filter.text.trimmed());
        return watchList(QStringLiteral("SELECT sqlId, name, TOTAL(amount) AS amount, TOTAL(count) AS count FROM (%1 "
                                        "UNION ALL %2) GROUP BY sqlId ORDER BY amount DESC")
                             .arg(plain, outside),
                         filter.args, &SQLAnalyseBean::fromRow);
    }
    return watchAnalyse(
        QStringLiteral("A.tid as sqlId, T.name As name, ") + amount + QStringLiteral(" AS amount, ") + count
            + QStringLiteral(" AS count"),
        QStringLiteral("bill_member_rel AS BMR INNER JOIN bill_record as A on BMR.billId = A.rid "
                       "INNER JOIN bill_type as T on T.tid = A.tid"),
        QStringLiteral("WHERE BMR.memberId = %1 AND A.income = %2").arg(query.memberId).arg(query.income),
        generateWhereSql(analyseFilter(query.where, false)));
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
BillController::queryTagAnalyseStream(const BillAnalyseQuery &query) const
{
    // A bill counts once under each of its tags, parts of combined payments
    // included.
    return watchAnalyse(QStringLiteral("bill_tag_rel.tagId AS sqlId, ") + BillSql::netAmountTotal.text()
                            + QStringLiteral(" AS amount, count(*) AS count, tag.name AS name, tag.color AS color"),
                        QStringLiteral("bill_record AS A INNER JOIN bill_tag_rel ON bill_tag_rel.billId = A.rid "
                                       "INNER JOIN tag ON bill_tag_rel.tagId = tag.tagId"),
                        QStringLiteral("WHERE A.income=%1").arg(query.income),
                        generateWhereSql(analyseFilter(query.where, true)));
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
BillController::queryMemberAnalyseStream(const BillAnalyseQuery &query) const
{
    const bool isExpense = query.income == 2;
    const QString select = isExpense
        ? memberExpenseAmount() + QStringLiteral(" AS amount, ") + memberExpenseCount() + QStringLiteral(" AS count")
        : memberIncome() + QStringLiteral(" AS amount, ") + memberCountIncome() + QStringLiteral(" as count");
    return watchAnalyse(QStringLiteral("M.mid as sqlId, M.name As name, ") + select,
                        QStringLiteral("bill_member_rel AS BMR INNER JOIN member AS M on BMR.memberId = M.mid "
                                       "INNER JOIN bill_record as A on BMR.billId = A.rid"),
                        isExpense ? QStringLiteral("WHERE A.income=2") : QString(),
                        generateWhereSql(analyseFilter(query.where, true)));
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
BillController::queryPayerAnalyseStream(const BillAnalyseQuery &query) const
{
    // The payer column holds the member id as text; the comparison with the
    // integer key reads it as a number.
    return watchNetAnalyse(QStringLiteral("member.mid as sqlId, member.name as name"),
                           QStringLiteral("bill_record AS A INNER JOIN member ON member.mid = A.payer"),
                           QStringLiteral("WHERE A.payer IS NOT NULL and A.income=%1").arg(query.income),
                           generateWhereSql(analyseFilter(query.where, true)));
}

std::unique_ptr<WatchedQuery<QList<SQLAnalyseBean>>>
BillController::queryMerchantAnalyseStream(const BillAnalyseQuery &query) const
{
    return watchNetAnalyse(
        QStringLiteral("common_group.cmgid as sqlId, common_group.name as name"),
        QStringLiteral("bill_record AS A INNER JOIN common_group ON common_group.cmgid = A.merchantId"),
        QStringLiteral("WHERE A.merchantId IS NOT NULL and A.income=%1").arg(query.income),
        generateWhereSql(analyseFilter(query.where, true)));
}
