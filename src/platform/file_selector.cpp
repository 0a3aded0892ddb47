/*
 * Runs Qt's file dialog as a coroutine and returns the chosen paths. The four QtFileSelector
 * methods differ only in the mode they pass to runFileDialog() and in whether they keep the whole
 * list or its first entry. fileDialogNameFilters() prepares the filter texts beforehand.
 * Cancelling and accepting without a usable path both come back as none.
 */
#include "platform/file_selector.h"

#include "platform/system_prompt_guard.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>

#include <memory>

namespace {

QString cleanExtension(QString extension)
{
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    // Spaces, semicolons and parentheses have a meaning in Qt's filter text, so an extension
    // containing them could change the pattern list. Compiled once, on first use.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_+\\-]"));
    return extension.remove(unsafe);
}

std::optional<QString> firstOf(const std::optional<QStringList> &paths)
{
    if (!paths || paths->isEmpty())
        return std::nullopt;
    return paths->front();
}

} // namespace

// A label "Images" with "png" and ".jpg" becomes "Images (*.png *.jpg)". A filter that lists no
// extensions admits every file through "*".
QStringList fileDialogNameFilters(const QList<FileTypeFilter> &filters)
{
    QStringList nameFilters;
    for (const FileTypeFilter &filter : filters) {
        QStringList patterns;
        for (const QString &extension : filter.extensions) {
            const QString clean = cleanExtension(extension);
            if (!clean.isEmpty())
                patterns.append(QStringLiteral("*.") + clean);
        }
        if (patterns.isEmpty() && !filter.extensions.isEmpty())
            continue; // Nothing safe was left; admitting every file instead would mislead.
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        QString label = filter.label;
        // Qt reads the patterns from the parentheses, so the label may not bring its own.
        label.remove(u'(').remove(u')');
        label = label.trimmed();
        // With no label the patterns stand in for it, as in "*.pdf (*.pdf)".
        if (label.isEmpty())
            label = patterns.join(u' ');
        // The two-argument arg() replaces both places in one pass, so a "%2" inside a label stays
        // as it is.
        nameFilters.append(QStringLiteral("%1 (%2)").arg(label, patterns.join(u' ')));
    }
    return nameFilters;
}

// The options are taken by value because a coroutine keeps its parameters in its own frame, where
// they outlive the caller's.
QCoro::Task<std::optional<QStringList>> runFileDialog(FileDialogMode mode, FileDialogOptions options)
{
    // Owned here rather than by a window, so that no window closing under an
    // open dialog can leave this waiting on a deleted object.
    auto dialog = std::make_unique<QFileDialog>(nullptr, options.title, options.initialDirectory);
    dialog->setWindowModality(Qt::ApplicationModal);
    switch (mode) {
    case FileDialogMode::openFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogMode::openFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogMode::saveFile:
        // A save target usually does not exist yet, which the ExistingFile mode would refuse.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        if (!options.suggestedName.isEmpty())
            dialog->selectFile(options.suggestedName);
        break;
    case FileDialogMode::directory:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (mode != FileDialogMode::directory) {
        if (const QStringList nameFilters = fileDialogNameFilters(options.filters); !nameFilters.isEmpty())
            dialog->setNameFilters(nameFilters);
    }
    if (!options.confirmButtonText.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, options.confirmButtonText);

    // Lives across the wait and until the coroutine ends, whichever return is taken.
    const SystemPromptGuard prompt;
    // The control that asked for the dialog gets the keyboard back, in a
    // window that is active again, so its shortcuts work without a click.
    const QPointer<QWidget> opener = QApplication::focusWidget();
    // Both are noted before open(), which moves the focus to the dialog. As QPointers they turn
    // null if the widget is deleted during the wait.
    const QPointer<QWidget> window = opener ? opener->window() : QApplication::activeWindow();
    // open() returns at once, unlike exec(), which would run a nested event loop. The coroutine
    // then suspends until finished() brings the result.
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    dialog->hide();
    // Done before the result is looked at, so the focus also returns after a cancel. A control
    // that was hidden or disabled meanwhile is passed over.
    if (window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        if (opener && opener->isVisible() && opener->isEnabled())
            opener->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    QStringList paths = dialog->selectedFiles();
    paths.removeAll(QString());
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return paths;
}

QCoro::Task<std::optional<QString>> QtFileSelector::openFile(FileDialogOptions options)
{
    const std::optional<QStringList> paths = co_await runFileDialog(FileDialogMode::openFile, std::move(options));
    // firstOf() turns the list into a single path and passes none through.
    co_return firstOf(paths);
}

QCoro::Task<std::optional<QStringList>> QtFileSelector::openFiles(FileDialogOptions options)
{
    std::optional<QStringList> paths = co_await runFileDialog(FileDialogMode::openFiles, std::move(options));
    co_return paths;
}

QCoro::Task<std::optional<QString>> QtFileSelector::saveFileLocation(FileDialogOptions options)
{
    const std::optional<QStringList> paths = co_await runFileDialog(FileDialogMode::saveFile, std::move(options));
    co_return firstOf(paths);
}

QCoro::Task<std::optional<QString>> QtFileSelector::directoryPath(FileDialogOptions options)
{
    // Name filters in the options have no effect in this mode.
    const std::optional<QStringList> paths = co_await runFileDialog(FileDialogMode::directory, std::move(options));
    co_return firstOf(paths);
}
