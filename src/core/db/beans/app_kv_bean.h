#pragma once

#include <QString>

#include <optional>

// One row of table `app_kv`: a setting kept in the database.
struct AppKVBean
{
    QString key;
    std::optional<QString> value;

    bool operator==(const AppKVBean &) const = default;
};
