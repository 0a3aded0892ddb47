#pragma once

#include "core/beans/bill_query_filter.h"

#include <QWidget>

#include <memory>
#include <optional>

class SqlFragment;
class SqlRow;
template<class T> class KeyedStreamBuilder;
class QGridLayout;
class QVBoxLayout;

// The nine totals of the overview, 0 until the query delivered.
struct AnalyseIncomeFigures
{
    double income = 0;
    double payout = 0;
    double noincome = 0;
    double nopayout = 0;
    qint64 count = 0;
    double discount = 0;
    double nobaoxiao = 0;
    double baoxiao = 0;
    double refund = 0;

    // `netOfLinked` counts reimbursable bills with a link by their net
    // instead of leaving them out of `nobaoxiao`.
    static AnalyseIncomeFigures fromRow(const SqlRow &row, bool netOfLinked);
    bool operator==(const AnalyseIncomeFigures &) const = default;
};

// The overview figures of the analysis page ("收支总览"): expense, income
// and balance with their excluded parts, discount and refunds, what is not
// yet reimbursed and what was, and the bill count, all from one statement
// that follows every bill change. Taps open the bills page.
class AnalyseIncome : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kUnreimbursedNetKey = "kv_unallbaoxiao_in_unbaoxiao";

    explicit AnalyseIncome(const BillQueryFilter &filter, QWidget *parent = nullptr);
    ~AnalyseIncome() override;

    // The select list of the sums.
    static const SqlFragment &selectSql();
    const AnalyseIncomeFigures &figures() const { return figures_; }
    // The page's new inputs: the sums are queried again only when a key of
    // the query differs from the last ones.
    void setInputs(const BillQueryFilter &filter);
    // How many queries the view has made so far.
    int queriesMade() const { return queriesMade_; }
    // Whether the query has delivered at least once.
    bool hasFigures() const { return delivered_; }
    // The bills of the filter whose money cannot be read, left out of every
    // figure (the box says so).
    int leftOut() const { return leftOut_; }

private:
    void rebuild();

    BillQueryFilter filter_;
    AnalyseIncomeFigures figures_;
    bool delivered_ = false;
    bool netOfLinked_ = false;
    int queriesMade_ = 0;
    int leftOut_ = 0;
    KeyedStreamBuilder<std::optional<SqlRow>> *query_ = nullptr;
    KeyedStreamBuilder<QList<qint64>> *leftOutQuery_ = nullptr;
    QWidget *body_ = nullptr;
    QVBoxLayout *layout_;
};
