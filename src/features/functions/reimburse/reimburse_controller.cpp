#include "features/functions/reimburse/reimburse_controller.h"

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

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr qint64 kMoneyBackTid = 507;
constexpr qint64 kRefundTid = 506;
constexpr qint64 kFeeTid = 505;

std::function<void(const QStringList &)> &reimburseImageDeleter()
{
    static std::function<void(const QStringList &)> deleter = [](const QStringList &references) {
        [](QStringList list) -> QCoro::Task<> { co_await Apis::batchDeleteImage(std::move(list)); }(references);
    };
    return deleter;
}

// A list of ids as the bound JSON array that "json_each(?)" reads.
QString reimburseIdsJson(const QList<qint64> &ids)
{
    return QLatin1Char('[') + JsonKinds::idListText(ids) + QLatin1Char(']');
}

void appendUnique(QList<qint64> &ids, qint64 id)
{
    if (!ids.contains(id))
        ids.append(id);
}

// One share of a spread: its key, its whole cents and the cut-off remainder.
struct SharePart
{
    qint64 key = 0;
    qint64 cents = 0;
    double remainder = 0.0;
};

SharePart sharePartOf(qint64 key, double rawCents)
{
    const double floored = std::floor(rawCents);
    return {key, qint64(floored), rawCents - floored};
}

// Gives the cents still missing to `target` one by one to the largest
// remainders; equal remainders keep their list order.
void giveLargestRemainders(QList<SharePart> &parts, qint64 target)
{
    qint64 given = 0;
    for (const SharePart &part : parts)
        given += part.cents;
    QList<qsizetype> order;
    for (qsizetype i = 0; i < parts.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return parts.at(a).remainder > parts.at(b).remainder; });
    for (qsizetype i = 0; i < order.size() && given < target; ++i, ++given)
        parts[order.at(i)].cents += 1;
}

qint64 wholeCents(double value)
{
    return qint64(std::llround(value * 100));
}

double *shareOf(ReimburseShareMap &map, qint64 rid)
{
    for (auto &entry : map) {
        if (entry.first == rid)
            return &entry.second;
    }
    return nullptr;
}

double sumOfShares(const ReimburseShareMap &map)
{
    double sum = 0;
    for (const auto &entry : map)
        sum += entry.second;
    return sum;
}

void spreadEqual(QList<BillBean> &bills, ReimburseShareMap &map)
{
    double negativeSum = 0;
    for (const BillBean &bill : bills) {
        const double real = bill.realAmount();
        if (real > 0)
            map.append({bill.rid.value_or(0), real});
        else
            negativeSum += std::abs(real);
    }
    bills.removeIf([&](const BillBean &bill) { return !shareOf(map, bill.rid.value_or(0)); });
    if (NumExtension::isZero(negativeSum) || map.isEmpty())
        return;
    const qint64 target = wholeCents(NumExtension::toFloorPrecision(negativeSum));
    const double valueSum = sumOfShares(map);
    QList<SharePart> parts;
    for (const auto &[rid, value] : map) {
        const double weight = NumExtension::isZero(valueSum) ? 1.0 / double(map.size()) : value / valueSum;
        parts.append(sharePartOf(rid, double(target) * weight));
    }
    giveLargestRemainders(parts, target);
    for (qsizetype i = 0; i < map.size(); ++i)
        map[i].second = double(wholeCents(NumExtension::toFloorPrecision(map.at(i).second)) - parts.at(i).cents) / 100;
}

void spreadExcess(const QList<BillBean> &bills, double received, ReimburseShareMap &map)
{
    for (const BillBean &bill : bills) {
        const double real = bill.realAmount();
        if (real > 0)
            map.append({bill.rid.value_or(0), real});
    }
    const double excess = received - sumOfShares(map);
    if (!(excess > 0))
        return;
    const qint64 target = wholeCents(excess);
    double ownSum = 0;
    for (const BillBean &bill : bills)
        ownSum += bill.currencyAmountOrAmount();
    QList<SharePart> parts;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const double weight
            = NumExtension::isZero(ownSum) ? 1.0 / double(bills.size()) : bills.at(i).currencyAmountOrAmount() / ownSum;
        parts.append(sharePartOf(i, weight * excess * 100));
    }
    giveLargestRemainders(parts, target);
    for (const SharePart &part : parts) {
        const qint64 rid = bills.at(part.key).rid.value_or(0);
        if (double *share = shareOf(map, rid))
            *share += double(part.cents) / 100;
        else
            map.append({rid, double(part.cents) / 100});
    }
}

