/*
 * Turns the chosen filter into month totals and table rows, and keeps both in step with bill
 * changes, the search text and the stored column layout. A filter change goes through
 * queryFilteredBills, which replaces totals_ and raises dataVersion_; the row, page and search
 * caches carry that number in their keys, so they are read again on first use after it moves. The
 * refresh steps then rebuild the month list, settle the selected month and update the summary and
 * the table, in that order. A bill event that names its bills recounts the months it touched and
 * joins the same refresh with the query left out. A search changes neither the filter nor the
 * totals, so it repeats the last steps alone.
 */
#include "features/home/statistics/statistics_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/bounded_json.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/bill_month_sums.h"
#include "core/db/daos/placeholders.h"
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

#include <QVariantAnimation>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

double roundToCents(double value)
{
    // The header's own rounding, so that both show the same cent.
    return NumExtension::roundHalfAway(value, 2);
}

// Each known column id once, in the order given.
QStringList statisticsKnownColumnsOnce(const QStringList &ids)
{
    // Unknown ids are dropped and a repeated id keeps its first place: "tag, x, time, tag" gives
    // "tag, time".
    const QStringList &known = AccountDataSource::defaultColumnIds();
    QStringList kept;
    for (const QString &id : ids) {
        if (known.contains(id) && !kept.contains(id))
            kept.append(id);
    }
    return kept;
}

// Reads a comma-separated list of bill ids. Blank parts, parts that are no number and ids below 1
// are skipped, so "12, x,0,,7" gives 12 and 7. A missing text gives an empty list, and a repeated
// id stays repeated, which is harmless to the callers that put the ids into a set.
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
    // pay is zero or negative, so adding it gives the balance: income 100 and pay -30 show as
    // 70.00. Subtracting would count the expense as income.
    return QString::number(income + pay, 'f', 2);
}

QString BillSummary::start() const
{
    // A range that was never set has invalid bounds and shows as an empty text.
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
    // The layout, the current month's empty summary and the row source exist from here on. No
    // totals are read yet; that waits for start() or a new bill source.
    initCommon();
    // Typing keeps putting off one timer under a fixed key, so the search runs once the text has
    // rested for kSearchDebounceMs and not for each letter.
    searchKey.listen(this, [this](const QString &) {
        TimerSource::current().debounce(StatisticsShared::searchDebounceKey(),
                                        std::chrono::milliseconds(kSearchDebounceMs), this,
                                        [this] { afterSearchSettled(); });
    });
}

StatisticsController::~StatisticsController()
{
    finishClose();
}

void StatisticsController::onInit()
{
    // The lambda captures nothing and takes the guarded pointer as its parameter: a coroutine
    // copies its parameters into its own frame, whereas captures would be gone with the temporary
    // lambda at the end of this statement.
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
    // Both onClose and the destructor come here. The flag lets the first call do the work and
    // turns the second into nothing, so the layout is not written again and no subscription is
    // cancelled twice.
    if (closed_)
        return;
    closed_ = true;
    TimerSource &timers = TimerSource::current();
    // A change made just before closing is not lost to the pending timer.
    if (layoutSaveTimer_) {
        // The write below covers what this timer was waiting to save; left running, it would write
        // the same layout once more after the page closed.
        timers.cancel(layoutSaveTimer_);
        layoutSaveTimer_ = 0;
    }
    persistStatisticsGridLayoutImmediate();
    cancelLongPressAsideScrollViewScroll();
    // A search still waiting is dropped and not run early, since its callback would refresh a page
    // that is closing.
    if (timers.isDebouncePending(StatisticsShared::searchDebounceKey()))
        timers.cancelDebounce(StatisticsShared::searchDebounceKey());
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
    // The totals come first and the month list before the table, because the table and the summary
    // read the selected entry of that list together with totals_. A failed read does not stop the
    // steps: they run with the totals at hand, and queryFailed is sent at the very end, when
    // loading is already off.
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
    // The stored id keeps a second call from listening twice, which would handle each bill event
    // twice. finishClose sets it back to 0 after cancelling.
    if (!billSubscription_) {
        billSubscription_
            = AppEventBus::instance().listen<EventBill>(this, [this](const EventBill &event) { onBillEvent(event); });
    }
    // With instantSearch set, the search text at hand is applied at once, without the debounce
    // wait.
    if (instantSearch)
        afterSearchSettled();
}

