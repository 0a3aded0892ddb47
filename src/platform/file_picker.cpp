/*
 * Picks files through runFileDialog() and checks the names that come back against the allowed
 * extensions. The result is either a list with at least one path or none.
 */
#include "platform/file_picker.h"

#include "platform/file_selector.h"

#include <QFileInfo>

bool FilePicker::hasAllowedExtension(const QString &path, const QStringList &allowedExtensions)
{
    if (allowedExtensions.isEmpty())
        return true;
    const QString fileName = QFileInfo(path).fileName();
    for (QString extension : allowedExtensions) {
        if (extension.startsWith(u'.'))
            extension.remove(0, 1);
        // Compares the end of the name including the dot, so "report.PDF" passes for "pdf" but a
        // file named just "pdf" does not. A blank entry, or one that was only a dot, matches
        // nothing.
        if (!extension.isEmpty() && fileName.endsWith(u'.' + extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QCoro::Task<std::optional<QStringList>> QtFilePicker::pickFiles(FilePickerOptions options)
{
    FileDialogOptions dialog;
    dialog.title = options.title;
    dialog.initialDirectory = options.initialDirectory;
    if (!options.allowedExtensions.isEmpty())
        dialog.filters.append(FileTypeFilter {{}, options.allowedExtensions});
    const auto mode = options.allowMultiple ? FileDialogMode::openFiles : FileDialogMode::openFile;
    const std::optional<QStringList> picked = co_await runFileDialog(mode, std::move(dialog));
    if (!picked)
        co_return std::nullopt;
    QStringList accepted;
    for (const QString &path : *picked) {
        if (hasAllowedExtension(path, options.allowedExtensions))
            accepted.append(path);
    }
    // When every name was rejected the caller sees the same answer as after a cancel.
    if (accepted.isEmpty())
        co_return std::nullopt;
    co_return accepted;
}
