#pragma once

#include "core/http/cos_upload_grant.h"
#include "core/http/response_bean.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

struct BackupBean;

// The cloud backup's endpoints: the one backup record of the account, its
// registration and deletion, and the upload of a backup file into the
// object storage under temporary credentials.
namespace Apis {

// "users/user_backup_v1" with `retry` attempts (time-outs only) of 10 s
// each. None for any answer but "ok"; a null "data" reads as an empty
// record. A record whose fields have other kinds, or a "data" that is no
// object, raises a TypeError.
QCoro::Task<std::optional<BackupBean>> getBackupV1(int retry = 1);
// Registers an uploaded file as the account's backup (POST
// "users/encrypted_backup"); the whole envelope.
QCoro::Task<ResponseBean> setBackup(QString fileKey, QString dataHash, QString clientUuid, qint64 fileSize,
                                    qint64 billCount);
// DELETE "users/encrypted_backup"; the whole envelope.
QCoro::Task<ResponseBean> deleteBackup();
// Puts the file at `localPath` into the object storage with the credentials
// of "users/qcloud_token_v1" (tag "db"), read as it is sent: the object key
// and the download address, or none after a refusal (tip dialog
// "上传备份失败") or a failure (toast "上传备份文件失败").
QCoro::Task<std::optional<std::pair<QString, QString>>> uploadBackup(QString localPath, QString fileName);
// The computer's name for the server, "Unknown MacOS" without one.
QString deviceName();

// What one credentials answer allows a backup's upload.
struct BackupUploadCredentials : CosUploadGrant
{
    QString cosUrl;
};
// Reads the "data" of a credentials answer strictly; TypeError for a
// missing or mistyped field.
BackupUploadCredentials readBackupCredentials(const nlohmann::ordered_json &data);
// Where the upload goes: "cos_host" when it is https (or loopback http),
// else the configured accelerated host for overseas users or the default
// one; empty when none is usable.
QString backupUploadHost(const BackupUploadCredentials &credentials);
// Whether an address outside our own server may be used: https, or http on
// this computer (a test server).
bool isHttpsOrLoopback(const QString &address);

} // namespace Apis