void spreadShortfall(const QList<BillBean> &bills, double received, ReimburseShareMap &map)
{
    QList<qsizetype> takingPart;
    double positiveSum = 0;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const double real = bills.at(i).realAmount();
        if (real > 0) {
            takingPart.append(i);
            positiveSum += real;
        }
    }
    if (takingPart.isEmpty())
        return;
    const qint64 target = wholeCents(NumExtension::toFloorPrecision(received));
    QList<SharePart> parts;
    for (const qsizetype at : takingPart) {
        const double weight = NumExtension::isZero(positiveSum) ? 1.0 / double(takingPart.size())
                                                                : bills.at(at).realAmount() / positiveSum;
        parts.append(sharePartOf(at, received * weight * 100));
    }
    giveLargestRemainders(parts, target);
    for (const SharePart &part : parts)
        map.append({bills.at(part.key).rid.value_or(0), double(part.cents) / 100});
}

// The money-back bill of `origin` for `share`, in the origin's currency.
BillBean moneyBackBillOf(const BillBean &origin, double share, std::optional<qint64> cid, const QDateTime &billTime)
{
    BillBean bill = origin.copy();
    bill.rid.reset();
    bill.tid = kMoneyBackTid;
    bill.income = BillKind::income;
    bill.canReimbursement = false;
    bill.rbid.reset();
    bill.cid = cid;
    bill.billTime = billTime;
    bill.discount.reset();
    bill.refundAmount.reset();
    bill.combine.reset();
    bill.photos.reset();
    bill.remark.reset();
    bill.createTime = Clock::now();
    bill.modifyTime.reset();
    bill.sRid.reset();
    bill.cRid.reset();
    bill.setAmount(share, std::nullopt, false);
    if (origin.members && !origin.members->members.isEmpty())
        bill.members = origin.members->copyWith(bill.amount.value_or(0));
    bill.ensureMembers(false);
    bill.extend2 = QString::number(origin.rid.value_or(0));
    return bill;
}

void announceBills()
{
    dbInstance().changeListener().announce(QStringLiteral("bill_record"));
}

} // namespace

ReimburseGroup ReimburseGroup::copy() const
{
    return *this;
}

void ReimburseController::setRemoteImageDeleter(std::function<void(const QStringList &)> deleter)
{
    reimburseImageDeleter() = std::move(deleter);
}

void ReimburseController::deleteRemoteImages(const QStringList &references)
{
    if (references.isEmpty())
        return;
    if (const auto &deleter = reimburseImageDeleter())
        deleter(references);
}

QList<qint64> ReimburseController::parseArchivedIds(const std::optional<QString> &stored)
{
    QList<qint64> ids;
    for (const qint64 id : JsonKinds::idList(stored))
        appendUnique(ids, id);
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
        query.where.extCondition.append(
            SqlFragment("(A.cid is null or A.cid in (SELECT value FROM json_each(?)))", {reimburseIdsJson(*cids)}));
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
        accounts.where.extCondition.append(
            SqlFragment("(A.cid is null or A.cid in (SELECT value FROM json_each(?)))", {reimburseIdsJson(*cids)}));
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
                 {reimburseIdsJson(archivedIds)}))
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
    if (tab != archived && BillReimburseSums::present(dbInstance().database()))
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
            SqlFragment("A.rid NOT IN (SELECT value FROM json_each(?))", {reimburseIdsJson(archivedIds)}));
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

ReimburseGroup ReimburseController::getGroupStats(const CommonGroupBean &group)
{
    ReimburseGroup stats;
    stats.bean = group;
    SqlConnection &sql = dbInstance().database();
    const qint64 id = group.cmgid.value_or(0);
    const QList<SqlRow> totals = sql.rawQuery(
        QStringLiteral("SELECT COUNT(CASE WHEN (combine IS NULL OR combine LIKE '%,%') AND IFNULL(tid, 0) != 507 "
                       "THEN 1 END) AS count, TOTAL(CASE WHEN tid = 507 THEN amount END) AS reimbursed, "
                       "TOTAL(CASE WHEN IFNULL(tid, 0) != 507 THEN amount END) AS total FROM bill_record "
                       "WHERE reimburseGroup = %1")
            .arg(id));
    if (!totals.isEmpty()) {
        stats.count = int(totals.first().optInteger(QStringLiteral("count")).value_or(0));
        stats.reimbursed = totals.first().optReal(QStringLiteral("reimbursed")).value_or(0);
        stats.total = totals.first().optReal(QStringLiteral("total")).value_or(0);
    }
    const QList<SqlRow> first = sql.rawQuery(
        QStringLiteral("SELECT cid FROM bill_record WHERE reimburseGroup = %1 ORDER BY rid ASC LIMIT 1").arg(id));
    if (!first.isEmpty())
        stats.cid = first.first().optInteger(QStringLiteral("cid"));
    return stats;
}

