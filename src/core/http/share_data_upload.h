#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The shared-bill package stored in the object storage under temporary
// credentials that "users/qcloud_token_v1" hands out for the tag "share".
namespace Apis {

// The random 21-character object name the package was stored under, or ""
// when the credentials or the upload failed (logged under
// "uploadShareData").
QCoro::Task<QString> uploadShareData(QByteArray bytes);

// The overseas flag sent with a credentials request: the user's own choice,
// else the server's last answer while it is at most 7 days old.
std::optional<bool> shareUploadOverseas();

} // namespace Apis
