/*
 * Holds what the charts page shows and works out the period its charts query. A unit and an anchor
 * date describe the period, and dateRange turns them into a range on request, unless the filter
 * carries a custom range, which then wins. The page listens to reloadTick, not to the filter, so
 * setters, steps and filter changes put the new state in place first and raise the tick after.
 * onInit has to run before the state is used: it reads the stored unit, puts the current book into
 * the filter and starts following that book.
 */
#include "features/home/chart/bill_analyse_chart_controller.h"

#include "common/stored_list_limit.h"

#include "app/data_center.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"

#include <QStringList>

#include <stdexcept>

namespace {

// A range end as the first instant after it: midnight stays, any other
// instant moves to the next midnight, so a picked last day is kept whole.
QDateTime chartExclusiveEnd(const QDateTime &end)
{
    // A midnight is already an exclusive end and has to stay, since the popups copy the current
    // filter and apply it again: without this test each pass would add a day. 31 May 18:00 becomes
    // 1 June 00:00, and 1 June 00:00 stays as it is.
    const QDateTime midnight = roundDate(end);
    return midnight == end ? end : roundDate(DateTimeUtils::addDays(midnight, 1));
}

} // namespace

BillAnalyseChartController::BillAnalyseChartController()
{
    BillQueryFilter filter;
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    analyseFilter.replace(filter);
}

BillAnalyseChartController::~BillAnalyseChartController() = default;

// The position in this list is the block number held by selectedBlock. The page's scope prefixes
// and its buildRootPage count in the same order, so an entry has to move in all three together.
// The texts are translation keys, translated where they are shown.
QStringList BillAnalyseChartController::blockTitles()
{
    return {QStringLiteral("总览&明细"), QStringLiteral("分类"), QStringLiteral("标签"),
            QStringLiteral("成员"),      QStringLiteral("收付"), QStringLiteral("商家")};
}

void BillAnalyseChartController::onInit()
{
    // The date has to be set before the stored unit is read: for All, currentPeriodDate hands back
    // the previous date, which would otherwise be an unset one.
    date_ = DateTimeUtils::now();
    readStoredAnalyseUnit();
    storedBlocks_ = readStoredBlocks();
    Observable<qint64> &current = DataCenter::instance().currentBookId();
    followedBookId_ = current.get();
    BillQueryFilter filter = analyseFilter.get();
    filter.bids = {followedBookId_};
    // Set in place: nobody listens yet.
    analyseFilter.replace(filter);
    bookSubscription_ = current.listen(this, [this](qint64 bookId) { onCurrentBookChanged(bookId); });
}

void BillAnalyseChartController::onClose()
{
    QObject::disconnect(bookSubscription_);
}

// The size limit is tested before the entry is looked at, so an unknown name beyond the limit does
// not empty the list, while one within it does. An element that is no string counts as unknown.
QList<AnalyseBlock> BillAnalyseChartController::readStoredBlocks()
{
    const std::optional<QList<std::optional<AnalyseBlock>>> stored = KVManager::instance().readList(
        QString::fromLatin1(kBlockOrderKey), [](const KVManager::Json &element) -> std::optional<AnalyseBlock> {
            return element.is_string() ? analyseBlockFromJson(QString::fromStdString(element.get<std::string>()))
                                       : std::nullopt;
        });
    QList<AnalyseBlock> blocks;
    const QList<std::optional<AnalyseBlock>> read = stored.value_or(QList<std::optional<AnalyseBlock>>());
    for (const std::optional<AnalyseBlock> &block : read) {
        if (blocks.size() == StoredListLimit::kAnalysisBlocks) {
            StoredListLimit::noteIgnored(QString::fromLatin1(kBlockOrderKey), blocks.size(), read.size());
            break;
        }
        // One unknown name spoils the whole list.
        if (!block)
            return {};
        blocks.append(*block);
    }
    if (!blocks.isEmpty())
        logInfo(QStringLiteral("stored block order of %1 entries, menu order kept").arg(blocks.size()),
                QStringLiteral("AnalysePage"));
    return blocks;
}

