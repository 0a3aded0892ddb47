#include "widgets/bill_card/bill_list_model.h"

#include "widgets/bill_card/bill_row_painter.h"

#include "common/file_logger.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"

#include <QTimer>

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
        takeFilterConditions(where, filter);
        where.income = filter.income;
        query.keyword = filter.keyword;
        where.noStatistics = filter.noStatistics == true;
    } else {
        where.noStatistics = false;
    }
    return query;
}

struct TotalsKey
{
    qint64 begin = 0;
    qint64 end = 0;
    GroupUnit unit = GroupUnit::day;
    std::optional<BillQueryFilter> filter;

    bool operator==(const TotalsKey &) const = default;
};

} // namespace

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
        return std::nullopt;
    }
    Entry *raw = entry.get();
    if (entry->query) {
        entry->query->listen(this, [this, raw](const QList<SQLIncomeBean> &rows) {
            const std::optional<SQLIncomeBean> fresh = rows.isEmpty() ? std::nullopt : std::optional(rows.first());
            if (fresh == raw->value)
                return;
            raw->value = fresh;
            Q_EMIT changed();
        });
    }
    entries_.push_front(std::move(entry));
    while (int(entries_.size()) > kWatchedPeriods)
        entries_.pop_back();
    return raw->value;
}

BillListModel::BillListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

BillListModel::~BillListModel() = default;

void BillListModel::setBills(QList<BillBean> bills)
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

void BillListModel::setRowOptions(NormalBillCardOptions options)
{
    beginResetModel();
    rowOptions_ = std::move(options);
    heights_.assign(size_t(bills_.size()), -1);
    endResetModel();
}

void BillListModel::setCardFactory(CardFactory factory)
{
    beginResetModel();
    factory_ = std::move(factory);
    heights_.assign(size_t(bills_.size()), -1);
    endResetModel();
}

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
    if (!balanceRows_.remove(row))
        balanceRows_.insert(row);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

double BillListModel::rowHeight(int row, double width, const QWidget *place) const
{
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
    const QSet<int> rows = std::exchange(loadQueue_, {});
    for (const int row : rows) {
        if (row < 0 || row >= bills_.size())
            continue;
        loadedRows_.insert(row);
        try {
            BillBean loaded = bills_[row];
            loaded.loadAll();
            bills_[row] = std::move(loaded);
        } catch (const std::exception &error) {
            logInfo(QStringLiteral("bill row relations unavailable: %1").arg(QString::fromUtf8(error.what())),
                    QStringLiteral("BillCard"));
            continue;
        }
        heights_[size_t(row)] = -1;
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed);
    }
}
