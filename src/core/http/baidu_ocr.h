#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The client of the web text-translation service that turns the picture
// gallery's search words into English. The endpoint, app id and signing key
// are settings; while any of them is empty the client is unavailable and
// answers none without a request.
class BaiduOcr
{
public:
    static constexpr const char *kPath = "/api/trans/vip/translate";

    std::chrono::milliseconds timeout {15000};

    bool isAvailable() const;
    // The English text, or none on any failure (never raises, logs nothing).
    QCoro::Task<std::optional<QString>> startTranslate(QString text) const;

    // The signature: MD5 of app id, text, salt and key joined as they are.
    static QString sign(const QString &appId, const QString &text, int salt, const QString &key);
};
