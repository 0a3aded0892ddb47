// What the reimbursement pages read: the tabs, their months and projects,
// and the months a write touches.
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/optional_text.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/bill_month_sums.h"
#include "core/db/bill_reimburse_sums.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "features/functions/reimburse/reimburse_controller.h"
#include "features/functions/reimburse/reimburse_id_list.h"
#include <QCoro/QCoroTask>
#include <algorithm>
#include <cmath>
#include <set>

#include <algorithm>
#include <cmath>
#include <set>

QList<qint64> ReimburseController::parseArchivedIds(const std::optional<QString> &stored)
{
    QList<qint64> ids;
    for (const qint64 id : JsonKinds::idList(stored))
        ReimburseIdList::appendUnique(ids, id);
    return ids;
}

QString ReimburseController::archivedIdsText(const QList<qint64> &ids)
{
    return JsonKinds::idListText(ids);
}

SqlFragment ReimburseController::tabCondition(int tab, bool keepUnReimbursed)
{
    if (tab == pending) {
        if (!keepUnReimbursed)
            return SqlFragment("canReimbursement=1 AND IFNULL(A.extend2, '') = ''");
        return SqlFragment(
            "(A.canReimbursement=1 AND (A.combine is null or A.combine like '%,%') AND ("
            "(A.amount > IFNULL(A.refundAmount,0) AND ABS(A.amount - IFNULL(A.refundAmount, 0)) >= 0.000001) OR "
            "(A.combine is not null AND EXISTS (SELECT 1 FROM bill_record B WHERE B.combine = CAST(A.rid AS TEXT) AND "
            "B.amount > IFNULL(B.refundAmount,0) AND ABS(B.amount - IFNULL(B.refundAmount, 0)) >= 0.000001))))");
    }
    if (!keepUnReimbursed)
        return SqlFragment("canReimbursement=1 AND IFNULL(A.extend2, '') != ''");
    return SqlFragment(
        "(A.canReimbursement=1 AND (A.combine is null or A.combine like '%,%') AND "
        "(A.amount < IFNULL(A.refundAmount,0) OR ABS(A.amount - IFNULL(A.refundAmount, 0)) < 0.000001) AND "
        "(A.combine is null OR NOT EXISTS (SELECT 1 FROM bill_record B WHERE B.combine = CAST(A.rid AS TEXT) AND "
        "B.amount > IFNULL(B.refundAmount,0) AND ABS(B.amount - IFNULL(B.refundAmount, 0)) >= 0.000001)))");
}

bool ReimburseController::groupOnTab(const ReimburseGroup &group, int tab, bool keepUnReimbursed)
{
    if (group.count < 1)
        return false;
    const bool active = !group.bean.del;
    if (tab == archived)
        return group.bean.del == 1;
    if (!active)
        return false;
    const double balance = group.reimbursed - group.total;
    if (tab == pending) {
        if (NumExtension::isZero(group.reimbursed))
            return true;
        return keepUnReimbursed && balance < 0 && !NumExtension::isZero(balance);
    }
    if (!keepUnReimbursed)
        return group.reimbursed > 0 && !NumExtension::isZero(group.reimbursed);
    return balance > 0 || NumExtension::isZero(balance);
}

std::optional<QList<qint64>> ReimburseController::accountFilter(std::optional<qint64> bookId)
{
    const CashManager &cashes = CashManager::instance();
    if (!cashes.isLocalMultiAssets() || bookId == 0)
        return std::nullopt;
    QList<qint64> cids;
    const bool ownBook = bookId && !BookRecords::ownerCids(BookManager::instance().bookOf(*bookId)).isEmpty();
    for (const CashBean &cash : cashes.cashes()) {
        if (!cash.cid)
            continue;
        if (ownBook ? cash.bid == bookId : !cash.bid)
            cids.append(*cash.cid);
    }
    return cids;
}

ReimburseTabContent ReimburseController::loadTab(int tab, std::optional<qint64> bookId, bool keepUnReimbursed,
                                                 const QList<qint64> &archivedIds)
{
    ReimburseTabContent content;
    const std::optional<QList<qint64>> cids = accountFilter(bookId);
    loadTabGroups(content, tab, bookId, keepUnReimbursed, cids);
    loadTabBills(content, tab, bookId, keepUnReimbursed, archivedIds, cids);
    return content;
}

