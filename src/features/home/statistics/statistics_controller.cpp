#include "features/home/statistics/statistics_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/bounded_json.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_where_sql.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/bill_month_sums.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/bill/bill_multi_edit.h"
#include "features/home/statistics/account_data_source.h"
#include "platform/key_value_store.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/text_controller.h"

#include <QEasingCurve>
#include <QScrollBar>
#include <QVariantAnimation>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

const QString kStatisticsSearchDebounceKey = QStringLiteral("statistics.search");

double roundToCents(double value)
{
    // The header's own rounding, so that both show the same cent.
    return NumExtension::roundHalfAway(value, 2);
}

// Each known column id once, in the order given.
QStringList statisticsKnownColumnsOnce(const QStringList &ids)
{
    const QStringList &known = AccountDataSource::defaultColumnIds();
    QStringList kept;
    for (const QString &id : ids) {
        if (known.contains(id) && !kept.contains(id))
            kept.append(id);
    }
    return kept;
}

QList<qint64> statisticsIdList(const std::optional<QString> &text)
{
    QList<qint64> ids;
    for (const QString &part : text.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && id > 0)
            ids.append(id);
    }
    return ids;
}

QDateTime statisticsMonthStart(int year, int month)
{
    return QDate(year, month, 1).startOfDay();
}

QDateTime statisticsMonthEnd(int year, int month)
{
    return QDate(year, month, 1).addMonths(1).startOfDay();
}

} // namespace

// ---- BillSummary ----

QString BillSummary::incomeText() const
{
    return QString::number(income, 'f', 2);
}

QString BillSummary::payText() const
{
    return QString::number(pay, 'f', 2);
}

QString BillSummary::remain() const
{
    return QString::number(income + pay, 'f', 2);
}

QString BillSummary::start() const
{
    return range.first.isValid() ? DateExt::dot(range.first) : QString();
}

QString BillSummary::end() const
{
    // The end is the next period's first instant; its last day is shown.
    return range.second.isValid() ? DateExt::dot(range.second.addMSecs(-1)) : QString();
}

// ---- life cycle ----

StatisticsController::StatisticsController(QObject *parent)
    : PageController(parent)
    , source_(std::make_unique<SqlStatisticsBillSource>())
{
    initCommon();
    searchKey.listen(this, [this](const QString &) {
        TimerSource::current().debounce(kStatisticsSearchDebounceKey, std::chrono::milliseconds(kSearchDebounceMs),
                                        this, [this] { afterSearchSettled(); });
    });
}

StatisticsController::~StatisticsController()
{
    finishClose();
}

void StatisticsController::onInit()
{
    [](QPointer<StatisticsController> self) -> QCoro::Task<> {
        if (self)
            co_await self->start();
    }(QPointer<StatisticsController>(this));
}

void StatisticsController::onClose()
{
    finishClose();
}

void StatisticsController::finishClose()
{
    if (closed_)
        return;
    closed_ = true;
    TimerSource &timers = TimerSource::current();
    // A change made just before closing is not lost to the pending timer.
    if (layoutSaveTimer_) {
        timers.cancel(layoutSaveTimer_);
        layoutSaveTimer_ = 0;
    }
    persistStatisticsGridLayoutImmediate();
    cancelLongPressAsideScrollViewScroll();
    if (timers.isDebouncePending(kStatisticsSearchDebounceKey))
        timers.cancelDebounce(kStatisticsSearchDebounceKey);
    if (billSubscription_) {
        AppEventBus::instance().cancel(billSubscription_);
        billSubscription_ = 0;
    }
    if (asideAnimation_)
        asideAnimation_->stop();
}

QCoro::Task<> StatisticsController::start()
{
    loading.set(true);
    const bool loaded = queryFilteredBills();
    initMonthSelections(true);
    refreshMonthAsideAmountsForSearch();
    updateAccountDataSource();
    updateBillSummary();
    scrollToSelectedMonth();
    loading.set(false);
    if (!loaded)
        Q_EMIT queryFailed();
    co_return;
}

void StatisticsController::onPageReady()
{
    if (!billSubscription_) {
        billSubscription_
            = AppEventBus::instance().listen<EventBill>(this, [this](const EventBill &event) { onBillEvent(event); });
    }
    if (instantSearch)
        afterSearchSettled();
}

void StatisticsController::initCommon()
{
    currency_ = CashManager::baseCurrency();
    const QDate today = QDate::currentDate();
    billSummary.set(BillSummary {
        {statisticsMonthStart(today.year(), today.month()), statisticsMonthEnd(today.year(), today.month())}, 0, 0});
    nowScrollYear.set(QString::number(today.year() + 1));
    gridColumnOrder_ = AccountDataSource::defaultColumnIds();
    columnWidths_.clear();
    loadStatisticsGridLayoutFromStorage();
    // The page keeps the source it was given, so a second start resets it
    // instead of replacing it.
    if (accountDataSource_) {
        accountDataSource_->setColumnOrder(gridColumnOrder_);
        accountDataSource_->updateData({}, QString(), {});
    } else {
        accountDataSource_ = new AccountDataSource({}, gridColumnOrder_, this);
    }
    statisticsViewAllBillsAcrossMonths.set(!statisticsMonthGroupEnabled());
    resetExtraBillQueryParams();
}

// ---- grid layout ----

double StatisticsController::maximumStoredWidth(const QString &id)
{
    return id == QLatin1String("remark") ? 720.0 : 480.0;
}

void StatisticsController::loadStatisticsGridLayoutFromStorage()
{
    const QString text = KeyValueStore::instance().readString(QLatin1String(kGridLayoutKey));
    if (text.isEmpty())
        return;
    // A damaged layout is ignored from the damage on; what came before stays.
    const Json layout = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
    if (!layout.is_object())
        return;
    if (const auto order = layout.find("order"); order != layout.end() && order->is_array()) {
        QStringList stored;
        for (const Json &id : *order) {
            if (id.is_string())
                stored.append(QString::fromStdString(id.get<std::string>()));
            else
                stored.append(QString::fromStdString(id.dump()));
        }
        QStringList kept = statisticsKnownColumnsOnce(stored);
        for (const QString &column : AccountDataSource::defaultColumnIds()) {
            if (!kept.contains(column))
                kept.append(column);
        }
        gridColumnOrder_ = kept.isEmpty() ? AccountDataSource::defaultColumnIds() : kept;
    }
    if (const auto widths = layout.find("widths"); widths != layout.end() && widths->is_object()) {
        for (auto it = widths->begin(); it != widths->end(); ++it) {
            const QString id = QString::fromStdString(it.key());
            if (!AccountDataSource::defaultColumnIds().contains(id) || !it.value().is_number())
                continue;
            const double width = it.value().get<double>();
            if (std::isfinite(width))
                columnWidths_.insert(id, std::clamp(width, 56.0, maximumStoredWidth(id)));
        }
    }
}

void StatisticsController::applyStatisticsGridColumnReorder(const QStringList &ids)
{
    QStringList kept = statisticsKnownColumnsOnce(ids);
    if (kept.isEmpty())
        kept = {QStringLiteral("time")};
    gridColumnOrder_ = kept;
    accountDataSource_->setColumnOrder(gridColumnOrder_);
    schedulePersistStatisticsGridLayout();
}

