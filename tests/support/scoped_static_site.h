#pragma once

#include "common/app_settings.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

// Points the settings' "static_site" at `site` (the fake server) for the
// lifetime of the object, through a settings file of its own.
class ScopedStaticSite
{
public:
    explicit ScopedStaticSite(const QString &site)
    {
        QFile file(folder_.filePath(QStringLiteral("app_settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(nlohmann::json {{"static_site", site.toStdString()}}.dump()));
        file.close();
        qputenv("PIMO_APP_SETTINGS", file.fileName().toLocal8Bit());
        AppSettings::instance().reload();
    }
    ~ScopedStaticSite()
    {
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
    }
    ScopedStaticSite(const ScopedStaticSite &) = delete;
    ScopedStaticSite &operator=(const ScopedStaticSite &) = delete;

private:
    QTemporaryDir folder_;
};