void ReimburseController::loadTabGroups(ReimburseTabContent &content, int tab, std::optional<qint64> bookId,
                                        bool keepUnReimbursed, const std::optional<QList<qint64>> &cids)
{
    content.groups.clear();
    content.archivedGroup = false;
    for (const ReimburseGroup &group : getGroupStatsList(CommonGroupManager::instance().reimburseGroups())) {
        if (cids) {
            const bool known = group.cid && cids->contains(*group.cid);
            if (bookId ? !known : (group.cid && !known))
                continue;
        }
        if (group.count < 1)
            continue;
        if (groupOnTab(group, tab, keepUnReimbursed))
            content.groups.append(group);
        if (group.bean.del == 1)
            content.archivedGroup = true;
    }
    content.hasArchived = content.archivedGroup || !content.archivedBills.isEmpty();
}

namespace {

// The query of a tab's listed bills before the page's own removals, with
// the ids of `only` it asked for (sorted; none for the whole tab). False
// when it can list nothing.
bool reimburseTabQuery(BillQuery &query, int tab, std::optional<qint64> bookId, bool keepUnReimbursed,
                       const QList<qint64> &archivedIds, const std::optional<QList<qint64>> &cids,
                       const QSet<qint64> *only)
{
    if (bookId && *bookId != 0 && cids)
        query.where.cids = *cids;
    // An empty id list filters nothing, so an empty choice reads nothing.
    QList<qint64> rids;
    if (only) {
        for (const qint64 rid : *only) {
            if (tab != ReimburseController::archived || archivedIds.contains(rid))
                rids.append(rid);
        }
        if (rids.isEmpty())
            return false;
        std::sort(rids.begin(), rids.end());
    }
    if (tab == ReimburseController::archived) {
        if (archivedIds.isEmpty())
            return false;
        query.where.rids = only ? rids : archivedIds;
    } else {
        query.where.extCondition.append(ReimburseController::tabCondition(tab, keepUnReimbursed));
        if (only)
            query.where.rids = rids;
    }
    query.where.extCondition.append(SqlFragment("A.reimburseGroup IS NULL"));
    if (!bookId && cids && !cids->isEmpty())
        query.where.extCondition.append(SqlFragment("(A.cid is null or A.cid in (SELECT value FROM json_each(?)))",
                                                    {ReimburseIdList::json(*cids)}));
    return true;
}

// Reads the bills of `query` as the lists show them: combined parts left
// out, each with its combined parts and money-back bills (not its accounts,
// tags or split, which a row never shows).
QList<BillBean> readReimburseRows(const BillQuery &query)
{
    const BillController &engine = BillController::instance();
    QList<BillBean> bills = engine.queryBills(query);
    bills.removeIf([](const BillBean &bill) { return bill.isSubCombineBill(); });
    const std::optional<QHash<qint64, BillBean>> refunds = engine.refundsOfBills(bills);
    for (BillBean &bill : bills) {
        bill.loadRelateBills(refunds ? &*refunds : nullptr);
        bill.loadCommbines();
    }
    return bills;
}

QDateTime reimburseMonthOf(const BillBean &bill);
void sumReimburseMonth(ReimburseBillMonthStats &month);

// The query of the tab's listed bills of `month` (see reimburseTabQuery).
bool reimburseMonthQuery(BillQuery &query, const QDateTime &month, int tab, std::optional<qint64> bookId,
                         bool keepUnReimbursed, const QList<qint64> &archivedIds,
                         const std::optional<QList<qint64>> &cids)
{
    if (!reimburseTabQuery(query, tab, bookId, keepUnReimbursed, archivedIds, cids, nullptr))
        return false;
    // A bill without a time lists in the month it is read in.
    const QDateTime now = reimburseMonthOf(BillBean {});
    if (month == now)
        query.where.extCondition.append(
            SqlFragment("(A.billTime IS NULL OR (A.billTime >= ? AND A.billTime < ?))",
                        {month.toMSecsSinceEpoch(), month.addMonths(1).toMSecsSinceEpoch()}));
    else
        query.where.extCondition.append(SqlFragment(
            "A.billTime >= ? AND A.billTime < ?", {month.toMSecsSinceEpoch(), month.addMonths(1).toMSecsSinceEpoch()}));
    return true;
}

// Past this many months between the first and the last reimbursable bill
// the months are named by each bill's local time instead of by their bounds.
constexpr qsizetype kReimburseMostMonthBounds = 1200;

// The local months from the first reimbursable bill's to the last's, oldest
// first, each from its first instant to the next month's: the bounds a
// month's rows are read by. None when no reimbursable bill has a time or the
// span is too long to list.
QList<QDateTime> reimburseMonthBounds()
{
    // Each end a lookup of its own: asked together, SQLite reads every entry.
    const QList<SqlRow> span = dbInstance().database().rawQuery(
        QStringLiteral("SELECT (SELECT MIN(billTime) FROM bill_record WHERE canReimbursement = 1) AS first, "
                       "(SELECT MAX(billTime) FROM bill_record WHERE canReimbursement = 1) AS last"));
    const std::optional<qint64> first
        = span.isEmpty() ? std::nullopt : span.first().optInteger(QStringLiteral("first"));
    const std::optional<qint64> last = span.isEmpty() ? std::nullopt : span.first().optInteger(QStringLiteral("last"));
    if (!first || !last)
        return {};
    const QDate firstDay = QDateTime::fromMSecsSinceEpoch(*first).date();
    const QDate lastDay = QDateTime::fromMSecsSinceEpoch(*last).date();
    QList<QDateTime> bounds;
    for (QDate day(firstDay.year(), firstDay.month(), 1); day.isValid(); day = day.addMonths(1)) {
        if (bounds.size() > kReimburseMostMonthBounds)
            return {};
        bounds.append(QDateTime(day, QTime(0, 0)));
        if (day.year() == lastDay.year() && day.month() == lastDay.month()) {
            bounds.append(QDateTime(day.addMonths(1), QTime(0, 0)));
            return bounds;
        }
    }
    return {};
}

// Each local month of `bounds` (oldest first, each from its first instant
// to the next month's) as the range of times it holds.
using ReimburseMonthRange = std::pair<QDateTime, QDateTime>;
QList<ReimburseMonthRange> reimburseRangesOf(const QList<QDateTime> &bounds)
{
    QList<ReimburseMonthRange> ranges;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        ranges.append({bounds.at(i), bounds.at(i + 1)});
    return ranges;
}

// The statement of `condition`'s bills without a combined payment counted
// and summed by local month, with the ids of those with one ("combined"):
// one range of the reimbursable bills' index for each month of `ranges`,
// numbered from 0 ("i"), where naming each bill's month by its local time
// (or by a chain of ranges) cost more than reading the index entry itself.
// With no ranges, each bill's month is its local time's ("m").
QString reimburseMonthFiguresSql(const SqlCondition &condition, const QList<ReimburseMonthRange> &ranges)
{
    static const QString figures = QStringLiteral(
        "COUNT(CASE WHEN A.combine IS NULL THEN 1 END) AS n, TOTAL(CASE WHEN A.combine IS NULL THEN A.amount END) "
        "AS total, TOTAL(CASE WHEN A.combine IS NULL THEN A.refundAmount END) AS back, "
        "group_concat(CASE WHEN A.combine IS NOT NULL THEN A.rid END) AS combined ");
    if (ranges.isEmpty())
        return QStringLiteral("SELECT ") + localDateSql(QStringLiteral("A.billTime"), GroupUnit::month)
            + QStringLiteral(" AS m, ") + figures + QStringLiteral("FROM bill_record AS A ") + condition.whereClause()
            + QStringLiteral(" GROUP BY m");
    QStringList months;
    months.reserve(ranges.size());
    for (qsizetype i = 0; i < ranges.size(); ++i)
        months.append(QStringLiteral("(%1, %2, %3)")
                          .arg(i)
                          .arg(ranges.at(i).first.toMSecsSinceEpoch())
                          .arg(ranges.at(i).second.toMSecsSinceEpoch()));
    // The months drive the join, so that each reads its own range.
    return QStringLiteral("WITH M(i, low, high) AS (VALUES ") + months.join(QLatin1Char(','))
        + QStringLiteral(") SELECT M.i AS i, ") + figures
        + QStringLiteral("FROM M CROSS JOIN bill_record AS A WHERE A.billTime >= M.low AND A.billTime < M.high")
        + (condition.isEmpty() ? QString() : QStringLiteral(" AND (") + condition.text + QLatin1Char(')'))
        + QStringLiteral(" GROUP BY M.i");
}

// The months of a tab as their figures are added up, not read to their
// ends (no bills held).
struct ReimburseMonthTally
{
    QList<ReimburseBillMonthStats> months;
    QHash<QDateTime, qsizetype> at;

