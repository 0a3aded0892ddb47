/*
 * Maps a grouping unit to its date pattern and carries one row of totals from the database to
 * JSON. Each number falls back to 0 on its own, so one missing column does not affect the others.
 */
#include "core/beans/sql_income_bean.h"

#include "core/db/sql_value.h"

#include <nlohmann/json.hpp>

#include <cmath>

QString dateFormat(GroupUnit unit)
{
    switch (unit) {
    case GroupUnit::year:
        return QStringLiteral("yyyy");
    case GroupUnit::month:
        return QStringLiteral("yyyy-MM");
    // Leaves the switch for the return below, which also covers a value outside the enumerators.
    case GroupUnit::day:
        break;
    }
    return QStringLiteral("yyyy-MM-dd");
}

SQLIncomeBean SQLIncomeBean::fromRow(const SqlRow &row)
{
    SQLIncomeBean bean;
    if (row.hasColumn(QStringLiteral("date"))) {
        if (const QString *text = row.value(QStringLiteral("date")).text())
            bean.date = *text;
    }
    bean.income = row.optFiniteNumber(QStringLiteral("income")).value_or(0);
    bean.payout = row.optFiniteNumber(QStringLiteral("payout")).value_or(0);
    bean.discount = row.optFiniteNumber(QStringLiteral("discount")).value_or(0);
    // Cuts towards zero, so 2.7 counts as 2.
    bean.count = qint64(std::trunc(row.optFiniteNumber(QStringLiteral("count")).value_or(0)));
    return bean;
}

nlohmann::ordered_json SQLIncomeBean::toJson() const
{
    return {{"date", date.toStdString()},
            {"income", income},
            {"payout", payout},
            {"discount", discount},
            {"count", count}};
}