void StatisticsController::initCommon()
{
    currency_ = CashManager::baseCurrency();
    const QDate today = QDate::currentDate();
    billSummary.set(BillSummary {{StatisticsShared::monthStart(today.year(), today.month()),
                                  StatisticsShared::monthEnd(today.year(), today.month())},
                                 0,
                                 0});
    nowScrollYear.set(QString::number(today.year() + 1));
    gridColumnOrder_ = AccountDataSource::defaultColumnIds();
    columnWidths_.clear();
    // The stored layout is laid over the defaults set just above, so these must come first: when
    // nothing usable is stored, the default order stands and no width is kept.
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
    // Upper bound for both loading and resizing. Widths beyond the bounds are pulled in and not
    // refused: for the remark column 900 becomes 720, for another column 480, and 30 becomes 56
    // for either.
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
        // An entry that is no string is taken as its JSON text, so the number 5 becomes "5"; the
        // filter below then drops it unless that text is a known column id. One odd entry
        // therefore does not cost the rest of the order.
        for (const Json &id : *order) {
            if (id.is_string())
                stored.append(QString::fromStdString(id.get<std::string>()));
            else
                stored.append(QString::fromStdString(id.dump()));
        }
        QStringList kept = statisticsKnownColumnsOnce(stored);
        // Columns the stored order lacks are added at the end in default order, so a column that
        // was unknown when the layout was saved still appears. With the defaults time, amount,
        // tag, a stored "tag, time" becomes "tag, time, amount".
        for (const QString &column : AccountDataSource::defaultColumnIds()) {
            if (!kept.contains(column))
                kept.append(column);
        }
        gridColumnOrder_ = kept.isEmpty() ? AccountDataSource::defaultColumnIds() : kept;
    }
    if (const auto widths = layout.find("widths"); widths != layout.end() && widths->is_object()) {
        for (auto it = widths->begin(); it != widths->end(); ++it) {
            const QString id = QString::fromStdString(it.key());
            // Entries are judged one by one: an unknown id or a value that is no number is passed
            // over and the remaining widths still load.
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
    // The table keeps at least one column: an empty list, or one with unknown ids alone, falls
    // back to the time column.
    if (kept.isEmpty())
        kept = {QStringLiteral("time")};
    gridColumnOrder_ = kept;
    // The table takes the new order at once, while the write to storage waits for the timer.
    accountDataSource_->setColumnOrder(gridColumnOrder_);
    schedulePersistStatisticsGridLayout();
}

void StatisticsController::updateStatisticsGridColumnWidth(const QString &id, double width)
{
    // A NaN has to be refused here, since it compares false with both bounds and std::clamp would
    // hand it on; JSON has no number to store it as either.
    if (!AccountDataSource::defaultColumnIds().contains(id) || !std::isfinite(width))
        return;
    columnWidths_.insert(id, std::clamp(width, 56.0, maximumStoredWidth(id)));
    schedulePersistStatisticsGridLayout();
}

void StatisticsController::schedulePersistStatisticsGridLayout()
{
    TimerSource &timers = TimerSource::current();
    // Each change starts the wait anew, so dragging a column edge through a hundred widths ends in
    // one write, kLayoutSaveMs after the last of them.
    if (layoutSaveTimer_)
        timers.cancel(layoutSaveTimer_);
    layoutSaveTimer_ = timers.start(std::chrono::milliseconds(kLayoutSaveMs), this, [this] {
        // Cleared before the write because the timer has fired: a later change or finishClose
        // would otherwise cancel an id that is no longer running.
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
        // The layout is stored as a JSON string that holds the dumped text, not as a JSON object,
        // because the loader asks for a string and parses it itself. Both sides have to change
        // together.
        KeyValueStore::instance().write(QLatin1String(kGridLayoutKey), Json(layout.dump()));
    } catch (const std::exception &error) {
        // The next change writes the whole layout again.
        logError(QStringLiteral("statistics grid layout not saved"), error);
    }
}

bool StatisticsController::statisticsMonthGroupEnabled() const
{
    // Grouping by month is the default: a stored false is what turns it off, and a null or a value
    // of another type counts as on.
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
    // The new source is queried right away. On success dataVersion_ rises, so rows cached from the
    // former source are read again when next asked for. The month list and the table are not
    // touched here and need a refresh of their own.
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
    // The one condition behind the totals, the rows, the pages, the search and the ticked rows.
    // All of them must use it, or the counts shown and the rows listed would disagree.
    SqlCondition condition = BillController::billsCondition(filteredBillsQuery());
    const auto add = [&condition](const SqlCondition &more) {
        // An empty part restricts nothing; joining it would leave an AND with nothing behind it.
        if (more.isEmpty())
            return;
        // AND binds tighter than OR in SQL: "a OR b" joined with "c" has to read "(a OR b) AND c",
        // as without the brackets every bill matching a would pass.
        if (!condition.isEmpty())
            condition.text = QLatin1Char('(') + condition.text + QLatin1Char(')');
        appendCondition(condition, more, QStringLiteral(" AND "));
    };
    // The ids left out and the checked kinds are not carried by filteredBillsQuery, so they are
    // joined here.
    add(ridsNotInCondition(extra_.excludedRids));
    add(incomeBucketCondition(checkedKinds(), extra_.chartIncomeList));
    return condition;
}

// Gives the filter as a condition over the month sums, or none when the sums cannot answer it.
// Callers take none as the order to read the bills themselves, and monthRowsPath also uses the
// answer to learn whether the filter is about types and kinds alone.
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
    // The plain query holds the books, the types and the two exclusions and nothing else. When the
    // full filter gives the same text and arguments, no further restriction is set; a time range
    // or a tag makes them differ and ends here. A field added to filteredBillsQuery is caught the
    // same way, provided it shows in the condition.
    const SqlCondition full = BillController::billsCondition(filteredBillsQuery());
    if (condition.text != full.text || condition.args != full.args)
        return std::nullopt;
    // Unlike the helper in filterCondition, this one does not look whether the new part is empty,
    // so a part that may be empty is tested before the call.
    const auto add = [&condition](const SqlCondition &more) {
        if (!condition.isEmpty())
            condition.text = QLatin1Char('(') + condition.text + QLatin1Char(')');
        appendCondition(condition, more, QStringLiteral(" AND "));
    };
    // "tid != 505" leaves out a bill without a type, as NULL compares.
    if (e.excludeRefund || e.excludeShouxufei)
        add(SqlCondition {BillMonthSums::knownTypeSql(), {}});
    // The second argument can be a plain false, because a filter with the chart's income list has
    // already returned above.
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
    // Loading fills this with the labels taken out of the tags; they are not needed here and are
    // dropped on return.
    QHash<qint64, QList<TagBean>> statusTags;
    return source_->bills(rids, statusTags);
}

const QList<StatisticsRow> &StatisticsController::allRows() const
{
    // Read on first use after the data version moved, since all the filter's rows are needed in
    // few places.
    if (allRowsVersion_ != dataVersion_) {
        try {
            allRows_ = source_->rows(filterCondition(), std::nullopt, QString());
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics rows not loaded"), error);
            allRows_.clear();
        }
        // Marked as read even after a failure: the empty list then stands until the data changes,
        // and a failing statement is not run again by each caller.
        allRowsVersion_ = dataVersion_;
    }
    return allRows_;
}

bool StatisticsController::showsPages() const
{
    return statisticsViewAllBillsAcrossMonths.get() && searchKeywordOf(searchKey.get()).isEmpty();
}

std::shared_ptr<const StatisticsRowPages> StatisticsController::shownPages() const
{
    // Null tells the callers that the table shows one month or a search result, whose rows come
    // from displayedRowsForCurrentGrid.
    if (!showsPages())
        return nullptr;
    if (pagesVersion_ != dataVersion_ || !pages_) {
        // The bills per month are known from the totals, so the page set gets its counts without a
        // row being read.
        QHash<int, int> counts;
        for (auto it = totals_.months.cbegin(); it != totals_.months.cend(); ++it)
            counts.insert(it.key(), it->count);
        const SqlCondition where = filterCondition();
        const StatisticsRowsPath path = monthRowsPath();
        // The readers below hold the source, the condition and the path by value and never touch
        // the controller. Pages still in use therefore go on reading the filter they were built
        // for, even after the filter or source_ has changed.
        const std::shared_ptr<const StatisticsBillSource> source = source_;
        pages_ = std::make_shared<StatisticsRowPages>(
            counts,
            [source, where, path](const StatisticsPageAsk &ask) {
                // The page set calls this later, outside the try blocks of the controller, so a
                // failure has to end here as an empty page.
                try {
                    return source->page(where, ask, path);
                } catch (const std::exception &error) {
                    logError(QStringLiteral("statistics rows not loaded"), error);
                    return QList<StatisticsRow>();
                }
            },
            [source, where] {
                try {
                    return source->rows(where, std::nullopt, QString());
                } catch (const std::exception &error) {
                    logError(QStringLiteral("statistics rows not loaded"), error);
                    return QList<StatisticsRow>();
                }
            },
            pageRows_);
        pagesVersion_ = dataVersion_;
    }
    return pages_;
}

const QList<StatisticsRow> &StatisticsController::selectedShownRows() const
{
    const QSet<qint64> &selection = batchSelection.get();
    if (!showsPages()) {
        // The month's (or the search's) rows are at hand.
        selectedFor_.reset();
        selectedRows_.clear();
        if (!selection.isEmpty()) {
            // Ticks outside the rows shown are left out of this result but stay in batchSelection,
            // so they count again once their month is shown.
            for (const StatisticsRow &row : displayedRowsForCurrentGrid()) {
                if (selection.contains(row.rid))
                    selectedRows_.append(row);
            }
        }
        return selectedRows_;
    }
    // Asked for by every repaint of the selection header: read once per
    // change of the rows or the ticks.
    const std::pair<int, QSet<qint64>> key {dataVersion_, selection};
    // The month view empties selectedFor_, and an empty optional equals no key, so coming back to
    // the pages reads the ticked rows afresh.
    if (selectedFor_ == key)
        return selectedRows_;
    selectedRows_.clear();
    if (!selection.isEmpty()) {
        // The ticks the filter holds, read by id rather than the rows of
        // every page.
        SqlCondition ticked = filterCondition();
        if (!ticked.isEmpty())
            ticked.text = QLatin1Char('(') + ticked.text + QLatin1Char(')');
        // The ids travel as one bound JSON array that json_each unfolds, so the statement keeps
        // one parameter for them whether three bills are ticked or three thousand.
        appendCondition(ticked,
                        SqlCondition {QStringLiteral("A.rid IN (SELECT value FROM json_each(?))"),
                                      {SqlValue(idListJson(QList<qint64>(selection.cbegin(), selection.cend())))}},
                        QStringLiteral(" AND "));
        try {
            selectedRows_ = source_->rows(ticked, std::nullopt, QString());
            // A source that reads no statement hands back its every row.
            selectedRows_.removeIf([&selection](const StatisticsRow &row) { return !selection.contains(row.rid); });
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics selection not read"), error);
        }
    }
    // Set after a failed read too, or each repaint would run the failing statement again.
    selectedFor_ = key;
    return selectedRows_;
}

// Null means that no search is on, an empty list that the search found nothing; callers must keep
// the two apart. The pointer leads to a cached member, whose content changes when this is called
// after a change of the data or the search text.
const QList<StatisticsRow> *StatisticsController::searchedRows() const
{
    const QString search = searchKeywordOf(searchKey.get()).toLower();
    if (search.isEmpty())
        return nullptr;
    const std::pair<int, QString> key {dataVersion_, search};
    // The key holds the lower-case keyword, so changing the case of a letter does not run the
    // search again.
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
    // The exclusions for refunds, fees by excludeShouxufei, and combined or split parts are not
    // looked at here: set on their own, they do not make the filter count as enabled.
    const bool extra = extra_.rbid || extra_.insId || extra_.minAmount || extra_.maxAmount || extra_.noStatistics
        || extra_.chartIncomeList || !extra_.excludedRids.isEmpty() || extra_.createTimeRange.start
        || extra_.createTimeRange.end;
    return enableBillType() || enableBillBook() || enableTimeRange() || !filterCids.isEmpty() || !filterTagIds.isEmpty()
        || !filterMemberIds.isEmpty() || !filterPayerMids.isEmpty() || !filterContactIds.isEmpty()
        || !filterMerchantIds.isEmpty() || filterExcludeBudget.has_value() || !filterPayStates.isEmpty() || extra;
}

// Checked items come in two forms: one with a tid names a type and goes into filteredBillsQuery,
// one without a tid but with an income value stands for a whole kind and is gathered here, once
// each.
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
    // One bound is enough to set the range; the other is passed on empty.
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
    // A bill without a type gets 0, which is in none of the id lists below, so it can match by its
    // stored kind alone.
    const qint64 t = bill.tid.value_or(0);
    for (const int c : kinds) {
        // With the chart's income list on, matchesChartIncomeAggregate alone decides about income.
        // The continue skips the plain comparison, which would let in a bill just refused, but
        // leaves the other checked kinds their turn.
        if (c == BillKind::income && extra_.chartIncomeList) {
            if (bill.matchesChartIncomeAggregate())
                return true;
            continue;
        }
        if (bill.income == c)
            return true;
        // From here on a type id can place a bill under a kind whatever its stored income value
        // says: with 5 checked, a bill of type 495 matches even if its income holds another
        // number.
        if (c == 5 && (t == 495 || t == 496 || t == 499))
            return true;
        if (c == BillKind::transfer && (t == 497 || t == 498))
            return true;
        if (c == BillKind::loan && QList<qint64> {500, 501, 502, 503, 504, 508, 509, 512}.contains(t))
            return true;
    }
    // An empty list of kinds matches no bill.
    return false;
}

