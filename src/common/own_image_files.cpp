/*
 * Keeps a set of picture files, held in memory for the life of the process, and answers or deletes
 * by it. Paths are entered and looked up in canonical form, so different spellings of one file
 * match, and each lookup checks the disk again.
 */
#include "common/own_image_files.h"

#include "common/app_folders.h"
#include "common/file_logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>

namespace {

QSet<QString> &rememberedImageFiles()
{
    static QSet<QString> files;
    return files;
}

QString canonicalInsideTemporary(const QString &path)
{
    QString root;
    try {
        root = QFileInfo(appTemporaryPath()).canonicalFilePath();
    } catch (const std::exception &error) {
        logError(QStringLiteral("no temporary folder for own picture files"), error);
        return {};
    }
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    // A missing file has an empty canonical path, so it fails here. The separator after the root
    // keeps a sibling folder such as "/tmp/app2" from matching "/tmp/app".
    if (root.isEmpty() || canonical.isEmpty() || !file.isFile() || !canonical.startsWith(root + QDir::separator()))
        return {};
    return canonical;
}

} // namespace

void OwnImageFiles::remember(const QString &path)
{
    // The file must already exist, or there is no canonical path to record.
    const QString canonical = canonicalInsideTemporary(path);
    if (canonical.isEmpty()) {
        logInfo(QStringLiteral("a picture outside the temporary folder is not taken as our own"),
                QStringLiteral("image"));
        return;
    }
    rememberedImageFiles().insert(canonical);
}

bool OwnImageFiles::isOwn(const QString &path)
{
    const QString canonical = canonicalInsideTemporary(path);
    return !canonical.isEmpty() && rememberedImageFiles().contains(canonical);
}

void OwnImageFiles::removeOwn(const QString &path)
{
    const QString canonical = canonicalInsideTemporary(path);
    if (canonical.isEmpty() || !rememberedImageFiles().contains(canonical))
        return;
    // The entry goes first, so the file is forgotten even if its deletion fails.
    rememberedImageFiles().remove(canonical);
    QFile::remove(canonical);
}

QString OwnImageFiles::ownPathOfReference(const QString &reference)
{
    const QString prefix = QStringLiteral("file:");
    if (!reference.startsWith(prefix))
        return {};
    const QString path = reference.mid(prefix.size());
    return isOwn(path) ? path : QString();
}
