#include "core/managers/bill_repository.h"

#include "common/app_events.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

QString desc(OrderType type)
{
    switch (type) {
    case OrderType::DateDesc:
        return translate(QStringLiteral("账单时间倒序"));
    case OrderType::DateAsc:
        return translate(QStringLiteral("账单时间正序"));
    case OrderType::ModifyDesc:
        return translate(QStringLiteral("修改时间倒序"));
    case OrderType::AmountDesc:
        return translate(QStringLiteral("金额从大到小"));
    case OrderType::AmountAsc:
        return translate(QStringLiteral("金额从小到大"));
    }
    return QString();
}

namespace {

SqlFragment orderSql(OrderType type)
{
    switch (type) {
    case OrderType::DateDesc:
        break;
    case OrderType::DateAsc:
        return SqlFragment("billTime ASC, rid ASC");
    case OrderType::ModifyDesc:
        return SqlFragment("modifyTime DESC, rid DESC");
    case OrderType::AmountDesc:
        return SqlFragment("amount DESC, rid DESC");
    case OrderType::AmountAsc:
        return SqlFragment("amount ASC, rid ASC");
    }
    return SqlFragment("billTime DESC, rid DESC");
}

bool isDescending(OrderType type)
{
    return type == OrderType::DateDesc || type == OrderType::ModifyDesc || type == OrderType::AmountDesc;
}

// The order's key as SQL sorts it: NULL before every value.
std::optional<double> sqlKey(OrderType type, const BillBean &bill)
{
    const auto msOf = [](const std::optional<QDateTime> &time) -> std::optional<double> {
        if (!time)
            return std::nullopt;
        return double(time->toMSecsSinceEpoch());
    };
    switch (type) {
    case OrderType::DateDesc:
    case OrderType::DateAsc:
        return msOf(bill.billTime);
    case OrderType::ModifyDesc:
        return msOf(bill.modifyTime);
    case OrderType::AmountDesc:
    case OrderType::AmountAsc:
        return bill.amount;
    }
    return std::nullopt;
}

// Whether `a` comes before `b` in the query's ORDER BY (key, then rid).
bool sqlBefore(OrderType type, const BillBean &a, const BillBean &b)
{
    const std::optional<double> keyA = sqlKey(type, a);
    const std::optional<double> keyB = sqlKey(type, b);
    const qint64 ridA = a.rid.value_or(0);
    const qint64 ridB = b.rid.value_or(0);
    if (isDescending(type)) {
        if (keyA != keyB)
            return keyA > keyB;
        return ridA > ridB;
    }
    if (keyA != keyB)
        return keyA < keyB;
    return ridA < ridB;
}

bool contains(const QList<qint64> &ids, const std::optional<qint64> &id)
{
    return id && ids.contains(*id);
}

// In the lists where 0 stands for "none", only the positive ids name a link.
bool containsPositive(const QList<qint64> &ids, const std::optional<qint64> &id)
{
    return id && *id > 0 && ids.contains(*id);
}

bool hasPositive(const QList<qint64> &ids)
{
    return std::any_of(ids.cbegin(), ids.cend(), [](qint64 id) { return id > 0; });
}

// A list of ids where 0 means "none": a bill passes when it has none and 0
// is listed, or its id is among the positive ones. A list of neither kind
// asks nothing.
bool matchesNoneOrIds(const QList<qint64> &ids, const std::optional<qint64> &id)
{
    const bool acceptsNone = ids.contains(0);
    if (!acceptsNone && !hasPositive(ids))
        return true;
    return (acceptsNone && !id) || containsPositive(ids, id);
}

// The account condition of the query, which also finds the pending
// pay-later bills planned for an account. A single account matches either
// side of any bill; of several, the target side counts only for transfers.
bool matchesAccounts(const QList<qint64> &cids, const BillBean &bill)
{
    const bool transfer = bill.income == BillKind::transfer;
    const bool pending = bill.payState == 1;
    const auto withoutAccount = [&] { return transfer ? (!bill.cid || !bill.toCid) : !bill.cid; };
    if (cids.size() == 1) {
        const qint64 id = cids.first();
        if (id <= 0)
            return withoutAccount();
        return bill.cid == id || bill.toCid == id || (pending && bill.bnplPreCid == id);
    }
    if (cids.contains(0)) {
        if (!hasPositive(cids))
            return withoutAccount();
        const auto listed = [&cids](const std::optional<qint64> &cid) { return containsPositive(cids, cid); };
        if (transfer)
            return withoutAccount() || listed(bill.cid) || listed(bill.toCid);
        return withoutAccount() || listed(bill.cid) || (pending && listed(bill.bnplPreCid));
    }
    if (transfer)
        return contains(cids, bill.cid) || contains(cids, bill.toCid);
    return contains(cids, bill.cid) || (pending && contains(cids, bill.bnplPreCid));
}

QList<qint64> typesAndSubTypes(const QList<qint64> &tids, bool includeSubType)
{
    QList<qint64> result = tids;
    if (!includeSubType)
        return result;
    const BillTypeManager &types = BillTypeManager::instance();
    for (const qint64 tid : tids) {
        for (const BillTypeBean &sub : types.subTypesOf(tid))
            result.append(sub.tid.value_or(0));
    }
    return result;
}

bool inTimeRange(const std::optional<QDateTime> &time, const std::optional<QDateTime> &from,
                 const std::optional<QDateTime> &to, bool fromIncluded)
{
    if (!from && !to)
        return true;
    if (!time)
        return false;
    const qint64 ms = time->toMSecsSinceEpoch();
    if (from) {
        const qint64 start = from->toMSecsSinceEpoch();
        if (fromIncluded ? ms < start : ms <= start)
            return false;
    }
    return !to || ms < to->toMSecsSinceEpoch();
}

// The conditions of the bill engine's filter that the row alone answers,
// as its SQL answers them: a NULL column fails every comparison.
bool rowMatches(const BillWhereFilter &where, const BillBean &bill)
{
    if (!where.bids.isEmpty()) {
        if (where.bids.size() == 1 && where.bids.first() > 0) {
            if (bill.bid != where.bids.first())
                return false;
        } else if (where.bids.size() == 1) {
            // A lone 0 (or less) stands for every book that exists.
            if (!contains(BookManager::instance().availableBids(), bill.bid))
                return false;
        } else if (!contains(where.bids, bill.bid)) {
            return false;
        }
    }
    if (where.income && bill.income != *where.income)
        return false;
    // Tags that name a tag need the link rows; a list of 0 alone asks for
    // bills without tags.
    if (!where.tagIds.isEmpty()
        && std::all_of(where.tagIds.cbegin(), where.tagIds.cend(), [](qint64 id) { return id == 0; })) {
        if (bill.tags && !bill.tags->isEmpty())
            return false;
    }
    // From inclusive, to exclusive.
    if (!inTimeRange(bill.billTime, where.begin, where.end, true))
        return false;
    if (where.minAmount && !(bill.amount && *bill.amount >= *where.minAmount))
        return false;
    if (where.maxAmount && !(bill.amount && *bill.amount <= *where.maxAmount))
        return false;
    // From inclusive, to exclusive, as the SQL.
    if (where.createTimeRange
        && !inTimeRange(bill.createTime, (*where.createTimeRange)[0], (*where.createTimeRange)[1], true))
        return false;
    if (where.excludeBudget && bill.excludeBudget.value_or(false) != *where.excludeBudget)
        return false;
    if (where.noStatistics && bill.noStatistics.value_or(false) != *where.noStatistics)
        return false;
    if (!where.cids.isEmpty() && !matchesAccounts(where.cids, bill))
        return false;
    if (!where.tids.isEmpty() && !contains(typesAndSubTypes(where.tids, where.includeSubType), bill.tid))
        return false;
    if (!where.contactIds.isEmpty() && !matchesNoneOrIds(where.contactIds, bill.contact))
        return false;
    if (where.rbid && bill.rbid != *where.rbid)
        return false;
    if (where.insId && bill.insId != *where.insId)
        return false;
    if (where.excludeSubCombine && bill.isSubCombineBill())
        return false;
    if (where.excludeSubSplit && bill.splitFrom)
        return false;
    if (where.merchantIds && !where.merchantIds->isEmpty() && !matchesNoneOrIds(*where.merchantIds, bill.merchantId))
        return false;
    return true;
}

// The conditions that need the bill's link rows or the search.
bool needsDatabase(const BillQuery &query)
{
    const BillWhereFilter &where = query.where;
    const bool namesTag = std::any_of(where.tagIds.cbegin(), where.tagIds.cend(), [](qint64 id) { return id != 0; });
    return namesTag || !where.memberIds.isEmpty() || !where.payerMids.isEmpty()
        || (query.keyword && !query.keyword->trimmed().isEmpty());
}

// Asks the database whether the stored bill meets the tag, member and payer
// conditions and the search of `query`.
bool storedLinksMatch(const BillQuery &query, qint64 rid)
{
    BillQuery probe;
    probe.where.rids = {rid};
    probe.where.tagIds = query.where.tagIds;
    probe.where.memberIds = query.where.memberIds;
    probe.where.payerMids = query.where.payerMids;
    probe.keyword = query.keyword;
    return !BillController::instance().queryBills(probe).isEmpty();
}

// Runs a handler started by an event; nobody awaits it, so its failure is
// logged here.
QCoro::Task<> runLogged(QCoro::Task<> task, QString where)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        logError(where, error);
    }
}