    ReimburseBillMonthStats &operator[](const QDateTime &key)
    {
        auto found = at.constFind(key);
        if (found == at.cend()) {
            found = at.insert(key, months.size());
            ReimburseBillMonthStats month;
            month.month = key;
            month.loaded = false;
            months.append(std::move(month));
        }
        return months[*found];
    }

    // A bill read whole (a combined payment, one without a plain time) in
    // its month, weighed as a month of its rows weighs it.
    void addWhole(BillBean &&bill)
    {
        ReimburseBillMonthStats &month = (*this)[reimburseMonthOf(bill)];
        ReimburseBillMonthStats alone;
        alone.bills.append(std::move(bill));
        sumReimburseMonth(alone);
        month.count += 1;
        month.total += alone.total;
        month.reimbursed += alone.reimbursed;
    }

    // The months with bills, newest first.
    QList<ReimburseBillMonthStats> take()
    {
        months.removeIf([](const ReimburseBillMonthStats &month) { return month.count <= 0; });
        std::sort(months.begin(), months.end(),
                  [](const ReimburseBillMonthStats &a, const ReimburseBillMonthStats &b) { return a.month > b.month; });
        return std::move(months);
    }
};

// The months of a pending or reimbursed tab (see loadTabMonths) from the
// kept reimbursement figures: their rows for the plain bills, the few others
// read whole, the archived plain bills taken away one by one.
QList<ReimburseBillMonthStats> loadKeptTabMonths(ReimburseTabContent &content, const BillQuery &query, int tab,
                                                 std::optional<qint64> bookId, bool keepUnReimbursed,
                                                 const QList<qint64> &archivedIds,
                                                 const std::optional<QList<qint64>> &cids, const QSet<QDateTime> *only)
{
    SqlConnection &database = dbInstance().database();
    ReimburseMonthTally months;
    const auto wanted = [only](const QDateTime &month) { return !only || only->contains(month); };
    // The account filter of the tab's query, over the rows' account columns.
    BillQuery accounts;
    if (bookId && *bookId != 0 && cids)
        accounts.where.cids = *cids;
    if (!bookId && cids && !cids->isEmpty())
        accounts.where.extCondition.append(SqlFragment("(A.cid is null or A.cid in (SELECT value FROM json_each(?)))",
                                                       {ReimburseIdList::json(*cids)}));
    SqlCondition condition = BillController::billsCondition(accounts);
    const QString column = keepUnReimbursed ? QStringLiteral("A.covered") : QStringLiteral("A.settled");
    const QString state = QStringLiteral("%1 = %2").arg(column).arg(tab == ReimburseController::pending ? 0 : 1);
    condition.text = condition.isEmpty() ? state : QStringLiteral("(%1) AND %2").arg(condition.text, state);
    if (only) {
        QStringList stored;
        for (const QDateTime &month : *only)
            stored.append(QString::number(month.date().year() * 100 + month.date().month()));
        if (stored.isEmpty())
            return {};
        condition.text += QStringLiteral(" AND A.month IN (%1)").arg(stored.join(QLatin1Char(',')));
    }
    for (const SqlRow &row : database.rawQuery(
             QStringLiteral("SELECT A.month AS month, total(A.bills) AS n, total(A.amount) AS total, total(A.back) AS "
                            "back FROM %1 WHERE %2 GROUP BY A.month")
                 .arg(BillReimburseSums::sourceSql(), condition.text),
             condition.args)) {
        const qint64 stored = row.optInteger(QStringLiteral("month")).value_or(0);
        const int count = int(row.optReal(QStringLiteral("n")).value_or(0));
        const QDate first(int(stored / 100), int(stored % 100), 1);
        if (!first.isValid() || count == 0)
            continue;
        ReimburseBillMonthStats &month = months[QDateTime(first, QTime(0, 0))];
        month.count += count;
        month.total += row.optReal(QStringLiteral("total")).value_or(0);
        month.reimbursed += row.optReal(QStringLiteral("back")).value_or(0);
    }
    const QSet<qint64> archivedSet(archivedIds.cbegin(), archivedIds.cend());
    if (!archivedIds.isEmpty()) {
        // The archived bills the tab would list: found whatever the months
        // asked, counted out of the rows that hold the plain ones.
        BillQuery archivedQuery;
        reimburseTabQuery(archivedQuery, tab, bookId, keepUnReimbursed, archivedIds, cids, &archivedSet);
        QSet<qint64> kept;
        for (const SqlRow &row : database.rawQuery(
                 QStringLiteral("SELECT rid FROM bill_record AS A WHERE A.rid IN (SELECT value FROM json_each(?1)) AND "
                                "NOT ")
                     + BillReimburseSums::outsideSql(QStringLiteral("A")),
                 {ReimburseIdList::json(archivedIds)}))
            kept.insert(row.integer(QStringLiteral("rid")));
        for (const BillBean &bill : readReimburseRows(archivedQuery)) {
            const qint64 rid = bill.rid.value_or(0);
            if (!only)
                content.archivedBills.insert(rid);
            const QDateTime key = reimburseMonthOf(bill);
            if (!kept.contains(rid) || !months.at.contains(key))
                continue;
            ReimburseBillMonthStats &month = months[key];
            month.count -= 1;
            month.total -= bill.amount.value_or(0);
            month.reimbursed -= bill.refundAmount.value_or(0);
        }
        content.hasArchived = content.archivedGroup || !content.archivedBills.isEmpty();
    }
    BillQuery outside = query;
    // Word for word the kept figures' term, so that their index of these
    // bills answers it.
    static const SqlFragment outsideTerm(
        "(A.canReimbursement = 1 AND A.reimburseGroup IS NULL AND (A.combine IS NOT NULL OR A.billTime IS NULL OR "
        "A.billTime NOT BETWEEN 86400000 AND 2145744000000))");
    Q_ASSERT(outsideTerm.text() == BillReimburseSums::outsideSql(QStringLiteral("A")));
    outside.where.extCondition.append(outsideTerm);
    for (BillBean &bill : readReimburseRows(outside)) {
        if (!(bill.rid && archivedSet.contains(*bill.rid)) && wanted(reimburseMonthOf(bill)))
            months.addWhole(std::move(bill));
    }
    return months.take();
}

} // namespace

