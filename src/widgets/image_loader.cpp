#include "widgets/image_loader.h"

#include "common/digests.h"
#include "common/base64_image.h"
#include "common/file_logger.h"
#include "common/file_util.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// Decoded pictures are counted in kilobytes; 64 MB keeps every avatar and
// icon of a long table without holding on to large photos for long.
constexpr int kCacheKilobytes = 64 * 1024;

int costOf(const QImage &image)
{
    return std::max(1, int(image.sizeInBytes() / 1024));
}

} // namespace

ImageLoader &ImageLoader::instance()
{
    static ImageLoader loader;
    return loader;
}

ImageLoader::ImageLoader()
    : images_(kCacheKilobytes)
{
}

QString ImageLoader::keyOf(const ImageSource &source)
{
    return QString::number(int(source.kind)) + QLatin1Char(':') + source.location;
}

bool ImageLoader::hasFailed(const ImageSource &source) const
{
    return failed_.contains(keyOf(source));
}

QImage ImageLoader::decodeLocal(const ImageSource &source) const
{
    switch (source.kind) {
    case ImageSource::Kind::asset:
        return QImage(QStringLiteral(":/") + source.location);
    case ImageSource::Kind::file:
        return QImage(source.location);
    case ImageSource::Kind::network:
    case ImageSource::Kind::webDav:
        break;
    }
    return {};
}

std::optional<QImage> ImageLoader::known(const QString &key) const
{
    if (const QImage *cached = images_.object(key))
        return *cached;
    if (failed_.contains(key))
        return QImage();
    return std::nullopt;
}

QImage ImageLoader::keep(const QString &key, const QImage &decoded)
{
    if (decoded.isNull())
        failed_.insert(key);
    else
        images_.insert(key, new QImage(decoded), costOf(decoded));
    return decoded;
}

QImage ImageLoader::image(const ImageSource &source)
{
    const QString key = keyOf(source);
    if (const std::optional<QImage> done = known(key))
        return *done;
    if (source.kind == ImageSource::Kind::network) {
        if (!inFlight_.contains(key)) {
            inFlight_.insert(key);
            fetch(source, 1);
        }
        return {};
    }
    // WebDAV pictures come through the WebDAV client, which image views do
    // not reach; they show their placeholder.
    return keep(key, decodeLocal(source));
}

QImage ImageLoader::imageForReference(const QString &reference, const std::optional<QString> &defAsset)
{
    static const QString dataPrefix = QStringLiteral("data:image/");
    if (reference.startsWith(dataPrefix)) {
        const QString key = QStringLiteral("data:") + generateMD5(reference);
        if (const std::optional<QImage> done = known(key))
            return *done;
        try {
            return keep(key, Base64Image(reference.mid(reference.indexOf(QLatin1Char(',')) + 1)).load());
        } catch (const std::exception &error) {
            logError(QStringLiteral("inline picture unreadable"), error);
            return keep(key, QImage());
        }
    }
    const ImageSource source = getImageProvider(reference, defAsset.value_or(QString()));
    if (source.kind == ImageSource::Kind::asset && source.location.isEmpty())
        return {};
    // References come from records that other devices, themes and backups
    // wrote: a bare path is data, never a file to open; only the picture
    // store's own "file:" references are read from disk.
    if (source.kind == ImageSource::Kind::file && !reference.startsWith(QLatin1String(FileUtil::kLocalImagePrefix)))
        return defAsset ? image({ImageSource::Kind::asset, *defAsset}) : QImage();
    return image(source);
}

void ImageLoader::fetch(const ImageSource &source, int attempt)
{
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    const QString key = keyOf(source);
    QNetworkRequest request {QUrl(source.location)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, source, key, attempt] {
        reply->deleteLater();
        QImage decoded;
        if (reply->error() == QNetworkReply::NoError)
            decoded = QImage::fromData(reply->readAll());
        if (decoded.isNull() && attempt < source.retries) {
            // Retry after a pause that grows with every failed try.
            QTimer::singleShot(100 * attempt, this, [this, source, attempt] { fetch(source, attempt + 1); });
            return;
        }
        inFlight_.remove(key);
        keep(key, decoded);
        Q_EMIT imageReady(key);
    });
}
