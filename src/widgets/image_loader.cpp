#include "widgets/image_loader.h"

#include "common/app_folders.h"
#include "common/base64_image.h"
#include "common/digests.h"
#include "common/file_logger.h"
#include "common/private_files.h"
#include "widgets/asset_picture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QTimer>

namespace {

// Decoded pictures are counted in kilobytes; 64 MB keeps every avatar and
// icon of a long table without holding on to large photos for long.
constexpr int kCacheKilobytes = 64 * 1024;
// Web pictures on disk: enough for every icon and avatar of a busy account.
constexpr qint64 kDiskCacheBytes = 100LL * 1024 * 1024;
constexpr const char *kDiskCacheFolder = "network_images";
constexpr int kDiskCacheDays = 30;

int costOf(const QImage &image)
{
    return std::max(1, int(image.sizeInBytes() / 1024));
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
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
    qAddPostRoutine([] { ImageLoader::instance().releaseNetwork(); });
}

void ImageLoader::releaseNetwork()
{
    closing_ = true;
    if (!network_)
        return;
    for (QNetworkReply *reply : network_->findChildren<QNetworkReply *>()) {
        reply->disconnect(this);
        reply->abort();
    }
    delete network_;
    network_ = nullptr;
    diskCache_ = nullptr;
    inFlight_.clear();
}

QString ImageLoader::keyOf(const ImageSource &source)
{
    return QString::number(int(source.kind)) + QLatin1Char(':') + source.location;
}

ImageLoadState ImageLoader::state(const ImageSource &source) const
{
    const QString key = keyOf(source);
    if (failed_.contains(key))
        return ImageLoadState::failed;
    if (source.kind == ImageSource::Kind::asset)
        return AssetPicture::exists(source.location) ? ImageLoadState::loaded : ImageLoadState::failed;
    return images_.contains(key) ? ImageLoadState::loaded : ImageLoadState::loading;
}

QImage ImageLoader::decodeLocal(const ImageSource &source) const
{
    switch (source.kind) {
    case ImageSource::Kind::asset:
        return AssetPicture::image(source.location);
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
        if (!isWebAddress(QUrl(source.location)))
            return keep(key, QImage());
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

QImage ImageLoader::base64Image(const QString &base64)
{
    const QString key = QStringLiteral("data:") + generateMD5(base64);
    if (const std::optional<QImage> done = known(key))
        return *done;
    try {
        return keep(key, Base64Image(base64).load());
    } catch (const std::exception &error) {
        logError(QStringLiteral("inline picture unreadable"), error);
        return keep(key, QImage());
    }
}

void ImageLoader::paintImage(QPainter &painter, const QRectF &box, const QImage &picture, ImageFit fit)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(fittedRect(box, QSizeF(picture.size()) / picture.devicePixelRatio(), fit), picture);
    painter.restore();
}

bool ImageLoader::paint(QPainter &painter, const QRectF &box, const ImageSource &source, ImageFit fit)
{
    // Vectors render at the painted size, so they stay crisp at every scale.
    if (source.kind == ImageSource::Kind::asset)
        return AssetPicture::paint(painter, box, source.location, fit);
    const QImage picture = image(source);
    if (picture.isNull())
        return false;
    paintImage(painter, box, picture, fit);
    return true;
}

void ImageLoader::clear()
{
    images_.clear();
    failed_.clear();
}

QNetworkAccessManager &ImageLoader::network()
{
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    // The temporary folder is asked every time: a restore or a test may have
    // moved it, and the cache must never land in a shared folder.
    QString folder;
    try {
        folder = QDir(appTemporaryPath()).filePath(QLatin1String(kDiskCacheFolder));
    } catch (const std::exception &error) {
        logError(QStringLiteral("web pictures load without a disk cache"), error);
    }
    if (folder.isEmpty() || !makePrivatePath(folder)) {
        if (diskCache_) {
            // Handing over a new cache (or none) deletes the old one.
            network_->setCache(nullptr);
            diskCache_ = nullptr;
        }
    } else if (!diskCache_ || QDir::cleanPath(diskCache_->cacheDirectory()) != QDir::cleanPath(folder)) {
        diskCache_ = new QNetworkDiskCache(network_);
        diskCache_->setCacheDirectory(folder);
        diskCache_->setMaximumCacheSize(kDiskCacheBytes);
        network_->setCache(diskCache_);
    }
    return *network_;
}

void ImageLoader::keepOnDisk(const QUrl &url, bool isPicture)
{
    // A body that is no picture must not answer every later try from disk.
    if (!isPicture) {
        diskCache_->remove(url);
        return;
    }
    // Pictures keep their address for life (a changed picture is uploaded
    // under a new name), yet servers often say nothing about how long they
    // stay fresh; without a word from the server they are kept for a month.
    QNetworkCacheMetaData meta = diskCache_->metaData(url);
    if (meta.isValid() && meta.saveToDisk() && !meta.expirationDate().isValid()) {
        meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(kDiskCacheDays));
        diskCache_->updateMetaData(meta);
    }
}

void ImageLoader::fetch(const ImageSource &source, int attempt)
{
    if (closing_)
        return;
    const QString key = keyOf(source);
    QNetworkRequest request {QUrl(source.location)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A picture on disk is shown without asking the server again.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = network().get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, source, key, attempt] {
        reply->deleteLater();
        QImage decoded;
        if (reply->error() == QNetworkReply::NoError)
            decoded = QImage::fromData(reply->readAll());
        if (diskCache_)
            keepOnDisk(reply->url(), !decoded.isNull());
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