void StatisticsController::updateStatisticsGridColumnWidth(const QString &id, double width)
{
    if (!AccountDataSource::defaultColumnIds().contains(id) || !std::isfinite(width))
        return;
    columnWidths_.insert(id, std::clamp(width, 56.0, maximumStoredWidth(id)));
    schedulePersistStatisticsGridLayout();
}

void StatisticsController::schedulePersistStatisticsGridLayout()
{
    TimerSource &timers = TimerSource::current();
    if (layoutSaveTimer_)
        timers.cancel(layoutSaveTimer_);
    layoutSaveTimer_ = timers.start(std::chrono::milliseconds(kLayoutSaveMs), this, [this] {
        layoutSaveTimer_ = 0;
        persistStatisticsGridLayoutImmediate();
    });
}

void StatisticsController::persistStatisticsGridLayoutImmediate()
{
    try {
        Json order = Json::array();
        for (const QString &id : std::as_const(gridColumnOrder_))
            order.push_back(id.toStdString());
        Json widths = Json::object();
        // In column order, so the text does not depend on the hash.
        for (const QString &id : AccountDataSource::defaultColumnIds()) {
            if (columnWidths_.contains(id))
                widths[id.toStdString()] = columnWidths_.value(id);
        }
        Json layout = Json::object();
        layout["order"] = order;
        layout["widths"] = widths;
        KeyValueStore::instance().write(QLatin1String(kGridLayoutKey), Json(layout.dump()));
    } catch (const std::exception &error) {
        // The next change writes the whole layout again.
        logError(QStringLiteral("statistics grid layout not saved"), error);
    }
}

bool StatisticsController::statisticsMonthGroupEnabled() const
{
    const Json value = KeyValueStore::instance().read(QLatin1String(kMonthGroupKey));
    return !value.is_boolean() || value.get<bool>();
}

void StatisticsController::persistStatisticsMonthGroupEnabled(bool enabled)
{
    try {
        KeyValueStore::instance().write(QLatin1String(kMonthGroupKey), Json(enabled));
    } catch (const std::exception &error) {
        logError(QStringLiteral("statistics month grouping not saved"), error);
    }
}

// ---- the loaded bills ----

void StatisticsController::setBillSource(std::unique_ptr<StatisticsBillSource> source)
{
    source_ = std::move(source);
    queryFilteredBills();
}

void StatisticsController::prepareStatisticsTagColumns(QList<BillBean> &bills,
                                                       QHash<qint64, QList<TagBean>> &into) const
{
    StatisticsAmounts::prepareStatusTags(bills, into);
}

SqlCondition StatisticsController::filterCondition() const
{
    SqlCondition condition = BillController::billsCondition(filteredBillsQuery());
    const auto add = [&condition](const SqlCondition &more) {
        if (more.isEmpty())
            return;
        if (!condition.isEmpty())
            condition.text = QLatin1Char('(') + condition.text + QLatin1Char(')');
        appendCondition(condition, more, QStringLiteral(" AND "));
    };
    add(ridsNotInCondition(extra_.excludedRids));
    add(incomeBucketCondition(checkedKinds(), extra_.chartIncomeList));
    return condition;
}

std::optional<SqlCondition> StatisticsController::sumsCondition() const
{
    // The sums hold the book, the type and the kind of each bill: a filter
    // on anything else, and the ids left out, are read from the bills.
    const ExtraQueryParams &e = extra_;
    if (!source_->readsSums() || !e.excludedRids.isEmpty() || e.chartIncomeList)
        return std::nullopt;
    BillQuery plain;
    plain.where.bids = filterBillBook;
    for (const BillTypeBean &item : filterBillTypeCheckedItems) {
        if (item.tid && !plain.where.tids.contains(*item.tid))
            plain.where.tids.append(*item.tid);
    }
    plain.where.includeSubType = true;
    plain.excludeRefund = e.excludeRefund;
    plain.excludeShouxufei = e.excludeShouxufei;
    // Only when the whole filter says no more than that.
    SqlCondition condition = BillController::billsCondition(plain);
    const SqlCondition full = BillController::billsCondition(filteredBillsQuery());
    if (condition.text != full.text || condition.args != full.args)
        return std::nullopt;
    const auto add = [&condition](const SqlCondition &more) {
        if (!condition.isEmpty())
            condition.text = QLatin1Char('(') + condition.text + QLatin1Char(')');
        appendCondition(condition, more, QStringLiteral(" AND "));
    };
    // "tid != 505" leaves out a bill without a type, as NULL compares.
    if (e.excludeRefund || e.excludeShouxufei)
        add(SqlCondition {BillMonthSums::knownTypeSql(), {}});
    if (const SqlCondition kinds = incomeBucketCondition(checkedKinds(), false); !kinds.isEmpty())
        add(kinds);
    return condition;
}

StatisticsRowsPath StatisticsController::monthRowsPath() const
{
    // Types and kinds alone are columns of the bills' time index, which
    // holds a month's bills side by side; books have their own index by
    // book and time, which SQLite takes by itself.
    return filterBillBook.isEmpty() && sumsCondition() ? StatisticsRowsPath::byTime : StatisticsRowsPath::planned;
}

QList<BillBean> StatisticsController::filteredBills() const
{
    QList<qint64> rids;
    for (const StatisticsRow &row : allRows())
        rids.append(row.rid);
    QHash<qint64, QList<TagBean>> statusTags;
    return source_->bills(rids, statusTags);
}

const QList<StatisticsRow> &StatisticsController::allRows() const
{
    if (allRowsVersion_ != dataVersion_) {
        try {
            allRows_ = source_->rows(filterCondition(), std::nullopt, QString());
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics rows not loaded"), error);
            allRows_.clear();
        }
        allRowsVersion_ = dataVersion_;
    }
    return allRows_;
}

const QList<StatisticsRow> *StatisticsController::searchedRows() const
{
    const QString search = searchKeywordOf(searchKey.get()).toLower();
    if (search.isEmpty())
        return nullptr;
    const std::pair<int, QString> key {dataVersion_, search};
    if (searchedFor_ != key) {
        try {
            searchedRows_ = source_->rows(filterCondition(), std::nullopt, search);
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics search not run"), error);
            searchedRows_.clear();
        }
        searchedFor_ = key;
    }
    return &searchedRows_;
}

bool StatisticsController::enableFilter() const
{
    const bool extra = extra_.rbid || extra_.insId || extra_.minAmount || extra_.maxAmount || extra_.noStatistics
        || extra_.chartIncomeList || !extra_.excludedRids.isEmpty() || extra_.createTimeRange.start
        || extra_.createTimeRange.end;
    return enableBillType() || enableBillBook() || enableTimeRange() || !filterCids.isEmpty() || !filterTagIds.isEmpty()
        || !filterMemberIds.isEmpty() || !filterPayerMids.isEmpty() || !filterContactIds.isEmpty()
        || !filterMerchantIds.isEmpty() || filterExcludeBudget.has_value() || !filterPayStates.isEmpty() || extra;
}

QList<int> StatisticsController::checkedKinds() const
{
    QList<int> kinds;
    for (const BillTypeBean &item : filterBillTypeCheckedItems) {
        if (!item.tid && item.income && !kinds.contains(int(*item.income)))
            kinds.append(int(*item.income));
    }
    return kinds;
}

