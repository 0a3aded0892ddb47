/*
 * Converts the settings struct to JSON and back, and derives the root folder name and the quality
 * label from it. Reading is all or nothing: typed lookups report a missing key and a wrong type
 * alike as none, and fromJson then refuses the whole set if the field is required. Optional fields
 * keep the struct's defaults when they are absent.
 */
#include "core/managers/webdav_manager.h"

#include "common/translation_service.h"

#include <climits>

// The WebDAV settings as they are stored and read back: plain functions of
// the JSON, apart from the manager's transfers.
namespace {

using Json = WebdavConfig::Json;

// None covers both an absent key and a value that is no string, so a caller that accepts absence
// asks contains() first, as fromJson does for "dir".
std::optional<QString> webdavTextAt(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<qint64> webdavIntegerAt(const Json &json, const char *key)
{
    // A number written as 3.0 is a float to the JSON library and gives none.
    const auto found = json.find(key);
    if (found == json.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

std::optional<bool> webdavFlagAt(const Json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

} // namespace

// --- WebdavConfig ---------------------------------------------------------------

QString WebdavConfig::rootDir() const
{
    // The test trims but the result does not: blanks alone fall back to the default, while " a "
    // is returned with its spaces.
    if (dir && !dir->trimmed().isEmpty())
        return *dir;
    return QString::fromUtf8(kDefaultRootDir);
}

QString WebdavConfig::qualityDescription() const
{
    switch (quality) {
    case 1:
        return translate(QStringLiteral("高清(1080p)"));
    case 2:
        return translate(QStringLiteral("标清(720p)"));
    default:
        return translate(QStringLiteral("原图"));
    }
}

WebdavConfig::Json WebdavConfig::toJson() const
{
    Json json = Json::object();
    json["host"] = host.toStdString();
    json["username"] = username.toStdString();
    json["password"] = password.toStdString();
    // A missing folder is written as null, which fromJson reads as missing again, so it stays
    // distinct from an empty text.
    json["dir"] = dir ? Json(dir->toStdString()) : Json(nullptr);
    json["filenum"] = filenum;
    json["duration"] = duration;
    json["autobackup"] = autobackup;
    json["lastBackupTime"] = lastBackupTime;
    json["saveImage"] = saveImage;
    json["quality"] = quality;
    return json;
}

std::optional<WebdavConfig> WebdavConfig::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    WebdavConfig config;
    const auto host = webdavTextAt(json, "host");
    const auto username = webdavTextAt(json, "username");
    const auto password = webdavTextAt(json, "password");
    const auto filenum = webdavIntegerAt(json, "filenum");
    const auto duration = webdavIntegerAt(json, "duration");
    const auto autobackup = webdavFlagAt(json, "autobackup");
    const auto lastBackupTime = webdavIntegerAt(json, "lastBackupTime");
    if (!host || !username || !password || !filenum || !duration || !autobackup || !lastBackupTime)
        return std::nullopt;
    // These fields are int while the JSON holds 64-bit numbers: 3000000000 is refused here, where
    // the casts below would change its value.
    const auto within = [](qint64 value) { return value >= INT_MIN && value <= INT_MAX; };
    if (!within(*filenum) || !within(*duration))
        return std::nullopt;
    config.host = *host;
    config.username = *username;
    config.password = *password;
    config.filenum = int(*filenum);
    config.duration = int(*duration);
    config.autobackup = *autobackup;
    config.lastBackupTime = *lastBackupTime;
    // contains() has to come first, because operator[] on a const JSON object needs an existing
    // key.
    if (json.contains("dir") && !json["dir"].is_null()) {
        const auto dir = webdavTextAt(json, "dir");
        if (!dir)
            return std::nullopt;
        config.dir = *dir;
    }
    // Settings stored without this key still load, with the default false.
    if (json.contains("saveImage")) {
        const auto saveImage = webdavFlagAt(json, "saveImage");
        if (!saveImage)
            return std::nullopt;
        config.saveImage = *saveImage;
    }
    if (json.contains("quality")) {
        const auto quality = webdavIntegerAt(json, "quality");
        if (!quality || !within(*quality))
            return std::nullopt;
        config.quality = int(*quality);
    }
    return config;
}

