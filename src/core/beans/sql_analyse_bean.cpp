#include "core/beans/sql_analyse_bean.h"

#include "core/db/sql_value.h"
#include "core/db/type_converters.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

std::optional<double> numberOf(const SqlRow &row, const QString &column)
{
    if (!row.hasColumn(column))
        return std::nullopt;
    const SqlValue &value = row.value(column);
    if (const qint64 *integer = value.integer())
        return double(*integer);
    if (const double *real = value.real())
        return std::isfinite(*real) ? std::optional<double>(*real) : std::nullopt;
    return std::nullopt;
}

} // namespace

SQLAnalyseBean SQLAnalyseBean::fromRow(const SqlRow &row)
{
    SQLAnalyseBean bean;
    bean.sqlId = qint64(std::trunc(numberOf(row, QStringLiteral("sqlId")).value_or(0)));
    if (row.hasColumn(QStringLiteral("name"))) {
        if (const QString *text = row.value(QStringLiteral("name")).text())
            bean.name = *text;
    }
    bean.amount = numberOf(row, QStringLiteral("amount")).value_or(0);
    bean.count = qint64(std::trunc(numberOf(row, QStringLiteral("count")).value_or(0)));
    if (row.hasColumn(QStringLiteral("color"))) {
        if (const qint64 *argb = row.value(QStringLiteral("color")).integer())
            bean.color = ColorConverter::instance().decode(*argb);
    }
    return bean;
}

nlohmann::ordered_json SQLAnalyseBean::toJson() const
{
    nlohmann::ordered_json json = {{"sqlId", sqlId}, {"amount", amount}, {"count", count}, {"name", name.toStdString()}};
    const std::optional<qint64> argb = ColorConverter::instance().encode(color);
    json["color"] = argb ? nlohmann::ordered_json(*argb) : nlohmann::ordered_json(nullptr);
    return json;
}