qsizetype indexOfRid(const QList<BillBean> &bills, const std::optional<qint64> &rid)
{
    for (qsizetype i = 0; i < bills.size(); ++i) {
        if (bills.at(i).rid == rid)
            return i;
    }
    return -1;
}

// Appends the bills of a later page that `bills` does not show yet: a change
// that no event announced can shift the order under the list, and a bill is
// never shown twice for it.
void appendUnshownBills(QList<BillBean> &bills, const QList<BillBean> &page)
{
    QSet<qint64> shown;
    for (const BillBean &bill : bills)
        shown.insert(bill.rid.value_or(0));
    for (const BillBean &bill : page) {
        if (!shown.contains(bill.rid.value_or(0)))
            bills.append(bill);
    }
}

} // namespace

BillRepository::BillRepository(BillQueryFilter filter, BillRepositoryOptions options, QObject *parent)
    : QObject(parent)
    , filter_(std::move(filter))
    , options_(options)
    , lock_(std::make_shared<AsyncMutex>())
{
}

BillRepository::~BillRepository()
{
    cancelSubscriptions();
}

void BillRepository::cancelSubscriptions()
{
    AppEventBus &bus = AppEventBus::instance();
    if (cashSubscription_)
        bus.cancel(*std::exchange(cashSubscription_, std::nullopt));
    if (billSubscription_)
        bus.cancel(*std::exchange(billSubscription_, std::nullopt));
}

