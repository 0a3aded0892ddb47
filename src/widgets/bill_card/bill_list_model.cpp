/*
 * Feeds a list view with bill rows and supplies the period totals for their headers. `setBills`
 * turns a new list into the smallest reasonable set of row removals, insertions and change
 * signals, so views keep their place, and falls back to a reset when ids cannot match rows.
 * `heights_`, `previousRow_` and `nextRow_` run parallel to `bills_`, while `balanceRows_`,
 * `loadedRows_` and `loadQueue_` hold row numbers, so each structural step has to move them all
 * together. Relations are loaded later, on request, from the event loop. `LiveBillTotals` keeps
 * recently used totals and watches their queries for changes.
 */
#include "widgets/bill_card/bill_list_model.h"

#include "widgets/bill_card/bill_row_painter.h"

#include "common/file_logger.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/db/beans/record_equality.h"
#include "core/managers/bill_where_sql.h"

#include <QTimer>

#include <algorithm>

namespace {

IncomeQuery incomeQueryOf(const std::optional<BillQueryFilter> &maybeFilter, const BillTotalsPeriod &period)
{
    IncomeQuery query;
    query.group = period.unit;
    query.groupEnable = false;
    BillWhereFilter &where = query.where;
    where.begin = period.begin;
    where.end = period.end;
    if (maybeFilter) {
        const BillQueryFilter &filter = *maybeFilter;
        // Runs before the assignments below, so that income and the statistics flag have the last
        // word. A flag that is anything but true counts as false.
        takeFilterConditions(where, filter);
        where.income = filter.income;
        query.keyword = filter.keyword;
        where.noStatistics = filter.noStatistics == true;
    } else {
        where.noStatistics = false;
    }
    return query;
}

// Kept rows through a change of bills: the longest run of listed rows whose
// places in the new list ascend (`newRowOf`, -1 for a bill that left) stays,
// every other row leaves and, if still listed, comes back at its new place.
std::vector<char> keptRows(const std::vector<int> &newRowOf)
{
    // Patience method for the longest ascending run. For places {2, 0, 1, -1, 3}, row 1 replaces
    // row 0 as the best run of length one, rows 2 and 4 extend it, and rows 1, 2 and 4 are kept.
    const int count = int(newRowOf.size());
    std::vector<int> tails; // the last row of the best run of each length
    std::vector<int> before(size_t(count), -1);
    for (int row = 0; row < count; ++row) {
        const int to = newRowOf[size_t(row)];
        if (to < 0)
            continue;
        // `tails` holds rows, compared by their new places, which ascend along it; that order is
        // what the binary search relies on.
        const auto place = std::lower_bound(tails.begin(), tails.end(), to,
                                            [&newRowOf](int tail, int value) { return newRowOf[size_t(tail)] < value; });
        if (place != tails.begin())
            before[size_t(row)] = *(place - 1);
        if (place == tails.end())
            tails.push_back(row);
        else
            *place = row;
    }
    std::vector<char> kept(size_t(count), 0);
    // Walks back from the end of the longest run through `before`; with no listed row left the
    // loop never starts.
    for (int row = tails.empty() ? -1 : tails.back(); row >= 0; row = before[size_t(row)])
        kept[size_t(row)] = 1;
    return kept;
}

// How many runs of `value` the flags hold.
int runsOf(const std::vector<char> &flags, char value)
{
    // A run is counted at its first flag: {1, 0, 0, 1, 0} holds two runs of 0.
    int runs = 0;
    for (size_t at = 0; at < flags.size(); ++at)
        runs += flags[at] == value && (at == 0 || flags[at - 1] != value);
    return runs;
}

// Rows from `first` on move by `delta`; a negative delta removes the rows
// `first` to `first - delta - 1`.
void shiftRows(QSet<int> &rows, int first, int delta)
{
    if (rows.isEmpty())
        return;
    // Collected in a new set, since moving rows in place could run into numbers not yet moved.
    // With `first` 3 and `delta` -2, rows 3 and 4 vanish and row 5 becomes 3; with `delta` 2, row
    // 3 becomes 5.
    QSet<int> moved;
    for (const int row : std::as_const(rows)) {
        if (row < first)
            moved.insert(row);
        else if (delta >= 0 || row >= first - delta)
            moved.insert(row + delta);
    }
    rows = std::move(moved);
}

// Compares by content, so two separately loaded copies of one record are equal; a null pointer
// equals only another null.
template<class T> bool samePointee(const std::shared_ptr<T> &a, const std::shared_ptr<T> &b)
{
    return a == b || (a && b && *a == *b);
}

// Beyond this many runs of rows leaving or joining, the list is reset.
constexpr int kMostChangeRuns = 64;

// Identifies one watched total. Cards that agree on period, unit and filter share an entry, also
// when a custom `makeQuery_` builds the query.
struct TotalsKey
{
    qint64 begin = 0;
    qint64 end = 0;
    GroupUnit unit = GroupUnit::day;
    std::optional<BillQueryFilter> filter;

