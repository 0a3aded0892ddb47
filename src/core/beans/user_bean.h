#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The signed-in user as the client keeps it (JSON in the device store).
// Only a uid above 0 is a usable user.
struct UserBean
{
    qint64 uid = 0;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    bool isStaff = false;
    std::optional<QDateTime> registerDate;

    // "uid" given as text reads as 0 (the server's number form is the only
    // one trusted); "register_date" is milliseconds (local time) or an
    // ISO-8601 text, anything unreadable none.
    static UserBean fromJson(const nlohmann::ordered_json &json);
    // "register_date" as floored milliseconds, or null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const UserBean &) const = default;
};
