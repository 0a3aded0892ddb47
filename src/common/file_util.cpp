/*
 * Covers the application's file work: names and extensions, temporary copies, clearing and
 * measuring folders, stored pictures, downloads and backup files. Stored pictures travel as
 * prefixed references, which moveFileToDocumentDir() creates and fileForLocalImagePath() checks
 * and resolves, for reading and deleting alike. Backup steps stream pieces through ZIP and AES
 * objects into a PrivateOutput, which deletes its file unless it was completed. Inside these steps
 * failures are thrown as FormatError or StateError; the backup operations log them and throw an
 * AppException with a text for the user.
 */
#include "common/file_util.h"

#include "common/aes_crypt_file.h"
#include "common/app_settings.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/private_files.h"
#include "common/zip_archive.h"
#include "common/http_fetch.h"
#include "common/app_folders.h"
#include "common/random_id.h"
#include "common/own_image_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace {

constexpr int kFileIdLength = 10;
constexpr int kDownloadTimeoutMs = 30000;
// The largest picture a download keeps.
constexpr qint64 kMaxDownloadedImageBytes = 20 * 1024 * 1024;

QString baseName(const QString &path)
{
    // Without a slash lastIndexOf() gives -1, so the whole text is the name; a path ending in a
    // slash gives an empty one.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isInside(const QString &path, const QString &folder)
{
    // The added slash keeps "/a/store2" from counting as inside "/a/store", and the folder is not
    // inside itself. This compares text only, so callers must pass canonical or cleaned paths.
    return path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString FileUtil::randomFileId()
{
    return randomId(kFileIdLength);
}

QString FileUtil::generateCacheFilePath(const QString &extension)
{
    // Only a path is made here, no file. The extension comes without its dot.
    return appTemporaryPath() + QLatin1Char('/') + randomFileId() + QLatin1Char('.') + extension;
}

QString FileUtil::getFullExtension(const QString &path)
{
    // Everything after the first dot of the name counts, in its own case: "/x/book.tar.gz" gives
    // "tar.gz", and "book" gives an empty string.
    const QStringList parts = baseName(path).split(QLatin1Char('.'));
    if (parts.size() < 2)
        return QString();
    return parts.mid(1).join(QLatin1Char('.'));
}

QString FileUtil::getLastExtension(const QString &path)
{
    const QString name = baseName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "Photo.JPG" gives "jpg" and "book.tar.gz" gives "gz"; a name without a dot, or ending in
    // one, has no extension.
    if (dot < 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1).toLower();
}

void FileUtil::writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!writePrivateFileAtomically(path, bytes, &error))
        throw FormatError(QStringLiteral("cannot write %1: %2").arg(path, error));
}

std::optional<QString> FileUtil::copyFileToTempDirectory(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QString copy = generateCacheFilePath(getFullExtension(path));
    // QFile::copy() never overwrites, so a name already taken ends in nullopt rather than in a
    // replaced file.
    if (!QFile::copy(path, copy))
        return std::nullopt;
    // QFile::copy() also carries over the source's permissions, which may let others read the
    // copy.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
}

void FileUtil::deleteFile(const QString &path)
{
    // Folders and missing paths are passed over silently, and a failed removal is not reported.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QFile::remove(path);
}

std::optional<QString> FileUtil::ownTemporaryFile(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    // Both sides are made canonical because the temporary folder may itself lie behind a link; a
    // plain text comparison would then refuse files that are inside it. canonicalPath() is empty
    // for a folder that does not exist, hence the check below.
    const QString folder = QDir(appTemporaryPath()).canonicalPath();
    const QString canonical = info.canonicalFilePath();
    if (folder.isEmpty() || canonical.isEmpty() || !isInside(canonical, folder))
        return std::nullopt;
    return canonical;
}