BillQuery StatisticsController::filteredBillsQuery() const
{
    BillQuery query;
    BillWhereFilter &where = query.where;
    where.bids = filterBillBook;
    if (enableTimeRange()) {
        where.begin = filterStartTime;
        where.end = filterEndTime;
    }
    for (const BillTypeBean &item : filterBillTypeCheckedItems) {
        if (item.tid && !where.tids.contains(*item.tid))
            where.tids.append(*item.tid);
    }
    where.includeSubType = true;
    where.cids = filterCids;
    where.memberIds = filterMemberIds;
    where.payerMids = filterPayerMids;
    where.contactIds = filterContactIds;
    if (!filterMerchantIds.isEmpty())
        where.merchantIds = filterMerchantIds;
    where.tagIds = filterTagIds;
    where.excludeBudget = filterExcludeBudget;
    where.payStates = filterPayStates;
    where.noStatistics = extra_.noStatistics;
    where.rbid = extra_.rbid;
    where.insId = extra_.insId;
    where.minAmount = extra_.minAmount;
    where.maxAmount = extra_.maxAmount;
    if (extra_.createTimeRange.start || extra_.createTimeRange.end)
        where.createTimeRange
            = std::array<std::optional<QDateTime>, 2> {extra_.createTimeRange.start, extra_.createTimeRange.end};
    where.excludeSubCombine = extra_.excludeSubCombine;
    where.excludeSubSplit = extra_.excludeSubSplit;
    query.excludeRefund = extra_.excludeRefund;
    query.excludeShouxufei = extra_.excludeShouxufei;
    query.loadAll = true;
    return query;
}

bool StatisticsController::matchIncomeBucketFilter(const BillBean &bill, const QList<int> &kinds) const
{
    const qint64 t = bill.tid.value_or(0);
    for (const int c : kinds) {
        if (c == BillKind::income && extra_.chartIncomeList) {
            if (bill.matchesChartIncomeAggregate())
                return true;
            continue;
        }
        if (bill.income == c)
            return true;
        if (c == 5 && (t == 495 || t == 496 || t == 499))
            return true;
        if (c == BillKind::transfer && (t == 497 || t == 498))
            return true;
        if (c == BillKind::loan && QList<qint64> {500, 501, 502, 503, 504, 508, 509, 512}.contains(t))
            return true;
    }
    return false;
}

bool StatisticsController::queryFilteredBills()
{
    ++generation_;
    try {
        const SqlCondition where = filterCondition();
        const std::optional<SqlCondition> sums = sumsCondition();
        // All months shown and a filter the sums cannot answer: the rows
        // the table lists are read anyway, and their pass gives the totals.
        if (statisticsViewAllBillsAcrossMonths.get() && !sums) {
            QList<StatisticsRow> rows = source_->rows(where, std::nullopt, QString());
            StatisticsTotals totals;
            for (const StatisticsRow &row : std::as_const(rows))
                totals.add(row);
            totals_ = std::move(totals);
            ++dataVersion_;
            allRows_ = std::move(rows);
            allRowsVersion_ = dataVersion_;
            return true;
        }
        StatisticsTotals totals = sums ? source_->sumTotals(where, *sums) : source_->totals(where);
        totals_ = std::move(totals);
        ++dataVersion_;
        return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("statistics totals not loaded"), error);
        return false;
    }
}

QList<StatisticsRow> StatisticsController::patchedShownRows(const SqlCondition &where, int month,
                                                            const QSet<qint64> &changed) const
{
    QList<StatisticsRow> rows = displayedRows_;
    rows.removeIf([&changed](const StatisticsRow &row) { return changed.contains(row.rid); });
    if (changed.isEmpty())
        return rows;
    SqlCondition them = where;
    if (!them.isEmpty())
        them.text = QLatin1Char('(') + them.text + QLatin1Char(')');
    appendCondition(
        them,
        SqlCondition {
            QStringLiteral("A.rid IN (%1)").arg(JsonKinds::idListText(QList<qint64>(changed.cbegin(), changed.cend()))),
            {}},
        QStringLiteral(" AND "));
    // Newest first, then the higher id, as the month's rows are read.
    const auto newer = [](const StatisticsRow &a, const StatisticsRow &b) {
        return a.billTime != b.billTime ? a.billTime > b.billTime : a.rid > b.rid;
    };
    for (const StatisticsRow &row : source_->rows(them, StatisticsAmounts::monthRange(month), QString()))
        rows.insert(std::lower_bound(rows.begin(), rows.end(), row, newer), row);
    return rows;
}

void StatisticsController::refreshMonthTotals(const QSet<int> &months, const QSet<qint64> &changed)
{
    if (months.isEmpty())
        return;
    const SqlCondition where = filterCondition();
    const std::optional<SqlCondition> sums = sumsCondition();
    // The month the grid shows is read once, for its rows and its totals.
    const QList<MonthSelection> &entries = monthSelections.get();
    const int selected = selectYearMonth.get();
    const bool plainMonth = !statisticsViewAllBillsAcrossMonths.get() && searchKey.get().trimmed().isEmpty()
        && selected >= 0 && selected < entries.size();
    const int shownMonth = plainMonth ? entries.at(selected).year * 12 + entries.at(selected).month - 1 : 0;
    std::optional<QList<StatisticsRow>> shown;
    QList<std::pair<int, StatisticsTotals>> fresh;
    for (const int month : months) {
        // With the sums at hand the rows shown are patched with the changed
        // bills alone, rather than the whole month read again.
        if (plainMonth && month == shownMonth && sums
            && displayedFor_ == std::make_tuple(dataVersion_, false, shownMonth, QString())) {
            shown = patchedShownRows(where, month, changed);
            fresh.append({month, source_->sumTotals(where, *sums, month)});
            continue;
        }
        if (plainMonth && month == shownMonth) {
            shown = source_->rows(where, StatisticsAmounts::monthRange(month), QString(), monthRowsPath());
            StatisticsTotals part;
            for (const StatisticsRow &row : std::as_const(*shown))
                part.add(row);
            fresh.append({month, part});
            continue;
        }
        fresh.append({month,
                      sums ? source_->sumTotals(where, *sums, month)
                           : source_->totals(where, StatisticsAmounts::monthRange(month))});
    }
    totals_.forgetMonths(months);
    for (const auto &[month, part] : std::as_const(fresh)) {
        totals_.months.remove(month);
        if (const auto found = part.months.constFind(month); found != part.months.cend())
            totals_.months.insert(month, *found);
        part.forEachMonthOf([this](qint64 rid, int of) { totals_.setMonthOf(rid, of); });
    }
    ++dataVersion_;
    if (shown) {
        displayedRows_ = *shown;
        displayedFor_ = std::make_tuple(dataVersion_, false, shownMonth, QString());
    }
}

