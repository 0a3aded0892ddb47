#pragma once

#include <QString>

#include <optional>

// What a "users/qcloud_token_v1" answer grants for one upload into the
// object storage: the temporary credentials (held only for that upload),
// where the object goes and the server's overseas flag. Each caller reads
// the answer with its own checks.
struct CosUploadGrant
{
    QString tmpSecretId;
    QString tmpSecretKey;
    std::optional<QString> sessionToken;
    // The object's key below the storage host.
    QString cosPath;
    std::optional<QString> cosHost;
    std::optional<bool> isOverseas;
    std::optional<qint64> startTime;
    std::optional<qint64> expiredTime;
};
