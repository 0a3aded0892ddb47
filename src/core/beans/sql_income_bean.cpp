#include "core/beans/sql_income_bean.h"

#include "core/db/sql_value.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

double numberOf(const SqlRow &row, const QString &column)
{
    if (!row.hasColumn(column))
        return 0;
    const SqlValue &value = row.value(column);
    if (const qint64 *integer = value.integer())
        return double(*integer);
    if (const double *real = value.real())
        return std::isfinite(*real) ? *real : 0;
    return 0;
}

} // namespace

QString dateFormat(GroupUnit unit)
{
    switch (unit) {
    case GroupUnit::year:
        return QStringLiteral("yyyy");
    case GroupUnit::month:
        return QStringLiteral("yyyy-MM");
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
    bean.income = numberOf(row, QStringLiteral("income"));
    bean.payout = numberOf(row, QStringLiteral("payout"));
    bean.discount = numberOf(row, QStringLiteral("discount"));
    bean.count = qint64(std::trunc(numberOf(row, QStringLiteral("count"))));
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
