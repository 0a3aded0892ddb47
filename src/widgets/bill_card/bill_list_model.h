#pragma once

#include "core/beans/sql_income_bean.h"
#include "core/db/beans/bill_bean.h"
#include "widgets/bill_card/normal_bill_card.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class WatchedQueryBase;
struct IncomeQuery;

// Where the header totals of a list come from. The live source asks the
// bill engine's totals query of each period and follows it; tests and
// benchmarks hand in fixed figures.
class BillTotalsSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The first totals row of the period under the row's filter, or none
    // while there is none.
    virtual std::optional<SQLIncomeBean> totals(const NormalBillCard &card, const BillTotalsPeriod &period) = 0;

Q_SIGNALS:
    // Some period's figures changed.
    void changed();
};

// The bill engine's totals: the first read runs at once, then the query
// follows the bill table. Only the periods asked for lately stay watched.
class LiveBillTotals : public BillTotalsSource
{
    Q_OBJECT
public:
    // The statement of one header's totals. The default takes the row's
    // filter; a list whose rows come from a query of its own hands in one
    // built from that query, so its headers count what it lists.
    using QueryMaker = std::function<IncomeQuery(const NormalBillCard &card, const BillTotalsPeriod &period)>;

    explicit LiveBillTotals(QObject *parent = nullptr);
    LiveBillTotals(QueryMaker makeQuery, QObject *parent);
    ~LiveBillTotals() override;

    std::optional<SQLIncomeBean> totals(const NormalBillCard &card, const BillTotalsPeriod &period) override;

    // How many periods stay watched at most.
    static constexpr int kWatchedPeriods = 48;
    int watchedCount() const { return int(entries_.size()); }

private:
    struct Entry;
    QueryMaker makeQuery_;
    std::list<std::unique_ptr<Entry>> entries_;
};

// The bills of a list as rows: each row's card is made from the bill and
// its neighbours (combined-payment sub-bills are never neighbours, and their
// own rows are empty), with the row's balance flag and, when the cards load
// their relations, the loaded bill. Heights are kept per row for one width.
// A new list of bills is taken as changes to the listed one, so a view over
// it keeps its place and only the rows a change reached are measured again.
class BillListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Makes the card of a row; the default makes a NormalBillCard from the
    // model's row options.
    using CardFactory = std::function<std::unique_ptr<NormalBillCard>(
        const BillBean &bill, const std::optional<BillBean> &previous, const std::optional<BillBean> &next)>;

    explicit BillListModel(QObject *parent = nullptr);
    ~BillListModel() override;

    // Whether a row of the new list must be made and measured again
    // although its bill and its neighbours are the same: for cards that
    // show figures from outside the bill.
    using RowTouched = std::function<bool(int row)>;

    // Lists `bills`. Rows of bills that left the list are removed and rows
    // of bills that joined it inserted; a row whose bill, neighbours or
    // `touched` figures changed is announced changed and measured again.
    // The other rows keep their heights, balance flags and loaded
    // relations. Lists whose bills are not told apart by their ids, or
    // that share too little, are reset instead.
    void setBills(QList<BillBean> bills, const RowTouched &touched = {});
    const QList<BillBean> &bills() const { return bills_; }
    // The options every default card starts from (neighbours are set per row).
    void setRowOptions(NormalBillCardOptions options);
    const NormalBillCardOptions &rowOptions() const { return rowOptions_; }
    void setCardFactory(CardFactory factory);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    std::unique_ptr<NormalBillCard> cardAt(int row) const;
    std::optional<BillBean> previousOf(int row) const;
    std::optional<BillBean> nextOf(int row) const;

    bool showsBalance(int row) const { return balanceRows_.contains(row); }
    void toggleBalance(int row);

    // The height of a row at `width` in the theme at `place`: kept from its
    // last measurement at that width, else measured and kept.
    double rowHeight(int row, double width, const QWidget *place) const;
    // How many rows have a kept height at `width`.
    int measuredRows(double width) const;

    // Rows whose cards load their bill's relations ask for them here; the
    // bills load after the current event, one batch at a time.
    void requestLoad(int row) const;

    // Whether two copies of a bill make the same row: every stored field
    // and what the loaders attached (balance, accounts, tags, relations).
    static bool sameRow(const BillBean &a, const BillBean &b);

private:
    void resetBills(QList<BillBean> bills);
    void removeRowRange(int first, int last);
    // Forgets the heights of the flagged rows and announces them changed.
    void announceChanged(const std::vector<char> &changed);
    void insertRowRange(int at, const QList<BillBean> &bills, int from, int count);
    void rebuildNeighbours();
    void loadRequested();

    QList<BillBean> bills_;
    std::vector<int> previousRow_;
    std::vector<int> nextRow_;
    NormalBillCardOptions rowOptions_;
    CardFactory factory_;
    QSet<int> balanceRows_;
    mutable std::vector<double> heights_;
    mutable double heightWidth_ = -1;
    mutable QSet<int> loadQueue_;
    mutable bool loadScheduled_ = false;
    QSet<int> loadedRows_;
};
