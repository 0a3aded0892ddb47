#pragma once

#include <QHash>
#include <QString>

// The application's built-in access values: the backup-file password, the
// text-translation account and the server addresses. They are configuration
// of the installed program, never user settings and never shown or logged,
// and are read from "app_settings.json" installed beside the program (the
// environment variable PIMO_APP_SETTINGS names another file, for tests).
class AppSettings
{
public:
    static AppSettings &instance();

    // Reads the settings file again (after PIMO_APP_SETTINGS changed).
    void reload();

    QString backupFilePassword() const { return value(QStringLiteral("backup_file_password")); }
    QString serverBaseUrl() const { return value(QStringLiteral("server_base_url")); }
    QString translateEndpoint() const { return value(QStringLiteral("translate_endpoint")); }
    QString translateAppId() const { return value(QStringLiteral("translate_app_id")); }
    QString translateKey() const { return value(QStringLiteral("translate_key")); }
    // Any other text value of the file (the sites behind the built-in
    // links, for example); empty when the file has none.
    QString value(const QString &key) const { return values_.value(key); }

    // The file that was read, empty when none was found.
    QString sourcePath() const { return sourcePath_; }

private:
    AppSettings();

    QString sourcePath_;
    QHash<QString, QString> values_;
};
