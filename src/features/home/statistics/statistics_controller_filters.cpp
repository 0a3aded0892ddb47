// The statistics controller's filters and batch: the bridge to the filter
// shell, the time range, the requests of other pages, taps on rows and the
// batch edit.
#include "features/home/statistics/statistics_controller.h"

#include "common/app_event_bus.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/bill/bill_multi_edit.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_controller_shared.h"
#include "platform/key_value_store.h"
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/text_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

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
    if (TimerSource::current().isDebouncePending(StatisticsShared::searchDebounceKey()))
        TimerSource::current().cancelDebounce(StatisticsShared::searchDebounceKey());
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
            const bool overlaps = StatisticsShared::monthStart(month.year, month.month) < e
                && s < StatisticsShared::monthEnd(month.year, month.month);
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
    if (const std::shared_ptr<const StatisticsRowPages> pages = shownPages()) {
        // Every row is ticked when the ticks the filter holds are as many.
        return !pages->isEmpty() && batchSelection.get().size() >= pages->size()
            && selectedShownRows().size() == pages->size();
    }
    const QList<StatisticsRow> shown = displayedRowsForCurrentGrid();
    if (shown.isEmpty())
        return false;
    const QSet<qint64> &selection = batchSelection.get();
    return std::all_of(shown.cbegin(), shown.cend(),
                       [&selection](const StatisticsRow &row) { return selection.contains(row.rid); });
}

void StatisticsController::statisticsToggleSelectAllDisplayed()
{
    // Every match by its id, without reading the bills (all months: the
    // keys of every row, which is what select-all asks for).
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
    return int(selectedShownRows().size());
}

QList<BillBean> StatisticsController::selectedBillsForStatisticsBatch() const
{
    QList<qint64> rids;
    for (const StatisticsRow &row : selectedShownRows())
        rids.append(row.rid);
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
    // Nothing went on a failure; the user may try again with the same ticks.
    if (!loading.endWith(self, deleted, translate(QStringLiteral("删除失败"))))
        co_return;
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
