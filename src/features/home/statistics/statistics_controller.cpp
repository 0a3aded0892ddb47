#include "features/home/statistics/statistics_controller.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "features/home/statistics/account_data_source.h"
#include "platform/key_value_store.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/text_controller.h"

#include <QTimer>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

QString trimmedGroupName(const std::optional<qint64> &cmgid)
{
    if (!cmgid)
        return {};
    const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(*cmgid);
    return group ? group->name.trimmed() : QString();
}

QString joinNonBlank(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    }
    return kept.join(QLatin1Char(' '));
}

// Each known column id once, in the order given.
QStringList knownColumnsOnce(const QStringList &ids)
{
    const QStringList &known = AccountDataSource::defaultColumnIds();
    QStringList kept;
    for (const QString &id : ids) {
        if (known.contains(id) && !kept.contains(id))
            kept.append(id);
    }
    return kept;
}

QString kindLabel(int income)
{
    switch (income) {
    case BillKind::income:
        return QStringLiteral("收入");
    case BillKind::expense:
        return QStringLiteral("支出");
    case BillKind::transfer:
        return QStringLiteral("转账");
    case BillKind::loan:
        return QStringLiteral("借款");
    case 5:
        return QStringLiteral("辅助");
    default:
        return {};
    }
}

} // namespace

StatisticsController::StatisticsController(QObject *parent)
    : QObject(parent)
    , layoutSaveTimer_(new QTimer(this))
{
    layoutSaveTimer_->setSingleShot(true);
    layoutSaveTimer_->setInterval(400);
    connect(layoutSaveTimer_, &QTimer::timeout, this, &StatisticsController::persistStatisticsGridLayoutImmediate);
    initCommon();
}

StatisticsController::~StatisticsController()
{
    // A reorder made just before closing is not lost to the pending timer.
    if (layoutSaveTimer_->isActive()) {
        layoutSaveTimer_->stop();
        persistStatisticsGridLayoutImmediate();
    }
}

void StatisticsController::initCommon()
{
    gridColumnOrder_ = AccountDataSource::defaultColumnIds();
    loadStatisticsGridLayoutFromStorage();
    // The page keeps the source it was given, so a second start resets it
    // instead of replacing it.
    if (accountDataSource_) {
        accountDataSource_->setColumnOrder(gridColumnOrder_);
        accountDataSource_->updateData({}, QString(), {});
        return;
    }
    accountDataSource_ = new AccountDataSource({}, gridColumnOrder_, this);
}

void StatisticsController::loadStatisticsGridLayoutFromStorage()
{
    const QString text = KeyValueStore::instance().readString(QLatin1String(kGridLayoutKey));
    if (text.isEmpty())
        return;
    // A damaged layout is ignored and the defaults stay.
    const Json layout = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
    if (!layout.is_object())
        return;
    if (const auto order = layout.find("order"); order != layout.end() && order->is_array()) {
        QStringList stored;
        for (const Json &id : *order) {
            if (id.is_string())
                stored.append(QString::fromStdString(id.get<std::string>()));
        }
        QStringList kept = knownColumnsOnce(stored);
        for (const QString &column : AccountDataSource::defaultColumnIds()) {
            if (!kept.contains(column))
                kept.append(column);
        }
        gridColumnOrder_ = kept;
    }
    if (const auto widths = layout.find("widths"); widths != layout.end() && widths->is_object())
        storedWidthsJson_ = widths->dump();
}

void StatisticsController::applyStatisticsGridColumnReorder(const QStringList &ids)
{
    QStringList kept = knownColumnsOnce(ids);
    if (kept.isEmpty())
        kept = {QStringLiteral("time")};
    gridColumnOrder_ = kept;
    accountDataSource_->setColumnOrder(gridColumnOrder_);
    schedulePersistStatisticsGridLayout();
}

void StatisticsController::schedulePersistStatisticsGridLayout()
{
    layoutSaveTimer_->start();
}

void StatisticsController::persistStatisticsGridLayoutImmediate()
{
    try {
        Json order = Json::array();
        for (const QString &id : std::as_const(gridColumnOrder_))
            order.push_back(id.toStdString());
        Json layout = Json::object();
        layout["order"] = order;
        layout["widths"] = BoundedJson::parseOrderedOrDiscarded(storedWidthsJson_);
        if (!layout["widths"].is_object())
            layout["widths"] = Json::object();
        KeyValueStore::instance().write(QLatin1String(kGridLayoutKey), Json(layout.dump()));
    } catch (const std::exception &error) {
        // The next change writes the whole layout again.
        logError(QStringLiteral("statistics grid layout not saved"), error);
    }
}