    bool operator==(const TotalsKey &) const = default;
};

} // namespace

// One cached total with the query that keeps it current. An empty `value` is a valid result too:
// the query gave no row.
struct LiveBillTotals::Entry
{
    TotalsKey key;
    std::optional<SQLIncomeBean> value;
    std::unique_ptr<WatchedQuery<QList<SQLIncomeBean>>> query;
};

LiveBillTotals::LiveBillTotals(QObject *parent)
    : BillTotalsSource(parent)
{
}

LiveBillTotals::LiveBillTotals(QueryMaker makeQuery, QObject *parent)
    : BillTotalsSource(parent)
    , makeQuery_(std::move(makeQuery))
{
}

LiveBillTotals::~LiveBillTotals() = default;

// Answers from the cache when it can; otherwise it queries at once, so the caller has a value
// right away, and then listens for later changes. The list is kept in order of use, the latest in
// front.
std::optional<SQLIncomeBean> LiveBillTotals::totals(const NormalBillCard &card, const BillTotalsPeriod &period)
{
    const TotalsKey key {period.begin.toMSecsSinceEpoch(), period.end.toMSecsSinceEpoch(), period.unit,
                         card.options().filter};
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->key == key) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front()->value;
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    const IncomeQuery query = makeQuery_ ? makeQuery_(card, period) : incomeQueryOf(card.options().filter, period);
    try {
        const QList<SQLIncomeBean> rows = BillController::instance().queryIncome(query);
        if (!rows.isEmpty())
            entry->value = rows.first();
        entry->query = BillController::instance().queryIncomeStream(query);
    } catch (const std::exception &error) {
        logInfo(QStringLiteral("header totals unavailable: %1").arg(QString::fromUtf8(error.what())),
                QStringLiteral("BillCard"));
        // The entry is dropped rather than cached, so the next call for this period tries again.
        return std::nullopt;
    }
    // The listener keeps this plain pointer. It survives reordering because the list holds owning
    // pointers: a splice moves the list node, not the entry.
    Entry *raw = entry.get();
    if (entry->query) {
        entry->query->listen(this, [this, raw](const QList<SQLIncomeBean> &rows) {
            const std::optional<SQLIncomeBean> fresh = rows.isEmpty() ? std::nullopt : std::optional(rows.first());
            // Signals only a real change, so a query that runs again with the same result causes
            // no repaint.
            if (fresh == raw->value)
                return;
            raw->value = fresh;
            Q_EMIT changed();
        });
    }
    entries_.push_front(std::move(entry));
    // Drops the least recently used entries together with their queries. `raw` is in front and is
    // read afterwards, so the limit has to be at least 1.
    while (int(entries_.size()) > kWatchedPeriods)
        entries_.pop_back();
    return raw->value;
}

BillListModel::BillListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

BillListModel::~BillListModel() = default;