bool StatisticsController::queryFilteredBills()
{
    // Raised before the read and whatever its outcome, whereas dataVersion_ moves on success
    // alone: after a failure the former totals stand, and the rows cached for them remain valid.
    ++generation_;
    try {
        const SqlCondition where = filterCondition();
        const std::optional<SqlCondition> sums = sumsCondition();
        // All months shown or not, the months' counts and totals come from
        // the sums or one pass without the sort keys; the rows all months
        // list are read by page from those counts.
        StatisticsTotals totals = sums ? source_->sumTotals(where, *sums) : source_->totals(where);
        // The reads that can throw are over by now, so totals_ is replaced whole or not at all.
        totals_ = std::move(totals);
        ++dataVersion_;
        return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("statistics totals not loaded"), error);
        return false;
    }
}

// Gives the shown month's rows after a change without reading the whole month. It relies on
// displayedRows_ holding exactly that month under the present filter, which the caller checks
// through displayedFor_.
QList<StatisticsRow> StatisticsController::patchedShownRows(const SqlCondition &where, int month,
                                                            const QSet<qint64> &changed) const
{
    QList<StatisticsRow> rows = displayedRows_;
    // All changed bills are taken out first, as they may have left the month or the filter or
    // moved within the order; those that still belong come back from the read below.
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
    // Each row goes in where the order wants it: a bill at time 200 lands between those at 300 and
    // 100, and at equal times the higher id stands first. The comparison must match the order of
    // the source's rows, or the binary search would look in the wrong place.
    for (const StatisticsRow &row : source_->rows(them, StatisticsAmounts::monthRange(month), QString()))
        rows.insert(std::lower_bound(rows.begin(), rows.end(), row, newer), row);
    return rows;
}