void StatisticsController::onBillEvent(const EventBill &event)
{
    const bool broad = event.isBroad() || event.kind == BillChange::insertedBulk || event.rids.isEmpty();
    bool loaded = true;
    if (broad) {
        loaded = queryFilteredBills();
    } else {
        // The named bills and those they belong to: a refund's origin, a
        // combined bill's head and the rest of its payment, an origin's
        // refunds; their amounts are read from each other. Each one's month
        // before and after the change is counted again, nothing else.
        ++generation_;
        try {
            const BillController &engine = BillController::instance();
            QSet<qint64> affected(event.rids.cbegin(), event.rids.cend());
            QSet<int> months;
            for (const qint64 rid : event.rids) {
                if (const std::optional<BillBean> stored = engine.billOf(rid)) {
                    for (const qint64 id : statisticsIdList(stored->combine))
                        affected.insert(id);
                    for (const qint64 id : statisticsIdList(stored->extend1))
                        affected.insert(id);
                    for (const qint64 id : statisticsIdList(stored->extend2))
                        affected.insert(id);
                }
            }
            for (const qint64 rid : std::as_const(affected)) {
                if (const std::optional<int> before = totals_.monthOf(rid))
                    months.insert(*before);
                if (const std::optional<BillBean> stored = engine.billOf(rid); stored && stored->billTime)
                    months.insert(StatisticsAmounts::monthKeyOf(stored->billTime->toMSecsSinceEpoch()));
            }
            // A bill counted in the sums is not followed by id: the months
            // whose sums moved are the ones it left or joined.
            std::optional<QHash<int, qint64>> stamps;
            if (sumsCondition()) {
                stamps = source_->writeStamps();
                for (auto it = stamps->cbegin(); it != stamps->cend(); ++it) {
                    if (totals_.stamps.value(it.key(), -1) != it.value())
                        months.insert(it.key());
                }
            }
            refreshMonthTotals(months, affected);
            if (stamps)
                totals_.stamps = std::move(*stamps);
            staleRids_.unite(affected);
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics bills not refreshed"), error);
            loaded = false;
        }
    }
    if (!loaded) {
        Q_EMIT queryFailed();
        return;
    }
    // The table jumps to the month of the bill the event names first.
    if (!event.rids.isEmpty()) {
        if (const std::optional<int> month = monthOfFilteredBill(event.rids.first())) {
            selectYearMonth.set(monthIndexOf(*month));
            scrollToSelectedMonth();
        }
    }
    [](QPointer<StatisticsController> self) -> QCoro::Task<> {
        if (self)
            co_await self->refreshAfterFilterChange(false);
    }(QPointer<StatisticsController>(this));
}

std::optional<int> StatisticsController::monthOfFilteredBill(qint64 rid) const
{
    if (const std::optional<int> month = totals_.monthOf(rid))
        return month;
    if (!source_->readsSums())
        return std::nullopt;
    // A bill the sums count: its month, when the filter holds it.
    try {
        SqlCondition one = filterCondition();
        if (!one.isEmpty())
            one.text = QLatin1Char('(') + one.text + QLatin1Char(')');
        appendCondition(one, SqlCondition {QStringLiteral("A.rid = ?"), {SqlValue(rid)}}, QStringLiteral(" AND "));
        return source_->totals(one).monthOf(rid);
    } catch (const std::exception &error) {
        logError(QStringLiteral("statistics bill month not read"), error);
        return std::nullopt;
    }
}

QCoro::Task<> StatisticsController::refreshAfterFilterChange(bool enableUpdateRepositoryFilter,
                                                             bool relocateEmptyMonthToLatestWithData)
{
    if (enableUpdateRepositoryFilter && !queryFilteredBills()) {
        // The rows and totals shown stay as they were.
        Q_EMIT queryFailed();
        co_return;
    }
    initMonthSelections(false);
    refreshMonthAsideAmountsForSearch();
    ensureSelectedMonthVisibleAfterFilter(relocateEmptyMonthToLatestWithData);
    updateBillSummary();
    updateAccountDataSource();
    scrollToSelectedMonth();
}

void StatisticsController::afterSearchSettled()
{
    updateAccountDataSource();
    refreshMonthAsideAmountsForSearch();
    updateBillSummary();
}

std::pair<double, double> StatisticsController::summaryAmounts(const BillBean &bill)
{
    return StatisticsAmounts::summaryAmounts(bill);
}

// ---- search, rows and summary ----

bool StatisticsController::billMatchesStatisticsSearch(const BillBean &bill, const QString &search)
{
    return StatisticsAmounts::billMatchesSearch(bill, search);
}

QList<StatisticsRow> StatisticsController::displayedRowsForCurrentGrid() const
{
    const bool allMonths = statisticsViewAllBillsAcrossMonths.get();
    const QList<MonthSelection> &months = monthSelections.get();
    const int selected = selectYearMonth.get();
    const int key = selected >= 0 && selected < months.size()
        ? months.at(selected).year * 12 + months.at(selected).month - 1
        : std::numeric_limits<int>::min();
    // Asked for by every repaint of the selection header: read once per
    // change of what is shown.
    const std::tuple<int, bool, int, QString> shown {dataVersion_, allMonths, allMonths ? 0 : key,
                                                     searchKeywordOf(searchKey.get()).toLower()};
    if (displayedFor_ == shown)
        return displayedRows_;
    QList<StatisticsRow> rows;
    const QList<StatisticsRow> *searched = searchedRows();
    if (allMonths) {
        rows = searched ? *searched : allRows();
    } else if (key == std::numeric_limits<int>::min()) {
        rows = {};
    } else if (searched) {
        for (const StatisticsRow &row : *searched) {
            if (row.monthKey == key)
                rows.append(row);
        }
    } else if (totals_.months.contains(key)) {
        rows = source_->rows(filterCondition(), StatisticsAmounts::monthRange(key), QString(), monthRowsPath());
    }
    displayedRows_ = rows;
    displayedFor_ = shown;
    return rows;
}

QList<BillBean> StatisticsController::displayedBillsForCurrentGrid() const
{
    QList<qint64> rids;
    for (const StatisticsRow &row : displayedRowsForCurrentGrid())
        rids.append(row.rid);
    QHash<qint64, QList<TagBean>> statusTags;
    return source_->bills(rids, statusTags);
}

void StatisticsController::updateAccountDataSource()
{
    accountDataSource_->setBatchMode(statisticsBatchEditMode.get());
    accountDataSource_->setSelectedRids(batchSelection.get());
    QPointer<StatisticsController> self(this);
    accountDataSource_->setOnToggleRid([self](qint64 rid) {
        if (self)
            self->toggleStatisticsBatchRid(rid);
    });
    try {
        shownRows_ = displayedRowsForCurrentGrid();
    } catch (const std::exception &error) {
        // The rows shown stay as they were.
        logError(QStringLiteral("statistics rows not loaded"), error);
        Q_EMIT queryFailed();
        return;
    }
    const AccountDataSource::BillLoader loader = [self](const QList<qint64> &rids,
                                                        QHash<qint64, QList<TagBean>> &statusTags) {
        if (!self)
            return QList<BillBean>();
        try {
            return self->source_->bills(rids, statusTags);
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics bills not loaded"), error);
            return QList<BillBean>();
        }
    };
    accountDataSource_->updateRows(shownRows_, loader, searchKey.get(), staleRids_);
    staleRids_.clear();
}