void ReimburseController::loadTabBills(ReimburseTabContent &content, int tab, std::optional<qint64> bookId,
                                       bool keepUnReimbursed, const QList<qint64> &archivedIds,
                                       const std::optional<QList<qint64>> &cids, const QSet<qint64> *only)
{
    content.bills.clear();
    content.archivedBills.clear();
    content.hasArchived = content.archivedGroup;
    BillQuery query;
    if (!reimburseTabQuery(query, tab, bookId, keepUnReimbursed, archivedIds, cids, only))
        return;
    QList<BillBean> bills = readReimburseRows(query);
    for (const BillBean &bill : bills) {
        if (bill.rid && archivedIds.contains(*bill.rid))
            content.archivedBills.insert(*bill.rid);
    }
    content.hasArchived = content.archivedGroup || !content.archivedBills.isEmpty();
    if (tab != archived)
        bills.removeIf([&](const BillBean &bill) { return bill.rid && archivedIds.contains(*bill.rid); });
    content.bills = std::move(bills);
}

QList<ReimburseBillMonthStats> ReimburseController::loadTabMonths(ReimburseTabContent &content, int tab,
                                                                  std::optional<qint64> bookId, bool keepUnReimbursed,
                                                                  const QList<qint64> &archivedIds,
                                                                  const std::optional<QList<qint64>> &cids,
                                                                  const QSet<QDateTime> *only)
{
    content.bills.clear();
    content.archivedBills.clear();
    content.hasArchived = content.archivedGroup;
    QList<ReimburseBillMonthStats> months;
    BillQuery query;
    if (!reimburseTabQuery(query, tab, bookId, keepUnReimbursed, archivedIds, cids, nullptr))
        return months;
    if (tab != archived && KeptSchema::present(dbInstance().database(), BillReimburseSums::figures()))
        return loadKeptTabMonths(content, query, tab, bookId, keepUnReimbursed, archivedIds, cids, only);
    // Whether an archived bill would be listed: the same query over those
    // bills only.
    if (!only && tab != archived && !archivedIds.isEmpty()) {
        const QSet<qint64> archivedSet(archivedIds.cbegin(), archivedIds.cend());
        BillQuery archivedQuery;
        reimburseTabQuery(archivedQuery, tab, bookId, keepUnReimbursed, archivedIds, cids, &archivedSet);
        for (const BillBean &bill : readReimburseRows(archivedQuery))
            content.archivedBills.insert(bill.rid.value_or(0));
        content.hasArchived = content.archivedGroup || !content.archivedBills.isEmpty();
    }
    // Plain bills (no combined payment, a time of their own) are counted and
    // summed by month in the statement, which names the combined payments it
    // passes; those and the bills without a time are read whole and weighed
    // as a month of their rows weighs them.
    BillQuery timed = query;
    timed.where.extCondition.append(SqlFragment("A.billTime IS NOT NULL"));
    if (tab != archived && !archivedIds.isEmpty())
        timed.where.extCondition.append(
            SqlFragment("A.rid NOT IN (SELECT value FROM json_each(?))", {ReimburseIdList::json(archivedIds)}));
    const SqlCondition condition = BillController::billsCondition(timed);
    QList<ReimburseMonthRange> ranges;
    if (only) {
        for (const QDateTime &month : *only)
            ranges.append({month, month.addMonths(1)});
        std::sort(ranges.begin(), ranges.end());
        if (ranges.isEmpty())
            return months;
    } else {
        ranges = reimburseRangesOf(reimburseMonthBounds());
    }
    const QString text = reimburseMonthFiguresSql(condition, ranges);
    ReimburseMonthTally tally;
    QList<qint64> combined;
    for (const SqlRow &row : dbInstance().database().rawQuery(text, condition.args)) {
        for (const QString &rid :
             row.optText(QStringLiteral("combined")).value_or(QString()).split(u',', Qt::SkipEmptyParts))
            combined.append(rid.toLongLong());
        const int count = int(row.optInteger(QStringLiteral("n")).value_or(0));
        QDateTime key;
        if (!ranges.isEmpty()) {
            const qint64 i = row.optInteger(QStringLiteral("i")).value_or(-1);
            key = i >= 0 && i < ranges.size() ? ranges.at(i).first : QDateTime();
        } else {
            key = QDateTime(
                QDate::fromString(row.optText(QStringLiteral("m")).value_or(QString()) + QStringLiteral("-01"),
                                  QStringLiteral("yyyy-MM-dd")),
                QTime(0, 0));
        }
        if (!key.isValid() || count == 0)
            continue;
        ReimburseBillMonthStats &month = tally[key];
        month.count += count;
        month.total += row.optReal(QStringLiteral("total")).value_or(0);
        month.reimbursed += row.optReal(QStringLiteral("back")).value_or(0);
    }
    QList<BillBean> others;
    if (!combined.isEmpty()) {
        std::sort(combined.begin(), combined.end());
        BillQuery named = query;
        named.where.rids = combined;
        others = readReimburseRows(named);
    }
    // A bill without a time lists in the month it is read in.
    if (!only || only->contains(reimburseMonthOf(BillBean {}))) {
        BillQuery untimed = query;
        untimed.where.extCondition.append(SqlFragment("A.billTime IS NULL"));
        others.append(readReimburseRows(untimed));
    }
    for (BillBean &bill : others) {
        if (!(tab != archived && bill.rid && archivedIds.contains(*bill.rid)))
            tally.addWhole(std::move(bill));
    }
    return tally.take();
}

