#include "features/home/statistics/statistics_bill_source.h"

#include "common/optional_text.h"
#include "core/db/app_database.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/bill_month_sums.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/home/statistics/account_data_source.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Month starts from January 1970 to January 2101, worked out once: a bill
// time finds its month by a binary search instead of a local-time
// conversion per bill.
constexpr int kFirstTableYear = 1970;
constexpr int kLastTableYear = 2100;

const std::vector<qint64> &monthStarts()
{
    static const std::vector<qint64> starts = [] {
        std::vector<qint64> made;
        made.reserve((kLastTableYear - kFirstTableYear + 1) * 12 + 1);
        for (int year = kFirstTableYear; year <= kLastTableYear; ++year) {
            for (int month = 1; month <= 12; ++month)
                made.push_back(QDate(year, month, 1).startOfDay().toMSecsSinceEpoch());
        }
        made.push_back(QDate(kLastTableYear + 1, 1, 1).startOfDay().toMSecsSinceEpoch());
        return made;
    }();
    return starts;
}

QString statisticsGroupName(const std::optional<qint64> &cmgid)
{
    if (!cmgid)
        return {};
    const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(*cmgid);
    return group ? group->name.trimmed() : QString();
}

QString statisticsJoinNonBlank(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    }
    return kept.join(QLatin1Char(' '));
}

// No database open (before the first open, during a restore) reads as no
// bills, as the bill lists do.
bool databaseReadable()
{
    try {
        return !dbInstance().changeListener().isClosed();
    } catch (const std::exception &) {
        return false;
    }
}

const QueryAdapter &billAdapter()
{
    return dbInstance().dao<BillDao>().queryAdapter();
}

// What loading with relations gives a bill's amounts: the refunds of the
// whole list in one reading, each combined payment's other parts.
void loadAmountRelations(QList<BillBean> &bills)
{
    const std::optional<QHash<qint64, BillBean>> refunds = BillController::instance().refundsOfBills(bills);
    for (BillBean &bill : bills) {
        bill.loadRelateBills(refunds ? &*refunds : nullptr);
        bill.loadCommbines();
    }
}

// The filter, the bills that have a time, and the range.
SqlCondition rowsCondition(const SqlCondition &where, const std::optional<std::pair<qint64, qint64>> &range)
{
    SqlCondition condition;
    if (!where.isEmpty())
        condition = SqlCondition {QLatin1Char('(') + where.text + QLatin1Char(')'), where.args};
    appendCondition(condition, SqlCondition {QStringLiteral("A.billTime IS NOT NULL"), {}}, QStringLiteral(" AND "));
    if (range)
        appendCondition(condition, billTimeRangeCondition(range->first, range->second), QStringLiteral(" AND "));
    return condition;
}

// Whether the open file holds the index `name`: one an older file gets only
// after start-up is not named to SQLite before it is there.
bool hasIndex(const QString &name)
{
    bool found = false;
    billAdapter().queryNumbers(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                               {SqlValue(name)}, [&found](const SqlNumericRow &) { found = true; });
    return found;
}

// The amounts of bills named by others (combined parts, refunds), read as
// numbers: their own amounts are what the loaded relations add up. A bill
// whose money cannot be read adds nothing.
struct NamedBill
{
    std::optional<qint64> billTime;
    double base = 0;
    double real = 0;
};