// Matches old and new rows by bill id. For ids 10, 20, 30 becoming 20, 40, 30, `newRowOf` is {-1,
// 0, 2}: rows 20 and 30 stay, row 0 is removed and 40 goes in at row 1. `touched` names, by new
// row, rows that need a repaint although their bill is the same.
void BillListModel::setBills(QList<BillBean> bills, const RowTouched &touched)
{
    const int oldCount = int(bills_.size());
    const int newCount = int(bills.size());
    // Shared storage proves equality without comparing a single bill.
    if (bills_.isSharedWith(bills)) {
        // The same bills again: only what the caller says changed.
        if (touched) {
            std::vector<char> changed(size_t(newCount), 0);
            for (int row = 0; row < newCount; ++row)
                changed[size_t(row)] = touched(row);
            announceChanged(changed);
        }
        return;
    }
    if (oldCount == 0 || newCount == 0) {
        resetBills(std::move(bills));
        return;
    }
    // Where each listed bill stands in the new list, by its id.
    QHash<qint64, int> newRowOfId;
    newRowOfId.reserve(newCount);
    for (int row = 0; row < newCount; ++row) {
        const std::optional<qint64> &rid = bills.at(row).rid;
        // A missing or repeated id makes the match ambiguous, so the whole list is laid out anew.
        if (!rid || newRowOfId.contains(*rid)) {
            resetBills(std::move(bills));
            return;
        }
        newRowOfId.insert(*rid, row);
    }
    std::vector<int> newRowOf(size_t(oldCount), -1);
    std::vector<char> claimed(size_t(newCount), 0);
    for (int row = 0; row < oldCount; ++row) {
        const std::optional<qint64> &rid = bills_.at(row).rid;
        if (!rid) {
            resetBills(std::move(bills));
            return;
        }
        const int to = newRowOfId.value(*rid, -1);
        if (to >= 0) {
            // Two old rows claim the same new row, which means the old list held an id twice.
            if (claimed[size_t(to)]) {
                resetBills(std::move(bills));
                return;
            }
            claimed[size_t(to)] = 1;
        }
        newRowOf[size_t(row)] = to;
    }
    const std::vector<char> kept = keptRows(newRowOf);
    std::vector<char> keptNew(size_t(newCount), 0);
    int keptCount = 0;
    for (int row = 0; row < oldCount; ++row) {
        if (kept[size_t(row)]) {
            keptNew[size_t(newRowOf[size_t(row)])] = 1;
            ++keptCount;
        }
    }
    // Many scattered changes cost the views more as single steps than a
    // fresh layout does.
    if (runsOf(kept, 0) + runsOf(keptNew, 0) > kMostChangeRuns) {
        resetBills(std::move(bills));
        return;
    }
    // The neighbours each kept row had, by id, in the kept rows' order.
    std::vector<qint64> wasPrevious;
    std::vector<qint64> wasNext;
    wasPrevious.reserve(size_t(keptCount));
    wasNext.reserve(size_t(keptCount));
    // Reads whatever `bills_` holds when called: the old list here, the new one after the steps.
    // -1 stands for no neighbour.
    const auto idOfRow = [this](int row) { return row < 0 ? qint64(-1) : *bills_.at(row).rid; };
    for (int row = 0; row < oldCount; ++row) {
        if (!kept[size_t(row)])
            continue;
        // Has to happen before the first removal, while the neighbour rows still describe the old
        // list.
        wasPrevious.push_back(idOfRow(previousRow_[size_t(row)]));
        wasNext.push_back(idOfRow(nextRow_[size_t(row)]));
    }

    // Goes from the last row up, so that a removal leaves the numbers of the rows still to be
    // checked, and with them the indexes into `kept`, unchanged.
    for (int row = oldCount - 1; row >= 0;) {
        if (kept[size_t(row)]) {
            --row;
            continue;
        }
        const int last = row;
        while (row >= 0 && !kept[size_t(row)])
            --row;
        removeRowRange(row + 1, last);
    }
    // What is left are the kept rows in their new order: the joined bills
    // go in between, first to last, each at its own row.
    std::vector<char> fresh(size_t(newCount), 0);
    for (int row = 0; row < newCount;) {
        if (keptNew[size_t(row)]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < newCount && !keptNew[size_t(row)])
            fresh[size_t(row++)] = 1;
        insertRowRange(first, bills, first, row - first);
    }
    // The rows now line up with the new list. A kept bill with other content loses its loaded
    // mark, so its relations can be requested again.
    for (int row = 0; row < newCount; ++row) {
        if (keptNew[size_t(row)] && !sameRow(bills_.at(row), bills.at(row))) {
            fresh[size_t(row)] = 1;
            loadedRows_.remove(row);
            loadQueue_.remove(row);
        }
    }
    // The caller's list, shared rather than the copy the steps made.
    bills_ = std::move(bills);
    // Needed before the comparison below, which looks up the new neighbours.
    rebuildNeighbours();

    std::vector<char> changed(size_t(newCount), 0);
    const auto freshRow = [&fresh](int row) { return row >= 0 && fresh[size_t(row)]; };
    int keptAt = 0;
    for (int row = 0; row < newCount; ++row) {
        if (!keptNew[size_t(row)]) {
            // A view measures a joined row as it goes in, before its
            // neighbours are known: without them it counts as the first of
            // its day, with the day's header.
            changed[size_t(row)] = 1;
            continue;
        }
        // A card is built from its neighbours too, so a kept row also changes when a neighbour is
        // another bill or has new content.
        const int previous = previousRow_[size_t(row)];
        const int next = nextRow_[size_t(row)];
        changed[size_t(row)] = fresh[size_t(row)] || freshRow(previous) || freshRow(next)
            || idOfRow(previous) != wasPrevious[size_t(keptAt)] || idOfRow(next) != wasNext[size_t(keptAt)]
            || (touched && touched(row));
        // Kept rows have the same order in both lists, so a running count finds the neighbours
        // saved earlier.
        ++keptAt;
    }
    announceChanged(changed);
}

