/*
 * Picks pictures through the file selector and saves picture bytes into the user's Pictures
 * folder. Picking passes the selector's answer on, with a cap on multiple choices. Saving takes
 * the extension from the bytes themselves, cleans the caller's prefix, and tries numbered names
 * until one can be newly created. The bytes are written as they came, without re-encoding.
 */
#include "platform/photo_library.h"

#include "platform/file_selector.h"

#include "common/private_files.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Bounds the search for a free name; after that many taken names saveImage gives up and returns
// none.
constexpr int kMaxNameAttempts = 1000;

FileDialogOptions imageDialogOptions()
{
    FileDialogOptions options;
    options.filters.append(FileTypeFilter {QStringLiteral("Images"), DesktopPhotoLibrary::imageExtensions()});
    options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return options;
}

// The file extension of the picture format the bytes hold; empty when
// they hold no picture this system can read.
QString pictureExtension(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return {};
    // The format is detected from the content, so the extension fits the data whatever the source
    // was called.
    QString format = QString::fromLatin1(reader.format()).toLower();
    if (format == QStringLiteral("jpeg"))
        format = QStringLiteral("jpg");
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]+$"));
    // The format becomes part of a file name, so anything but lower-case letters and digits is
    // refused.
    return plain.match(format).hasMatch() ? format : QString();
}

// The prefix as a plain file-name part: no separators, no leading dots.
QString safePrefix(const QString &prefix)
{
    // Without the Unicode option \w means ASCII letters, digits and underscore: "../My cat.v2"
    // becomes "Mycatv2", and a prefix wholly in another script becomes empty and takes the
    // default.
    static const QRegularExpression unsafe(QStringLiteral("[^\\w\\-]"));
    QString clean = prefix;
    clean.remove(unsafe);
    return clean.isEmpty() ? QStringLiteral("pimo_image") : clean;
}

} // namespace

// The selector must not be null, since both pick methods call it unchecked.
DesktopPhotoLibrary::DesktopPhotoLibrary(std::shared_ptr<FileSelector> selector)
    : selector_(std::move(selector))
{
}

QStringList DesktopPhotoLibrary::imageExtensions()
{
    return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("bmp")};
}

bool DesktopPhotoLibrary::isAvailable() const
{
    return !QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).isEmpty();
}

QCoro::Task<std::optional<QString>> DesktopPhotoLibrary::pickImage()
{
    std::optional<QString> picked = co_await selector_->openFile(imageDialogOptions());
    co_return picked;
}

QCoro::Task<std::optional<QStringList>> DesktopPhotoLibrary::pickImages(int maxCount)
{
    std::optional<QStringList> picked = co_await selector_->openFiles(imageDialogOptions());
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    // The dialog is not told the limit, so surplus files are dropped afterwards from the end of
    // the list. A maxCount of zero or less counts as 1: three picks with maxCount 0 give the first
    // one.
    const int limit = std::max(maxCount, 1);
    if (picked->size() > limit)
        *picked = picked->mid(0, limit);
    co_return picked;
}

std::optional<QString> DesktopPhotoLibrary::saveImage(const QByteArray &bytes, const QString &fileNamePrefix)
{
    const QString extension = pictureExtension(bytes);
    if (extension.isEmpty())
        return std::nullopt;
    const QString folderPath = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folderPath.isEmpty() || !makePrivatePath(folderPath))
        return std::nullopt;
    const QDir folder(folderPath);
    // A prefix "cat" at millisecond 1700000000000 gives "cat_1700000000000.jpg" for a JPEG, and
    // "cat_1700000000000_1.jpg" if that name is taken.
    const QString stem = safePrefix(fileNamePrefix) + u'_' + QString::number(QDateTime::currentMSecsSinceEpoch());
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const QString name = attempt == 0 ? QStringLiteral("%1.%2").arg(stem, extension)
                                          : QStringLiteral("%1_%2.%3").arg(stem).arg(attempt).arg(extension);
        QFile file(folder.filePath(name));
        // NewOnly fails on an existing name, so a picture saved in the same
        // millisecond never replaces another.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name is worth another try; any other failure, such as a folder that
            // cannot be written, would recur with each name.
            if (file.exists())
                continue;
            return std::nullopt;
        }
        // The flush brings out errors that buffering would hide, such as a full disk; the partial
        // file is then removed so that no broken picture stays behind.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.close();
            file.remove();
            return std::nullopt;
        }
        file.close();
        return file.fileName();
    }
    return std::nullopt;
}