std::optional<AnalyseDateUnit> BillAnalyseChartController::parseStoredAnalyseUnit()
{
    const KeyValueStore::Json stored = KeyValueStore::instance().read(QString::fromLatin1(kStorageUnitKey));
    if (!stored.is_string())
        return std::nullopt;
    return analyseDateUnitFromStoredForm(QString::fromStdString(stored.get<std::string>()));
}

// A week is anchored by its Sunday, the other dated units by their first day. Qt counts Monday as
// 1 and Sunday as 7, so Wednesday 15 May 2024 gives 15 + (7 - 3), Sunday 19 May, and a Sunday
// gives itself. All has no period and keeps the previous date.
QDateTime BillAnalyseChartController::currentPeriodDate(AnalyseDateUnit unit, const QDateTime &now,
                                                        const QDateTime &previous)
{
    const QDate today = now.date();
    switch (unit) {
    case AnalyseDateUnit::Week:
        return roundDate(today.addDays(7 - today.dayOfWeek()));
    case AnalyseDateUnit::Month:
        return AnalyseBase::midnightOf(today.year(), today.month(), 1);
    case AnalyseDateUnit::Quarter:
        return DateTimeUtils::startOfCalendarQuarter(now);
    case AnalyseDateUnit::Year:
        return AnalyseBase::midnightOf(today.year(), 1, 1);
    case AnalyseDateUnit::All:
        break;
    }
    return previous;
}

void BillAnalyseChartController::readStoredAnalyseUnit()
{
    if (const std::optional<AnalyseDateUnit> stored = parseStoredAnalyseUnit())
        analyseUnit_ = *stored;
    date_ = currentPeriodDate(analyseUnit_, DateTimeUtils::now(), date_);
}

void BillAnalyseChartController::setAnalyseUnit(AnalyseDateUnit unit)
{
    analyseUnit_ = unit;
    KeyValueStore::instance().write(QString::fromLatin1(kStorageUnitKey),
                                    analyseDateUnitStoredForm(unit).toStdString());
    date_ = currentPeriodDate(unit, DateTimeUtils::now(), date_);
    raiseTick();
}

void BillAnalyseChartController::syncAnalyseUnitFromStorageIfNeeded()
{
    const std::optional<AnalyseDateUnit> stored = parseStoredAnalyseUnit();
    if (stored && *stored != analyseUnit_)
        setAnalyseUnit(*stored);
}

BillDateRange BillAnalyseChartController::dateRange() const
{
    if (customRange_)
        return analyseFilter.get().range;
    const QDate day = date_.date();
    switch (analyseUnit_) {
    case AnalyseDateUnit::Week:
        return {roundDate(day.addDays(-6)), roundDate(day.addDays(1))};
    case AnalyseDateUnit::Month: {
        int startDay = 1;
        const QList<qint64> &bids = analyseFilter.get().bids;
        // A start day other than 1 counts only when the filter names a single book. The shift
        // below is taken from today, not from the shown month, so that stepped periods join up:
        // with start day 10 on 5 May, May runs from 10 April to 10 May and April from 10 March to
        // 10 April.
        if (bids.size() == 1)
            startDay = BookManager::instance().bookOf(bids.first()).startDay();
        // Before the start day the period holding today began last month.
        const int month = DateTimeUtils::now().date().day() < startDay ? day.month() - 1 : day.month();
        return {AnalyseBase::midnightOf(day.year(), month, startDay),
                AnalyseBase::midnightOf(day.year(), month + 1, startDay)};
    }
    case AnalyseDateUnit::Quarter: {
        const QDateTime start = DateTimeUtils::startOfCalendarQuarter(date_);
        return {start, AnalyseBase::midnightOf(start.date().year(), start.date().month() + 3, 1)};
    }
    case AnalyseDateUnit::Year:
        return {AnalyseBase::midnightOf(day.year(), 1, 1), AnalyseBase::midnightOf(day.year() + 1, 1, 1)};
    case AnalyseDateUnit::All:
        break;
    }
    return {};
}