void BillRepository::init()
{
    cancelSubscriptions();
    noMore_.set(false);
    complete_ = false;
    bills_.set({});
    AppEventBus &bus = AppEventBus::instance();
    cashSubscription_ = bus.listen<EventCashLoaded>(this, [this](const EventCashLoaded &event) {
        // The bill events behind such a pass patched their rows already; the
        // accounts the rows name did not change.
        if (event.namedBillsOnly)
            return;
        runLogged(onCashLoaded(), QStringLiteral("BillRepository.onCashLoaded"));
    });
    billSubscription_ = bus.listen<EventBill>(this, [this](const EventBill &event) {
        runLogged(onBillEvent(event), QStringLiteral("BillRepository.onBillEvent"));
    });
}

void BillRepository::dispose()
{
    cancelSubscriptions();
    noMore_.set(false);
    complete_ = false;
    bills_.set({});
}

BillQuery BillRepository::billQuery(std::optional<qint64> pageSize, std::optional<qint64> offset) const
{
    const BillQueryFilter &f = filter_;
    BillQuery query;
    BillWhereFilter &where = query.where;
    takeFilterConditions(where, f);
    where.begin = f.range.start;
    where.end = f.range.end;
    where.noStatistics = f.noStatistics;
    if (!f.merchantIds.isEmpty())
        where.merchantIds = f.merchantIds;
    where.income = f.chartIncomeList ? std::nullopt : f.income;
    where.excludeSubCombine = options_.excludeSubCombine;
    where.excludeSubSplit = options_.excludeSubSplit;
    // The ids travel as one bound JSON list.
    if (!f.excludeRids.isEmpty())
        where.extCondition.append(
            SqlFragment("A.rid NOT IN (SELECT value FROM json_each(?))", {idListJson(f.excludeRids)}));
    if (f.chartIncomeList)
        where.extCondition.append(
            SqlFragment("((A.income = 1 AND (A.noStatistics IS NULL OR A.noStatistics = 0) AND A.tid != 506 AND "
                        "A.tid != 507) OR (A.income = 2 AND (A.noStatistics IS NULL OR A.noStatistics = 0) AND "
                        "IFNULL(A.extend2, '') != '' AND IFNULL(A.refundAmount, 0) > IFNULL(A.amount, 0)))"));
    else if (!f.incomes.isEmpty())
        where.extCondition.append(SqlFragment("A.income IN (SELECT value FROM json_each(?))", {idListJson(f.incomes)}));
    if (f.localOnly)
        where.extCondition.append(*f.localOnly ? SqlFragment("sBid is null") : SqlFragment("sBid is not null"));
    query.excludeRefund = options_.excludeRefund;
    query.excludeShouxufei = options_.excludeShouxufei;
    query.keyword = f.keyword;
    query.orderBy = orderSql(orderType_);
    query.pageSize = pageSize;
    query.offset = offset;
    return query;
}