void StatisticsController::updateBillSummary()
{
    const QList<StatisticsRow> *searched = searchedRows();
    int leftOut = 0;
    const auto sumOfFilter = [this, searched, &leftOut] {
        double income = 0;
        double pay = 0;
        if (searched) {
            for (const StatisticsRow &row : *searched) {
                income += row.income;
                pay += row.pay;
                leftOut += row.countable ? 0 : 1;
            }
        } else {
            for (const StatisticsMonthTotal &month : totals_.months) {
                income += month.income;
                pay += month.pay;
                leftOut += month.leftOut;
            }
        }
        return std::make_pair(roundToCents(income), roundToCents(pay));
    };
    const QDate today = QDate::currentDate();
    const std::pair<QDateTime, QDateTime> thisMonth {statisticsMonthStart(today.year(), today.month()),
                                                     statisticsMonthEnd(today.year(), today.month())};
    BillSummary summary;
    if (statisticsViewAllBillsAcrossMonths.get()) {
        // The range spans the listed rows' days; without a search the
        // figures are the months' totals, which the sums give exactly in
        // cents, as the month panel shows them.
        const QList<StatisticsRow> &rows = searched ? *searched : allRows();
        std::optional<qint64> first;
        std::optional<qint64> last;
        for (const StatisticsRow &row : rows) {
            first = first ? std::min(*first, row.billTime) : row.billTime;
            last = last ? std::max(*last, row.billTime) : row.billTime;
        }
        summary.range = first ? std::make_pair(QDateTime::fromMSecsSinceEpoch(*first).date().startOfDay(),
                                               QDateTime::fromMSecsSinceEpoch(*last).date().addDays(1).startOfDay())
                              : thisMonth;
        const auto [income, pay] = sumOfFilter();
        summary.income = income;
        summary.pay = pay;
    } else if (filterStartTime && filterEndTime) {
        const auto [income, pay] = sumOfFilter();
        summary.range = {*filterStartTime, *filterEndTime};
        summary.income = income;
        summary.pay = pay;
    } else {
        const int selected = selectYearMonth.get();
        const QList<MonthSelection> &months = monthSelections.get();
        if (selected >= 0 && selected < months.size()) {
            const MonthSelection &month = months.at(selected);
            summary.range
                = {statisticsMonthStart(month.year, month.month), statisticsMonthEnd(month.year, month.month)};
            summary.income = roundToCents(month.income);
            summary.pay = roundToCents(month.pay);
            const int key = month.year * 12 + month.month - 1;
            leftOut = totals_.months.value(key).leftOut;
            if (searched)
                leftOut = int(std::count_if(searched->cbegin(), searched->cend(), [key](const StatisticsRow &row) {
                    return row.monthKey == key && !row.countable;
                }));
        } else {
            // No month chosen: nothing is shown, so nothing is counted,
            // rather than the totals of whatever was shown before.
            summary.range = thisMonth;
        }
    }
    summary.leftOut = leftOut;
    billSummary.replace(summary);
}

// ---- month side panel ----

int StatisticsController::monthIndexOf(int monthKey) const
{
    const int index = (topYear_ * 12 + 11) - monthKey;
    return index >= 0 && index < monthSelections.get().size() ? index : -1;
}

void StatisticsController::initMonthSelections(bool initSelectYearMonth)
{
    const QDate today = QDate::currentDate();
    // At least next year down to eight years back, and as far as the bills
    // reach either way, so that no bill falls outside every month.
    int top = today.year() + 1;
    int bottom = today.year() - 8;
    for (auto it = totals_.months.cbegin(); it != totals_.months.cend(); ++it) {
        if (it->count == 0)
            continue;
        const int year = it.key() >= 0 ? it.key() / 12 : (it.key() - 11) / 12;
        top = std::max(top, year);
        bottom = std::min(bottom, year);
    }
    topYear_ = top;
    QList<MonthSelection> months;
    months.reserve((top - bottom + 1) * 12);
    for (int year = top; year >= bottom; --year) {
        for (int month = 12; month >= 1; --month) {
            MonthSelection entry;
            entry.year = year;
            entry.month = month;
            entry.isCurrentMonth = year == today.year() && month == today.month();
            entry.isYearHead = year != top && month == 12;
            entry.isFuture = year > today.year() || (year == today.year() && month > today.month());
            const StatisticsMonthTotal total = totals_.months.value(year * 12 + month - 1);
            entry.income = total.income;
            entry.pay = total.pay;
            months.append(entry);
        }
    }
    int selected = selectYearMonth.get();
    if (initSelectYearMonth) {
        const int current = (top * 12 + 11) - (today.year() * 12 + today.month() - 1);
        if (selected < 0 || selected >= months.size() || !monthHasAnyBill(months.at(selected))) {
            selected = current;
            for (int i = 0; i < months.size(); ++i) {
                if (!months.at(i).isFuture && monthHasAnyBill(months.at(i))) {
                    selected = i;
                    break;
                }
            }
        }
    }
    monthSelections.set(std::move(months));
    monthTotalsAreUnsearched_ = true;
    selectYearMonth.set(selected);
}

bool StatisticsController::monthHasAnyBill(const MonthSelection &entry) const
{
    return totals_.months.value(entry.year * 12 + entry.month - 1).count > 0;
}

void StatisticsController::refreshMonthAsideAmountsForSearch()
{
    const QList<StatisticsRow> *searched = searchedRows();
    // The list was just built with the totals of every bill, which is what
    // an empty search asks for.
    if (!searched && monthTotalsAreUnsearched_) {
        monthSelections.refresh();
        return;
    }
    monthTotalsAreUnsearched_ = !searched;
    QList<MonthSelection> months = monthSelections.get();
    for (MonthSelection &entry : months) {
        const StatisticsMonthTotal total = totals_.months.value(entry.year * 12 + entry.month - 1);
        entry.income = searched ? 0 : total.income;
        entry.pay = searched ? 0 : total.pay;
    }
    if (searched) {
        for (const StatisticsRow &row : *searched) {
            const int index = monthIndexOf(row.monthKey);
            if (index < 0)
                continue;
            months[index].income += row.income;
            months[index].pay += row.pay;
        }
    }
    monthSelections.replace(std::move(months));
}

QList<MonthSelection> StatisticsController::displayMonthSelections() const
{
    if (!enableFilter())
        return monthSelections.get();
    QList<MonthSelection> shown;
    for (const MonthSelection &entry : monthSelections.get()) {
        if (monthHasAnyBill(entry))
            shown.append(entry);
    }
    return shown;
}

bool StatisticsController::isMonthSelected(const MonthSelection &entry) const
{
    const int selected = selectYearMonth.get();
    const QList<MonthSelection> &months = monthSelections.get();
    return selected >= 0 && selected < months.size() && months.at(selected).year == entry.year
        && months.at(selected).month == entry.month;
}

QCoro::Task<> StatisticsController::updateSelectYearMonthByMonth(const MonthSelection &entry)
{
    const int index = findMonthSelectionIndex(entry.year, entry.month);
    if (index >= 0)
        co_await updateSelectYearMonth(index);
}

QCoro::Task<> StatisticsController::updateSelectYearMonth(int index)
{
    selectYearMonth.set(index);
    co_await refreshAfterFilterChange(false, false);
}

int StatisticsController::findMonthSelectionIndex(int year, int month) const
{
    const QList<MonthSelection> &months = monthSelections.get();
    for (int i = 0; i < months.size(); ++i) {
        if (months.at(i).year == year && months.at(i).month == month)
            return i;
    }
    return -1;
}

