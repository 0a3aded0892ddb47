// FileUtil's image operations: compression and the transparent-image
// outline and square crop. Linux has no native image compressor, so every
// operation takes the in-process codec road that the other platforms use as
// their fallback.
#include "common/file_util.h"

#include "common/toast.h"
#include "common/translation_service.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/heic_image.h"
#include "common/image_fit.h"
#include "common/image_outline.h"
#include "common/own_image_files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

constexpr int kQuality = 90;
constexpr int kMemoryQuality = 85;
constexpr int kIconSize = 128;

// Never enlarges: a picture already inside the bounds comes back as it is, without resampling.
// Bounds below 1 are raised to 1 by fitWithin, so a zero target yields a tiny picture, not a null
// one.
QImage fitImageWithin(const QImage &image, int maxWidth, int maxHeight)
{
    const QSize target = fitWithin(image.size(), maxWidth, maxHeight);
    // fitWithin has already worked out the proportions, so the scaling ignores the ratio and hits
    // exactly the rounded target size.
    if (target == image.size())
        return image;
    // Smooth scaling averages the source area of each target pixel.
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Throws FormatError when Qt cannot write the format. Both callers run it inside a try block and
// turn that into an empty result.
QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        throw FormatError(QStringLiteral("cannot encode %1").arg(QLatin1String(format)));
    return bytes;
}

// Qt's own readers, then HEIF pictures (phone cameras' default), which Qt
// cannot read.
bool loadPicture(QImage &image, const QByteArray &bytes)
{
    // Qt's readers go first, so HeicImage only sees bytes that they rejected.
    if (image.loadFromData(bytes))
        return true;
    std::optional<QImage> heif = HeicImage::decode(bytes);
    if (!heif)
        return false;
    image = std::move(*heif);
    return true;
}

// The common road of the compress functions: decode, shrink, flatten, encode as JPEG. Bytes that
// do not decode give nullopt without a log entry, while a failure in a later step is logged first.
std::optional<QByteArray> compressBytesInProcess(const QByteArray &bytes, int maxWidth, int maxHeight, int quality)
{
    QImage image;
    if (!loadPicture(image, bytes))
        return std::nullopt;
    try {
        const QImage fitted = fitImageWithin(image, maxWidth, maxHeight);
        // JPEG has no alpha: lay transparent pixels on white, not black.
        QImage flat(fitted.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The temporary painter is destroyed at the end of this statement, so drawing on `flat`
        // has finished before it is encoded.
        QPainter(&flat).drawImage(0, 0, fitted);
        return encode(flat, "JPEG", std::clamp(quality, 1, 100));
    } catch (const std::exception &error) {
        logError(QStringLiteral("compressBytesInProcess"), error);
        return std::nullopt;
    }
}

// Throws where compressImage would log and answer nullopt, so callers have to expect an exception
// for a file that does not open.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("文件不存在"));
    return file.readAll();
}

} // namespace

// Fractions of the target are cut off, so 99.9 counts as 99 pixels. A file that cannot be opened
// and one that cannot be decoded both end in the failure branch below.
std::optional<QByteArray> FileUtil::compressImage(const QString &file, const QSizeF &target)
{
    FileLogger::instance().log(QStringLiteral("使用 Quality 90 进行压缩..."));
    FileLogger::instance().log(QStringLiteral("no native image compressor on this platform; compressing in process"));
    std::optional<QByteArray> result;
    QFile source(file);
    if (source.open(QIODevice::ReadOnly))
        result = compressBytesInProcess(source.readAll(), int(target.width()), int(target.height()), kQuality);
    else
        logError(QStringLiteral("compressImage in-process fallback failed"), source.errorString());
    // Empty output counts as a failure too, so a caller that gets a value always gets at least one
    // byte.
    if (!result || result->isEmpty()) {
        FileLogger::instance().log(QStringLiteral("❌ 压缩失败"));
        return std::nullopt;
    }
    FileLogger::instance().log(QStringLiteral("✅ 压缩完成 - 最终大小: %1 KB").arg(result->size() / 1024.0, 0, 'f', 2));
    return result;
}

std::optional<QByteArray> FileUtil::compressImageWithFile(const QString &file, const QSizeF &target,
                                                          std::optional<CompressFormat> format,
                                                          std::optional<qint64> maxLength)
{
    logInfo(QStringLiteral("compressImageWithFile %1/%2, %3")
                .arg(target.width())
                .arg(target.height())
                .arg(maxLength ? QString::number(*maxLength) : QStringLiteral("null")));
    // The two roads fail differently: without a length limit a failure is nullopt, with one an
    // unreadable file throws and an undecodable picture comes back as its original bytes.
    if (!maxLength)
        return compressImage(file, target);
    return compressImageToLength(readAll(file), target, *maxLength, format.value_or(CompressFormat::jpeg));
}

