#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

struct VersionLog
{
    QString upgradeLog;

    static VersionLog fromJson(const nlohmann::ordered_json &json);
};

// A release as the server describes it: the latest one inside the app
// configuration and each entry of the version history.
struct Version
{
    static constexpr qsizetype kMaxNameChars = 64;
    static constexpr qsizetype kMaxNotesChars = 64 * 1024;

    // The server said whether there is an update at all (the key was there,
    // even with a null value).
    bool hasUpdateInfo = false;
    bool hasUpdate = false;
    QString versionName;
    qint64 versionCode = 0;
    QString title;
    QString downloadUrl;
    QString releaseNotes;
    QString releaseNotesPlain;
    // SHA-256 of the installer, compared after the download.
    QString sha256;
    qint64 fileSize = 0;
    bool forceUpdate = false;
    qint64 releaseTime = 0;
    std::optional<QList<VersionLog>> logs;
    bool published = true;

    static Version fromJson(const nlohmann::ordered_json &json);

    // The server sends numbers and flags as numbers, texts or booleans
    // depending on its version; these two read any of them.
    static qint64 parseInt(const nlohmann::ordered_json &value);
    static bool parseBool(const nlohmann::ordered_json &value);
};

// A decimal integer with an optional sign (surrounding blanks allowed), or none.
std::optional<qint64> parseDecimalInteger(const QString &text);
