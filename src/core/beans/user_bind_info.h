#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

// The sign-in methods bound to the account, as the server reports them.
// A default-constructed value stands in where no answer is available.
struct UserBindInfo
{
    bool wechatBind = false;
    bool appleBind = false;
    bool qqBind = false;
    bool usernameBind = false;
    bool hasPassword = false;
    QString username;
    QString mobile;
    QString mail;

    // Throws TypeError for a flag that is not a boolean or a text that is not a text.
    static UserBindInfo fromJson(const nlohmann::ordered_json &json);
};
