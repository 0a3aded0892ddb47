#pragma once

#include "platform/platform_plugin.h"

// The three folders the application keeps its files in. Each getter creates
// its folder when it is missing and returns an absolute path.
class StandardDirectories : public PlatformPlugin
{
public:
    // Points the shared utilities' folders at the registered facility.
    StandardDirectories();

    QString registrationKey() const override { return QStringLiteral("standard_directories"); }

    // Where application data lives (the database folder, the key-value store).
    virtual QString applicationSupportPath() const = 0;
    // The application's documents folder (copied pictures and similar files).
    virtual QString applicationDocumentsPath() const = 0;
    // A private folder for the log and every intermediate file.
    virtual QString temporaryPath() const = 0;
};

// The Linux folders: application support is the XDG data home; documents is a
// private "documents" folder inside "<data home>/PimoDesktop" (never the
// user's ~/Documents); the temporary folder is "<XDG cache home>/PimoDesktop",
// mode 0700 (never the shared /tmp).
class XdgStandardDirectories : public StandardDirectories
{
public:
    QString applicationSupportPath() const override;
    QString applicationDocumentsPath() const override;
    QString temporaryPath() const override;
};

// The registered directories facility.
const StandardDirectories &directories();

// "<application support>/PimoDesktop", created when missing.
QString applicationFolderPath();