QHash<qint64, NamedBill> namedBills(QList<qint64> rids)
{
    QHash<qint64, NamedBill> found;
    std::sort(rids.begin(), rids.end());
    rids.erase(std::unique(rids.begin(), rids.end()), rids.end());
    if (rids.isEmpty())
        return found;
    const QString columns = QStringLiteral("SELECT A.rid, A.billTime IS NULL, COALESCE(A.billTime, 0), "
                                           "COALESCE(A.amount, 0), COALESCE(A.currencyAmount, A.amount, 0), ")
        + CountableAmount::billRowSql(QStringLiteral("A")) + QStringLiteral(" FROM bill_record AS A");
    // What was read, whether or not its money counts; the rest is looked up
    // in the table below.
    QSet<qint64> seen;
    const auto keep = [&found, &seen, &rids](const SqlNumericRow &values) {
        const qint64 rid = values.integer(0);
        if (!std::binary_search(rids.cbegin(), rids.cend(), rid))
            return;
        seen.insert(rid);
        if (values.integer(5) == 0)
            return;
        NamedBill bill;
        if (values.integer(1) == 0)
            bill.billTime = values.integer(2);
        bill.base = values.real(3);
        bill.real = values.real(4);
        found.insert(rid, bill);
    };
    // A file this program could not write since it was made may lack the
    // index; the table then gives every one.
    const bool indexed = hasIndex(QLatin1String(BillMonthSums::kNamedIndex));
    // Refund bills and combined parts, which is what the bills name, from
    // their own small index in one statement: a few by id, many (a month
    // panel's worth) by reading the index through, which costs a tenth of
    // finding each. The index grows with the history, so it is read through
    // only while it holds fewer than ten times the bills asked for: counting
    // its entries costs a small part of reading them.
    const QString named = columns + QStringLiteral(" INDEXED BY ") + QLatin1String(BillMonthSums::kNamedIndex)
        + QStringLiteral(" WHERE ") + BillMonthSums::namedSql(QStringLiteral("A"));
    constexpr qsizetype kReadThroughFrom = 1000;
    constexpr qsizetype kSeekCost = 10;
    qint64 held = 0;
    if (indexed && rids.size() >= kReadThroughFrom) {
        billAdapter().queryNumbers(QStringLiteral("SELECT count(*) FROM bill_record AS A INDEXED BY ")
                                       + QLatin1String(BillMonthSums::kNamedIndex) + QStringLiteral(" WHERE ")
                                       + BillMonthSums::namedSql(QStringLiteral("A")),
                                   {}, [&held](const SqlNumericRow &values) { held = values.integer(0); });
    }
    if (indexed && rids.size() >= kReadThroughFrom && held <= kSeekCost * rids.size())
        billAdapter().queryNumbers(named, {}, keep);
    else if (indexed)
        billAdapter().queryNumbers(named + QStringLiteral(" AND A.rid IN (SELECT value FROM json_each(?))"),
                                   {SqlValue(idListJson(rids))}, keep);
    // Any other bill named (a hand-edited link, or one gone) from the table.
    rids.removeIf([&seen](qint64 rid) { return seen.contains(rid); });
    constexpr qsizetype chunk = 900;
    for (qsizetype from = 0; from < rids.size(); from += chunk) {
        billAdapter().queryNumbers(
            columns + QStringLiteral(" WHERE A.rid IN (%1)").arg(JsonKinds::idListText(rids.mid(from, chunk))), {},
            keep);
    }
    return found;
}

// What a bill whose amount depends on others weighs, worked out as its
// relations load: the other parts of its combined payment added in their
// order, its refunds (each once, newest first) taken off.
struct RelatedBill
{
    qint64 rid = 0;
    int income = 0;
    bool notCounted = false;
    double base = 0;
    double real = 0;
    std::optional<QString> combine;
    std::optional<QString> extend2;
    QList<qint64> parts;
    QList<qint64> refunds;
};

