/*
 * Converts the signed-in user between its stored JSON and the struct. Reading is lenient: a member
 * that is missing or of the wrong kind falls back to its default, so a damaged record gives a user
 * with uid 0 and not an error. Writing puts out all five keys, with null for an absent value,
 * which reading turns back into none.
 */
#include "core/beans/user_bean.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> optionalString(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<QDateTime> registerDateOf(const Json &json)
{
    const auto found = json.find("register_date");
    if (found == json.end())
        return std::nullopt;
    // An integer is taken as milliseconds since the epoch, the form toJson writes.
    if (found->is_number_integer())
        return QDateTime::fromMSecsSinceEpoch(found->get<qint64>());
    if (found->is_string()) {
        const QDateTime parsed
            = QDateTime::fromString(QString::fromStdString(found->get<std::string>()), Qt::ISODateWithMs);
        // A text with "Z" or an offset is moved to local time, so both forms of the date end in
        // the same time zone.
        if (parsed.isValid())
            return parsed.toLocalTime();
    }
    return std::nullopt;
}

} // namespace

UserBean UserBean::fromJson(const Json &json)
{
    UserBean user;
    if (!json.is_object())
        return user;
    const auto uid = json.find("uid");
    if (uid != json.end() && uid->is_number_integer())
        user.uid = uid->get<qint64>();
    user.accessToken = optionalString(json, "access_token");
    user.refreshToken = optionalString(json, "refresh_token");
    const auto staff = json.find("is_staff");
    user.isStaff = staff != json.end() && staff->is_boolean() && staff->get<bool>();
    user.registerDate = registerDateOf(json);
    return user;
}

Json UserBean::toJson() const
{
    // Both branches have to be Json for the conditional to compile, hence the explicit null.
    const auto text
        = [](const std::optional<QString> &value) { return value ? Json(value->toStdString()) : Json(nullptr); };
    // Milliseconds are whole already; before 1970 they are negative and stay
    // rounded down.
    return Json {{"uid", uid},
                 {"access_token", text(accessToken)},
                 {"refresh_token", text(refreshToken)},
                 {"is_staff", isStaff},
                 {"register_date", registerDate ? Json(registerDate->toMSecsSinceEpoch()) : Json(nullptr)}};
}
