// The cloud backup's answers from outside: the server's backup record (the
// "data" of "users/user_backup_v1" and "users/encrypted_backup"), the
// storage credentials of "users/qcloud_token_v1", and the WebDAV settings as
// a backup brings them back under "kStorageWebDavConfig". Every reader sees
// every input, and what a reader accepts is used as its callers use it.
#include "fuzz_support.h"

#include "core/db/beans/shopping_records.h"
#include "core/http/cloud_backup_apis.h"
#include "core/managers/webdav_manager.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(textOf(data, size), nullptr, false);
    if (json.is_discarded())
        return 0;
    refusedOrRead([&] {
        const BackupBean backup = BackupBean::fromJson(json);
        (void)backup.isValid();
        (void)backup.backDate();
        if (backup.updateTime && !backup.updateTime->isValid())
            __builtin_trap();
    });
    refusedOrRead([&] {
        const Apis::BackupUploadCredentials credentials = Apis::readBackupCredentials(json);
        // A storage key never climbs out of its folder.
        if (credentials.cosPath.contains(QStringLiteral("..")))
            __builtin_trap();
        (void)Apis::isHttpsOrLoopback(credentials.cosHost.value_or(QString()));
    });
    if (const std::optional<WebdavConfig> config = WebdavConfig::fromJson(json)) {
        (void)config->rootDir();
        const std::optional<WebdavConfig> again = WebdavConfig::fromJson(config->toJson());
        if (!again || !(*again == *config))
            __builtin_trap();
    }
    return 0;
}
