#pragma once

#include "core/beans/home/param/time_param.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/budget_bean.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The budgets of one book, one period kind (0 total, 1 year, 2 month, 3 week)
// and one period, made wherever a page or card needs them and never shared.
// It reads the period's book budget and category budgets, hands them out as
// live queries, fills the current period on first sight from the latest
// earlier one, and saves a budget, summing category budgets up into their
// parent and into the book budget. Every call reaches the database open at
// that moment and raises its StateError while none is; while the database
// is closing for a file replace, reads answer nothing and create nothing.
class BudgetManager
{
public:
    // With `current` the period is the one holding now (for the book's
    // month start day); else `date` as given, or now without one.
    BudgetManager(bool current, qint64 bid, qint64 type, const std::optional<QDateTime> &date = std::nullopt);

    qint64 bid() const { return bid_; }
    qint64 type() const { return type_; }
    const QDateTime &date() const { return date_; }
    BillBookBean book() const;

    // A period date of none reads the period-less rows.
    std::optional<BudgetBean> getBookBudget(const std::optional<QDateTime> &date) const;
    std::optional<BudgetBean> getBookTypeBudget(qint64 tid, const std::optional<QDateTime> &date) const;
    QList<BudgetBean> getBookTypeBudgets(const std::optional<QDateTime> &date) const;
    // The budgets of the parent's sub-categories; empty when it has none.
    QList<BudgetBean> getBookTypeBudgetsOfFatherTid(const std::optional<QDateTime> &date, qint64 fatherTid) const;
    std::optional<BudgetBean> getCurrentBookBudget() const;
    std::optional<BudgetBean> getCurrentBookTypeBudget(qint64 tid) const;

    // The row of the manager's period, or none, at once and after every
    // change of table budget. Opening the current period copies the latest
    // earlier period's rows first when it has none yet. The caller owns the
    // query.
    std::unique_ptr<WatchedQuery<std::optional<BudgetBean>>> bookBudget() const;
    std::unique_ptr<WatchedQuery<std::optional<BudgetBean>>> bookTypeBudget(qint64 tid) const;
    // Every category budget of the period in their stored order (the total
    // kind: the rows without period), filling the current period first.
    std::unique_ptr<WatchedQuery<QList<BudgetBean>>> typeBudgets() const;
    // Every row of the book and kind, any category and period.
    QList<BudgetBean> allBudgets() const;
    bool isBookBudgetExist(const std::optional<QDateTime> &date) const;
    bool isBookTypeBudgetsExist(const std::optional<QDateTime> &date) const;

    // Inserts the budget or rewrites the row of its period and category, then
    // (unless `onSelf`, and only for a category budget) raises or lowers the
    // parent category budget and the book budget to the sum of the category
    // budgets, asking before it lowers a larger amount. The budget's book and
    // kind must be the manager's. Returns the budget with its id. Write
    // errors reach the caller.
    QCoro::Task<BudgetBean> createOrUpdateBudget(BudgetBean budget, bool onSelf = false) const;

    // Deletes one row; a parent category budget and a book budget that
    // equalled the sum of their parts lose its amount (the parent goes at
    // 0, the book budget stays).
    void deleteBudget(const BudgetBean &budget) const;
    // Rewrites the rows as given (a new order), in one transaction.
    void updateBudgets(const QList<BudgetBean> &budgets) const;
    // Replaces the book's budgets of the manager's period by copies of those
    // of the period keyed `source`, in one transaction; the total kind has
    // no periods to copy.
    void copyBudgets(const QDateTime &source) const;
    // Every row of the manager's book and kind; with `current` only those of
    // its period.
    void deleteBudgets() const;
    void deleteCurrentBudgets() const;

    // The periods examined for automatic creation are remembered for the
    // whole run; tests start each case without them.
    static void clearCreatingStatesForTest();

private:
    std::optional<QDateTime> periodOrNone() const;
    void createBookBudgetIfNeed(const QDateTime &date) const;
    void createBookTypeBudgetsIfNeed(const QDateTime &date) const;
    // Fills the current period, once per run, from the latest earlier period
    // with rows: its book budget, or (`categories`) all its category budgets.
    void createPeriodIfNeed(bool categories, const QDateTime &date) const;
    bool isCurrentPeriod(const QDateTime &date) const;
    BudgetBean saveRow(BudgetBean budget) const;
    QCoro::Task<> sumUpIntoFather(const BudgetBean &budget) const;
    QCoro::Task<> sumUpIntoBook(const BudgetBean &budget) const;
    double calcuateBudgetTotalFromBillType(const std::optional<QDateTime> &date) const;
    double calcuateFatherTypeBudgetTotalFromBillType(qint64 fatherTid, const std::optional<QDateTime> &date) const;

    qint64 bid_;
    qint64 type_;
    QDateTime date_;
};

// The stored key of the period of kind `type` holding `date`: 1 January
// (year), the 1st of the month in which the budget month begins (month, for
// the book's start day), the Monday (week); any other kind gives the date.
QDateTime convertToBudgetDBDate(qint64 type, const QDateTime &date, int startDay);
// The category total of budget rows: each top-level category counts the
// larger of its own amount and its sub-categories' sum, sub-categories of a
// parent without a row count directly; rows without a category or of a
// category the type cache does not know count nothing.
double categoryBudgetTotal(const QList<BudgetBean> &budgets);
// "%s预算" filled with the kind's word, translated.
QString budgetTitle(qint64 type);
// The period as the budget pages label it: a year, a month name, or the
// first and last day ("3.25 ~ 4.24", with `year` "2024.03.25 ~ 2024.04.24").
QString budgetDateDesc(qint64 type, const std::optional<QDateTime> &date, int startDay, bool year = false);
TimeParam budgetTimeParam(qint64 type);
