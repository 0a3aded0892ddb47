/*
 * Finds one JSON file and copies its top-level text entries into the hash that answers the
 * lookups. The shared instance loads it on first use; a later reload starts from an empty hash, so
 * when the file is missing or unreadable every lookup gives an empty string.
 */
#include "common/app_settings.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

namespace {

const QString kFileName = QStringLiteral("app_settings.json");

QString locateSettingsFile()
{
    // The override is taken without checking that it exists: a wrong path fails at opening in
    // reload and does not fall back to the candidates.
    const QString overridden = qEnvironmentVariable("PIMO_APP_SETTINGS");
    if (!overridden.isEmpty())
        return overridden;
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Installed next to the program under share/, or copied into the build
    // tree's config folder beside the program folders.
    const QStringList candidates {
        programDir.filePath(QStringLiteral("../share/pimo/") + kFileName),
        programDir.filePath(QStringLiteral("../config/") + kFileName),
        programDir.filePath(QStringLiteral("config/") + kFileName),
    };
    // The first existing file wins, so the order of the list is the order of preference.
    for (const QString &candidate : candidates) {
        if (QFile::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return QString();
}

} // namespace

AppSettings &AppSettings::instance()
{
    static AppSettings settings;
    return settings;
}

AppSettings::AppSettings()
{
    reload();
}

void AppSettings::reload()
{
    values_.clear();
    // Set before the file is opened, so sourcePath names the file even when reading it fails.
    sourcePath_ = locateSettingsFile();
    if (sourcePath_.isEmpty()) {
        logInfo(QStringLiteral("no %1 found beside the program").arg(kFileName), QStringLiteral("settings"));
        return;
    }
    QFile file(sourcePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        logInfo(QStringLiteral("cannot read %1").arg(sourcePath_), QStringLiteral("settings"));
        return;
    }
    const nlohmann::json object = BoundedJson::parseOrDiscarded(file.readAll().toStdString());
    if (!object.is_object()) {
        logInfo(QStringLiteral("%1 is not a JSON object").arg(sourcePath_), QStringLiteral("settings"));
        return;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Numbers, booleans and nested objects are skipped, and their keys then read as empty,
        // like absent ones.
        if (it->is_string())
            values_.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    }
}