void workOutRelated(QList<RelatedBill> &bills)
{
    QList<qint64> named;
    for (RelatedBill &bill : bills) {
        const std::optional<QString> &combine = bill.combine;
        const std::optional<QString> &extend2 = bill.extend2;
        if (combine && combine->contains(QLatin1Char(','))) {
            for (const qint64 id : JsonKinds::idList(combine)) {
                if (id != 0 && id != bill.rid)
                    bill.parts.append(id);
            }
        }
        if (hasText(extend2))
            bill.refunds = JsonKinds::idList(extend2);
        named += bill.parts;
        named += bill.refunds;
    }
    const QHash<qint64, NamedBill> amounts = namedBills(named);
    for (RelatedBill &bill : bills) {
        for (const qint64 id : std::as_const(bill.parts)) {
            if (const auto part = amounts.constFind(id); part != amounts.cend()) {
                bill.base += part->base;
                bill.real += part->real;
            }
        }
        QList<std::pair<qint64, NamedBill>> refunds;
        for (const qint64 id : std::as_const(bill.refunds)) {
            if (const auto refund = amounts.constFind(id); refund != amounts.cend())
                refunds.append({id, *refund});
        }
        // Newest first, a refund without a time last, then the higher id.
        std::sort(refunds.begin(), refunds.end(), [](const auto &a, const auto &b) {
            if (a.second.billTime != b.second.billTime)
                return b.second.billTime < a.second.billTime;
            return b.first < a.first;
        });
        refunds.erase(std::unique(refunds.begin(), refunds.end(),
                                  [](const auto &a, const auto &b) { return a.first == b.first; }),
                      refunds.end());
        for (const auto &[id, refund] : std::as_const(refunds)) {
            bill.base -= refund.base;
            bill.real -= refund.real;
        }
    }
}

// The two totals and the amount key of a bill of `base` and `real` amount.
void weigh(StatisticsRow &row, int income, bool notCounted, double base, double real)
{
    row.income = 0;
    row.pay = 0;
    if (!notCounted && (income == BillKind::income || income == BillKind::expense)) {
        if (income == BillKind::income || base < 0)
            row.income = std::abs(base);
        else
            row.pay = -base;
    }
    row.amountKey = income == BillKind::expense ? -real : std::abs(real);
}

// Every bill of `condition`, read as numbers only, handed to `visit` in the
// order of `order` (none: the order of the index read); a bill whose amount
// depends on others (a combined payment's head, a refunded bill) is worked
// out afterwards and handed over then, with its position in the pass.
// Totals alone (`withKeys` false) leave the sort keys out of the pass. A
// bill with any combine or refund text is worked out from its relations,
// which gives its own amount back when the text names none.
template<class Visit>
void scanRows(const SqlCondition &condition, const QString &order, bool withKeys, Visit visit,
              const QString &index = QString(), const QString &tail = QString())
{
    const QString relatedSql = QStringLiteral(
        "((A.tid IS NULL OR A.tid NOT IN (506, 507)) AND (A.combine IS NOT NULL OR A.extend2 IS NOT NULL))");
    const QString sql = QStringLiteral("SELECT A.rid, A.billTime, A.income, A.amount, ")
        + (withKeys ? QStringLiteral("COALESCE(A.currencyAmount, A.amount), A.discount, ") : QStringLiteral("0, 0, "))
        + QStringLiteral("A.noStatistics, %1, ").arg(relatedSql)
        + CountableAmount::billRowSql(QStringLiteral("A"))
        // The relation texts, read in the same pass (only for those bills).
        + QStringLiteral(", A.combine, A.extend2") + QStringLiteral(" FROM bill_record AS A")
        + (index.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + index) + condition.whereClause()
        + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order)
        + (tail.isEmpty() ? QString() : QLatin1Char(' ') + tail);
    QList<RelatedBill> related;
    QList<std::pair<qsizetype, StatisticsRow>> waiting;
    QList<qint64> unreadable;
    qsizetype position = 0;
    billAdapter().queryNumbers(sql, condition.args, [&](const SqlNumericRow &values) {
        StatisticsRow row;
        row.rid = values.integer(0);
        row.billTime = values.integer(1);
        row.monthKey = StatisticsAmounts::monthKeyOf(row.billTime);
        const int income = int(values.integer(2));
        if (values.integer(8) == 0) {
            // Listed with "--", in no sum and no order of amounts.
            row.countable = false;
            unreadable.append(row.rid);
            weigh(row, income, true, 0, 0);
            visit(position++, row);
            return;
        }
        row.discount = values.real(5);
        const bool notCounted = values.integer(6) != 0;
        if (values.integer(7) != 0) {
            related.append(RelatedBill {row.rid,
                                        income,
                                        notCounted,
                                        values.real(3),
                                        values.real(4),
                                        values.optText(9),
                                        values.optText(10),
                                        {},
                                        {}});
            waiting.append({position++, row});
            return;
        }
        weigh(row, income, notCounted, values.real(3), values.real(4));
        visit(position++, row);
    });
    CountableAmount::logLeftOut(unreadable, QStringLiteral("the bills table"));
    if (related.isEmpty())
        return;
    workOutRelated(related);
    for (qsizetype i = 0; i < related.size(); ++i) {
        const RelatedBill &bill = related.at(i);
        StatisticsRow &row = waiting[i].second;
        weigh(row, bill.income, bill.notCounted, bill.base, bill.real);
        visit(waiting.at(i).first, row);
    }
}

