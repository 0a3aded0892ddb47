#pragma once

#include <QString>

#include <optional>

// A token shaped as the server's access tokens are: a JSON Web Token whose
// payload holds "exp", `secondsLeft` from now (negative: expired already).
QString testAccessToken(qint64 secondsLeft = 30LL * 24 * 3600, const QString &subject = QStringLiteral("test"));

// Makes `uid` the signed-in user, as a sign-in would, with an access token
// of 30 days (or `accessToken`) and a refresh token; 0 signs out.
void signInForTest(qint64 uid, std::optional<QString> accessToken = std::nullopt);
