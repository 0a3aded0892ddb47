#pragma once

#include "core/db/beans/budget_bean.h"
#include "core/db/watched_query.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

// The budget options of one period kind, shared by every book: income of the
// period raises what may be spent, the remainder of each earlier period is
// carried into the next, overspending is taken from the next; carry-over and
// deduction count from the period holding `start`.
struct BudgetSetting
{
    bool income = false;
    bool carry = false;
    bool deduct = false;
    QDateTime start;

    // Every option off, starting now.
    BudgetSetting();

    // The database key-value entry of the options of kind `type`; empty for
    // the total kind and any other (nothing is stored there).
    static QString storageKey(qint64 type);
    // The stored options of kind `type`, or the defaults when none are
    // stored or they cannot be read (logged).
    static BudgetSetting stored(qint64 type);

    // Always the four keys "income", "carry", "deduct" and "start"
    // (milliseconds).
    nlohmann::ordered_json toJson() const;
    // A missing "income" reads as off. A value that is no object, or lacks
    // "carry", "deduct" or "start" or holds another type there, is no setting:
    // the defaults apply.
    static BudgetSetting fromJson(const nlohmann::ordered_json &json);
};

// The first moment of a budget period and the moment it ends (excluded);
// both none for a total budget.
struct BudgetPeriod
{
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;

    bool operator==(const BudgetPeriod &) const = default;
};

// The figures of one budget in its period. Every field 0 stands for "no
// figures yet".
struct BudgetStatistics
{
    double amount = 0;
    double payout = 0;
    double income = 0;
    qint64 count = 0;
    // Remainder carried in from earlier periods, 0 or more.
    double carry = 0;
    // Overspending of earlier periods taken off, 0 or more.
    double deduct = 0;

    // What is left; below 0 the budget is overspent by its magnitude.
    double remainBudget(bool includeIncome) const;

    // The period of kind `type` that `date` gives for a book whose months
    // start on `startDay`: the year, the month from its start day to the
    // same day of the next month, or the seven days from `date` (callers
    // pass the Monday).
    static BudgetPeriod dateRange(qint64 type, const QDateTime &date, int startDay);

    // The rows of the budget's book, kind and category (the whole-book rows
    // for a budget without category) whose period key lies in [from, to),
    // earliest first; rows without date are left out.
    static QList<BudgetBean> budgetsInRange(const BudgetBean &budget, const QDateTime &from, const QDateTime &to);

    // The live figures of `budget`, again after every change of bills: the
    // bills of its book and category (sub-categories included) that count in
    // budgets and statistics, over its period (the whole history for a
    // total or undated budget). With carry-over or deduction on and the
    // options starting in an earlier period, the periods from there on are
    // walked for what they leave over; a shared book is walked only with
    // `allowSharedCarry`.
    static std::unique_ptr<WatchedQuery<BudgetStatistics>>
    statisticsStream(const BudgetBean &budget, const BudgetSetting &setting, bool allowSharedCarry);
    // One reading of what statisticsStream delivers, for a caller that
    // decides itself when the figures are due again.
    static BudgetStatistics figures(const BudgetBean &budget, const BudgetSetting &setting, bool allowSharedCarry);
    // The figures of each of `budgets`, in their order, as figures() gives
    // them one by one: the budgets of one book, kind and period read their
    // bills in one statement grouped by category and period.
    static QList<BudgetStatistics> figures(const QList<BudgetBean> &budgets, const BudgetSetting &setting,
                                           bool allowSharedCarry);

    // One member's share of the expenses of `budget`'s book in `period`,
    // against the budget's amount; nothing is carried or deducted.
    static std::unique_ptr<WatchedQuery<BudgetStatistics>>
    memberStatisticsStream(const BudgetBean &budget, qint64 memberId, const BudgetPeriod &period);

    bool operator==(const BudgetStatistics &) const = default;
};
