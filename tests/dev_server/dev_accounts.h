#pragma once

#include "support/fake_server.h"

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

// The sign-in side of the development server: accounts made on first
// sign-in (by user name and password, or by a mobile number or e-mail
// address with the code FakeAccountService::kCode), access tokens shaped as
// the server's (a JSON Web Token whose "exp" the client reads, signed with a
// secret of this server), refresh tokens that rotate, and a profile per user.
//
// Routes: POST "users/account_login", "users/sms_login",
// "users/email_login", "users/refresh_token", GET and POST "users/profile".
class DevAccounts
{
public:
    using Json = nlohmann::ordered_json;

    DevAccounts(FakeServer &server, QByteArray secret);

    // The user whose valid access token the request carries; 0 for none.
    qint64 userOf(const FakeRequest &request) const;

    Json state() const;
    void restore(const Json &state);

private:
    FakeResponse signIn(const QString &key, const std::optional<QString> &passwordDigest, const QString &name);
    QString mintAccess(qint64 uid) const;
    QString mintRefresh(qint64 uid);

    QByteArray secret_;
    qint64 nextUid_ = 1001;
    struct Account
    {
        qint64 uid = 0;
        QString passwordDigest;
        Json profile = Json::object();
    };
    // "name:<user name>", "mobile:<number>", "mail:<address>".
    QHash<QString, Account> accounts_;
    QHash<QString, qint64> refreshTokens_;
};
