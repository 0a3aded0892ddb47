#include "core/http/json_web_token.h"

#include "common/bounded_json.h"
#include "common/errors.h"

#include <QByteArray>
#include <QStringList>

#include <cmath>

#include <nlohmann/json.hpp>

qint64 JsonWebToken::expiry(const QString &token)
{
    if (token.size() > kMaxTokenLength)
        throw FormatError(QStringLiteral("the access token is too long"));
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts.at(1).isEmpty())
        throw FormatError(QStringLiteral("the access token is not a JSON Web Token"));
    const QByteArray encoded = parts.at(1).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > kMaxPayloadBytes)
        throw FormatError(QStringLiteral("the access token's payload does not decode"));
    const nlohmann::json payload = BoundedJson::parseOrDiscarded(decoded.decoded.toStdString());
    if (!payload.is_object())
        throw FormatError(QStringLiteral("the access token's payload is not an object"));
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !exp->is_number())
        throw FormatError(QStringLiteral("the access token has no expiry"));
    if (exp->is_number_integer())
        return exp->get<qint64>();
    const double seconds = exp->get<double>();
    // A fractional expiry is allowed by the standard; one beyond the range
    // of dates is not a usable token.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        throw FormatError(QStringLiteral("the access token's expiry is out of range"));
    return qint64(std::floor(seconds));
}