// Counts the given months again and puts the result into totals_. The reads gather their results
// in locals and the members change afterwards, so a statement that throws leaves the old totals,
// rows and version together.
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
    // selectYearMonth is a place in the list, not a month, so the key is built from the entry:
    // March 2024 gives 2024 × 12 + 3 − 1 = 24290.
    const int shownMonth = plainMonth ? entries.at(selected).year * 12 + entries.at(selected).month - 1 : 0;
    std::optional<QList<StatisticsRow>> shown;
    QList<std::pair<int, StatisticsTotals>> fresh;
    for (const int month : months) {
        // With the sums at hand the rows shown are patched with the changed
        // bills alone, rather than the whole month read again.
        if (plainMonth && month == shownMonth && sums
            && displayedFor_ == std::make_tuple(dataVersion_, false, shownMonth, QString())) {
            // The totals are still read from the sums, as the patched rows serve the table alone.
            shown = patchedShownRows(where, month, changed);
            fresh.append({month, source_->sumTotals(where, *sums, month)});
            continue;
        }
        if (plainMonth && month == shownMonth) {
            // These rows are needed for the table anyway, so the month's totals are added up from
            // them and no second statement is run.
            shown = source_->rows(where, StatisticsAmounts::monthRange(month), QString(), monthRowsPath());
            StatisticsTotals part;
            for (const StatisticsRow &row : std::as_const(*shown))
                part.add(row);
            fresh.append({month, part});
            continue;
        }
        // A month that is not on view needs its totals but no rows.
        fresh.append({month,
                      sums ? source_->sumTotals(where, *sums, month)
                           : source_->totals(where, StatisticsAmounts::monthRange(month))});
    }
    // The old entries of these months go before the new ones are set; a bill that was deleted or
    // no longer fits the filter would otherwise keep its month.
    totals_.forgetMonths(months);
    for (const auto &[month, part] : std::as_const(fresh)) {
        // A month that lost its last bill is missing from the fresh totals, so it is removed here
        // and not put back.
        totals_.months.remove(month);
        if (const auto found = part.months.constFind(month); found != part.months.cend())
            totals_.months.insert(month, *found);
        part.forEachMonthOf([this](qint64 rid, int of) { totals_.setMonthOf(rid, of); });
    }
    ++dataVersion_;
    if (shown) {
        // Stored under the version just raised, the rows already read are found by
        // displayedRowsForCurrentGrid, which then needs no statement of its own.
        displayedRows_ = *shown;
        displayedFor_ = std::make_tuple(dataVersion_, false, shownMonth, QString());
    }
}

