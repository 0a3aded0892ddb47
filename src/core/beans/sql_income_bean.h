#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

class SqlRow;

// The unit the totals group bills by, coarsest first.
enum class GroupUnit { year, month, day };

// The pattern that shows and parses a grouped "date" value: "yyyy",
// "yyyy-MM" or "yyyy-MM-dd".
QString dateFormat(GroupUnit unit);

// One row of a totals query: income, expense, discount and bill count of one
// period (or of all, with an empty date).
struct SQLIncomeBean
{
    QString date;
    double income = 0;
    double payout = 0;
    double discount = 0;
    qint64 count = 0;

    // Columns "date", "income", "payout", "discount" and "count"; a missing
    // or NULL value reads as empty or 0, any number of count is truncated.
    static SQLIncomeBean fromRow(const SqlRow &row);
    // Exactly the keys "date", "income", "payout", "discount" and "count".
    nlohmann::ordered_json toJson() const;

    bool operator==(const SQLIncomeBean &) const = default;
};
