#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

struct FilePickerOptions
{
    QString title;
    // Extensions without the dot ("pdf"), any letter case; empty admits all.
    QStringList allowedExtensions;
    bool allowMultiple = false;
    QString initialDirectory;
};

// Picking existing files of given extensions. Completes with the picked
// paths (never an empty list), or none when the user cancelled.
class FilePicker : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("file_picker"); }

    virtual QCoro::Task<std::optional<QStringList>> pickFiles(FilePickerOptions options) = 0;

    // Whether `path` has one of `allowedExtensions` (any letter case); every
    // path passes an empty list.
    static bool hasAllowedExtension(const QString &path, const QStringList &allowedExtensions);
};

// Over the file selector's dialogs. A name typed into the dialog that does
// not carry an allowed extension is left out, as the filter promised.
class QtFilePicker : public FilePicker
{
public:
    QCoro::Task<std::optional<QStringList>> pickFiles(FilePickerOptions options) override;
};