void StatisticsController::onBillEvent(const EventBill &event)
{
    // A bulk insert, or an event that names no bills, gives no ids to follow, so the whole filter
    // is read again.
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
            // The month before the change comes from totals_, which has not been refreshed yet,
            // and the month after it from the bill as stored now. A bill moved from March to April
            // brings in both; one no longer found brings in the former alone. Refreshing the
            // totals earlier would lose the first half.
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
                    // A month without an earlier stamp reads as -1, which differs from its write
                    // count, so a month that has just gained its first sums is counted too.
                    if (totals_.stamps.value(it.key(), -1) != it.value())
                        months.insert(it.key());
                }
            }
            refreshMonthTotals(months, affected);
            // The stamps were read before the months and are kept after these have been refreshed.
            // If the refresh throws, the old stamps remain and the next event finds the same
            // months again; a write that falls between the two readings shows up as a difference
            // later.
            if (stamps)
                totals_.stamps = std::move(*stamps);
            // Collected until updateAccountDataSource hands them to the table, which may be
            // several events later if updates fail in between.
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
        // Asked after the totals are fresh, so the new month is found. A bill the filter does not
        // hold gives none, and the selected month stays.
        if (const std::optional<int> month = monthOfFilteredBill(event.rids.first())) {
            selectYearMonth.set(monthIndexOf(*month));
            scrollToSelectedMonth();
        }
    }
    [](QPointer<StatisticsController> self) -> QCoro::Task<> {
        // The totals have just been read, so the refresh is told not to query them again.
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
        // The totals of a single bill are read for the month recorded with it, not for the sums;
        // month sums alone would not say which bill lies where.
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
    // The order counts: the selected month can be settled once the new month list and its amounts
    // stand, and the summary and the table both read that selection, so they follow it.
    initMonthSelections(false);
    refreshMonthAsideAmountsForSearch();
    ensureSelectedMonthVisibleAfterFilter(relocateEmptyMonthToLatestWithData);
    updateBillSummary();
    updateAccountDataSource();
    scrollToSelectedMonth();
}

