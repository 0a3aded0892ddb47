#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Output formats of the image compression.
enum class CompressFormat { jpeg, png, webp };

// The file operations every part of the application shares: fresh temporary
// paths, extensions, deletion and folder sizes, the local picture store in
// the documents folder, downloads, image compression, the transparent-image
// outline and square crop, and the packing and encryption of backup files.
//
// Paths handed out here live in the private temporary folder or the picture
// store; files written here are readable by the user only.
class FileUtil
{
public:
    // The local picture store, directly inside the documents folder.
    static constexpr const char *kImageFolder = ".images";
    static constexpr const char *kLocalImagePrefix = "file:";

    // --- paths and files ---------------------------------------------------

    // "<temporary folder>/<10 random URL-safe characters>.<extension>"; the
    // file is not created.
    static QString generateCacheFilePath(const QString &extension);
    // 10 characters from the 64-character URL-safe alphabet, from a secure
    // random source.
    static QString randomFileId();
    static QString getFullExtension(const QString &path);
    static QString getLastExtension(const QString &path);
    // A private copy in the temporary folder, or none when the file is
    // missing or the copy fails.
    static std::optional<QString> copyFileToTempDirectory(const QString &path);
    // Deletes a file when one exists; failures are not reported.
    static void deleteFile(const QString &path);
    // The canonical path of `path` when it is a regular file, not a link,
    // lying inside the private temporary folder, where the application keeps
    // its own copies (of the pictures the user picks, among others); none
    // for anything else, so that no other file is taken for one of them.
    static std::optional<QString> ownTemporaryFile(const QString &path);
    // Empties a folder (and removes it with `deleteItself`) or removes a
    // file. Links inside are removed, never followed.
    static void delDir(const QString &path, bool deleteItself);
    // The bytes of the files under `path`; links inside are not followed.
    static double getTotalSizeOfFilesInDir(const QString &path);
    static QString renderSize(double bytes);

    // --- local picture store ----------------------------------------------

    // The existing file that a "file:" reference names inside the picture
    // store; none for every other text, for a missing file and for a
    // reference that leads out of the store.
    static std::optional<QString> localImageFile(const QString &reference);
    // The file a reference or path stands for, existing or not: a "file:"
    // reference only when it stays inside the picture store.
    static std::optional<QString> fileForLocalImagePath(const QString &reference);
    // Copies a picture into the store under a fresh random name and returns
    // its "file:" reference, or "" when there is no file at `path`. Throws
    // AppException when the copy fails.
    static QString moveFileToDocumentDir(const QString &path);
    static void deleteLocalImageIfNeed(const QString &reference);
    // Writes the bytes under a fresh name in the temporary folder. Throws
    // AppException when the write fails.
    static QString saveImageWithBytes(const QByteArray &bytes, const QString &extension);
    // A web picture (http or https with a host, at most 20 MiB, decodable)
    // saved in the temporary folder under a name its bytes give (jpg, png,
    // webp) and remembered as our own file; none otherwise.
    static QCoro::Task<std::optional<QString>> downloadImage(const QString &url);
    // "jpeg", "png" or "webp" by the first bytes.
    static QString sniffUploadImageTypeFromBytes(const QByteArray &bytes);

    // --- image compression -------------------------------------------------

    // JPEG bytes at quality 90 fitted within `target`, or none.
    static std::optional<QByteArray> compressImage(const QString &file, const QSizeF &target);
    static std::optional<QByteArray> compressImageWithFile(const QString &file, const QSizeF &target,
                                                           std::optional<CompressFormat> format = std::nullopt,
                                                           std::optional<qint64> maxLength = std::nullopt);
    // Steps the size down by 10 % of `target` per pass until the result is
    // shorter than `maxLength`; the last pass's bytes when it never is.
    static QByteArray compressImageToLength(const QByteArray &bytes, const QSizeF &target, qint64 maxLength,
                                            std::optional<CompressFormat> format = std::nullopt);
    // Re-encodes as JPEG at quality 85; the input when that gives nothing.
    static QByteArray compressMemoryImage(const QByteArray &bytes);
    // A 128 × 128 PNG icon in the temporary folder (near-white made
    // transparent for formats without alpha), or none after a logged failure.
    // Throws AppException "文件不存在" when the file cannot be read.
    static std::optional<QString> compressIcon(const QString &path);

    // --- transparent-image outline and square crop -------------------------

    // Both do their pixel work on a worker thread and complete with a new
    // PNG in the temporary folder, or with `path` on any trouble.
    static QCoro::Task<QString> addTransparentOutline(const QString &path, bool needOutline, bool needShadow);
    static QCoro::Task<QString> autoCropTransparentAndSquare(const QString &path, bool needOutline, bool needShadow);

    // --- backup files ------------------------------------------------------

    // Each completes with the path it produced or throws AppException with
    // the failure's source text; failures leave no partial output. They read
    // and write piece by piece, so a file of any size passes through a few
    // hundred KiB of memory, and they may run on a worker thread.
    static QString zipFile(const QString &path);
    static QString encryptFile(const QString &path);
    static QString decryptFile(const QString &path);
    static QString unzipFile(const QString &path);

    // Told the bytes done of a total after each piece of a long file
    // operation; throwing from it (a cancel) stops the operation, which
    // then removes its output and passes the exception on unchanged.
    using FileProgress = std::function<void(qint64 done, qint64 total)>;
    // Zips and encrypts in one pass: the backup file
    // "<10 random characters>.zip.velnor" in the temporary folder, whose
    // archive entry is named after `path`; the readable archive never lies
    // on the disk. Deletes `path` once done. The texts of zipFile and
    // encryptFile.
    static QString packBackupFile(const QString &path, const FileProgress &progress = {});
    // Looks at the start of a backup's content before unpacking it:
    // `head` holds its first bytes (up to 100), `size` its declared length;
    // it throws to refuse.
    using ContentCheck = std::function<void(const QByteArray &head, quint64 size)>;
    // Takes the layers a backup file's name shows off in one pass, into a
    // new "<10 random characters>.tmp" in the temporary folder; the file at
    // `path` stays. Before anything is written it reads the encryption
    // header and the archive's directory, refuses a declared size past the
    // extraction limit, and hands the content's first bytes to `check`; no
    // more than the declared size is ever written. The decrypted file is
    // returned only after the file's HMAC was found right. The texts of
    // decryptFile and unzipFile, "文件过大，解压后会超出可用空间或上限", or
    // whatever `check` or `progress` threw.
    static QString unpackBackupFile(const QString &path, bool zipped, const ContentCheck &check,
                                    const FileProgress &progress = {});

private:
    // Writes `bytes` to `path` atomically with owner-only permissions.
    static void writePrivateFile(const QString &path, const QByteArray &bytes);
    static QString imageStorePath();
    friend class FileUtilTestAccess;
};