void StatisticsController::setFilteredBills(QList<BillBean> bills)
{
    prepareStatisticsTagColumns(bills);
    filteredBills_ = std::move(bills);
}

void StatisticsController::prepareStatisticsTagColumns(QList<BillBean> &bills)
{
    QHash<qint64, QList<TagBean>> statusTags;
    for (BillBean &bill : bills) {
        if (!bill.tagList)
            continue;
        const QList<TagBean> shown = *bill.tagList;
        bill.resetTagListToUserTagsOnly();
        QSet<QString> ownNames;
        for (const TagBean &tag : std::as_const(*bill.tagList))
            ownNames.insert(tag.name.trimmed());
        // What loading showed beside the user's tags (invoice states,
        // installment periods, ...) goes to its own column.
        QList<TagBean> derived;
        for (const TagBean &tag : shown) {
            const QString name = tag.name.trimmed();
            if (!name.isEmpty() && !ownNames.contains(name))
                derived.append(tag);
        }
        if (bill.rid)
            statusTags.insert(*bill.rid, derived);
    }
    statusTagsByRid_ = statusTags;
}

bool StatisticsController::billMatchesStatisticsSearch(const BillBean &bill, const QString &search)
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
    QStringList tagNames;
    for (const TagBean &tag : bill.tagList.value_or(QList<TagBean>()))
        tagNames.append(tag.name);
    if (holds(joinNonBlank(tagNames)))
        return true;
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(bill.cid);
    const std::optional<CashBean> toCash = CashManager::instance().cashOfOrNull(bill.toCid);
    if (holds(joinNonBlank({cash ? cash->name : QString(), toCash ? toCash->name : QString()})))
        return true;
    if (holds(trimmedGroupName(bill.reimburseGroup)))
        return true;
    const auto memberOf = [](qint64 mid) { return MemberManager::instance().memberOf(mid); };
    if (bill.members) {
        QStringList names;
        for (const BillMember &member : bill.members->members) {
            if (const std::optional<MemberBean> found = memberOf(member.mid))
                names.append(found->name);
        }
        if (holds(joinNonBlank(names)))
            return true;
    }
    if (bill.payerMid() != 0) {
        if (const std::optional<MemberBean> payer = memberOf(bill.payerMid()); payer && holds(payer->name.trimmed()))
            return true;
    }
    if (holds(trimmedGroupName(bill.contact)) || holds(trimmedGroupName(bill.merchantId)))
        return true;
    const QString label = kindLabel(bill.income);
    return !label.isEmpty() && (label.contains(search) || search.contains(label));
}

QList<BillBean> StatisticsController::displayedBillsForCurrentGrid() const
{
    const QString search = searchKey.get().trimmed().toLower();
    const bool allMonths = statisticsViewAllBillsAcrossMonths.get();
    if (!allMonths && !selectedMonth)
        return {};
    QList<BillBean> shown;
    for (const BillBean &bill : filteredBills_) {
        if (!bill.billTime)
            continue;
        if (!allMonths) {
            const QDate day = bill.billTime->toLocalTime().date();
            if (day.year() != selectedMonth->year() || day.month() != selectedMonth->month())
                continue;
        }
        if (billMatchesStatisticsSearch(bill, search))
            shown.append(bill);
    }
    return shown;
}

void StatisticsController::updateAccountDataSource()
{
    accountDataSource_->setBatchMode(statisticsBatchEditMode.get());
    accountDataSource_->setSelectedRids(batchSelection_);
    accountDataSource_->setOnToggleRid([this](qint64 rid) { toggleStatisticsBatchRid(rid); });
    accountDataSource_->updateData(displayedBillsForCurrentGrid(), searchKey.get(), statusTagsByRid_);
}

void StatisticsController::toggleStatisticsBatchRid(qint64 rid)
{
    if (!batchSelection_.remove(rid))
        batchSelection_.insert(rid);
    accountDataSource_->setSelectedRids(QSet<qint64>(batchSelection_));
}

void StatisticsController::onTapBillRow(int row, int column)
{
    if (row <= 0)
        return;
    const std::optional<BillBean> bill = accountDataSource_->billAtEffectiveDataRowIndex(row - 1);
    if (!bill)
        return;
    if (statisticsBatchEditMode.get()) {
        // The first column is the selection box, which answers its own clicks.
        if (column != 0 && bill->rid)
            toggleStatisticsBatchRid(*bill->rid);
        return;
    }
    if (bill->rid)
        Q_EMIT billDetailRequested(*bill);
}