void StatisticsController::ensureSelectedMonthVisibleAfterFilter(bool relocateEmptyMonthToLatestWithData)
{
    const QList<MonthSelection> &months = monthSelections.get();
    if (months.isEmpty()) {
        selectYearMonth.set(-1);
        return;
    }
    const int selected = selectYearMonth.get();
    const bool valid = selected >= 0 && selected < months.size();
    if (relocateEmptyMonthToLatestWithData && !enableFilter()) {
        int latest = -1;
        for (int i = 0; i < months.size(); ++i) {
            if (!months.at(i).isFuture && monthHasAnyBill(months.at(i))) {
                latest = i;
                break;
            }
        }
        if (latest >= 0) {
            if (!valid || !monthHasAnyBill(months.at(selected)))
                selectYearMonth.set(latest);
            return;
        }
    }
    const QList<MonthSelection> shown = displayMonthSelections();
    if (shown.isEmpty()) {
        selectYearMonth.set(-1);
        return;
    }
    if (valid) {
        const MonthSelection &current = months.at(selected);
        if (std::any_of(shown.cbegin(), shown.cend(), [&current](const MonthSelection &entry) {
                return entry.year == current.year && entry.month == current.month;
            }))
            return;
    }
    selectYearMonth.set(findMonthSelectionIndex(shown.first().year, shown.first().month));
}

std::optional<double> StatisticsController::selectedMonthScrollOffset() const
{
    const int selected = selectYearMonth.get();
    const QList<MonthSelection> &months = monthSelections.get();
    if (selected < 0 || selected >= months.size())
        return std::nullopt;
    const MonthSelection &target = months.at(selected);
    double offset = 0;
    for (const MonthSelection &entry : displayMonthSelections()) {
        if (entry.year == target.year && entry.month == target.month)
            return offset + (entry.isYearHead ? yearHeight : 0);
        offset += monthHeight + (entry.isYearHead ? yearHeight : 0);
    }
    return std::nullopt;
}

std::optional<int> StatisticsController::yearAtScrollOffset(double offset) const
{
    const QList<MonthSelection> shown = displayMonthSelections();
    if (shown.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const MonthSelection &entry : shown) {
        if (entry.isYearHead) {
            sum += yearHeight;
            if (offset < sum)
                return entry.year;
        }
        sum += monthHeight;
        if (offset < sum)
            return entry.year;
    }
    return shown.last().year;
}

void StatisticsController::attachAsideScrollBar(QScrollBar *bar)
{
    if (asideScrollBar_)
        disconnect(asideScrollBar_, nullptr, this, nullptr);
    asideScrollBar_ = bar;
    if (bar)
        connect(bar, &QScrollBar::valueChanged, this, &StatisticsController::updateNowScrollYear);
}

void StatisticsController::scrollToSelectedMonth()
{
    // Two frames: the panel lays out the new list first.
    QPointer<StatisticsController> self(this);
    TimerSource::current().start(std::chrono::milliseconds(0), this, [self] {
        if (!self)
            return;
        TimerSource::current().start(std::chrono::milliseconds(0), self, [self] {
            if (self)
                self->scrollAsideToSelectedMonthNow();
        });
    });
}

void StatisticsController::scrollAsideToSelectedMonthNow()
{
    const int selected = selectYearMonth.get();
    const QList<MonthSelection> &months = monthSelections.get();
    if (selected < 0 || selected >= months.size())
        return;
    const QString year = QString::number(months.at(selected).year);
    if (!asideScrollBar_) {
        nowScrollYear.set(year);
        return;
    }
    const std::optional<double> offset = selectedMonthScrollOffset();
    nowScrollYear.set(year);
    if (!offset)
        return;
    animateAsideTo(std::clamp(*offset, 0.0, double(asideScrollBar_->maximum())), 450, false);
}

void StatisticsController::stopAsideGlide()
{
    if (asideAnimation_)
        asideAnimation_->stop();
}

void StatisticsController::updateNowScrollYear()
{
    if (!asideScrollBar_)
        return;
    if (const std::optional<int> year = yearAtScrollOffset(asideScrollBar_->value()))
        nowScrollYear.set(QString::number(*year));
}