// The covering index of the bills' time, kind, type and money (schema.cpp).
const QString kStatisticsTimeIndex = QStringLiteral("index_bill_record_statistics");

// The rows of `condition`, newest first (then the higher id), through
// `index` when given.
QList<StatisticsRow> rowsNewestFirst(const SqlCondition &condition, const QString &index = QString())
{
    QList<StatisticsRow> rows;
    // The time alone, so that the index holding what the pass reads also
    // gives the order; bills of the same millisecond are put in id order
    // here.
    scanRows(
        condition, QStringLiteral("A.billTime DESC"), true,
        [&rows](qsizetype at, const StatisticsRow &row) {
            if (at >= rows.size())
                rows.resize(at + 1);
            rows[at] = row;
        },
        index);
    for (auto first = rows.begin(); first != rows.end();) {
        const auto last = std::find_if(
            first, rows.end(), [time = first->billTime](const StatisticsRow &row) { return row.billTime != time; });
        if (last - first > 1)
            std::sort(first, last, [](const StatisticsRow &a, const StatisticsRow &b) { return a.rid > b.rid; });
        first = last;
    }
    return rows;
}

bool newestFirst(const StatisticsRow &a, const StatisticsRow &b)
{
    if (a.billTime != b.billTime)
        return a.billTime > b.billTime;
    return a.rid > b.rid;
}

std::pair<qint64, qint64> keyOf(const StatisticsRow &row)
{
    return {row.billTime, row.rid};
}

} // namespace

void StatisticsTotals::add(const StatisticsRow &row)
{
    StatisticsMonthTotal &month = months[row.monthKey];
    ++month.count;
    if (!row.countable)
        ++month.leftOut;
    month.income += row.income;
    month.pay += row.pay;
    setMonthOf(row.rid, row.monthKey);
}

std::optional<int> StatisticsTotals::monthOf(qint64 rid) const
{
    if (rid >= 0 && rid < qint64(monthById_.size())) {
        const int month = monthById_[size_t(rid)];
        return month == kNoMonth ? std::nullopt : std::optional<int>(month);
    }
    const auto found = monthOfFarId_.constFind(rid);
    return found == monthOfFarId_.cend() ? std::nullopt : std::optional<int>(*found);
}

void StatisticsTotals::setMonthOf(qint64 rid, int month)
{
    if (rid >= 0 && rid < qint64(monthById_.size())) {
        int &slot = monthById_[size_t(rid)];
        idsSeen_ += slot == kNoMonth ? 1 : 0;
        slot = month;
        return;
    }
    ++idsSeen_;
    // The list grows while the ids come about as densely as a pass over
    // every bill gives them; the few bills of one month, or those the sums
    // leave out, spread over all ids and go to the table.
    if (rid < 0 || rid >= kDenseIds || rid >= 2 * (idsSeen_ + kDenseStart)) {
        monthOfFarId_.insert(rid, month);
        return;
    }
    const qint64 size = std::min(kDenseIds, std::max<qint64>(rid + 1, qint64(monthById_.size()) * 3 / 2));
    monthById_.resize(size_t(size), kNoMonth);
    // What the table held below the new end moves into the list.
    for (auto it = monthOfFarId_.begin(); it != monthOfFarId_.end();) {
        if (it.key() >= 0 && it.key() < size) {
            monthById_[size_t(it.key())] = it.value();
            it = monthOfFarId_.erase(it);
        } else {
            ++it;
        }
    }
    monthById_[size_t(rid)] = month;
}

