#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

// An account type of the catalogue that account groups replaced; `type` is
// the group it became (1 savings, 2 credit, 3 prepaid, 4 investment).
struct CashTypeBean
{
    qint64 ctid = 0;
    qint64 type = 0;
    QString name;
    QString icon;
    qint64 color = 0;
    qint64 sort = 0;
    bool isBank = false;
    bool hasCardNo = false;
    bool custom = false;

    nlohmann::ordered_json toJson() const;
    // "ctid", "type", "name", "icon", "color" and "sort" are required, and an
    // "update_time" must be an integer; a TypeError otherwise.
    static CashTypeBean fromJson(const nlohmann::ordered_json &json);

    bool operator==(const CashTypeBean &) const = default;
};