// Sends one signal per run of flagged rows: {0, 1, 1, 0, 1} gives rows 1 to 2 and row 4. Heights
// are cleared first, so that a view asking during the signal gets a fresh measure.
void BillListModel::announceChanged(const std::vector<char> &changed)
{
    const int count = int(changed.size());
    for (int row = 0; row < count;) {
        if (!changed[size_t(row)]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && changed[size_t(row)])
            heights_[size_t(row++)] = -1;
        Q_EMIT dataChanged(index(first), index(row - 1));
    }
}

// The row sets are emptied because their numbers mean nothing in another list; open balances are
// closed by this.
void BillListModel::resetBills(QList<BillBean> bills)
{
    beginResetModel();
    bills_ = std::move(bills);
    balanceRows_.clear();
    loadQueue_.clear();
    loadedRows_.clear();
    heights_.assign(size_t(bills_.size()), -1);
    rebuildNeighbours();
    endResetModel();
}

// Removes the rows `first` to `last`, both included, from the list and everything indexed by row.
// This stays between the begin and end calls, as the model contract of Qt demands.
void BillListModel::removeRowRange(int first, int last)
{
    const int count = last - first + 1;
    beginRemoveRows({}, first, last);
    bills_.remove(first, count);
    heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
    // The neighbour rows are made again once every step is done; until then
    // they only have to stay in range.
    previousRow_.erase(previousRow_.begin() + first, previousRow_.begin() + last + 1);
    nextRow_.erase(nextRow_.begin() + first, nextRow_.begin() + last + 1);
    for (std::vector<int> *rows : {&previousRow_, &nextRow_})
        for (int &row : *rows)
            row = row >= int(bills_.size()) ? -1 : row;
    shiftRows(balanceRows_, first, -count);
    shiftRows(loadedRows_, first, -count);
    shiftRows(loadQueue_, first, -count);
    endRemoveRows();
}

void BillListModel::insertRowRange(int at, const QList<BillBean> &bills, int from, int count)
{
    beginInsertRows({}, at, at + count - 1);
    // Opens the gap in one go with empty bills, then fills it, so the rows behind it move only
    // once.
    bills_.insert(at, count, BillBean {});
    for (int offset = 0; offset < count; ++offset)
        bills_[at + offset] = bills.at(from + offset);
    heights_.insert(heights_.begin() + at, size_t(count), -1);
    previousRow_.insert(previousRow_.begin() + at, size_t(count), -1);
    nextRow_.insert(nextRow_.begin() + at, size_t(count), -1);
    shiftRows(balanceRows_, at, count);
    shiftRows(loadedRows_, at, count);
    shiftRows(loadQueue_, at, count);
    endInsertRows();
}

// Compares the balance and the relations besides the bill itself, as a row can look different
// through these alone.
bool BillListModel::sameRow(const BillBean &a, const BillBean &b)
{
    return a == b && a.balance == b.balance && samePointee(a.cash, b.cash) && samePointee(a.toCash, b.toCash)
        && samePointee(a.loan, b.loan) && a.insPeriod == b.insPeriod && a.insPhoto == b.insPhoto
        && samePointee(a.relateBill, b.relateBill) && a.tagList == b.tagList && a.refundBills == b.refundBills
        && a.combineBills == b.combineBills && samePointee(a.splitParent, b.splitParent)
        && a.splitBills == b.splitBills && a.relatedBills == b.relatedBills;
}

// Options can alter the height of any row, hence the reset. The bills stay, so loaded marks and
// open balances remain valid.
void BillListModel::setRowOptions(NormalBillCardOptions options)
{
    beginResetModel();
    rowOptions_ = std::move(options);
    heights_.assign(size_t(bills_.size()), -1);
    endResetModel();
}

// While a factory is set it builds the cards alone and `rowOptions_` is not consulted.
void BillListModel::setCardFactory(CardFactory factory)
{
    beginResetModel();
    factory_ = std::move(factory);
    heights_.assign(size_t(bills_.size()), -1);
    endResetModel();
}