QList<BillBean> ReimburseController::loadMonthBills(const QDateTime &month, int tab, std::optional<qint64> bookId,
                                                    bool keepUnReimbursed, const QList<qint64> &archivedIds,
                                                    const std::optional<QList<qint64>> &cids)
{
    BillQuery query;
    if (!reimburseMonthQuery(query, month, tab, bookId, keepUnReimbursed, archivedIds, cids))
        return {};
    QList<BillBean> bills = readReimburseRows(query);
    if (tab != archived)
        bills.removeIf([&](const BillBean &bill) { return bill.rid && archivedIds.contains(*bill.rid); });
    return bills;
}

void ReimburseController::fillMonth(ReimburseBillMonthStats &month, QList<BillBean> &&bills)
{
    month.bills = std::move(bills);
    month.loaded = true;
    month.count = int(month.bills.size());
    sumReimburseMonth(month);
}

void ReimburseController::loadMonthPage(ReimburseBillMonthStats &month, std::optional<int> rows, int tab,
                                        std::optional<qint64> bookId, bool keepUnReimbursed,
                                        const QList<qint64> &archivedIds, const std::optional<QList<qint64>> &cids)
{
    if (month.loaded)
        return;
    BillQuery query;
    if (!reimburseMonthQuery(query, month.month, tab, bookId, keepUnReimbursed, archivedIds, cids)) {
        fillMonth(month, {});
        return;
    }
    if (rows) {
        query.offset = 0;
        query.pageSize = std::max(1, *rows);
    }
    const BillController &engine = BillController::instance();
    // The rows after the last one held, in list order (newest first, those
    // without a time last): a range of the index rather than an offset that
    // counts again the rows read before.
    std::optional<std::pair<std::optional<qint64>, qint64>> after;
    if (!month.bills.isEmpty()) {
        const BillBean &last = month.bills.constLast();
        after = {last.billTime ? std::optional<qint64>(last.billTime->toMSecsSinceEpoch()) : std::nullopt,
                 last.rid.value_or(0)};
    }
    for (;;) {
        BillQuery page = query;
        if (after && after->first)
            page.where.extCondition.append(
                SqlFragment("(A.billTime < ? OR (A.billTime = ? AND A.rid < ?) OR A.billTime IS NULL)",
                            {*after->first, *after->first, after->second}));
        else if (after)
            page.where.extCondition.append(SqlFragment("A.billTime IS NULL AND A.rid < ?", {after->second}));
        QList<BillBean> bills = engine.queryBills(page);
        const bool end = !rows || bills.size() < *rows;
        if (!bills.isEmpty()) {
            const BillBean &last = bills.constLast();
            after = {last.billTime ? std::optional<qint64>(last.billTime->toMSecsSinceEpoch()) : std::nullopt,
                     last.rid.value_or(0)};
        }
        // Combined parts list under their head; archived bills on their own
        // tab.
        bills.removeIf([&](const BillBean &bill) {
            return bill.isSubCombineBill() || (tab != archived && bill.rid && archivedIds.contains(*bill.rid));
        });
        const std::optional<QHash<qint64, BillBean>> refunds = engine.refundsOfBills(bills);
        for (BillBean &bill : bills) {
            bill.loadRelateBills(refunds ? &*refunds : nullptr);
            bill.loadCommbines();
        }
        const bool some = !bills.isEmpty();
        month.bills.append(std::move(bills));
        if (end) {
            month.loaded = true;
            month.count = int(month.bills.size());
            sumReimburseMonth(month);
            return;
        }
        if (some)
            return;
    }
}