QList<ReimburseGroup> ReimburseController::getGroupStatsList(const QList<CommonGroupBean> &groups)
{
    QList<ReimburseGroup> list;
    list.reserve(groups.size());
    for (const CommonGroupBean &group : groups)
        list.append(getGroupStats(group));
    return list;
}

bool ReimburseController::disbandReimburseGroup(const ReimburseGroup &group, bool deleteBills)
{
    if (!group.bean.cmgid)
        return false;
    const qint64 id = *group.bean.cmgid;
    QStringList images;
    try {
        AppDatabase &database = dbInstance();
        SqlConnection &sql = database.database();
        sql.transaction([&] {
            if (deleteBills) {
                QList<qint64> rids;
                for (const SqlRow &row :
                     sql.rawQuery(QStringLiteral("SELECT rid FROM bill_record WHERE reimburseGroup = ?1"), {id}))
                    rids.append(row.integer(QStringLiteral("rid")));
                if (!rids.isEmpty()) {
                    // The pictures of every row the bill delete takes: the
                    // bills and the fee, refund and money-back bills naming them.
                    const QList<SqlRow> photoRows = sql.rawQuery(
                        QStringLiteral(
                            "SELECT photos FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1)) "
                            "OR (tid = 505 AND CAST(extend1 AS INTEGER) IN (SELECT value FROM json_each(?1))) "
                            "OR (tid IN (506, 507) AND CAST(extend2 AS INTEGER) IN "
                            "(SELECT value FROM json_each(?1)))"),
                        {reimburseIdsJson(rids)});
                    for (const SqlRow &row : photoRows) {
                        for (const QString &reference :
                             row.optText(QStringLiteral("photos")).value_or(QString()).split(u',', Qt::SkipEmptyParts))
                            images.append(reference.trimmed());
                    }
                    BillController::instance().deleteBillsDB(rids);
                }
            } else {
                sql.execute(QStringLiteral("UPDATE bill_record SET reimburseGroup = NULL, unsync = CASE WHEN "
                                           "IFNULL(sBid, '') != '' THEN 1 ELSE unsync END WHERE reimburseGroup = ?1"),
                            {id});
            }
            sql.execute(QStringLiteral("DELETE FROM common_group WHERE cmgid = ?1"), {id});
        });
        if (group.bean.icon && !group.bean.icon->trimmed().isEmpty())
            images.append(*group.bean.icon);
        images.removeAll(QString());
        deleteRemoteImages(images);
        database.changeListener().announce(QStringLiteral("bill_record"));
        database.changeListener().announce(QStringLiteral("common_group"));
        AppEventBus::instance().post(EventBill {BillChange::deleted, {}});
        return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("disbandReimburseGroup"), QString::fromUtf8(error.what()));
        return false;
    }
}

void ReimburseController::archiveGroup(ReimburseGroup &group)
{
    group.bean.del = 1;
    group.bean = CommonGroupManager::instance().updateGroup(group.bean);
}

void ReimburseController::unarchiveGroup(ReimburseGroup &group)
{
    group.bean.del.reset();
    group.bean = CommonGroupManager::instance().updateGroup(group.bean);
}

QList<qint64> ReimburseController::cancelReimburse(const QList<qint64> &selectedIds)
{
    QList<qint64> toClear;
    QList<qint64> toDelete;
    QStringList photos;
    const BillController &bills = BillController::instance();
    for (const qint64 rid : selectedIds) {
        std::optional<BillBean> bill = bills.billOf(rid);
        if (!bill)
            continue;
        const qint64 tid = bill->tid.value_or(0);
        if (tid == kFeeTid || tid == kRefundTid || tid == kMoneyBackTid)
            continue;
        bill->loadRelateBills();
        appendUnique(toClear, rid);
        if (bill->combine && !bill->combine->isEmpty()) {
            for (const qint64 part : JsonKinds::idList(bill->combine))
                appendUnique(toClear, part);
        }
        for (const BillBean &child : bill->refundBills) {
            photos.append(child.photoUrls());
            if (child.rid)
                appendUnique(toDelete, *child.rid);
        }
    }
    SqlConnection &sql = dbInstance().database();
    sql.transaction([&] {
        const SqlArgs deleted {reimburseIdsJson(toDelete)};
        sql.execute(QStringLiteral("DELETE FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"), deleted);
        sql.execute(QStringLiteral("UPDATE bill_record SET refundAmount = NULL, extend2 = NULL, unsync = CASE WHEN "
                                   "IFNULL(sBid, '') != '' THEN 1 ELSE unsync END "
                                   "WHERE rid IN (SELECT value FROM json_each(?1))"),
                    {reimburseIdsJson(toClear)});
        sql.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN (SELECT value FROM json_each(?1))"),
                    deleted);
        sql.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT value FROM json_each(?1))"),
                    deleted);
    });
    deleteRemoteImages(photos);
    announceBills();
    AppEventBus::instance().post(EventBill {BillChange::deleted, toDelete});
    return toDelete;
}