void StatisticsTotals::forgetMonths(const QSet<int> &months)
{
    for (int &month : monthById_) {
        if (month != kNoMonth && months.contains(month))
            month = kNoMonth;
    }
    monthOfFarId_.removeIf([&months](const QHash<qint64, int>::iterator it) { return months.contains(it.value()); });
}

// ---- amounts ----

namespace StatisticsAmounts {

int monthKeyOf(qint64 msecs)
{
    const std::vector<qint64> &starts = monthStarts();
    if (msecs >= starts.front() && msecs < starts.back()) {
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), msecs);
        return kFirstTableYear * 12 + int(after - starts.cbegin()) - 1;
    }
    const QDate day = QDateTime::fromMSecsSinceEpoch(msecs).date();
    return day.year() * 12 + day.month() - 1;
}

std::pair<qint64, qint64> monthRange(int monthKey)
{
    const int year = monthKey >= 0 ? monthKey / 12 : (monthKey - 11) / 12;
    const int month = monthKey - year * 12 + 1;
    const QDate first(year, month, 1);
    return {first.startOfDay().toMSecsSinceEpoch(), first.addMonths(1).startOfDay().toMSecsSinceEpoch()};
}

std::pair<double, double> summaryAmounts(const BillBean &bill)
{
    // Money that cannot be read counts nowhere.
    if (bill.noStatistics.value_or(false) || !bill.amountCountable)
        return {0, 0};
    if (bill.income != BillKind::income && bill.income != BillKind::expense)
        return {0, 0};
    const double v = bill.realBaseAmount();
    if (bill.income == BillKind::income)
        return {std::abs(v), 0};
    // An expense that refunds pushed below zero is income.
    if (v < 0)
        return {std::abs(v), 0};
    return {0, -v};
}

double sortAmountValue(const BillBean &bill)
{
    const double real = bill.realAmount();
    return bill.income == BillKind::expense ? -real : std::abs(real);
}

StatisticsRow rowOf(const BillBean &bill)
{
    StatisticsRow row;
    row.rid = bill.rid.value_or(0);
    row.billTime = bill.billTime ? bill.billTime->toMSecsSinceEpoch() : 0;
    row.monthKey = bill.billTime ? monthKeyOf(row.billTime) : 0;
    const auto [income, pay] = summaryAmounts(bill);
    row.income = income;
    row.pay = pay;
    row.amountKey = bill.amountCountable ? sortAmountValue(bill) : 0;
    row.discount = bill.amountCountable ? bill.discount.value_or(0) : 0;
    row.countable = bill.amountCountable;
    return row;
}

