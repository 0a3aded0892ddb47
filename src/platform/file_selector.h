#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

// One entry of a dialog's type list: a label and the file extensions it
// admits, without the dot ("png"). No extensions admit every file.
struct FileTypeFilter
{
    QString label;
    QStringList extensions;
};

struct FileDialogOptions
{
    QString title;
    QList<FileTypeFilter> filters;
    // Where the dialog starts; the last place the system remembers when empty.
    QString initialDirectory;
    // The file name a save dialog proposes.
    QString suggestedName;
    QString confirmButtonText;
};

// The system's open and save dialogs and its folder chooser. Each completes
// with the user's choice as absolute paths, or none when the user cancelled.
class FileSelector : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("file_selector"); }

    virtual QCoro::Task<std::optional<QString>> openFile(FileDialogOptions options) = 0;
    // One or more existing files; never an empty list.
    virtual QCoro::Task<std::optional<QStringList>> openFiles(FileDialogOptions options) = 0;
    // Where the user wants a new file written; the file need not exist.
    virtual QCoro::Task<std::optional<QString>> saveFileLocation(FileDialogOptions options) = 0;
    virtual QCoro::Task<std::optional<QString>> directoryPath(FileDialogOptions options) = 0;
};

// The kind of choice a file dialog asks for.
enum class FileDialogMode { openFile, openFiles, saveFile, directory };

// Runs one application-modal file dialog; the shared road of the file
// selector, the file picker and the photo library.
QCoro::Task<std::optional<QStringList>> runFileDialog(FileDialogMode mode, FileDialogOptions options);

// The dialog's name filters ("Images (*.png *.jpg)"). Extensions keep only
// letters, digits, "_", "+" and "-", so no extension can widen a filter.
QStringList fileDialogNameFilters(const QList<FileTypeFilter> &filters);

// Qt's file dialogs.
class QtFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> openFile(FileDialogOptions options) override;
    QCoro::Task<std::optional<QStringList>> openFiles(FileDialogOptions options) override;
    QCoro::Task<std::optional<QString>> saveFileLocation(FileDialogOptions options) override;
    QCoro::Task<std::optional<QString>> directoryPath(FileDialogOptions options) override;
};
