/*
 * Puts a made-up user with tokens into the UserController, or clears it for uid 0. The default
 * access token is three unpadded base64url parts joined by dots.
 */
#include "support/signed_in_user.h"

#include "common/clock.h"
#include "core/beans/user_bean.h"
#include "core/controllers/user_controller.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

QString testAccessToken(qint64 secondsLeft, const QString &subject)
{
    const auto part = [](const nlohmann::json &json) {
        return QByteArray::fromStdString(json.dump())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // "exp" counts seconds while the clock gives milliseconds: at 1700000000500 ms with 60 seconds
    // left it becomes 1700000060.
    const qint64 expiry = Clock::nowMSecsSinceEpoch() / 1000 + secondsLeft;
    const QByteArray token = part({{"alg", "HS256"}, {"typ", "JWT"}}) + '.'
        + part({{"sub", subject.toStdString()}, {"exp", expiry}}) + '.' + QByteArray("c2lnbmF0dXJl");
    return QString::fromLatin1(token);
}

void signInForTest(qint64 uid, std::optional<QString> accessToken)
{
    UserController &users = UserController::instance();
    if (uid == 0) {
        users.user().set(std::nullopt);
        return;
    }
    UserBean user;
    user.uid = uid;
    // Only nullopt brings the default token; an empty string passed in is kept.
    user.accessToken = accessToken.value_or(testAccessToken());
    user.refreshToken = QStringLiteral("refresh-%1").arg(uid);
    users.user().set(user);
}