void BillRepository::loadFully(BillBean &bill) const
{
    bill.loadAll(BillLoadOptions {.mergeSplit = options_.excludeSubSplit});
}

QCoro::Task<QList<BillBean>> BillRepository::query(std::optional<qint64> pageSize, std::optional<qint64> offset)
{
    QList<BillBean> bills = BillController::instance().queryBills(billQuery(pageSize, offset));
    for (BillBean &bill : bills)
        loadFully(bill);
    co_return bills;
}

QCoro::Task<std::optional<BillRepository::Hold>> BillRepository::hold()
{
    const QPointer<BillRepository> self(this);
    std::shared_ptr<AsyncMutex> mutex = lock_;
    auto guard = std::make_unique<AsyncMutex::Guard>(co_await mutex->lock());
    if (!self)
        co_return std::nullopt;
    co_return Hold {std::move(mutex), std::move(guard)};
}

QCoro::Task<bool> BillRepository::reload()
{
    const QPointer<BillRepository> self(this);
    const std::optional<Hold> held = co_await hold();
    if (!held)
        co_return true;
    noMore_.set(false);
    // A list that holds every matching bill stays whole: when its page comes
    // back full, the pages after it are read too, up to a short one. Ended
    // at the full page, it would stop being whole though nothing follows,
    // and a bill written since its last event (a creation still queued
    // behind this reload, a bulk insert) would push its last bills off the
    // page; the events after it would then leave out every bill that lands
    // past the end. Under a filter the caller changed since, it reads one
    // page as any list does.
    const bool wasWhole = complete_ && filter_ == loadedFilter_;
    loadedFilter_ = filter_;
    const qint64 size = std::max<qint64>(length(), kPageSize);
    QList<BillBean> bills = co_await query(size, 0);
    if (!self)
        co_return true;
    qint64 read = bills.size();
    bool shortPage = read < size;
    while (wasWhole && !shortPage) {
        const QList<BillBean> page = co_await query(kPageSize, read);
        if (!self)
            co_return true;
        read += page.size();
        shortPage = page.size() < kPageSize;
        appendUnshownBills(bills, page);
    }
    complete_ = shortPage;
    bills_.set(std::move(bills));
    co_return true;
}

QCoro::Task<bool> BillRepository::loadmore()
{
    const QPointer<BillRepository> self(this);
    const std::optional<Hold> held = co_await hold();
    if (!held)
        co_return true;
    const QList<BillBean> page = co_await query(kPageSize, length());
    if (!self)
        co_return true;
    const bool shortPage = page.size() < kPageSize;
    noMore_.set(shortPage);
    complete_ = shortPage;
    QList<BillBean> bills = bills_.get();
    appendUnshownBills(bills, page);
    bills_.set(std::move(bills));
    co_return true;
}

