#pragma once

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

    QString backupFilePassword() const { return backupFilePassword_; }
    QString serverBaseUrl() const { return serverBaseUrl_; }
    QString translateEndpoint() const { return translateEndpoint_; }
    QString translateAppId() const { return translateAppId_; }
    QString translateKey() const { return translateKey_; }

    // The file that was read, empty when none was found.
    QString sourcePath() const { return sourcePath_; }

private:
    AppSettings();

    QString backupFilePassword_;
    QString serverBaseUrl_;
    QString translateEndpoint_;
    QString translateAppId_;
    QString translateKey_;
    QString sourcePath_;
};
