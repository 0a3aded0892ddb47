/*
 * Proposes where a user's file goes, asks for the place and reports the result. fileNameFor makes
 * a title usable as a file name, askLocation runs the save dialog as a coroutine and yields a path
 * or nothing, and showSaved offers a button that goes through reveal. The writing itself is left
 * to the caller, between askLocation and showSaved.
 */
#include "widgets/user_file_save.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "platform/file_manager_reveal.h"
#include "platform/platform_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The one shared slot for the replacement; it starts empty, which makes reveal use the desktop.
UserFileSave::Revealer &revealer()
{
    static UserFileSave::Revealer installed;
    return installed;
}

} // namespace

QString UserFileSave::defaultFolder()
{
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // Qt may name a standard folder that does not exist on disk, so it is checked before use.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

// For the extension "csv", "a/b: c" becomes "a_b_ c.csv", "Bill.CSV" stays as it is because the
// comparison ignores case, and ".." becomes "pimo.csv". An empty extension adds nothing.
QString UserFileSave::fileNameFor(const QString &title, const QString &extension)
{
    QString name = title.trimmed();
    for (QChar &character : name) {
        if (character.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(character))
            character = QLatin1Char('_');
    }
    // A name of dots alone would name this folder or the one above.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        name = QStringLiteral("pimo");
    const QString suffix = QLatin1Char('.') + extension;
    if (!extension.isEmpty() && !name.endsWith(suffix, Qt::CaseInsensitive))
        name += suffix;
    return name;
}

// The parameters are taken by value because the coroutine goes on using them after it was
// suspended, when a caller's temporaries may be gone.
QCoro::Task<std::optional<QString>> UserFileSave::askLocation(FileDialogOptions options, QString extension)
{
    FileSelector *selector = PlatformRegistry::instance().find<FileSelector>();
    if (!selector) {
        logInfo(QStringLiteral("no save dialog to ask where the file goes"), QStringLiteral("save"));
        co_return std::nullopt;
    }
    if (options.initialDirectory.isEmpty())
        options.initialDirectory = defaultFolder();
    AppLock &lock = DataCenter::instance().lock();
    lock.securePause();
    std::optional<QString> chosen;
    // A failing dialog is caught here so that the lock paused above is released on this path as
    // well; chosen then stays empty and counts as a cancel.
    try {
        chosen = co_await selector->saveFileLocation(std::move(options));
    } catch (const std::exception &error) {
        logError(QStringLiteral("save dialog"), error);
    }
    lock.secureUnpause();
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    QString path = *chosen;
    // Only a path without a suffix is completed: "bill" becomes "bill.csv", while "bill.txt" stays
    // as the user chose it.
    if (!extension.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + extension;
    co_return path;
}

void UserFileSave::setRevealer(Revealer revealer)
{
    ::revealer() = std::move(revealer);
}

bool UserFileSave::reveal(const QString &path)
{
    const Revealer &installed = revealer();
    return installed ? installed(path) : revealInFileManager(path);
}

void UserFileSave::showSaved(const QString &path, const QString &lead)
{
    const QString shown = QDir::toNativeSeparators(path);
    // The button's action holds its own copy of the path, since it can run long after this call
    // returned. The toast shows native separators, but reveal gets the path as it was passed in.
    showSuccessToast(translate(lead) + shown,
                     ToastAction {translate(QStringLiteral("打开所在文件夹")), [path] {
                                      if (!reveal(path))
                                          showToast(translate(QStringLiteral("无法打开文件所在的文件夹")));
                                  }});
}