// ---- the filter copy and the shell's bridge ----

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
    if (filter.searchBarTextController())
        searchBarText = filter.searchBarTextController()->text();
}

void StatisticsController::applyStatisticsSearchToBillFilterUi(BillFilterUiController &filter) const
{
    filter.searchKey.set(searchKey.get());
    if (filter.searchBarTextController())
        filter.searchBarTextController()->setText(searchBarText.isEmpty() ? searchKey.get() : searchBarText);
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
    if (filterStartTime || filterEndTime) {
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

bool StatisticsController::matchIncomeBucketFilter(const BillBean &bill, const QList<int> &kinds)
{
    const qint64 t = bill.tid.value_or(0);
    for (const int c : kinds) {
        if (bill.income == c)
            return true;
        if (c == 5 && (t == 495 || t == 496 || t == 499))
            return true;
        if (c == 3 && (t == 497 || t == 498))
            return true;
        if (c == 4 && QList<qint64> {500, 501, 502, 503, 504, 508, 509, 512}.contains(t))
            return true;
    }
    return false;
}

void StatisticsController::queryFilteredBills()
{
    QList<BillBean> bills = BillController::instance().queryBills(filteredBillsQuery());
    if (!extra_.excludedRids.isEmpty())
        bills.removeIf([this](const BillBean &bill) { return bill.rid && extra_.excludedRids.contains(*bill.rid); });
    const QList<int> kinds = checkedKinds();
    if (!kinds.isEmpty())
        bills.removeIf([&kinds](const BillBean &bill) { return !matchIncomeBucketFilter(bill, kinds); });
    setFilteredBills(std::move(bills));
}

void StatisticsController::keepSelectedMonthWithBills()
{
    // Until the month panel takes this over: keep the chosen month while it
    // holds bills, else the newest month that does.
    const auto holds = [this](const QDate &month) {
        return std::any_of(filteredBills_.cbegin(), filteredBills_.cend(), [&month](const BillBean &bill) {
            const QDate day = bill.billTime ? bill.billTime->toLocalTime().date() : QDate();
            return day.year() == month.year() && day.month() == month.month();
        });
    };
    if (selectedMonth && holds(*selectedMonth))
        return;
    selectedMonth.reset();
    for (const BillBean &bill : std::as_const(filteredBills_)) {
        if (bill.billTime) {
            const QDate day = bill.billTime->toLocalTime().date();
            selectedMonth = QDate(day.year(), day.month(), 1);
            return;
        }
    }
}

QCoro::Task<> StatisticsController::refreshAfterFilterChange(bool requery)
{
    if (requery)
        queryFilteredBills();
    keepSelectedMonthWithBills();
    updateAccountDataSource();
    co_return;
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
    const bool same = before.size() == filterBillBook.size() && a == b;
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
    // The range's first month that has bills becomes the chosen month.
    if (filterStartTime)
        selectedMonth = QDate(filterStartTime->date().year(), filterStartTime->date().month(), 1);
    co_await refreshAfterFilterChange();
}

QCoro::Task<> StatisticsController::shellSearchDebounced(BillFilterUiController &filter)
{
    importFiltersFromBillFilterUi(filter);
    updateAccountDataSource();
    co_return;
}

QCoro::Task<> StatisticsController::shellResetAll(BillFilterUiController &filter)
{
    statisticsViewAllBillsAcrossMonths.set(false);
    statisticsShowFilterToolbar.set(true);
    statisticsSearchEnabled.set(true);
    statisticsBatchEditMode.set(false);
    batchSelection_.clear();
    resetExtraBillQueryParams();
    importFiltersFromBillFilterUi(filter);
    co_await refreshAfterFilterChange();
}

QCoro::Task<> StatisticsController::applyStatisticsNavIntent(StatisticsNavIntent intent, BillFilterUiController &filter)
{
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
        // A request's range is already half-open; it is kept as given.
        if (intent.range && (intent.range->start || intent.range->end)) {
            filter.filterStartTime.replace(intent.range->start);
            filter.filterEndTime.replace(intent.range->end);
        }
    } else {
        applyPresetBillQueryFilter(*intent.filter, filter);
    }
    importFiltersFromBillFilterUi(filter);
    co_await refreshAfterFilterChange();
    if (intent.focusSearchBar && intent.searchEnable)
        requestBillFilterSearchFocus();
}

void StatisticsController::applyPresetBillQueryFilter(const BillQueryFilter &preset, BillFilterUiController &filter)
{
    filter.applyBillBooksFromBids(preset.bids);
    filter.filterStartTime.replace(preset.range.start);
    filter.filterEndTime.replace(preset.range.end);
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