QStringList originTagNames(const BillBean &bill)
{
    QStringList names;
    const QString text = bill.tags.value_or(QString());
    if (text.isEmpty())
        return names;
    for (const QString &id : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 tagId = id.trimmed().toLongLong(&ok);
        const std::optional<TagBean> tag = ok ? TagManager::instance().tagOf(tagId) : std::nullopt;
        const QString name = tag ? tag->name.trimmed() : QString();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

void prepareStatusTags(QList<BillBean> &bills, QHash<qint64, QList<TagBean>> &into)
{
    for (BillBean &bill : bills) {
        if (!bill.tagList)
            continue;
        const QStringList own = originTagNames(bill);
        const QSet<QString> ownNames(own.cbegin(), own.cend());
        // What loading showed beside the user's tags (invoice states,
        // installment periods, ...) goes to its own column.
        QList<TagBean> derived;
        for (const TagBean &tag : std::as_const(*bill.tagList)) {
            const QString name = tag.name.trimmed();
            if (!name.isEmpty() && !ownNames.contains(name))
                derived.append(tag);
        }
        if (bill.rid)
            into.insert(*bill.rid, derived);
        bill.resetTagListToUserTagsOnly();
    }
}

bool billMatchesSearch(const BillBean &bill, const QString &search)
{
    if (search.isEmpty())
        return true;
    if (!bill.billTime)
        return false;
    const auto holds = [&search](const QString &text) { return text.toLower().contains(search); };
    const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(bill.tid.value_or(0));
    if (type && holds(type->fullname([](qint64 tid) { return BillTypeManager::instance().typeOfTid(tid); })))
        return true;
    if (holds(AccountDataSource::displayAmount(bill)) || holds(bill.remark.value_or(QString())))
        return true;
    // Amounts as the bill list's search reads them, separators left out.
    if (shownAmountMatches(bill.amount, search) || shownAmountMatches(bill.currencyAmount, search)
        || shownAmountMatches(bill.payAmount, search))
        return true;
    QStringList tagNames;
    for (const TagBean &tag : bill.tagList.value_or(QList<TagBean>()))
        tagNames.append(tag.name);
    if (holds(statisticsJoinNonBlank({statisticsJoinNonBlank(tagNames), statisticsJoinNonBlank(originTagNames(bill))})))
        return true;
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.cid);
    const std::optional<CashBean> toCash = CashManager::instance().cashOfOrNull(bill.toCid);
    if (holds(statisticsJoinNonBlank({cash ? cash->name : QString(), toCash ? toCash->name : QString()})))
        return true;
    if (holds(statisticsGroupName(bill.reimburseGroup)))
        return true;
    const auto memberOf = [](qint64 mid) { return MemberManager::instance().memberOf(mid); };
    if (bill.members) {
        QStringList names;
        for (const BillMember &member : bill.members->members) {
            if (const std::optional<MemberBean> found = memberOf(member.mid))
                names.append(found->name);
        }
        if (holds(statisticsJoinNonBlank(names)))
            return true;
    }
    if (bill.payerMid() != 0) {
        if (const std::optional<MemberBean> payer = memberOf(bill.payerMid()); payer && holds(payer->name.trimmed()))
            return true;
    }
    if (holds(statisticsGroupName(bill.contact)) || holds(statisticsGroupName(bill.merchantId)))
        return true;
    const QString label = BillKind::name(bill.income);
    return !label.isEmpty() && (label.contains(search) || search.contains(label));
}

} // namespace StatisticsAmounts

// ---- the database form ----

StatisticsTotals SqlStatisticsBillSource::totals(const SqlCondition &where,
                                                 const std::optional<std::pair<qint64, qint64>> &range) const
{
    StatisticsTotals totals;
    if (!databaseReadable())
        return totals;
    // In whatever order the index the pass reads gives them.
    scanRows(rowsCondition(where, range), QString(), false,
             [&totals](qsizetype, const StatisticsRow &row) { totals.add(row); });
    return totals;
}

QList<StatisticsRow> SqlStatisticsBillSource::rows(const SqlCondition &where,
                                                   const std::optional<std::pair<qint64, qint64>> &range,
                                                   const QString &search, StatisticsRowsPath path) const
{
    if (!databaseReadable())
        return {};
    const SqlCondition condition = rowsCondition(where, range);
    if (search.isEmpty())
        return rowsNewestFirst(condition,
                               range && path == StatisticsRowsPath::byTime ? kStatisticsTimeIndex : QString());
    // The search reads what the table would show of each bill, a page of
    // bills at a time, and keeps only the rows of those that match.
    QList<StatisticsRow> matched;
    constexpr int page = 2000;
    qint64 after = std::numeric_limits<qint64>::min();
    while (true) {
        SqlCondition paged = condition;
        appendCondition(paged, SqlCondition {QStringLiteral("A.rid > ?"), {SqlValue(after)}}, QStringLiteral(" AND "));
        const QString sql = QStringLiteral("SELECT * FROM bill_record AS A") + paged.whereClause()
            + QStringLiteral(" ORDER BY A.rid LIMIT %1").arg(page);
        QList<BillBean> bills = billAdapter().queryList(sql, paged.args, &BillDao::fromRow);
        if (bills.isEmpty())
            break;
        after = bills.last().rid.value_or(after);
        loadAmountRelations(bills);
        for (BillBean &bill : bills) {
            bill.resetTagListToUserTagsOnly();
            if (StatisticsAmounts::billMatchesSearch(bill, search))
                matched.append(StatisticsAmounts::rowOf(bill));
        }
        if (bills.size() < page)
            break;
    }
    std::sort(matched.begin(), matched.end(), newestFirst);
    return matched;
}