void FileUtil::delDir(const QString &path, bool deleteItself)
{
    const QFileInfo info(path);
    // A link is removed as a link: following it could reach files that the
    // application never created.
    if (info.isSymLink()) {
        if (deleteItself && !QFile::remove(path))
            logError(QStringLiteral("file_util delDir"), QStringLiteral("cannot remove %1").arg(path));
        return;
    }
    if (info.isDir()) {
        // Hidden and system entries must be listed too, or the folder would not be empty when
        // rmdir() runs.
        const QFileInfoList entries
            = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            // Only real folders are entered. A link to a folder is removed as a file, which leaves
            // its target alone.
            const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                     : QFile::remove(entry.filePath());
            // The first failure ends the clearing: later entries and the folder itself stay.
            if (!removed) {
                logError(QStringLiteral("file_util delDir"), QStringLiteral("cannot remove %1").arg(entry.filePath()));
                return;
            }
        }
        if (deleteItself && !QDir().rmdir(path))
            logError(QStringLiteral("file_util delDir"), QStringLiteral("cannot remove %1").arg(path));
        return;
    }
    // A plain file goes only when deleteItself is set; a path that does not exist is no error.
    if (deleteItself && info.exists() && !QFile::remove(path))
        logError(QStringLiteral("file_util delDir"), QStringLiteral("cannot remove %1").arg(path));
}

double FileUtil::getTotalSizeOfFilesInDir(const QString &path)
{
    const QFileInfo info(path);
    // A path that names a file gives that file's size, and one that names nothing gives 0.
    if (info.isFile())
        return double(info.size());
    if (!info.isDir())
        return 0;
    // One walk over the tree; links are measured as what clearing them frees:
    // nothing, since only the link goes and whatever it leads to (anywhere on
    // the disk) stays. The walk never follows them either.
    double total = 0;
    QDirIterator walk(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo entry = walk.fileInfo();
        if (!entry.isSymLink())
            total += double(entry.size());
    }
    return total;
}

QString FileUtil::renderSize(double bytes)
{
    // 1536 bytes give "1.50K". The comparison below is strict, so exactly 1024 stays "1024.00B",
    // and the bound on unit keeps the index inside this table.
    static const char *const units[] = {"B", "K", "M", "G", "T"};
    int unit = 0;
    // Past "T" the value simply grows; no shelf holds that much.
    while (bytes > 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    return QString::number(bytes, 'f', 2) + QLatin1String(units[unit]);
}

QString FileUtil::imageStorePath()
{
    return QDir(appDocumentsPath()).filePath(QLatin1String(kImageFolder));
}

std::optional<QString> FileUtil::fileForLocalImagePath(const QString &reference)
{
    // Text without the prefix is an ordinary path and comes back unchecked; callers that accept
    // only stored pictures use localImageFile().
    if (!reference.startsWith(QLatin1String(kLocalImagePrefix)))
        return reference;
    // References come from records, backups and shared books: they may only
    // name pictures inside the store.
    const QString documents = QDir(appDocumentsPath()).canonicalPath();
    // Built on the canonical documents path, so that it can be compared with the canonical file
    // paths below.
    const QString store = QDir::cleanPath(documents + QLatin1Char('/') + QLatin1String(kImageFolder));
    const QString relative = reference.mid(int(qstrlen(kLocalImagePrefix)));
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return std::nullopt;
    // The part after the prefix already names the image folder, so it is joined to the documents
    // folder. cleanPath() resolves ".." in the text: a reference that climbs out of the image
    // folder to "x.db" becomes a path outside the store and is refused.
    const QString joined = QDir::cleanPath(documents + QLatin1Char('/') + relative);
    if (!isInside(joined, store))
        return std::nullopt;
    // The store itself must be a real folder where it is: were it a link,
    // its canonical path would be wherever the link points, and every check
    // below would pass for files the application never put there.
    const QFileInfo storeInfo(store);
    if (storeInfo.isSymLink() || (storeInfo.exists() && QDir(store).canonicalPath() != store))
        return std::nullopt;
    const QFileInfo info(joined);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    // Such a link has an empty canonical path and is refused.
    if (info.exists() || info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || !isInside(canonical, store))
            return std::nullopt;
        return canonical;
    }
    // A picture that is missing still gets its path; localImageFile() is the one that demands an
    // existing file.
    return joined;
}

std::optional<QString> FileUtil::localImageFile(const QString &reference)
{
    // Stricter than fileForLocalImagePath(): without the prefix there is no result, so
    // deleteLocalImageIfNeed() cannot remove an ordinary file that a record happens to name.
    if (!reference.startsWith(QLatin1String(kLocalImagePrefix)))
        return std::nullopt;
    const std::optional<QString> file = fileForLocalImagePath(reference);
    if (!file || !QFileInfo(*file).isFile())
        return std::nullopt;
    return file;
}

