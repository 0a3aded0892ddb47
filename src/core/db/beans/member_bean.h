#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One row of table `member`.
struct MemberBean
{
    std::optional<qint64> mid;
    QString name;
    std::optional<QString> image;
    std::optional<qint64> del;
    std::optional<qint64> def;
    std::optional<qint64> sort;
    std::optional<QString> sBid;
    std::optional<QString> sMid;
    std::optional<qint64> userId;
    std::optional<QString> sName;
    std::optional<QString> sImage;

    bool isShare() const;
    std::optional<QString> avator() const { return image ? image : sImage; }

    nlohmann::ordered_json toJson() const;
    // Missing "mid" gives 0, missing "name" gives "??".
    static MemberBean fromJson(const nlohmann::ordered_json &json);
    MemberBean deepCopy() const;

    // A "sImage" that is not a remote address is dropped.
    static MemberBean fromSeverJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toServerJson() const;
};
