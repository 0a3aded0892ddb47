#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One row of `cash_group` (an account group).
struct CashGroupBean
{
    std::optional<qint64> cgid;
    std::optional<qint64> sort;
    QString name;
    std::optional<QString> icon;
    std::optional<QString> sCgid;
    std::optional<QString> sBid;

    // The entry "默认分组" that stands first for the accounts without a
    // group: no id, sort 0, its name translated.
    static CashGroupBean defaultGroup();

    // A "icon" that is not a remote address is dropped.
    static CashGroupBean fromSeverJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toServerJson() const;
};