QString FileUtil::moveFileToDocumentDir(const QString &path)
{
    // The picture is copied and the source stays where it was. A path that is not a file gives an
    // empty reference instead of an exception.
    if (!QFileInfo(path).isFile())
        return QString();
    const QString store = imageStorePath();
    if (!makePrivatePath(store))
        throw AppException(QStringLiteral("创建文件夹失败"));
    // Nothing is written through a store that is a link elsewhere: it could
    // not be read or cleaned up again.
    if (QFileInfo(store).isSymLink())
        throw AppException(QStringLiteral("保存图片失败"));
    // A fresh random name: two pictures called alike must not replace each
    // other, and the picked file's name says nothing about its content.
    const QString extension = getLastExtension(path);
    QString name;
    do {
        name = randomFileId() + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    } while (QFileInfo::exists(store + QLatin1Char('/') + name));
    const QString target = store + QLatin1Char('/') + name;
    if (!QFile::copy(path, target))
        throw AppException(QStringLiteral("保存图片失败"));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The reference is relative to the documents folder, so it stays valid if that folder moves.
    return QLatin1String(kLocalImagePrefix) + QLatin1String(kImageFolder) + QLatin1Char('/') + name;
}

void FileUtil::deleteLocalImageIfNeed(const QString &reference)
{
    // A foreign reference or a picture already gone is no error; only a failed removal throws.
    const std::optional<QString> file = localImageFile(reference);
    if (file && !QFile::remove(*file))
        throw AppException(QStringLiteral("删除文件失败"));
}

QString FileUtil::saveImageWithBytes(const QByteArray &bytes, const QString &extension)
{
    const QString path = generateCacheFilePath(extension);
    try {
        // The technical error goes to the log, and the caller gets an AppException whose text can
        // be shown to the user.
        writePrivateFile(path, bytes);
    } catch (const FormatError &error) {
        logError(QStringLiteral("saveImageWithBytes"), error);
        throw AppException(QStringLiteral("保存图片失败"));
    }
    return path;
}

