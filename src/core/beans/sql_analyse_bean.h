#pragma once

#include <QColor>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class SqlRow;

// One group of a breakdown: the type, tag, member or merchant id, its name
// where the query selects one, its amount, bill count and colour.
struct SQLAnalyseBean
{
    qint64 sqlId = 0;
    QString name;
    double amount = 0;
    qint64 count = 0;
    // The colour of a 32-bit ARGB integer.
    std::optional<QColor> color;

    // Columns "sqlId", "name", "amount", "count" and "color"; missing or
    // NULL values read as 0, empty or none.
    static SQLAnalyseBean fromRow(const SqlRow &row);
    // Exactly the keys "sqlId", "amount", "count", "name" and "color" (the
    // ARGB integer or null).
    nlohmann::ordered_json toJson() const;

    bool operator==(const SQLAnalyseBean &) const = default;
};