void ReimburseController::moveBillsToGroup(const QList<qint64> &selectedIds, qint64 cmgid)
{
    QList<qint64> ids = selectedIds;
    SqlConnection &sql = dbInstance().database();
    for (const SqlRow &row :
         sql.rawQuery(QStringLiteral("SELECT extend2 FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"),
                      {reimburseIdsJson(selectedIds)})) {
        for (const qint64 id : JsonKinds::idList(row.optText(QStringLiteral("extend2"))))
            appendUnique(ids, id);
    }
    ids.removeAll(0);
    sql.execute(QStringLiteral("UPDATE bill_record SET reimburseGroup = ?1, unsync = CASE WHEN IFNULL(sBid, '') != '' "
                               "THEN 1 ELSE unsync END WHERE rid IN (SELECT value FROM json_each(?2))"),
                {cmgid, reimburseIdsJson(ids)});
    announceBills();
    AppEventBus::instance().post(EventBill {BillChange::updatedMany, ids});
}

void ReimburseController::updateCombinedReimburse(const QList<qint64> &rids, CombinedColumn column,
                                                  std::optional<qint64> value)
{
    if (rids.isEmpty())
        return;
    const SqlValue bound = value ? SqlValue(*value) : SqlValue();
    // Only these fixed column names are ever written into the statement.
    const QString sql = column == CombinedColumn::bid
        ? QStringLiteral("UPDATE bill_record SET bid = ?1, unsync = CASE WHEN IFNULL(sBid, '') != '' THEN 1 ELSE "
                         "unsync END WHERE rid IN (SELECT value FROM json_each(?2))")
        : QStringLiteral("UPDATE bill_record SET cid = ?1, unsync = CASE WHEN IFNULL(sBid, '') != '' THEN 1 ELSE "
                         "unsync END WHERE rid IN (SELECT value FROM json_each(?2))");
    dbInstance().database().execute(sql, {bound, reimburseIdsJson(rids)});
    announceBills();
    AppEventBus::instance().post(EventBill {BillChange::updatedOne, rids});
}

QList<qint64> ReimburseController::deleteCombinedReimburse(const QList<BillBean> &group)
{
    QList<BillBean> doomed = group;
    QList<qint64> ids;
    for (BillBean &bill : doomed) {
        // Cleared so that the deletion takes exactly these bills.
        bill.combine.reset();
        bill.combineBills.reset();
        if (bill.rid)
            appendUnique(ids, *bill.rid);
    }
    if (ids.isEmpty())
        return {};
    const BillController &controller = BillController::instance();
    dbInstance().database().transaction([&] {
        for (const BillBean &bill : doomed) {
            // Read inside the transaction, so a paid-back bill shared by
            // several of the group sees the earlier removals.
            std::optional<BillBean> origin = bill.originBill();
            if (!origin || !bill.rid)
                continue;
            origin->removeRefundOrBaoxiao(*bill.rid);
        }
        if (!controller.deleteBills(doomed, false))
            throw AppException(QStringLiteral("操作失败"));
    });
    announceBills();
    AppEventBus::instance().post(EventBill {BillChange::deleted, ids});
    return ids;
}

ReimburseShareMap ReimburseController::spreadShares(QList<BillBean> &bills, double received)
{
    ReimburseShareMap map;
    double total = 0;
    for (const BillBean &bill : bills)
        total += bill.realAmount();
    const double difference = received - total;
    if (NumExtension::isZero(difference))
        spreadEqual(bills, map);
    else if (difference > 0)
        spreadExcess(bills, received, map);
    else
        spreadShortfall(bills, received, map);
    return map;
}

