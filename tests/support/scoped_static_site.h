#pragma once

#include "common/app_settings.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <utility>

// Gives the settings several values (and no other) for the lifetime of the
// object.
class ScopedAppSettings
{
public:
    explicit ScopedAppSettings(const std::initializer_list<std::pair<std::string, QString>> &values)
    {
        nlohmann::json json = nlohmann::json::object();
        for (const auto &[key, value] : values)
            json[key] = value.toStdString();
        QFile file(folder_.filePath(QStringLiteral("app_settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(json.dump()));
        file.close();
        qputenv("PIMO_APP_SETTINGS", file.fileName().toLocal8Bit());
        AppSettings::instance().reload();
    }
    ~ScopedAppSettings()
    {
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
    }
    ScopedAppSettings(const ScopedAppSettings &) = delete;
    ScopedAppSettings &operator=(const ScopedAppSettings &) = delete;

private:
    QTemporaryDir folder_;
};

// Gives the settings one value (and no other) for the lifetime of the
// object.
class ScopedAppSetting : public ScopedAppSettings
{
public:
    ScopedAppSetting(const std::string &key, const QString &value)
        : ScopedAppSettings({{key, value}})
    {
    }
};

// Points the settings' "static_site" at `site` (the fake server).
class ScopedStaticSite : public ScopedAppSetting
{
public:
    explicit ScopedStaticSite(const QString &site)
        : ScopedAppSetting("static_site", site)
    {
    }
};
