#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The data of a "users/qcloud_token_v1" answer for one upload: the
// temporary credentials (held only for that upload), where the object goes
// and the server's overseas flag.
struct ShareUploadAnswer
{
    QString tmpSecretId;
    QString tmpSecretKey;
    std::optional<QString> sessionToken;
    // Below the storage host, starting with "/".
    QString cosPath;
    std::optional<QString> cosHost;
    std::optional<bool> isOverseas;
    std::optional<qint64> startTime;
    std::optional<qint64> expiredTime;

    // Raises TypeError when "credentials" or "bucket_info" lack their texts,
    // when "cos_path" is no plain path of at most 1,024 characters, or when
    // "cos_host" is neither null nor a bare host or an http(s) address.
    static ShareUploadAnswer read(const nlohmann::ordered_json &data);
};
