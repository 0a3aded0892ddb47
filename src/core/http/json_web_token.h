#pragma once

#include <QString>

// The one claim the client reads of its access token: "exp", the expiry in
// seconds since the epoch. Only the payload is decoded (Base64url, at most
// kMaxPayloadBytes); the signature is the server's business. Throws
// FormatError for a token that is not three dot-separated parts, a payload
// that is not a JSON object, or an "exp" that is not a whole number.
namespace JsonWebToken {

inline constexpr int kMaxTokenLength = 16384;
inline constexpr int kMaxPayloadBytes = 8192;

qint64 expiry(const QString &token);

} // namespace JsonWebToken
