#pragma once

#include "core/db/beans/budget_bean.h"
#include "core/db/daos/dao_base.h"

// Table `budget`. "Total" in a name stands for period-less (`date` NULL),
// "Type" for a category budget (`tid` set). `date` arguments are the period
// start in milliseconds, matched exactly.
class BudgetDao : public DaoBase
{
public:
    BudgetDao(SqlConnection &connection, ChangeStream *changeListener);

    using OneStream = std::unique_ptr<WatchedQuery<std::optional<BudgetBean>>>;
    using ListStream = std::unique_ptr<WatchedQuery<QList<BudgetBean>>>;

    QList<BudgetBean> budgetsOfType(qint64 bid, qint64 type) const;
    // The rows of one category (none: the book's own) with a date in
    // [from, to), oldest first.
    QList<BudgetBean> budgetsOfTidInRange(qint64 bid, qint64 type, std::optional<qint64> tid, qint64 from,
                                          qint64 to) const;
    // The rows of every category and the book's own with a date in
    // [from, to), oldest first.
    QList<BudgetBean> budgetsInRange(qint64 bid, qint64 type, qint64 from, qint64 to) const;
    OneStream bookBudgetStream(qint64 bid, qint64 type, qint64 date) const;
    OneStream bookTotalBudgetStream(qint64 bid, qint64 type) const;
    OneStream bookTypeBudgetStream(qint64 bid, qint64 type, qint64 tid, qint64 date) const;
    OneStream bookTotalTypeBudgetStream(qint64 bid, qint64 type, qint64 tid) const;
    ListStream bookTypeBudgetsStream(qint64 bid, qint64 type, qint64 date) const;
    ListStream bookTypeTotalBudgetsStream(qint64 bid, qint64 type) const;

    void insertsFn(const QList<BudgetBean> &budgets) const;
    qint64 insertFn(const BudgetBean &budget) const;
    void updateFn(const BudgetBean &budget) const;
    void updatesFn(const QList<BudgetBean> &budgets) const;
    void deleteFn(const BudgetBean &budget) const;

    static BudgetBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const BudgetBean &budget);

private:
    EntityAdapter<BudgetBean> adapter_;
};