void StatisticsController::animateAsideTo(double target, int durationMs, bool linear)
{
    if (!asideScrollBar_)
        return;
    // Each request replaces the previous glide.
    if (asideAnimation_)
        asideAnimation_->stop();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(asideScrollBar_->value());
    animation->setEndValue(int(std::lround(target)));
    animation->setDuration(durationMs);
    animation->setEasingCurve(linear ? QEasingCurve::Linear : QEasingCurve::InOutQuad);
    QPointer<QScrollBar> bar = asideScrollBar_;
    connect(animation, &QVariantAnimation::valueChanged, this, [bar](const QVariant &value) {
        if (bar)
            bar->setValue(value.toInt());
    });
    connect(animation, &QVariantAnimation::finished, this, &StatisticsController::updateNowScrollYear);
    asideAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void StatisticsController::updateAsideScrollViewScrollOffset(double offset, bool longPress)
{
    if (!asideScrollBar_)
        return;
    if (!longPress) {
        animateAsideTo(asideScrollBar_->value() + offset, 500, false);
        return;
    }
    cancelLongPressAsideScrollViewScroll();
    // Re-armed on every tick while the button is held.
    std::shared_ptr<std::function<void()>> tick = std::make_shared<std::function<void()>>();
    QPointer<StatisticsController> self(this);
    *tick = [self, offset, weak = std::weak_ptr<std::function<void()>>(tick)] {
        if (!self || !self->longPressTimer_)
            return;
        if (self->asideScrollBar_)
            self->animateAsideTo(self->asideScrollBar_->value() + offset, 500, true);
        if (const auto next = weak.lock())
            self->longPressTimer_
                = TimerSource::current().start(std::chrono::milliseconds(kLongPressTickMs), self, *next);
    };
    longPressTick_ = tick;
    longPressTimer_ = TimerSource::current().start(std::chrono::milliseconds(kLongPressTickMs), this, *tick);
}

void StatisticsController::cancelLongPressAsideScrollViewScroll()
{
    if (longPressTimer_)
        TimerSource::current().cancel(longPressTimer_);
    longPressTimer_ = 0;
    longPressTick_.reset();
}

std::optional<int> StatisticsController::asideScrollTarget() const
{
    if (!asideAnimation_)
        return std::nullopt;
    return asideAnimation_->endValue().toInt();
}

// ---- the filter shell's bridge ----

void StatisticsController::importFiltersFromBillFilterUi(const BillFilterUiController &filter)
{
    filterBillTypeCheckedItems = filter.filterBillTypeCheckedItems.get();
    filterStartTime = filter.filterStartTime.get();
    filterEndTime = filter.filterEndTime.get();
    filterBillBook = filter.filterBillBook.get();
    filterCids = filter.filterCids.get();
    filterTagIds = filter.filterTagIds.get();
    filterMemberIds = filter.filterMemberIds.get();
    filterPayerMids = filter.filterPayerMids.get();
    filterContactIds = filter.filterContactIds.get();
    filterMerchantIds = filter.filterMerchantIds.get();
    filterPayStates = filter.filterPayStates.get();
    filterExcludeBudget = filter.filterExcludeBudget.get();
    searchKey.set(filter.searchKey.get());
}

void StatisticsController::applyStatisticsSearchToBillFilterUi(BillFilterUiController &filter) const
{
    filter.searchKey.set(searchKey.get());
    if (filter.searchBarTextController())
        filter.searchBarTextController()->setText(searchBarText.isEmpty() ? searchKey.get() : searchBarText);
}

void StatisticsController::applyTitleBarSearch(const QString &text, BillFilterUiController *filter)
{
    searchKey.set(text);
    searchBarText = text;
    instantSearch = true;
    if (filter)
        applyStatisticsSearchToBillFilterUi(*filter);
    // The table follows at once, not after the typing pause.
    afterSearchSettled();
}

QCoro::Task<> StatisticsController::shellFilterConfirmed(BillFilterUiController &filter)
{
    importFiltersFromBillFilterUi(filter);
    co_await refreshAfterFilterChange();
}

QCoro::Task<> StatisticsController::shellBillBookConfirmed(BillFilterUiController &filter)
{
    const QList<qint64> before = filterBillBook;
    importFiltersFromBillFilterUi(filter);
    const QSet<qint64> a(before.cbegin(), before.cend());
    const QSet<qint64> b(filterBillBook.cbegin(), filterBillBook.cend());
    const bool same = before.size() == filterBillBook.size() && a.size() == b.size() && a == b;
    // Types belong to books: a new choice of books drops the type filter.
    if (!same && !filterBillTypeCheckedItems.isEmpty()) {
        filter.resetBillTypeFilter();
        importFiltersFromBillFilterUi(filter);
    }
    co_await refreshAfterFilterChange();
}

QCoro::Task<> StatisticsController::shellTimeRangeConfirmed(BillFilterUiController &filter)
{
    importFiltersFromBillFilterUi(filter);
    co_await confirmBillTimeRange(filter.filterStartTime.get(), filter.filterEndTime.get());
}

QCoro::Task<> StatisticsController::shellClearTimeRangeBar(BillFilterUiController &filter)
{
    importFiltersFromBillFilterUi(filter);
    co_await confirmBillTimeRange(std::nullopt, std::nullopt);
}

QCoro::Task<> StatisticsController::shellSearchDebounced(BillFilterUiController &filter)
{
    importFiltersFromBillFilterUi(filter);
    if (TimerSource::current().isDebouncePending(kStatisticsSearchDebounceKey))
        TimerSource::current().cancelDebounce(kStatisticsSearchDebounceKey);
    afterSearchSettled();
    co_return;
}

QCoro::Task<> StatisticsController::shellResetAll(BillFilterUiController &filter)
{
    statisticsViewAllBillsAcrossMonths.set(false);
    persistStatisticsMonthGroupEnabled(true);
    statisticsShowFilterToolbar.set(true);
    statisticsSearchEnabled.set(true);
    setStatisticsBatchEditMode(false);
    resetExtraBillQueryParams();
    importFiltersFromBillFilterUi(filter);
    co_await refreshAfterFilterChange();
}

void StatisticsController::shellToggleViewAllBillsAcrossMonths()
{
    statisticsViewAllBillsAcrossMonths.set(!statisticsViewAllBillsAcrossMonths.get());
    persistStatisticsMonthGroupEnabled(!statisticsViewAllBillsAcrossMonths.get());
    updateBillSummary();
    updateAccountDataSource();
    if (!statisticsViewAllBillsAcrossMonths.get())
        scrollToSelectedMonth();
}

void StatisticsController::updateFilterTimeRange(const std::optional<QDateTime> &start,
                                                 const std::optional<QDateTime> &end)
{
    if (!start || !end) {
        filterStartTime = start;
        filterEndTime = end;
        return;
    }
    filterStartTime = start->toLocalTime().date().startOfDay();
    // The end is exclusive: a midnight stays, any later instant takes in
    // the rest of its day.
    const QDateTime local = end->toLocalTime();
    const QDateTime midnight = local.date().startOfDay();
    filterEndTime = local == midnight ? midnight : local.date().addDays(1).startOfDay();
}

QCoro::Task<> StatisticsController::confirmBillTimeRange(std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    if (start && end) {
        updateFilterTimeRange(start, end);
        const QDateTime s = *filterStartTime;
        const QDateTime e = *filterEndTime;
        const QList<MonthSelection> &months = monthSelections.get();
        for (int i = 0; i < months.size(); ++i) {
            const MonthSelection &month = months.at(i);
            const bool overlaps
                = statisticsMonthStart(month.year, month.month) < e && s < statisticsMonthEnd(month.year, month.month);
            if (overlaps && (month.income != 0 || month.pay != 0)) {
                selectYearMonth.set(i);
                break;
            }
        }
    } else {
        updateFilterTimeRange(start, end);
    }
    co_await refreshAfterFilterChange();
}

QCoro::Task<> StatisticsController::applyStatisticsNavIntent(StatisticsNavIntent intent, BillFilterUiController &filter)
{
    QPointer<BillFilterUiController> state(&filter);
    statisticsShowFilterToolbar.set(intent.showFilterTab);
    statisticsSearchEnabled.set(intent.searchEnable);
    statisticsViewAllBillsAcrossMonths.set(false);
    filter.resetAllFiltersUiOnly();
    resetExtraBillQueryParams();
    extra_.excludeRefund = !intent.showAll;
    extra_.excludeShouxufei = !intent.showAll;
    extra_.excludeSubCombine = intent.excludeSubCombine;
    extra_.excludeSubSplit = intent.excludeSubSplit;
    if (!intent.filter) {
        if (intent.cids)
            filter.filterCids.replace(*intent.cids);
        if (intent.range && (intent.range->start || intent.range->end))
            filter.updateFilterTimeRange(intent.range->start, intent.range->end);
    } else {
        applyPresetBillQueryFilter(*intent.filter, filter);
    }
    importFiltersFromBillFilterUi(filter);
    searchBarText = filter.searchBarTextController() ? filter.searchBarTextController()->text() : searchKey.get();
    co_await refreshAfterFilterChange();
    if (intent.focusSearchBar && intent.searchEnable)
        requestBillFilterSearchFocus();
}

void StatisticsController::applyPresetBillQueryFilter(const BillQueryFilter &preset, BillFilterUiController &filter)
{
    filter.applyBillBooksFromBids(preset.bids);
    if (!preset.range.start && !preset.range.end)
        filter.updateFilterTimeRange();
    else
        filter.updateFilterTimeRange(preset.range.start, preset.range.end);
    QList<int> kinds;
    if (preset.income)
        kinds.append(int(*preset.income));
    for (const qint64 kind : preset.incomes) {
        if (!kinds.contains(int(kind)))
            kinds.append(int(kind));
    }
    if (preset.chartIncomeList && !kinds.contains(1))
        kinds.append(1);
    if (!preset.tids.isEmpty())
        filter.updateBillTypesByTids(preset.tids);
    if (!kinds.isEmpty())
        filter.applyIncomeBucketTypes(kinds);
    filter.updateCashFilters(preset.cids);
    filter.updateTagFilters(preset.tagIds);
    filter.updateMemberFilters(preset.memberIds);
    filter.updatePayerFilters(preset.payerMids);
    filter.updateContactFilters(preset.contactIds);
    filter.updateMerchantFilters(preset.merchantIds);
    filter.updateExcludeBudget(preset.excludeBudget);
    const QString keyword = preset.keyword.value_or(QString()).trimmed();
    filter.searchKey.set(keyword);
    if (filter.searchBarTextController())
        filter.searchBarTextController()->setText(keyword);
    extra_.rbid = preset.rbid;
    extra_.insId = preset.insId;
    extra_.minAmount = preset.minAmount;
    extra_.maxAmount = preset.maxAmount;
    extra_.noStatistics = preset.noStatistics;
    extra_.chartIncomeList = preset.chartIncomeList;
    extra_.createTimeRange = preset.createTimeRange;
    extra_.excludedRids = preset.excludeRids;
}

// ---- taps and batch ----

void StatisticsController::onTapBillRow(int row, int column)
{
    if (row <= 0)
        return;
    if (statisticsBatchEditMode.get() && column == 0)
        return; // the selection box answers its own clicks
    const std::optional<BillBean> bill = accountDataSource_->billAtEffectiveDataRowIndex(row - 1);
    if (!bill || !bill->rid)
        return;
    if (statisticsBatchEditMode.get())
        toggleStatisticsBatchRid(*bill->rid);
    else
        Q_EMIT billDetailRequested(*bill);
}

void StatisticsController::setStatisticsBatchEditMode(bool on)
{
    statisticsBatchEditMode.set(on);
    if (!on)
        batchSelection.set({});
}

void StatisticsController::toggleStatisticsBatchRid(qint64 rid)
{
    QSet<qint64> selection = batchSelection.get();
    if (!selection.remove(rid))
        selection.insert(rid);
    batchSelection.set(selection);
    accountDataSource_->setSelectedRids(selection);
}

bool StatisticsController::allDisplayedSelected() const
{
    const QList<StatisticsRow> shown = displayedRowsForCurrentGrid();
    if (shown.isEmpty())
        return false;
    const QSet<qint64> &selection = batchSelection.get();
    return std::all_of(shown.cbegin(), shown.cend(),
                       [&selection](const StatisticsRow &row) { return selection.contains(row.rid); });
}

void StatisticsController::statisticsToggleSelectAllDisplayed()
{
    // Every match by its id, without reading the bills.
    const QList<StatisticsRow> shown = displayedRowsForCurrentGrid();
    if (shown.isEmpty())
        return;
    QSet<qint64> selection;
    const QSet<qint64> &current = batchSelection.get();
    const bool all = std::all_of(shown.cbegin(), shown.cend(),
                                 [&current](const StatisticsRow &row) { return current.contains(row.rid); });
    if (!all) {
        selection = current;
        selection.reserve(selection.size() + shown.size());
        for (const StatisticsRow &row : shown)
            selection.insert(row.rid);
    }
    batchSelection.set(selection);
    accountDataSource_->setSelectedRids(selection);
}

int StatisticsController::selectedCountForStatisticsBatch() const
{
    const QSet<qint64> &selection = batchSelection.get();
    const QList<StatisticsRow> shown = displayedRowsForCurrentGrid();
    return int(std::count_if(shown.cbegin(), shown.cend(),
                             [&selection](const StatisticsRow &row) { return selection.contains(row.rid); }));
}

QList<BillBean> StatisticsController::selectedBillsForStatisticsBatch() const
{
    QList<qint64> rids;
    const QSet<qint64> &selection = batchSelection.get();
    for (const StatisticsRow &row : displayedRowsForCurrentGrid()) {
        if (selection.contains(row.rid))
            rids.append(row.rid);
    }
    QHash<qint64, QList<TagBean>> statusTags;
    return source_->bills(rids, statusTags);
}

std::optional<QString> StatisticsController::batchDeleteRefusal(const QList<BillBean> &bills)
{
    if (bills.isEmpty())
        return QStringLiteral("请选择账单");
    const bool anyInstallment = std::any_of(bills.cbegin(), bills.cend(), [](const BillBean &b) { return b.insId; });
    const bool allTransfers
        = std::all_of(bills.cbegin(), bills.cend(), [](const BillBean &b) { return b.income == BillKind::transfer; });
    if (anyInstallment && !allTransfers)
        return QStringLiteral("分期账单请在分期管理中删除");
    if (std::any_of(bills.cbegin(), bills.cend(), [](const BillBean &b) { return b.isShare(); }))
        return QStringLiteral("共享账本的账单不支持批量删除");
    return std::nullopt;
}

std::optional<QString> StatisticsController::batchModifyRefusal(const QList<BillBean> &bills)
{
    if (bills.isEmpty())
        return QStringLiteral("请选择账单");
    if (std::any_of(bills.cbegin(), bills.cend(), [](const BillBean &b) { return b.isShare(); }))
        return QStringLiteral("共享账本的账单不支持批量修改");
    for (const BillBean &bill : bills) {
        if (BookManager::instance().bookOf(bill.bid.value_or(1)).del.value_or(0) == 1)
            return QStringLiteral("已归档账本的账单不支持修改");
    }
    return std::nullopt;
}

QCoro::Task<> StatisticsController::runStatisticsBatchDelete(QWidget *context)
{
    Q_UNUSED(context);
    QPointer<StatisticsController> self(this);
    // Only ticked bills the table shows are asked about and deleted; ticks
    // left in another month or hidden by the search are not.
    const QList<BillBean> bills = selectedBillsForStatisticsBatch();
    if (const std::optional<QString> refusal = batchDeleteRefusal(bills)) {
        showToast(translate(*refusal));
        co_return;
    }
    // Built before the wait: GCC 12 cannot take string literals into a
    // coroutine's awaited call.
    const QString title = translate(QStringLiteral("删除"));
    // Counted as they will go: a combined payment whole, with its fee and
    // refund bills.
    const qsizetype going = BillController::instance().ridsToDelete(bills).size();
    const QString question
        = translateCount(QStringLiteral("你确定要删除选中的（%s）笔账单吗？"), going, {QString::number(going)});
    const std::optional<bool> confirmed = co_await showAlertDialog(title, question);
    if (!self || !confirmed.value_or(false))
        co_return;
    LoadingGuard loading;
    const bool deleted = BillController::instance().deleteBills(bills);
    loading.hide();
    if (!self)
        co_return;
    if (!deleted) {
        // Nothing went; the user may try again with the same ticks.
        showToast(translate(QStringLiteral("删除失败")));
        co_return;
    }
    batchSelection.set({});
    co_await refreshAfterFilterChange();
    if (self)
        setStatisticsBatchEditMode(false);
}

QCoro::Task<> StatisticsController::runStatisticsBatchModify(QWidget *context)
{
    QPointer<StatisticsController> self(this);
    const QList<BillBean> bills = selectedBillsForStatisticsBatch();
    if (const std::optional<QString> refusal = batchModifyRefusal(bills)) {
        showToast(translate(*refusal));
        co_return;
    }
    const std::optional<bool> saved = co_await BillMultiEdit::show(context, bills);
    if (!self || !saved.value_or(false))
        co_return;
    co_await refreshAfterFilterChange();
    if (self)
        setStatisticsBatchEditMode(false);
}