namespace {

QDateTime reimburseMonthOf(const BillBean &bill)
{
    const QDate day = bill.billTime.value_or(Clock::now()).date();
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
}

// The month's figures, summed in list order as the first reading sums them.
void sumReimburseMonth(ReimburseBillMonthStats &month)
{
    month.total = 0.0;
    month.reimbursed = 0.0;
    for (const BillBean &bill : std::as_const(month.bills)) {
        month.total += bill.amount.value_or(0);
        month.reimbursed += bill.refundAmount.value_or(0);
        if (bill.combine && !bill.combine->isEmpty() && bill.combineBills) {
            for (const BillBean &part : *bill.combineBills) {
                month.total += part.amount.value_or(0);
                month.reimbursed += part.refundAmount.value_or(0);
            }
        }
    }
}

// The order of the lists' query: "billTime DESC, rid DESC", a bill without a
// time after every dated one (SQLite sorts NULL lowest).
bool reimburseListedBefore(const BillBean &a, const BillBean &b)
{
    if (a.billTime.has_value() != b.billTime.has_value())
        return a.billTime.has_value();
    if (a.billTime) {
        const qint64 at = a.billTime->toMSecsSinceEpoch();
        const qint64 bt = b.billTime->toMSecsSinceEpoch();
        if (at != bt)
            return at > bt;
    }
    return a.rid.value_or(0) > b.rid.value_or(0);
}

void addReimburseIds(QSet<qint64> &to, const std::optional<QString> &text)
{
    for (const qint64 id : JsonKinds::idList(text)) {
        if (id != 0)
            to.insert(id);
    }
}

// The bills `bill` names and the loaded bills it holds.
QSet<qint64> reimburseLinksOf(const BillBean &bill)
{
    QSet<qint64> links;
    addReimburseIds(links, bill.combine);
    addReimburseIds(links, bill.extend1);
    addReimburseIds(links, bill.extend2);
    for (const BillBean &part : bill.combineBills.value_or(QList<BillBean> {}))
        links.insert(part.rid.value_or(0));
    for (const BillBean &back : bill.refundBills)
        links.insert(back.rid.value_or(0));
    links.remove(0);
    return links;
}

} // namespace