// A combined-payment sub-bill is never a neighbour but does get neighbours itself. For an ordinary
// bill, a sub-bill and an ordinary bill, the previous rows are {-1, 0, 0} and the next rows {2, 2,
// -1}.
void BillListModel::rebuildNeighbours()
{
    const int count = int(bills_.size());
    previousRow_.assign(size_t(count), -1);
    nextRow_.assign(size_t(count), -1);
    int last = -1;
    for (int row = 0; row < count; ++row) {
        previousRow_[size_t(row)] = last;
        // Read through at(): a write access would copy a list shared with
        // the page that handed it in.
        if (!bills_.at(row).isSubCombineBill())
            last = row;
    }
    last = -1;
    for (int row = count - 1; row >= 0; --row) {
        nextRow_[size_t(row)] = last;
        if (!bills_.at(row).isSubCombineBill())
            last = row;
    }
}

int BillListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(bills_.size());
}

QVariant BillListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= bills_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return cardAt(index.row())->wTitle();
    return {};
}

std::optional<BillBean> BillListModel::previousOf(int row) const
{
    const int other = previousRow_[size_t(row)];
    return other < 0 ? std::nullopt : std::optional<BillBean>(bills_[other]);
}

std::optional<BillBean> BillListModel::nextOf(int row) const
{
    const int other = nextRow_[size_t(row)];
    return other < 0 ? std::nullopt : std::optional<BillBean>(bills_[other]);
}

// Makes a new card on each call, so it reflects the bill and neighbours of that moment. `row` has
// to be in range. Neighbours set in `rowOptions_` are overwritten.
std::unique_ptr<NormalBillCard> BillListModel::cardAt(int row) const
{
    const BillBean &bill = bills_[row];
    if (factory_)
        return factory_(bill, previousOf(row), nextOf(row));
    NormalBillCardOptions options = rowOptions_;
    options.previousBill = previousOf(row);
    options.nextBill = nextOf(row);
    return std::make_unique<NormalBillCard>(bill, std::move(options));
}

void BillListModel::toggleBalance(int row)
{
    // `remove` returns false when the row was not in the set, so the one call both tests and
    // closes.
    if (!balanceRows_.remove(row))
        balanceRows_.insert(row);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

double BillListModel::rowHeight(int row, double width, const QWidget *place) const
{
    // The cache serves a single width; asking with another one discards every height. A negative
    // entry means not measured yet.
    if (width != heightWidth_) {
        heights_.assign(size_t(bills_.size()), -1);
        heightWidth_ = width;
    }
    const bool inRange = row >= 0 && size_t(row) < heights_.size();
    if (inRange && heights_[size_t(row)] >= 0)
        return heights_[size_t(row)];
    const double height = BillRowPainter::height(*cardAt(row), width, place);
    if (inRange)
        heights_[size_t(row)] = height;
    return height;
}

int BillListModel::measuredRows(double width) const
{
    // Heights kept for another width do not count.
    if (width != heightWidth_)
        return 0;
    return int(std::count_if(heights_.begin(), heights_.end(), [](double height) { return height >= 0; }));
}

// Queues a row once, and the requests made before the timer fires share one run. With the model as
// the timer's context, nothing runs after it is destroyed.
void BillListModel::requestLoad(int row) const
{
    if (loadedRows_.contains(row) || loadQueue_.contains(row))
        return;
    loadQueue_.insert(row);
    if (loadScheduled_)
        return;
    loadScheduled_ = true;
    QTimer::singleShot(0, const_cast<BillListModel *>(this),
                       [this] { const_cast<BillListModel *>(this)->loadRequested(); });
}

void BillListModel::loadRequested()
{
    loadScheduled_ = false;
    // Takes the queue out first, so that requests raised by the signals below go into a new run.
    const QSet<int> rows = std::exchange(loadQueue_, {});
    for (const int row : rows) {
        if (row < 0 || row >= bills_.size())
            continue;
        // Marked before the attempt: a row whose load fails is not tried again until a reset or
        // changed content clears the mark.
        loadedRows_.insert(row);
        try {
            // Loads into a copy, so that an exception halfway leaves the listed bill as it was.
            BillBean loaded = bills_[row];
            loaded.loadAll();
            bills_[row] = std::move(loaded);
        } catch (const std::exception &error) {
            logInfo(QStringLiteral("bill row relations unavailable: %1").arg(QString::fromUtf8(error.what())),
                    QStringLiteral("BillCard"));
            continue;
        }
        // Loaded relations can add content to the row, so it has to be measured again.
        heights_[size_t(row)] = -1;
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed);
    }
}
