/*
 * Turns one row of a breakdown query into a bean and the bean into JSON. The colour passes through
 * ColorConverter both ways, as an integer in the row and in the JSON but a QColor in between.
 */
#include "core/beans/sql_analyse_bean.h"

#include "core/db/sql_value.h"
#include "core/db/type_converters.h"

#include <nlohmann/json.hpp>

#include <cmath>

SQLAnalyseBean SQLAnalyseBean::fromRow(const SqlRow &row)
{
    SQLAnalyseBean bean;
    // Drops the fraction towards zero: 3.9 gives 3.
    bean.sqlId = qint64(std::trunc(row.optFiniteNumber(QStringLiteral("sqlId")).value_or(0)));
    if (row.hasColumn(QStringLiteral("name"))) {
        if (const QString *text = row.value(QStringLiteral("name")).text())
            bean.name = *text;
    }
    bean.amount = row.optFiniteNumber(QStringLiteral("amount")).value_or(0);
    bean.count = qint64(std::trunc(row.optFiniteNumber(QStringLiteral("count")).value_or(0)));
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
    // Both branches are spelled out as JSON values because the conditional operator needs one
    // common type.
    json["color"] = argb ? nlohmann::ordered_json(*argb) : nlohmann::ordered_json(nullptr);
    return json;
}