QCoro::Task<std::optional<QString>> FileUtil::downloadImage(const QString &address)
{
    const QUrl url(address); // the caller's text may be gone after the first suspension
    // A picture named by a shared book's peer: only a web address, bounded,
    // a picture that decodes, and named by what its bytes are.
    if ((url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || url.host().isEmpty()) {
        logError(QStringLiteral("downloadImage"), QStringLiteral("not a web address"));
        co_return std::nullopt;
    }
    QNetworkRequest request {url};
    request.setTransferTimeout(kDownloadTimeoutMs);
    const QString partial = generateCacheFilePath(QStringLiteral("part"));
    const HttpAnswer answer = co_await downloadToFile(request, partial, {}, kMaxDownloadedImageBytes);
    // Only status 200 counts, even if the transfer itself reported no error. The partial file is
    // removed by hand on this path and on the one below.
    if (!answer.errorString.isEmpty() || answer.status != 200) {
        QFile::remove(partial);
        logError(QStringLiteral("downloadImage"),
                 QStringLiteral("status %1: %2").arg(answer.status).arg(answer.errorString));
        co_return std::nullopt;
    }
    // The inner scope closes the file before it is removed, which Windows requires. If it cannot
    // be read, bytes stays empty and the picture check below refuses it.
    QByteArray bytes;
    {
        QFile file(partial);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    QFile::remove(partial);
    const QString kind = sniffUploadImageTypeFromBytes(bytes);
    // The sniffer answers "webp" for whatever it does not recognise, so that answer needs its own
    // proof: "RIFF" at byte 0 and "WEBP" at byte 8, hence at least 12 bytes. Decoding then rejects
    // data that has a right signature but broken content.
    const bool isWebp = bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    if ((kind == QLatin1String("webp") && !isWebp) || QImage::fromData(bytes).isNull()) {
        logError(QStringLiteral("downloadImage"), QStringLiteral("not a picture"));
        co_return std::nullopt;
    }
    try {
        const QString saved = saveImageWithBytes(bytes, kind == QLatin1String("jpeg") ? QStringLiteral("jpg") : kind);
        OwnImageFiles::remember(saved);
        co_return saved;
    } catch (const AppException &error) {
        logError(QStringLiteral("downloadImage"), error);
        co_return std::nullopt;
    }
}

QString FileUtil::sniffUploadImageTypeFromBytes(const QByteArray &bytes)
{
    if (bytes.size() >= 2 && bytes.startsWith("\xFF\xD8"))
        return QStringLiteral("jpeg");
    if (bytes.size() >= 8 && bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    // The fallback for all other input, even an empty array; a caller that needs certainty must
    // check further, as downloadImage() does.
    return QStringLiteral("webp");
}

// --- backup files ----------------------------------------------------------

namespace {

constexpr qint64 kPieceSize = AesCryptFile::kPieceSize;
// What a backup's content check is shown of its start: SQLite's header.
constexpr qint64 kHeadLength = 100;

// An owner-only output file that is removed again unless it was completed:
// every way out of a failed step leaves nothing of it.
class PrivateOutput
{
public:
    explicit PrivateOutput(const QString &path)
        : file_(path)
    {
        // An existing file is removed first because NewOnly refuses to open one. Creating it anew
        // also means the owner-only permissions apply from the start, not those of an older file.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw FormatError(QStringLiteral("cannot replace %1").arg(path));
        if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw FormatError(QStringLiteral("cannot write %1: %2").arg(path, file_.errorString()));
    }
    ~PrivateOutput()
    {
        // Closed before removal, since an open file cannot be removed on every platform. This also
        // runs when an exception unwinds the caller.
        if (!done_) {
            file_.close();
            QFile::remove(file_.fileName());
        }
    }
    PrivateOutput(const PrivateOutput &) = delete;
    PrivateOutput &operator=(const PrivateOutput &) = delete;

    void write(const char *data, qint64 size)
    {
        if (file_.write(data, size) != size)
            throw FormatError(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
    }
    AesCryptFile::Sink sink()
    {
        // The sink holds a pointer to this object, so the output must outlive the writer that uses
        // it. Callers therefore declare the output first, and copying is disabled.
        return [this](const char *data, qint64 size) { write(data, size); };
    }
    void complete()
    {
        if (!file_.flush())
            throw FormatError(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
        file_.close();
        // Closing can fail too, so the error state is read once more afterwards. done_ is set
        // last: a throw from any step here still has the destructor remove the file.
        if (file_.error() != QFileDevice::NoError)
            throw FormatError(QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString()));
        done_ = true;
    }

private:
    QFile file_;
    bool done_ = false;
};

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw FormatError(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
}

// Hands a file to `write` piece by piece, telling `progress` after each.
void readInPieces(QFile &file, const std::function<void(const char *, qint64)> &write,
                  const FileUtil::FileProgress &progress)
{
    const qint64 total = file.size();
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    for (qint64 done = 0;;) {
        // A negative count is an error and 0 is the end. An empty file thus never reaches write or
        // progress.
        const qint64 read = file.read(piece.data(), kPieceSize);
        if (read < 0)
            throw FormatError(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        if (read == 0)
            break;
        write(piece.constData(), read);
        done += read;
        if (progress)
            progress(done, total);
    }
}

QString backupPassword()
{
    const QString password = AppSettings::instance().backupFilePassword();
    // Refused here, before the callers create any output. They call this inside a try block, so
    // the StateError is logged and becomes a text for the user.
    if (password.isEmpty())
        throw StateError(QStringLiteral("the backup-file password is not configured"));
    return password;
}

QString entryNameFor(const QString &path)
{
    QString name = baseName(path);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

const QString kTooLarge = QStringLiteral("文件过大，解压后会超出可用空间或上限");

} // namespace

QString FileUtil::zipFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw AppException(QStringLiteral("文件不存在"));
    try {
        QFile source(path);
        // Opened before the output exists, so an unreadable source leaves no target behind.
        openForReading(source);
        const QString target = generateCacheFilePath(QStringLiteral("zip"));
        PrivateOutput output(target);
        ZipArchive::Writer archive(entryNameFor(path), output.sink());
        readInPieces(source, [&](const char *data, qint64 size) { archive.write(data, size); }, {});
        archive.finish();
        output.complete();
        // The source goes only once the archive is complete on disk. After a failure before this
        // point it is still there and the partial target is gone.
        QFile::remove(path);
        return target;
    } catch (const std::exception &error) {
        logError(QStringLiteral("zipFile"), error);
        throw AppException(QStringLiteral("压缩文件失败"));
    }
}

QString FileUtil::encryptFile(const QString &path)
{
    // The result lies beside the source, so "a.zip" becomes "a.zip.velnor", and a file already
    // there is replaced. The source is removed at the end.
    const QString target = path + QStringLiteral(".velnor");
    try {
        const QString password = backupPassword();
        QFile source(path);
        openForReading(source);
        PrivateOutput output(target);
        AesCryptFile::Writer encrypted(password, output.sink());
        readInPieces(source, [&](const char *data, qint64 size) { encrypted.write(data, size); }, {});
        encrypted.finish();
        output.complete();
        QFile::remove(path);
        return target;
    } catch (const std::exception &error) {
        logError(QStringLiteral("encryptFile"), error);
        throw AppException(QStringLiteral("加密文件失败"));
    }
}

QString FileUtil::decryptFile(const QString &path)
{
    const QString target = generateCacheFilePath(QStringLiteral("tmp"));
    try {
        const QString password = backupPassword();
        QFile source(path);
        openForReading(source);
        // Created before the output, so an exception from the constructor leaves no target file.
        // Unlike encryptFile(), this method keeps its source.
        AesCryptFile::Reader reader(source, password);
        PrivateOutput output(target);
        reader.readAll(output.sink());
        output.complete();
        return target;
    } catch (const std::exception &error) {
        logError(QStringLiteral("decryptFile"), error);
        throw AppException(QStringLiteral("解密文件失败"));
    }
}

QString FileUtil::unzipFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw AppException(QStringLiteral("文件不存在"));
    try {
        const QString target = generateCacheFilePath(QStringLiteral("tmp"));
        const quint64 limit = ZipArchive::expandedSizeLimit(appTemporaryPath());
        if (!ZipArchive::extractFirstFile(path, target, limit)) {
            logError(QStringLiteral("unzipFile"), QStringLiteral("解压失败"));
            throw AppException(QStringLiteral("解压文件失败"));
        }
        QFile::remove(path);
        return target;
    } catch (const AppException &) {
        // AppException is a std::exception as well; without this handler the last one would catch
        // it and log the failure a second time. ExpandedSizeError likewise needs its place before
        // the general handler to get its own text.
        throw;
    } catch (const ExpandedSizeError &error) {
        logError(QStringLiteral("unzipFile"), error);
        throw AppException(kTooLarge);
    } catch (const std::exception &error) {
        logError(QStringLiteral("unzipFile"), error);
        throw AppException(QStringLiteral("解压文件失败"));
    }
}

QString FileUtil::packBackupFile(const QString &path, const FileProgress &progress)
{
    if (!QFileInfo(path).isFile())
        throw AppException(QStringLiteral("文件不存在"));
    // The password first: without it nothing is written at all.
    QString password;
    try {
        password = backupPassword();
    } catch (const std::exception &error) {
        logError(QStringLiteral("encryptFile"), error);
        throw AppException(QStringLiteral("加密文件失败"));
    }
    const QString target = generateCacheFilePath(QStringLiteral("zip")) + QStringLiteral(".velnor");
    // Which layer a failure belongs to, for its text.
    bool encrypting = false;
    try {
        QFile source(path);
        openForReading(source);
        PrivateOutput output(target);
        // Data runs in one pass from the source through the archive and the encryption to the
        // output, so the unencrypted archive is never a file on disk. A failed write throws past
        // the reset of the flag, which is how the handler below tells it from an archive failure.
        AesCryptFile::Writer encrypted(password, [&](const char *data, qint64 size) {
            encrypting = true;
            output.write(data, size);
            encrypting = false;
        });
        ZipArchive::Writer archive(entryNameFor(path),
                                   [&](const char *data, qint64 size) { encrypted.write(data, size); });
        readInPieces(
            source, [&](const char *data, qint64 size) { archive.write(data, size); }, progress);
        // The archive must be finished first: the bytes it writes at its end still have to pass
        // through the encryption, which is closed after it.
        archive.finish();
        encrypting = true;
        encrypted.finish();
        output.complete();
        QFile::remove(path);
        return target;
    } catch (const AppException &) {
        throw;
    } catch (const std::exception &error) {
        logError(encrypting ? QStringLiteral("encryptFile") : QStringLiteral("zipFile"), error);
        throw AppException(encrypting ? QStringLiteral("加密文件失败") : QStringLiteral("压缩文件失败"));
    }
}

QString FileUtil::unpackBackupFile(const QString &path, bool zipped, const ContentCheck &check,
                                   const FileProgress &progress)
{
    const QString decryptFailed = QStringLiteral("解密文件失败");
    const QString unzipFailed = QStringLiteral("解压文件失败");
    // The step a failure belongs to, for its log line and text.
    QString failedText = decryptFailed;
    QString failedStep = QStringLiteral("decryptFile");
    const auto inArchive = [&] {
        failedText = unzipFailed;
        failedStep = QStringLiteral("unzipFile");
    };
    const auto inDecryption = [&] {
        failedText = decryptFailed;
        failedStep = QStringLiteral("decryptFile");
    };
    try {
        const QString password = backupPassword();
        QFile source(path);
        openForReading(source);
        AesCryptFile::Reader reader(source, password);
        // Reads any range of the decrypted content, so the archive's entry can be examined before
        // anything is unpacked.
        const ZipArchive::ReadAt readAt
            = [&reader](quint64 offset, qint64 length) { return reader.readAt(offset, length); };
        const quint64 limit = ZipArchive::expandedSizeLimit(appTemporaryPath());

        std::optional<ZipArchive::EntryInfo> entry;
        // For a plain backup this is the decrypted size; for a zipped one the size its entry
        // declares replaces it below. Either way the limit is tested before an output file exists.
        quint64 size = reader.plainSize();
        QByteArray head;
        if (zipped) {
            inArchive();
            entry = ZipArchive::firstFileInfo(reader.plainSize(), readAt);
            if (!entry) {
                logError(QStringLiteral("unzipFile"), QStringLiteral("解压失败"));
                throw AppException(unzipFailed);
            }
            size = entry->uncompressedSize;
        }
        if (size > limit)
            throw ExpandedSizeError(
                QStringLiteral("the content declares %1 bytes, past the limit of %2").arg(size).arg(limit));
        head = entry ? ZipArchive::entryStart(*entry, readAt, kHeadLength) : reader.readAt(0, kHeadLength);
        // The caller can refuse the backup by throwing. Nothing has been written at this point,
        // and an AppException passes through the handlers below with its own text.
        if (check)
            check(head, size);

        inDecryption();
        const QString target = generateCacheFilePath(QStringLiteral("tmp"));
        // Declared before the unpacker, whose sink writes into it, and so destroyed after it.
        PrivateOutput output(target);
        std::optional<ZipArchive::EntryReader> unpacker;
        if (entry)
            unpacker.emplace(*entry, output.sink());
        // An archive that fails midway is only reported once the whole file
        // was read: damage to the encrypted bytes shows as such.
        std::exception_ptr archiveFailure;
        qint64 done = 0;
        const qint64 total = qint64(reader.plainSize());
        reader.readAll([&](const char *data, qint64 length) {
            if (!unpacker)
                output.write(data, length);
            else if (!archiveFailure) {
                // After a held failure no more pieces are fed to the unpacker, but reading goes on
                // to the end of the encrypted file.
                try {
                    unpacker->feed(data, length);
                } catch (const FormatError &) {
                    archiveFailure = std::current_exception();
                }
            }
            // Progress counts decrypted bytes, not unpacked ones, so it reaches its total for
            // zipped and plain backups alike.
            done += length;
            if (progress)
                progress(done, total);
        });
        if (unpacker) {
            // The step changes only after readAll() has returned, so an exception from the reader
            // is reported as a decryption failure and a held one as an archive failure.
            inArchive();
            if (archiveFailure)
                std::rethrow_exception(archiveFailure);
            // Comes before complete(), so an exception from it still discards the output. The
            // backup file itself is not removed here.
            unpacker->finish();
        }
        output.complete();
        return target;
    } catch (const AppException &) {
        throw;
    } catch (const ExpandedSizeError &error) {
        logError(failedStep, error);
        throw AppException(kTooLarge);
    } catch (const std::exception &error) {
        logError(failedStep, error);
        throw AppException(failedText);
    }
}