QCoro::Task<> BillRepository::queryAll()
{
    const QPointer<BillRepository> self(this);
    const std::optional<Hold> held = co_await hold();
    if (!held)
        co_return;
    loadedFilter_ = filter_;
    QList<BillBean> bills = co_await query(std::nullopt, std::nullopt);
    if (!self)
        co_return;
    bills_.set(std::move(bills));
    noMore_.set(true);
    complete_ = true;
}

QList<qint64> BillRepository::matchingRids() const
{
    AppDatabase &database = dbInstance();
    // A closed database answers with nothing, as the list's own reading does.
    if (database.changeListener().isClosed())
        return {};
    const SqlCondition statement
        = BillController::billsStatement(billQuery(std::nullopt, std::nullopt), QStringLiteral("A.rid AS rid"));
    QList<qint64> rids;
    database.dao<BillDao>().queryAdapter().queryNumbers(
        statement.text, statement.args, [&rids](const SqlNumericRow &row) { rids.append(row.integer(0)); });
    return rids;
}

QList<BillBean> BillRepository::billsOf(const QList<qint64> &rids) const
{
    if (rids.isEmpty())
        return {};
    BillQuery query = billQuery(std::nullopt, std::nullopt);
    query.where.extCondition.append(SqlFragment("A.rid IN (SELECT value FROM json_each(?))", {idListJson(rids)}));
    QList<BillBean> bills = BillController::instance().queryBills(query);
    for (BillBean &bill : bills)
        loadFully(bill);
    return bills;
}

bool BillRepository::isHit(const BillBean &bill) const
{
    const BillQuery query = billQuery(std::nullopt, std::nullopt);
    if (!rowMatches(query.where, bill))
        return false;
    // The conditions queryBills adds and those of the list itself. A NULL
    // type fails "tid != 505" as it fails every comparison.
    const auto typeIsOneOf = [&bill](std::initializer_list<qint64> tids) {
        return !bill.tid || std::find(tids.begin(), tids.end(), *bill.tid) != tids.end();
    };
    if (query.excludeShouxufei.value_or(false) && typeIsOneOf({SystemTid::fee}))
        return false;
    if (query.excludeRefund.value_or(false) && typeIsOneOf({SystemTid::refund, SystemTid::reimbursement}))
        return false;
    if (!filter_.excludeRids.isEmpty() && (!bill.rid || filter_.excludeRids.contains(*bill.rid)))
        return false;
    if (filter_.chartIncomeList) {
        if (!bill.matchesChartIncomeAggregate() || (bill.income == BillKind::income && !bill.tid))
            return false;
    } else if (!filter_.incomes.isEmpty() && !filter_.incomes.contains(bill.income)) {
        return false;
    }
    if (filter_.localOnly && *filter_.localOnly == bill.sBid.has_value())
        return false;
    if (needsDatabase(query))
        return bill.rid && storedLinksMatch(query, *bill.rid);
    return true;
}

void BillRepository::customSort(OrderType type, QList<BillBean> &bills)
{
    const bool descending = isDescending(type);
    // A missing key counts as 0; NaN would break the ordering and counts so too.
    const auto key = [type](const BillBean &bill) {
        const double value = sqlKey(type, bill).value_or(0.0);
        return std::isnan(value) ? 0.0 : value;
    };
    // Bills are large: their keys are sorted, and each bill moves once.
    using Rank = std::tuple<double, qint64, qint64>;
    std::vector<std::pair<Rank, qsizetype>> ranks;
    ranks.reserve(size_t(bills.size()));
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const BillBean &bill = bills.at(i);
        ranks.emplace_back(Rank(key(bill), bill.bid.value_or(0), bill.rid.value_or(0)), i);
    }
    std::stable_sort(ranks.begin(), ranks.end(), [descending](const auto &a, const auto &b) {
        return descending ? a.first > b.first : a.first < b.first;
    });
    QList<BillBean> sorted;
    sorted.reserve(bills.size());
    for (const auto &rank : ranks)
        sorted.append(std::move(bills[rank.second]));
    bills = std::move(sorted);
}

std::optional<BillBean> BillRepository::findNextBill(const QList<BillBean> &bills, qsizetype index)
{
    for (qsizetype i = index + 1; i >= 0 && i < bills.size(); ++i) {
        if (!bills.at(i).isSubCombineBill())
            return bills.at(i);
    }
    return std::nullopt;
}