// Shrinks the bounds step by step until the JPEG is smaller than `maxLength`. The limit is a goal,
// not a guarantee: once a side would fall below one pixel, the last result is returned whatever
// its size.
QByteArray FileUtil::compressImageToLength(const QByteArray &bytes, const QSizeF &target, qint64 maxLength,
                                           std::optional<CompressFormat>)
{
    if (bytes.isEmpty())
        return bytes;
    logInfo(QStringLiteral("compressImageToLength uses the in-process codec (no native compressor)"));
    const double fullWidth = target.width();
    const double fullHeight = target.height();
    int width = int(fullWidth);
    int height = int(fullHeight);
    QByteArray result;
    for (int pass = 1;; ++pass) {
        // When compression fails the input stands in for the result, so the caller still gets a
        // picture.
        result = compressBytesInProcess(bytes, width, height, kQuality).value_or(bytes);
        logInfo(QStringLiteral("第%1次压缩 %2B (目标 < %3)").arg(pass).arg(result.size()).arg(maxLength),
                QStringLiteral("compress"));
        // The comparison is strict: a result of exactly `maxLength` bytes goes through another
        // pass.
        if (result.size() < maxLength)
            return result;
        // Each pass shrinks from the starting size, not from the last pass.
        width = int(fullWidth - (pass * 0.1) * fullWidth);
        // For a target of 1000 × 500 the passes use 1000 × 500, 900 × 450, 800 × 400 and so on.
        // After the tenth pass the factor reaches zero, which ends the loop.
        height = int(fullHeight - (pass * 0.1) * fullHeight);
        if (width < 1 || height < 1)
            return result;
    }
}

// Recompresses at the picture's own pixel size and answers the input whenever decoding or encoding
// fails, so the caller never loses its picture.
QByteArray FileUtil::compressMemoryImage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return bytes;
    QImage image;
    if (!loadPicture(image, bytes))
        return bytes;
    // The decode above only supplies the dimensions. Passing them as bounds means that nothing is
    // scaled, and only the JPEG quality reduces the data.
    const std::optional<QByteArray> result
        = compressBytesInProcess(bytes, image.width(), image.height(), kMemoryQuality);
    return result && !result->isEmpty() ? *result : bytes;
}

// A file that does not open throws to the caller; every later failure is logged, shown as a toast
// and answered with nullopt.
std::optional<QString> FileUtil::compressIcon(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("文件不存在"));
    // peek leaves the read position at the start, so readAll below still returns the whole file.
    // Twelve bytes cover the PNG signature (8) and a WebP header, which has "RIFF" at 0 and "WEBP"
    // at 8.
    const QByteArray head = file.peek(12);
    try {
        const QString output = generateCacheFilePath(QStringLiteral("png"));
        const bool hasAlphaFormat = head.startsWith("\x89PNG\r\n\x1A\n")
            || (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP");
        QByteArray bytes = file.readAll();
        // Formats other than PNG and WebP are treated as having no transparency of their own, so
        // their near-white pixels are cleared. PNG and WebP keep their pixels as they are.
        if (!hasAlphaFormat)
            bytes = transparentImageBytes(bytes);
        QImage image;
        if (!image.loadFromData(bytes))
            throw AppException(QStringLiteral("图片处理失败"));
        const QImage icon = fitImageWithin(image.convertToFormat(QImage::Format_ARGB32), kIconSize, kIconSize);
        // Quality -1 leaves the PNG compression at Qt's default. The path is remembered only after
        // the write has returned without throwing.
        writePrivateFile(output, encode(icon, "PNG", -1));
        OwnImageFiles::remember(output);
        return output;
    } catch (const std::exception &error) {
        logError(QStringLiteral("compressIcon"), error);
        showToast(translate(QStringLiteral("图片处理失败")));
        return std::nullopt;
    }
}

namespace {

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's strings could dangle after the co_await. Every failure answers the original path, so
// callers can always show a picture.
QCoro::Task<QString> runOutlineWorker(QString path, bool needOutline, bool needShadow,
                                      std::optional<QByteArray> (*worker)(const QVariantMap &), QString operation)
{
    if (!QFileInfo(path).isFile())
        co_return path;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatError(QStringLiteral("cannot read %1").arg(path));
        const QVariantMap message {{QStringLiteral("bytes"), file.readAll()},
                                   {QStringLiteral("needOutline"), needOutline},
                                   {QStringLiteral("needShadow"), needShadow}};
        // The worker gets its own copy of the message and hands back bytes.
        const std::optional<QByteArray> answer = co_await QtConcurrent::run(worker, message);
        // The worker answers nullopt for bytes that do not decode; nothing is saved then.
        if (!answer)
            co_return path;
        co_return FileUtil::saveImageWithBytes(*answer, QStringLiteral("png"));
    } catch (const std::exception &error) {
        logError(operation, error);
        co_return path;
    }
}

} // namespace

// Not a coroutine itself: `path` is copied into the worker coroutine's frame before this returns,
// so the reference need only live for the call.
QCoro::Task<QString> FileUtil::addTransparentOutline(const QString &path, bool needOutline, bool needShadow)
{
    return runOutlineWorker(path, needOutline, needShadow, &ImageOutline::addTransparentOutlineBytes,
                            QStringLiteral("addTransparentOutline"));
}

QCoro::Task<QString> FileUtil::autoCropTransparentAndSquare(const QString &path, bool needOutline, bool needShadow)
{
    return runOutlineWorker(path, needOutline, needShadow, &ImageOutline::autoCropTransparentAndSquareBytes,
                            QStringLiteral("autoCropTransparentAndSquare"));
}