void StatisticsController::afterSearchSettled()
{
    // The filter is unchanged, so the totals are not queried. The search text is part of the row
    // caches' keys, which is enough to have the matching rows read; the aside and the summary then
    // share that one result.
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
    // The smallest int stands for no selected month; the key of a real month does not come near
    // it, while 0 or -1 would be keys of their own.
    const int key = selected >= 0 && selected < months.size()
        ? months.at(selected).year * 12 + months.at(selected).month - 1
        : std::numeric_limits<int>::min();
    // Asked for by every repaint of the selection header: read once per
    // change of what is shown.
    const std::tuple<int, bool, int, QString> shown {dataVersion_, allMonths, allMonths ? 0 : key,
                                                     searchKeywordOf(searchKey.get()).toLower()};
    // When all months are shown, the key carries 0 in the month's place, so selecting another
    // month does not cause a new read.
    if (displayedFor_ == shown)
        return displayedRows_;
    QList<StatisticsRow> rows;
    const QList<StatisticsRow> *searched = searchedRows();
    if (allMonths) {
        rows = searched ? *searched : allRows();
    } else if (key == std::numeric_limits<int>::min()) {
        rows = {};
    } else if (searched) {
        // The search result spans all months and is cached, so the month's share is picked out by
        // its key without a statement, and going from month to month during a search stays cheap.
        for (const StatisticsRow &row : *searched) {
            if (row.monthKey == key)
                rows.append(row);
        }
    } else if (totals_.months.contains(key)) {
        // A month missing from the totals holds no bill of the filter, so the list stays empty and
        // nothing is read. A failure of this read is not caught here: it leaves the cache as it
        // was and reaches the caller.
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
    // The bills come back in the order asked, so the list follows the rows of the table.
    return source_->bills(rids, statusTags);
}

void StatisticsController::updateAccountDataSource()
{
    accountDataSource_->setBatchMode(statisticsBatchEditMode.get());
    accountDataSource_->setSelectedRids(batchSelection.get());
    // The row source keeps the callbacks made below and calls them later; the guarded pointer
    // turns them into nothing once the controller is gone.
    QPointer<StatisticsController> self(this);
    accountDataSource_->setOnToggleRid([self](qint64 rid) {
        if (self)
            self->toggleStatisticsBatchRid(rid);
    });
    std::shared_ptr<const StatisticsRowPages> pages;
    try {
        pages = shownPages();
        // With pages the flat list is emptied, as the table then takes its rows from the page set.
        shownRows_ = pages ? QList<StatisticsRow>() : displayedRowsForCurrentGrid();
    } catch (const std::exception &error) {
        // The rows shown stay as they were.
        logError(QStringLiteral("statistics rows not loaded"), error);
        // Leaving here also skips the clearing of staleRids_, so the changed ids wait for the next
        // update that succeeds.
        Q_EMIT queryFailed();
        return;
    }
    const AccountDataSource::BillLoader loader = [self](const QList<qint64> &rids,
                                                        QHash<qint64, QList<TagBean>> &statusTags) {
        if (!self)
            return QList<BillBean>();
        try {
            // source_ is looked up at the time of the call, so bills come from the source in use
            // then, unlike the pages, which hold on to the one they were built with.
            return self->source_->bills(rids, statusTags);
        } catch (const std::exception &error) {
            logError(QStringLiteral("statistics bills not loaded"), error);
            return QList<BillBean>();
        }
    };
    if (pages)
        accountDataSource_->updatePages(std::move(pages), loader, searchKey.get(), staleRids_);
    else
        accountDataSource_->updateRows(shownRows_, loader, searchKey.get(), staleRids_);
    // Cleared after the handover, so that a changed bill is passed to the table once and not with
    // each later update.
    staleRids_.clear();
}

void StatisticsController::updateBillSummary()
{
    const QList<StatisticsRow> *searched = searchedRows();
    int leftOut = 0;
    // Besides giving the sums, this adds to leftOut, so it may run once per summary; the two
    // branches that call it exclude each other.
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
        // Rounded once, after adding: 0.1 + 0.2 is 0.30000000000000004 in binary fractions and
        // becomes 0.3 here, while the tiny remainders of many bills have no chance to be rounded
        // one by one.
        return std::make_pair(roundToCents(income), roundToCents(pay));
    };
    const QDate today = QDate::currentDate();
    const std::pair<QDateTime, QDateTime> thisMonth {StatisticsShared::monthStart(today.year(), today.month()),
                                                     StatisticsShared::monthEnd(today.year(), today.month())};
    BillSummary summary;
    if (statisticsViewAllBillsAcrossMonths.get()) {
        // The range spans the listed rows' days; without a search the
        // figures are the months' totals, which the sums give exactly in
        // cents, as the month panel shows them.
        std::optional<qint64> first;
        std::optional<qint64> last;
        if (const std::shared_ptr<const StatisticsRowPages> pages = searched ? nullptr : shownPages()) {
            // Newest first: the last row is the oldest.
            const std::optional<StatisticsRow> newest = pages->at(0);
            const std::optional<StatisticsRow> oldest = pages->at(pages->size() - 1);
            if (newest && oldest) {
                first = oldest->billTime;
                last = newest->billTime;
            }
        } else if (searched) {
            for (const StatisticsRow &row : *searched) {
                // The smallest and the largest time are searched for, so the range does not depend
                // on the order of the rows.
                first = first ? std::min(*first, row.billTime) : row.billTime;
                last = last ? std::max(*last, row.billTime) : row.billTime;
            }
        }
        // first and last are set together, so testing one is enough. The range is widened to whole
        // local days: bills from 3 March 10:00 to 5 March 18:00 give 3 March 00:00 to 6 March
        // 00:00, which BillSummary::end shows as 5 March. Without a bill it falls back to the
        // current month.
        summary.range = first ? std::make_pair(QDateTime::fromMSecsSinceEpoch(*first).date().startOfDay(),
                                               QDateTime::fromMSecsSinceEpoch(*last).date().addDays(1).startOfDay())
                              : thisMonth;
        const auto [income, pay] = sumOfFilter();
        summary.income = income;
        summary.pay = pay;
    } else if (filterStartTime && filterEndTime) {
        // With both time bounds set, the figures cover the whole filter even though the table
        // lists the selected month alone.
        const auto [income, pay] = sumOfFilter();
        summary.range = {*filterStartTime, *filterEndTime};
        summary.income = income;
        summary.pay = pay;
    } else {
        const int selected = selectYearMonth.get();
        const QList<MonthSelection> &months = monthSelections.get();
        if (selected >= 0 && selected < months.size()) {
            const MonthSelection &month = months.at(selected);
            summary.range = {StatisticsShared::monthStart(month.year, month.month),
                             StatisticsShared::monthEnd(month.year, month.month)};
            // The figures come from the month entry itself, so the month list and its amounts must
            // be up to date before this runs; the refresh steps see to that by their order.
            summary.income = roundToCents(month.income);
            summary.pay = roundToCents(month.pay);
            const int key = month.year * 12 + month.month - 1;
            // A month without totals gives a default entry with 0 bills left out. During a search
            // the count is replaced by that of the month's matching rows, so it speaks of the same
            // bills as the table.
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