std::optional<BillBean> BillRepository::findPreviousBill(const QList<BillBean> &bills, qsizetype index)
{
    for (qsizetype i = index - 1; i >= 0 && i < bills.size(); --i) {
        if (!bills.at(i).isSubCombineBill())
            return bills.at(i);
    }
    return std::nullopt;
}

QCoro::Task<> BillRepository::onCashLoaded()
{
    co_await reload();
}

QCoro::Task<> BillRepository::onBillEvent(EventBill event)
{
    switch (int(event.kind)) {
    case 0:
    case 1:
        co_await updateBills(std::move(event.rids));
        break;
    case 2:
    case 3:
        co_await removeBills(std::move(event.rids));
        break;
    case 4:
        if (event.rids.isEmpty())
            co_await reload();
        else
            co_await insertCreated(event.rids.first());
        break;
    case 5:
    case 6:
        co_await reload();
        break;
    default:
        break;
    }
}

std::optional<BillBean> BillRepository::lastLoaded() const
{
    const QList<BillBean> &bills = bills_.get();
    if (bills.isEmpty())
        return std::nullopt;
    // The display order may break ties differently from the query.
    const auto last = std::max_element(bills.cbegin(), bills.cend(), [this](const BillBean &a, const BillBean &b) {
        return sqlBefore(orderType_, a, b);
    });
    return *last;
}

bool BillRepository::fitsLoaded(const BillBean &bill, const std::optional<BillBean> &last) const
{
    if (complete_)
        return true;
    return last && !sqlBefore(orderType_, *last, bill);
}

QCoro::Task<> BillRepository::updateBills(QList<qint64> rids)
{
    const std::optional<Hold> held = co_await hold();
    if (!held)
        co_return;
    const std::optional<BillBean> last = lastLoaded();
    const BillController &controller = BillController::instance();
    QSet<qint64> removed;
    QList<BillBean> hits;
    for (const qint64 rid : rids) {
        std::optional<BillBean> bill = controller.billOf(rid);
        // A bill that moved past the loaded part comes back with its page.
        if (!bill || !isHit(*bill) || !fitsLoaded(*bill, last)) {
            removed.insert(rid);
            continue;
        }
        loadFully(*bill);
        hits.append(std::move(*bill));
    }
    QList<BillBean> bills = bills_.get();
    if (bills.removeIf([&removed](const BillBean &bill) { return removed.contains(bill.rid.value_or(0)); }) > 0)
        bills_.set(bills);
    for (BillBean &bill : hits) {
        const qsizetype index = indexOfRid(bills, bill.rid);
        if (index >= 0)
            bills[index] = std::move(bill);
        else
            bills.append(std::move(bill));
        bills_.set(bills);
    }
    customSort(orderType_, bills);
    bills_.set(std::move(bills));
}

QCoro::Task<> BillRepository::removeBills(QList<qint64> rids)
{
    const std::optional<Hold> held = co_await hold();
    if (!held)
        co_return;
    QList<BillBean> bills = bills_.get();
    for (const qint64 rid : rids) {
        if (bills.removeIf([rid](const BillBean &bill) { return bill.rid == rid; }) > 0)
            bills_.set(bills);
    }
}

QCoro::Task<> BillRepository::insertCreated(qint64 rid)
{
    const std::optional<Hold> held = co_await hold();
    if (!held)
        co_return;
    std::optional<BillBean> bill = BillController::instance().billOf(rid);
    // The parts of a combined payment show through the bill that heads it.
    if (!bill || !isHit(*bill) || bill->isSubCombineBill())
        co_return;
    QList<BillBean> bills = bills_.get();
    const qsizetype index = indexOfRid(bills, bill->rid);
    if (!fitsLoaded(*bill, lastLoaded())) {
        if (index >= 0) {
            bills.removeAt(index);
            bills_.set(std::move(bills));
        }
        co_return;
    }
    loadFully(*bill);
    if (index >= 0)
        bills[index] = std::move(*bill);
    else
        bills.prepend(std::move(*bill));
    customSort(orderType_, bills);
    bills_.set(std::move(bills));
}