QList<ReimburseBillMonthStats> ReimburseController::getMonthStats(const QList<BillBean> &bills)
{
    return getMonthStats(QList<BillBean>(bills));
}

QList<ReimburseBillMonthStats> ReimburseController::getMonthStats(QList<BillBean> &&bills)
{
    QList<ReimburseBillMonthStats> months;
    QHash<QDateTime, qsizetype> at;
    for (BillBean &bill : bills) {
        const QDateTime month = reimburseMonthOf(bill);
        auto found = at.constFind(month);
        if (found == at.cend()) {
            found = at.insert(month, months.size());
            months.append(ReimburseBillMonthStats {.month = month});
        }
        months[*found].bills.append(std::move(bill));
    }
    bills.clear();
    for (ReimburseBillMonthStats &month : months) {
        month.count = int(month.bills.size());
        sumReimburseMonth(month);
    }
    std::stable_sort(
        months.begin(), months.end(),
        [](const ReimburseBillMonthStats &a, const ReimburseBillMonthStats &b) { return a.month > b.month; });
    return months;
}

QSet<qint64> ReimburseController::affectedByWrite(const QSet<qint64> &named,
                                                  const QList<ReimburseBillMonthStats> &months, bool *touchesProjects)
{
    QSet<qint64> affected = named;
    QSet<qint64> unlisted = named;
    for (const ReimburseBillMonthStats &month : months) {
        for (const BillBean &bill : month.bills)
            unlisted.remove(bill.rid.value_or(0));
    }
    bool projects = !unlisted.isEmpty();
    const BillController &engine = BillController::instance();
    for (const qint64 rid : named) {
        if (const std::optional<BillBean> stored = engine.billOf(rid)) {
            addReimburseIds(affected, stored->combine);
            addReimburseIds(affected, stored->extend1);
            addReimburseIds(affected, stored->extend2);
            projects = projects || stored->reimburseGroup.has_value();
        }
    }
    if (touchesProjects)
        *touchesProjects = projects;
    // Compared with the set as the stored links left it; what a listed bill
    // adds is not followed further (its parts and money-back bills are not
    // rows of their own).
    const QSet<qint64> reached = affected;
    for (const ReimburseBillMonthStats &month : months) {
        for (const BillBean &bill : month.bills) {
            const qint64 rid = bill.rid.value_or(0);
            const QSet<qint64> links = reimburseLinksOf(bill);
            if (reached.contains(rid) || links.intersects(reached)) {
                affected.insert(rid);
                affected.unite(links);
            }
        }
    }
    affected.remove(0);
    return affected;
}