// The newest bill is read before the direction matters, so a failed read refuses a step back too.
// With no bill at all the present moment stands in for it. The date and the tick change only once
// the refusals are passed.
bool BillAnalyseChartController::stepAnalyseDate(bool forward)
{
    if (analyseUnit_ == AnalyseDateUnit::All)
        return false;
    QDateTime newest;
    try {
        // Every bill of every book, whatever the filter.
        const QList<SqlRow> rows = DB::instance().sql().rawQuery(
            QStringLiteral("SELECT billTime FROM bill_record ORDER BY billTime DESC LIMIT 1"));
        if (!rows.isEmpty()) {
            if (const std::optional<qint64> ms = rows.first().optInteger(QStringLiteral("billTime")))
                newest = QDateTime::fromMSecsSinceEpoch(*ms);
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("analysis step abandoned"), error);
        return false;
    }
    if (!newest.isValid())
        newest = DateTimeUtils::now();
    const int sign = forward ? 1 : -1;
    const QDate day = date_.date();
    switch (analyseUnit_) {
    case AnalyseDateUnit::Week:
        // date_ is the Sunday of the shown week. With the newest bill on Wednesday 15 May, Sunday
        // 19 May lies after it and the step is refused. A newest bill at 10:00 on that Sunday is
        // later than its midnight, so the day is compared as well.
        if (forward && (day == newest.date() || date_ > newest))
            return false;
        date_ = roundDate(day.addDays(7 * sign));
        break;
    case AnalyseDateUnit::Month:
        if (forward && day.year() == newest.date().year() && day.month() == newest.date().month())
            return false;
        date_ = AnalyseBase::midnightOf(day.year(), day.month() + sign, 1);
        break;
    case AnalyseDateUnit::Quarter: {
        const QDateTime start = DateTimeUtils::startOfCalendarQuarter(date_);
        const QDateTime next = AnalyseBase::midnightOf(start.date().year(), start.date().month() + 3 * sign, 1);
        if (forward && next > DateTimeUtils::startOfCalendarQuarter(newest))
            return false;
        date_ = next;
        break;
    }
    case AnalyseDateUnit::Year:
        if (forward && day.year() == newest.date().year())
            return false;
        date_ = AnalyseBase::midnightOf(day.year() + sign, 1, 1);
        break;
    case AnalyseDateUnit::All:
        return false;
    }
    raiseTick();
    return true;
}

void BillAnalyseChartController::applyFilter(const BillQueryFilter &filter)
{
    BillQueryFilter copy = filter.copyWith({});
    if (copy.range.start)
        copy.range.start = roundDate(*copy.range.start);
    if (copy.range.end)
        copy.range.end = chartExclusiveEnd(*copy.range.end);
    customRange_ = copy.range.start.has_value() || copy.range.end.has_value();
    analyseFilter.replace(copy);
    raiseTick();
    const qint64 current = DataCenter::instance().currentBookId().get();
    if (copy.bids.size() == 1 && copy.bids.first() == current)
        followedBookId_ = current;
}

BillQueryFilter BillAnalyseChartController::defaultFilter(qint64 bookId)
{
    BillQueryFilter filter;
    filter.bids = {bookId};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    return filter;
}

void BillAnalyseChartController::resetAllFilters()
{
    const qint64 current = DataCenter::instance().currentBookId().get();
    customRange_ = false;
    analyseFilter.replace(defaultFilter(current));
    raiseTick();
    followedBookId_ = current;
}

// The filter follows the current book as long as it names exactly the book followed before, so
// followedBookId_ is compared first and overwritten after. With 3 followed, a filter of {3} turns
// into {7} on a change to 7, while {3, 5} stays.
void BillAnalyseChartController::onCurrentBookChanged(qint64 bookId)
{
    const QList<qint64> bids = analyseFilter.get().bids;
    const bool follows = bids.size() == 1 && bids.first() == followedBookId_;
    followedBookId_ = bookId;
    if (!follows)
        return;
    BillQueryFilter filter = analyseFilter.get();
    filter.bids = {bookId};
    analyseFilter.replace(filter);
    if (bids != QList<qint64> {bookId})
        raiseTick();
}

void BillAnalyseChartController::raiseTick()
{
    reloadTick.set(reloadTick.get() + 1);
}
