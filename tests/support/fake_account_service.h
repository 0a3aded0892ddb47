#pragma once

#include "support/fake_server.h"

#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

// The server's account, as a state the account endpoints change: bindings,
// the password (kept as the digest the client sends, the digest of "" for
// none), the codes sent and the taken user names.
//
// Routes: GET/POST/DELETE "users/bind", POST "users/sms_send",
// "users/email_send", "users/account_forget_password",
// "users/account_reset_password", "users/account_exist", DELETE
// "users/account_logoff". A code request answers "ok" and makes `kCode` the
// code of that address; a binding or retrieval with another code fails with
// "验证码错误". A wrong old password fails with "旧密码错误".
class FakeAccountService
{
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char *kCode = "2468";

    explicit FakeAccountService(FakeServer &server);

    struct Account
    {
        bool wechatBind = false;
        bool appleBind = false;
        bool qqBind = false;
        QString username;
        QString passwordDigest; // empty: no password
        QString mobile;
        QString mail;
        bool loggedOff = false;
    };

    Account account;
    // User names that "users/account_exist" reports as taken.
    QSet<QString> takenNames;
    // Answers every binding request with this refusal when set.
    QString refuseBindWith;
    // The tokens "users/bind" accepts as an Apple identity.
    QString appleToken = QStringLiteral("apple-identity");

    Json bindings() const;
    static QString digestOf(const QString &text);

private:
    QSet<QString> codesSentTo_;
};
