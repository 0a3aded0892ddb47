#pragma once

#include "common/app_settings.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <string>

// Gives the settings one value (and no other) for the lifetime of the
// object, through a settings file of its own.
class ScopedAppSetting
{
public:
    ScopedAppSetting(const std::string &key, const QString &value)
    {
        QFile file(folder_.filePath(QStringLiteral("app_settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(nlohmann::json {{key, value.toStdString()}}.dump()));
        file.close();
        qputenv("PIMO_APP_SETTINGS", file.fileName().toLocal8Bit());
        AppSettings::instance().reload();
    }
    ~ScopedAppSetting()
    {
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
    }
    ScopedAppSetting(const ScopedAppSetting &) = delete;
    ScopedAppSetting &operator=(const ScopedAppSetting &) = delete;

private:
    QTemporaryDir folder_;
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