QSet<QDateTime> ReimburseController::patchMonthStats(QList<ReimburseBillMonthStats> &months,
                                                     const QSet<qint64> &removed, QList<BillBean> &&fresh)
{
    QSet<QDateTime> touched;
    // The last bill each month read in part held before the write: the fresh
    // bills that list before it are among its first part.
    QHash<QDateTime, BillBean> heldUpTo;
    for (ReimburseBillMonthStats &month : months) {
        if (!month.loaded && !month.bills.isEmpty())
            heldUpTo.insert(month.month, month.bills.constLast());
        if (month.bills.removeIf([&](const BillBean &bill) { return removed.contains(bill.rid.value_or(0)); }) > 0)
            touched.insert(month.month);
    }
    for (BillBean &bill : fresh) {
        const QDateTime key = reimburseMonthOf(bill);
        // Newest month first.
        auto month = std::lower_bound(
            months.begin(), months.end(), key,
            [](const ReimburseBillMonthStats &stats, const QDateTime &wanted) { return stats.month > wanted; });
        if (month == months.end() || month->month != key)
            month = months.insert(month, ReimburseBillMonthStats {.month = key});
        touched.insert(key);
        if (!month->loaded) {
            // Past the part read, the bill is read with the rest.
            const auto held = heldUpTo.constFind(key);
            if (held == heldUpTo.cend() || reimburseListedBefore(*held, bill))
                continue;
        }
        const auto place = std::upper_bound(month->bills.begin(), month->bills.end(), bill, reimburseListedBefore);
        month->bills.insert(place, std::move(bill));
    }
    fresh.clear();
    months.removeIf([](const ReimburseBillMonthStats &month) { return month.loaded && month.bills.isEmpty(); });
    for (ReimburseBillMonthStats &month : months) {
        if (month.loaded && touched.contains(month.month)) {
            month.count = int(month.bills.size());
            sumReimburseMonth(month);
        }
    }
    return touched;
}
