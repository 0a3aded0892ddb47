/*
 * Stores budgets and serves them as one-time lists or watched queries. Two nullable columns decide
 * what a row is: `tid` is NULL for the book's own budget, and `date` is NULL for one without a
 * period. Each stream picks one combination of the two, so the NULL tests in the SQL matter as
 * much as the bound values. Rows become beans through fromRow, and the adapter writes them through
 * toRow, keyed by `budgetId`.
 */
#include "core/db/daos/budget_dao.h"

#include "core/db/type_converters.h"

namespace {

// Used both by the write adapter and as the watched table of the streams, so the two cannot drift
// apart; the SQL texts spell the name out themselves.
const QString kBudgetTable = QStringLiteral("budget");

} // namespace

BudgetDao::BudgetDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<BudgetBean>(kBudgetTable, {QStringLiteral("budgetId")}, &BudgetDao::toRow))
{
}

// Filters on neither `tid` nor `date`, so book and category budgets, with and without a period,
// come back together and in no promised order.
QList<BudgetBean> BudgetDao::budgetsOfType(qint64 bid, qint64 type) const
{
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2"), {bid, type},
                                    &fromRow);
}

QList<BudgetBean> BudgetDao::budgetsOfTidInRange(qint64 bid, qint64 type, std::optional<qint64> tid, qint64 from,
                                                qint64 to) const
{
    // `IS` rather than `=` lets one statement serve both cases: an empty tid is bound as NULL and
    // matches rows whose `tid` is NULL, which `=` would never do, while tid 7 matches just the
    // rows holding 7. The range is half open: with from 1000 and to 2000, a date of 1000 is
    // included and 2000 is not, so neighbouring ranges share no row. Rows without a date fail both
    // comparisons and are left out.
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2 AND tid IS ?3 "
                                                   "AND date >= ?4 AND date < ?5 ORDER BY date, budgetId"),
                                    {bid, type, tid ? SqlValue(*tid) : SqlValue(), from, to}, &fromRow);
}

QList<BudgetBean> BudgetDao::budgetsInRange(qint64 bid, qint64 type, qint64 from, qint64 to) const
{
    // Ordering by `budgetId` after `date` keeps rows of the same period in a stable order, which
    // matters here because many categories can share one date.
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2 AND date >= ?3 "
                                                   "AND date < ?4 ORDER BY date, budgetId"),
                                    {bid, type, from, to}, &fromRow);
}

// Matches the exact stored start, not a date inside the period: a row stored at 1000 is not found
// with 1001. Yields no bean while no such row exists.
BudgetDao::OneStream BudgetDao::bookBudgetStream(qint64 bid, qint64 type, qint64 date) const
{
    return queryAdapter().queryStream(
        QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2 AND tid is NULL AND date = ?3 LIMIT 1"),
        {bid, type, date}, kBudgetTable, &fromRow);
}

// `date is NULL` is written into the SQL because a bound NULL compared with `=` would match
// nothing.
BudgetDao::OneStream BudgetDao::bookTotalBudgetStream(qint64 bid, qint64 type) const
{
    return queryAdapter().queryStream(
        QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2 AND tid is NULL AND date is NULL LIMIT 1"),
        {bid, type}, kBudgetTable, &fromRow);
}

BudgetDao::OneStream BudgetDao::bookTypeBudgetStream(qint64 bid, qint64 type, qint64 tid, qint64 date) const
{
    return queryAdapter().queryStream(
        QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2 AND tid = ?3 AND date = ?4 LIMIT 1"),
        {bid, type, tid, date}, kBudgetTable, &fromRow);
}

// A row with tid 5 and a NULL date is found here and in bookTypeTotalBudgetsStream, but in none of
// the other streams.
BudgetDao::OneStream BudgetDao::bookTotalTypeBudgetStream(qint64 bid, qint64 type, qint64 tid) const
{
    return queryAdapter().queryStream(
        QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2 AND tid = ?3 AND date is NULL LIMIT 1"),
        {bid, type, tid}, kBudgetTable, &fromRow);
}

// `tid is not NULL` keeps the book's own budget for the same date out of the category list;
// bookBudgetStream supplies that one.
BudgetDao::ListStream BudgetDao::bookTypeBudgetsStream(qint64 bid, qint64 type, qint64 date) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2 AND date "
                                                         "= ?3 AND tid is not NULL ORDER BY sort ASC"),
                                          {bid, type, date}, kBudgetTable, &fromRow);
}

BudgetDao::ListStream BudgetDao::bookTypeTotalBudgetsStream(qint64 bid, qint64 type) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM budget WHERE bid = ?1 AND type = ?2 AND date "
                                                         "is NULL AND tid is not NULL ORDER BY sort ASC"),
                                          {bid, type}, kBudgetTable, &fromRow);
}

void BudgetDao::insertsFn(const QList<BudgetBean> &budgets) const
{
    adapter_.insertList(budgets);
}

qint64 BudgetDao::insertFn(const BudgetBean &budget) const
{
    return adapter_.insert(budget);
}

void BudgetDao::updateFn(const BudgetBean &budget) const
{
    adapter_.update(budget);
}

void BudgetDao::updatesFn(const QList<BudgetBean> &budgets) const
{
    adapter_.updateList(budgets);
}

void BudgetDao::deleteFn(const BudgetBean &budget) const
{
    adapter_.remove(budget);
}

// `budgetId`, `tid` and the three times go through the opt readers, so NULL is not turned into a
// number; for `tid` and `date` it carries meaning. The other columns are read as plain values.
BudgetBean BudgetDao::fromRow(const SqlRow &row)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    BudgetBean budget;
    budget.budgetId = row.optInteger(QStringLiteral("budgetId"));
    budget.type = row.integer(QStringLiteral("type"));
    budget.bid = row.integer(QStringLiteral("bid"));
    budget.tid = row.optInteger(QStringLiteral("tid"));
    budget.amount = row.real(QStringLiteral("amount"));
    budget.sort = row.integer(QStringLiteral("sort"));
    budget.date = dates.decode(row.optInteger(QStringLiteral("date")));
    budget.updateTime = dates.decode(row.optInteger(QStringLiteral("updateTime")));
    budget.createTime = dates.decode(row.optInteger(QStringLiteral("createTime")));
    return budget;
}

// `date` is written through the converter that fromRow decodes with, and the encoded number is
// what the queries compare against, so both directions and the callers' date arguments must use
// the same unit.
SqlRecord BudgetDao::toRow(const BudgetBean &budget)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    return {
        {QStringLiteral("budgetId"), budget.budgetId},
        {QStringLiteral("type"), budget.type},
        {QStringLiteral("bid"), budget.bid},
        {QStringLiteral("tid"), budget.tid},
        {QStringLiteral("amount"), budget.amount},
        {QStringLiteral("sort"), budget.sort},
        {QStringLiteral("date"), dates.encode(budget.date)},
        {QStringLiteral("updateTime"), dates.encode(budget.updateTime)},
        {QStringLiteral("createTime"), dates.encode(budget.createTime)},
    };
}