QList<StatisticsRow> SqlStatisticsBillSource::page(const SqlCondition &where, const StatisticsPageAsk &ask,
                                                   StatisticsRowsPath path) const
{
    if (ask.limit <= 0 || !databaseReadable())
        return {};
    const bool fromNewest = ask.from == StatisticsPageAsk::From::newest;
    SqlCondition condition = rowsCondition(where, std::nullopt);
    // The key goes on from a row read before: through the index of the
    // time and the id this is a seek, not a count of the rows above.
    if (ask.after) {
        appendCondition(condition,
                        SqlCondition {fromNewest ? QStringLiteral("(A.billTime, A.rid) < (?, ?)")
                                                 : QStringLiteral("(A.billTime, A.rid) > (?, ?)"),
                                      {SqlValue(ask.after->first), SqlValue(ask.after->second)}},
                        QStringLiteral(" AND "));
    }
    if (fromNewest && ask.timeBefore) {
        appendCondition(condition, SqlCondition {QStringLiteral("A.billTime < ?"), {SqlValue(*ask.timeBefore)}},
                        QStringLiteral(" AND "));
    }
    condition.args.append(SqlValue(qint64(ask.limit)));
    condition.args.append(SqlValue(qint64(fromNewest ? std::max(0, ask.offset) : 0)));
    const QString index
        = path == StatisticsRowsPath::byTime && hasIndex(kStatisticsTimeIndex) ? kStatisticsTimeIndex : QString();
    QList<StatisticsRow> rows;
    scanRows(
        condition, fromNewest ? QStringLiteral("A.billTime DESC, A.rid DESC") : QStringLiteral("A.billTime, A.rid"),
        true,
        [&rows](qsizetype at, const StatisticsRow &row) {
            if (at >= rows.size())
                rows.resize(at + 1);
            rows[at] = row;
        },
        index, QStringLiteral("LIMIT ? OFFSET ?"));
    if (!fromNewest)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

QList<BillBean> SqlStatisticsBillSource::bills(const QList<qint64> &rids,
                                               QHash<qint64, QList<TagBean>> &statusTags) const
{
    if (rids.isEmpty() || !databaseReadable())
        return {};
    QList<BillBean> loaded
        = BillController::instance().queryBills(BillQuery {.where = {.rids = rids}, .loadAll = true});
    StatisticsAmounts::prepareStatusTags(loaded, statusTags);
    QHash<qint64, qsizetype> at;
    for (qsizetype i = 0; i < loaded.size(); ++i)
        at.insert(loaded.at(i).rid.value_or(0), i);
    QList<BillBean> ordered;
    ordered.reserve(rids.size());
    for (const qint64 rid : rids) {
        if (const auto found = at.constFind(rid); found != at.cend())
            ordered.append(loaded.at(*found));
    }
    return ordered;
}

QList<StatisticsRow> StatisticsBillSource::page(const SqlCondition &where, const StatisticsPageAsk &ask,
                                                StatisticsRowsPath path) const
{
    QList<StatisticsRow> all = rows(where, std::nullopt, QString(), path);
    const bool fromNewest = ask.from == StatisticsPageAsk::From::newest;
    all.removeIf([&ask, fromNewest](const StatisticsRow &row) {
        if (ask.after && (fromNewest ? keyOf(row) >= *ask.after : keyOf(row) <= *ask.after))
            return true;
        return fromNewest && ask.timeBefore && row.billTime >= *ask.timeBefore;
    });
    if (!fromNewest)
        return all.mid(std::max<qsizetype>(0, all.size() - ask.limit));
    return all.mid(std::max(0, ask.offset), std::max(0, ask.limit));
}

// ---- the month sums ----

StatisticsTotals StatisticsBillSource::sumTotals(const SqlCondition &where, const SqlCondition &,
                                                 std::optional<int> monthKey) const
{
    // A source without sums counts every bill.
    return totals(where, monthKey ? std::optional(StatisticsAmounts::monthRange(*monthKey)) : std::nullopt);
}

QHash<int, StatisticsMonthTotal> StatisticsBillSource::summedMonths(const SqlCondition &, std::optional<int>) const
{
    return {};
}

QHash<int, StatisticsMonthTotal> SqlStatisticsBillSource::summedMonths(const SqlCondition &sums,
                                                                       std::optional<int> monthKey) const
{
    QHash<int, StatisticsMonthTotal> months;
    if (!databaseReadable())
        return months;
    SqlCondition condition;
    if (!sums.isEmpty())
        condition = SqlCondition {QLatin1Char('(') + sums.text + QLatin1Char(')'), sums.args};
    if (monthKey)
        appendCondition(condition,
                        SqlCondition {QStringLiteral("A.month = ?"),
                                      {SqlValue(qint64(BillMonthSums::storedOfMonthKey(*monthKey)))}},
                        QStringLiteral(" AND "));
    const QString sql = QStringLiteral("SELECT A.month, sum(A.bills), sum(A.leftOut), total(A.inCents), "
                                       "total(A.inRest), total(A.payCents), total(A.payRest) FROM ")
        + BillMonthSums::sourceSql() + condition.whereClause() + QStringLiteral(" GROUP BY A.month");
    billAdapter().queryNumbers(sql, condition.args, [&months](const SqlNumericRow &values) {
        StatisticsMonthTotal &month = months[BillMonthSums::monthKeyOfStored(values.integer(0))];
        month.count += int(values.integer(1));
        month.leftOut += int(values.integer(2));
        // Whole cents, then what lies below a cent.
        month.income += values.real(3) / 100.0 + values.real(4);
        month.pay += values.real(5) / 100.0 + values.real(6);
    });
    // A month whose bills all went leaves no row; one left with no bill
    // is none either.
    months.removeIf([](const QHash<int, StatisticsMonthTotal>::iterator it) { return it->count <= 0; });
    return months;
}

StatisticsTotals SqlStatisticsBillSource::sumTotals(const SqlCondition &where, const SqlCondition &sums,
                                                    std::optional<int> monthKey) const
{
    StatisticsTotals totals;
    if (!databaseReadable())
        return totals;
    if (!monthKey)
        totals.stamps = writeStamps();
    totals.months = summedMonths(sums, monthKey);
    SqlCondition outside
        = rowsCondition(where, monthKey ? std::optional(StatisticsAmounts::monthRange(*monthKey)) : std::nullopt);
    appendCondition(outside, SqlCondition {BillMonthSums::outsideSql(QStringLiteral("A")), {}},
                    QStringLiteral(" AND "));
    scanRows(
        outside, QString(), false, [&totals](qsizetype, const StatisticsRow &row) { totals.add(row); },
        QLatin1String(BillMonthSums::kOutsideIndex));
    return totals;
}

QHash<int, qint64> SqlStatisticsBillSource::writeStamps() const
{
    QHash<int, qint64> stamps;
    if (!databaseReadable())
        return stamps;
    billAdapter().queryNumbers(BillMonthSums::writeStampsSql(), {}, [&stamps](const SqlNumericRow &values) {
        stamps.insert(BillMonthSums::monthKeyOfStored(values.integer(0)), values.integer(1));
    });
    return stamps;
}
