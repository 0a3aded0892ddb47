/*
 * Shares by opening folders and filling the clipboard, then sums up both in one status. Files are
 * reduced to a list of distinct folders for the opener, and texts are joined into one clipboard
 * text. The two halves run independently, so the flags in the result can tell more than the status
 * does.
 */
#include "platform/share_sheet.h"

#include "common/file_logger.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

// An empty opener is replaced by the desktop's, so share() can call opener_ without testing it.
DesktopShareSheet::DesktopShareSheet(DesktopUrlOpener opener)
    : opener_(opener ? std::move(opener) : DesktopUrlOpener(openWithDesktop))
{
}

QCoro::Task<ShareResult> DesktopShareSheet::share(ShareRequest request)
{
    ShareResult result;

    QStringList folders;
    for (const QString &path : request.files) {
        const QFileInfo file(path);
        if (path.isEmpty() || !file.isFile())
            continue;
        const QString folder = file.absolutePath();
        // Two files in one folder open it once.
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString &folder : folders) {
        // One opened folder is enough to set the flag, even when others fail.
        if (opener_(QUrl::fromLocalFile(folder)))
            result.shownInFolder = true;
        else
            logInfo(QStringLiteral("The file manager did not open a shared file's folder"), QStringLiteral("share"));
    }

    QStringList lines;
    for (const QString &text : request.texts) {
        if (!text.isEmpty())
            lines.append(text);
    }
    // A subject alone (the title of shared files) is no text to share.
    if (!lines.isEmpty() && !request.subject.isEmpty())
        lines.prepend(request.subject);
    if (!lines.isEmpty()) {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(lines.join(u'\n'));
            result.copiedToClipboard = true;
        }
    }

    // Files that could not be shown were not shared, whatever text went to
    // the clipboard beside them.
    const bool filesHandedOver = folders.isEmpty() || result.shownInFolder;
    // With text copied but each folder refused, the status is unavailable while copiedToClipboard
    // stays true.
    result.status = (result.shownInFolder || result.copiedToClipboard) && filesHandedOver ? ShareStatus::success
                                                                                          : ShareStatus::unavailable;
    co_return result;
}
