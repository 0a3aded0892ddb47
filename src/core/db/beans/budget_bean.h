#pragma once

#include <QDateTime>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class TimeParam;

// One row of table `budget`: a whole-book budget (no `tid`) or that of one
// bill type, of one period (`date` its start) or over all time.
struct BudgetBean
{
    std::optional<qint64> budgetId;
    // 1 year, 2 month, 3 week, anything else all time.
    qint64 type = 0;
    qint64 bid = 0;
    std::optional<qint64> tid;
    double amount = 0;
    qint64 sort = 0;
    std::optional<QDateTime> date;
    std::optional<QDateTime> updateTime;
    std::optional<QDateTime> createTime;

    nlohmann::ordered_json toJson() const;
    // "bid", "type" and "sort" are required.
    static BudgetBean formJson(const nlohmann::ordered_json &json);

    // The period the budget covers, as the dashboard cards choose periods.
    TimeParam timeParam() const;
};
