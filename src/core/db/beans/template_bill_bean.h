#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One row of table `template_bill`; the bill is kept as its JSON map.
struct TemplateBillBean
{
    std::optional<qint64> tbid;
    std::optional<QString> name;
    nlohmann::ordered_json bill = nlohmann::ordered_json::object();
    qint64 state = 0;
    std::optional<qint64> sort;
    bool immediately = false;
};
