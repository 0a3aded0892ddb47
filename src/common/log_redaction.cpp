/*
 * Tests whether a key names a secret and copies JSON values with such entries masked, ready for a
 * log line. The text form is built on the masked copy, which has its nesting depth checked first
 * and then walks objects and arrays recursively, testing the key of each object member. Each level
 * builds a new value, so the input stays untouched.
 */
#include "common/log_redaction.h"

#include "common/bounded_json.h"

#include <QStringList>

bool isSecretKey(const QString &key)
{
    static const QStringList kSecretWords = {
        QStringLiteral("token"),         QStringLiteral("password"), QStringLiteral("passwd"),
        QStringLiteral("pwd"),           QStringLiteral("secret"),   QStringLiteral("credential"),
        QStringLiteral("signature"),     QStringLiteral("sign"),     QStringLiteral("pin"),
        QStringLiteral("gesture"),       QStringLiteral("cookie"),   QStringLiteral("session"),
        QStringLiteral("authorization"), QStringLiteral("apikey"),   QStringLiteral("key"),
    };
    // "code" alone is often harmless (a currency code); with these it is a one-time secret.
    static const QStringList kCodeQualifiers
        = {QStringLiteral("verify"),  QStringLiteral("sms"),   QStringLiteral("auth"),
           QStringLiteral("captcha"), QStringLiteral("login"), QStringLiteral("bind")};
    const QString lower = key.toLower();
    // Whole-word parts: "accessToken", "access_token", "pin_code" but not "spinner".
    QStringList parts;
    QString current;
    // The key is cut at '_', '-' and '.', and before a capital that follows a character that is
    // not one. "smsCode" gives "sms" and "code", while the capitals in "APIKey" stay together and
    // give "apikey".
    for (const QChar c : key) {
        if (c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            parts.append(current.toLower());
            current.clear();
        } else if (c.isUpper() && !current.isEmpty() && !current.back().isUpper()) {
            parts.append(current.toLower());
            current = c;
        } else {
            current += c;
        }
    }
    parts.append(current.toLower());
    for (const QString &part : parts) {
        if (kSecretWords.contains(part))
            return true;
    }
    if (parts.contains(QStringLiteral("code"))) {
        for (const QString &qualifier : kCodeQualifiers) {
            if (parts.contains(qualifier))
                return true;
        }
    }
    // Catches words that the cutting split: "passWord" gives "pass" and "word", but its lower-case
    // whole is in the list.
    return kSecretWords.contains(lower);
}

namespace {

nlohmann::ordered_json redactedCopy(const nlohmann::ordered_json &value)
{
    if (value.is_object()) {
        nlohmann::ordered_json copy = nlohmann::ordered_json::object();
        // A secret entry is masked whole, even when it holds an object or array. Null stays null,
        // so the log still shows that there was no value.
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretKey(QString::fromStdString(it.key())) && !it.value().is_null())
                copy[it.key()] = "***";
            else
                copy[it.key()] = redactedCopy(it.value());
        }
        return copy;
    }
    if (value.is_array()) {
        nlohmann::ordered_json copy = nlohmann::ordered_json::array();
        for (const auto &item : value)
            copy.push_back(redactedCopy(item));
        return copy;
    }
    return value;
}

} // namespace

nlohmann::ordered_json redactedForLog(const nlohmann::ordered_json &value)
{
    // The copy recurses once per level, so the depth has to be checked before it starts.
    BoundedJson::checkDepth(value);
    return redactedCopy(value);
}

QString redactedJsonText(const nlohmann::ordered_json &value)
{
    // With the replace handler, invalid UTF-8 becomes the replacement character instead of making
    // dump throw.
    return QString::fromStdString(
        redactedForLog(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