void ReimburseController::multiRemiburse(QList<BillBean> bills, const ReimburseShareMap &shares,
                                         std::optional<qint64> cid, const QDateTime &billTime)
{
    auto shareFor = [&](qint64 rid) -> double {
        for (const auto &[key, value] : shares) {
            if (key == rid)
                return value;
        }
        return 0.0;
    };
    for (const auto &entry : shares) {
        if (entry.second < 0 && !NumExtension::isZero(entry.second))
            throw AppException(QStringLiteral("金额不能小于0"));
    }
    for (const BillBean &bill : bills) {
        if (bill.book().bookType.value_or(0) != 1)
            continue;
        if (bill.payerMid() == 0)
            throw AppException(QStringLiteral("AA账本收款人为必填项"));
        if (!bill.members || bill.members->members.isEmpty())
            throw AppException(QStringLiteral("AA账本成员为必填项"));
    }

    // Bills of shared books get no money-back bill here; leaving them out
    // before the insert keeps every money-back bill paired with its origin.
    const BookManager &books = BookManager::instance();
    QList<BillBean> moneyBacks;
    QList<BillBean> origins;
    for (const BillBean &bill : bills) {
        const double share = shareFor(bill.rid.value_or(0));
        if (NumExtension::isZero(share) || books.bookOf(bill.bid.value_or(1)).isShare())
            continue;
        moneyBacks.append(moneyBackBillOf(bill, share, cid, billTime));
        origins.append(bill);
    }
    if (moneyBacks.isEmpty())
        return;
    // A bill paid back for the first time, alone in the batch and without
    // combined parts: the refunds' spread below gives its money-back bill the
    // bill's own amount (none below zero) as its refund amount. Given at the
    // insert, the money-back bills are not written a second time.
    QHash<qint64, int> timesListed;
    for (const BillBean &origin : std::as_const(origins))
        ++timesListed[origin.rid.value_or(0)];
    for (qsizetype i = 0; i < origins.size(); ++i) {
        const BillBean &origin = origins.at(i);
        if (hasText(origin.extend2) || hasText(origin.combine) || timesListed.value(origin.rid.value_or(0)) != 1)
            continue;
        const double paid = origin.amount.value_or(0.0);
        moneyBacks[i].refundAmount = std::max(paid, 0.0);
    }

    const BillController &controller = BillController::instance();
    dbInstance().database().transaction([&] {
        const qsizetype sent = moneyBacks.size();
        const QList<qint64> ids = controller.insertBills(moneyBacks);
        if (ids.size() != sent || moneyBacks.size() != sent)
            throw AppException(QStringLiteral("报销失败"));
        QList<BillBean> toSave;
        auto collect = [&](const BillBean &bill) {
            for (BillBean &saved : toSave) {
                if (saved.rid == bill.rid) {
                    saved = bill;
                    return;
                }
            }
            toSave.append(bill);
        };
        for (qsizetype i = 0; i < origins.size(); ++i) {
            moneyBacks[i].rid = ids.at(i);
            BillBean &origin = origins[i];
            std::set<qint64> linked;
            QList<qint64> ordered;
            for (const qint64 id : JsonKinds::idList(origin.extend2)) {
                if (id != 0 && linked.insert(id).second)
                    ordered.append(id);
            }
            if (linked.insert(ids.at(i)).second)
                ordered.append(ids.at(i));
            origin.extend2 = JsonKinds::idListText(ordered);
        }
        // Every origin's refunds in one reading rather than one a bill.
        const std::optional<QHash<qint64, BillBean>> refunds = controller.refundsOfBills(origins);
        const QHash<qint64, BillBean> none;
        for (BillBean &origin : origins) {
            const QList<BillBean> touched = origin.recalculateRefundAmount(refunds ? &*refunds : &none);
            collect(origin);
            for (const BillBean &bill : touched)
                collect(bill);
        }
        // The refund columns change on bills spread over the years: their
        // sums move in grouped statements rather than by the triggers a bill.
        QList<qint64> saved;
        for (const BillBean &bill : std::as_const(toSave))
            saved.append(bill.rid.value_or(0));
        BillMonthSums::rewriteWithoutTriggers(dbInstance().database(), saved, [&] { controller.updateBills(toSave); });
        SqlBatch batch = dbInstance().database().batch();
        for (const BillBean &bill : moneyBacks) {
            BillOperations::buildTagRel(bill, &batch, false);
            MemberManager::instance().recreateBillMemberRel(bill, &batch);
        }
        batch.commit();
    });
}
