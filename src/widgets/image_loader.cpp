/*
 * Turns an asset, a file, a web address or a WebDAV path into a decoded picture, held in a memory
 * cache under a key. `image` decodes bytes on disk at once and starts a download where there are
 * none; `request` hands bytes on disk to a thread pool instead. Both return a null image while
 * work is under way, and imageReady tells the view to ask again. Pool jobs only read and decode,
 * then post the result back with a queued call, so the caches and key sets need no lock. A failed
 * key stays failed until `clear`.
 */
#include "widgets/image_loader.h"

#include "common/app_folders.h"
#include "common/base64_image.h"
#include "common/digests.h"
#include "common/file_logger.h"
#include "common/private_files.h"
#include "core/http/webdav_client.h"
#include "core/managers/webdav_manager.h"
#include "widgets/asset_picture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// Decoded pictures are counted in kilobytes; 64 MB keeps every avatar and
// icon of a long table without holding on to large photos for long.
constexpr int kCacheKilobytes = 64 * 1024;
constexpr const char *kCacheFolder = "cacheimage";
constexpr const char *kNotFoundFile = "404_urls.json";
constexpr int kNotFoundSaveMs = 500;
constexpr int kWritesPerTrim = 100;
constexpr const char *kWebDavCacheFolder = "webdav_images";
constexpr int kWebDavCacheDays = 30;
// Header sizes are a few bytes each; a long market list holds hundreds.
constexpr int kHeaderSizes = 4096;
// Decodes at once off the window's thread: enough to keep a grid's covers
// coming without taking the machine from the rest of the program.
constexpr int kDecodeThreads = 4;

// A missing, unreadable or oversized file comes back as empty bytes, just like an empty one. The
// size is tested before the reading, so a file over `limit` is not loaded into memory.
QByteArray readBounded(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    return file.readAll();
}

QImage decodeBounded(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return {};
    return image;
}

// The cost is in the unit of the cache's limit: a picture of 200 by 200 at 4 bytes a pixel costs
// 160000 / 1024 = 156. The floor of 1 keeps tiny pictures from counting as free.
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
    , sizes_(kHeaderSizes)
{
    decodes_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kDecodeThreads));
    // The static loader outlives the application object, but its network objects must not, so they
    // are released while the application is being taken down.
    qAddPostRoutine([] { ImageLoader::instance().releaseNetwork(); });
}

void ImageLoader::releaseNetwork()
{
    // Set first, because a retry timer may still fire later: `fetch` tests the flag and then makes
    // no new manager.
    closing_ = true;
    // Jobs that have not started are dropped; running ones are waited for, since they hold `this`.
    decodes_.clear();
    decodes_.waitForDone();
    if (!network_)
        return;
    for (QNetworkReply *reply : network_->findChildren<QNetworkReply *>()) {
        // abort() emits finished at once, so without the disconnect the handler would keep and
        // announce results during the shutdown.
        reply->disconnect(this);
        reply->abort();
    }
    delete network_;
    network_ = nullptr;
    inFlight_.clear();
}

// The kind in front keeps a file and a WebDAV path of the same text apart. Other fields, such as
// `retries`, are not in the key, so sources differing only in those share one entry.
QString ImageLoader::keyOf(const ImageSource &source)
{
    return QString::number(int(source.kind)) + QLatin1Char(':') + source.location;
}

std::optional<double> ImageLoader::progress(const ImageSource &source) const
{
    const auto found = progress_.constFind(keyOf(source));
    if (found == progress_.constEnd())
        return std::nullopt;
    return *found;
}

// Looks without starting any work. A picture that the memory cache has dropped to make room counts
// as loading until it is read again.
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
    // `image` deals with these two kinds before it comes here.
    case ImageSource::Kind::network:
    case ImageSource::Kind::webDav:
        break;
    }
    return {};
}

// There are three answers: a picture is cached, a null image is a known failure, and no value
// means nothing is held. Callers must test the optional and not the image, or a failed source
// would be tried again at every paint.
std::optional<QImage> ImageLoader::known(const QString &key) const
{
    if (const QImage *cached = images_.object(key))
        return *cached;
    if (failed_.contains(key))
        return QImage();
    return std::nullopt;
}

// The cache owns the copy, may drop it later, and refuses one that costs more than its whole
// limit. So the picture is returned from the argument and not read back.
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
        // The placeholder is kept like any picture, so an address that was not found reads as
        // loaded in `state`, not as failed.
        if (notFound().contains(source.location))
            return keep(key, notFoundPlaceholder());
        if (const std::optional<QImage> cached = fromCache(source.location))
            return keep(key, *cached);
        // Many views, or many paints of one view, share a single download per key. The key stays
        // in the set through retries and leaves it in `takeFetched`.
        if (!inFlight_.contains(key)) {
            inFlight_.insert(key);
            fetch(source, 1);
        }
        return {};
    }
    if (source.kind == ImageSource::Kind::webDav) {
        if (!isSafeWebDavPath(source.location))
            return keep(key, QImage());
        // A cached file that is over the bound or does not decode falls through to a new download,
        // whose bytes then replace it.
        if (const std::optional<LocalBytes> cached = localBytes(source)) {
            const QImage decoded = decodeBounded(readBounded(cached->path, kMaxBodyBytes));
            if (!decoded.isNull())
                return keep(key, decoded);
        }
        if (!inFlight_.contains(key)) {
            inFlight_.insert(key);
            fetchWebDav(source);
        }
        return {};
    }
    return keep(key, decodeLocal(source));
}

QImage ImageLoader::base64Image(const QString &base64)
{
    // The digest keeps a long inline text out of the key, and the prefix cannot clash with the
    // kind numbers of `keyOf`.
    const QString key = QStringLiteral("data:") + generateMD5(base64);
    if (const std::optional<QImage> done = known(key))
        return *done;
    try {
        return keep(key, Base64Image(base64).load());
    } catch (const std::exception &error) {
        logError(QStringLiteral("inline picture unreadable"), error);
        // Kept as failed, so a broken text is logged once and not at every paint.
        return keep(key, QImage());
    }
}

void ImageLoader::paintImage(QPainter &painter, const QRectF &box, const QImage &picture, ImageFit fit)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A covering picture reaches beyond its box: one of 200 by 100 in a box of 100 by 100 loses 50
    // at each side. Intersecting leaves the caller's own clip in force.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(fittedRect(box, QSizeF(picture.size()) / picture.devicePixelRatio(), fit), picture);
    painter.restore();
}

bool ImageLoader::paint(QPainter &painter, const QRectF &box, const ImageSource &source, ImageFit fit, Reading reading)
{
    // Vectors render at the painted size, so they stay crisp at every scale.
    if (source.kind == ImageSource::Kind::asset)
        return AssetPicture::paint(painter, box, source.location, fit);
    const QImage picture = reading == Reading::now ? image(source) : request(source);
    // Null covers both a picture still on its way and a failed one; `state` tells them apart.
    if (picture.isNull())
        return false;
    paintImage(painter, box, picture, fit);
    return true;
}

void ImageLoader::clear()
{
    images_.clear();
    failed_.clear();
    sizes_.clear();
    decoding_.clear();
    // Decodes already running cannot be recalled; the new number makes `takeDecoded` drop their
    // pictures. Downloads in flight and the not-found list are left as they are.
    ++generation_;
}

void ImageLoader::waitForDecodes()
{
    decodes_.waitForDone();
}

// Names the file to decode without reading it. Cached remote bytes carry a size limit; a local
// file carries none and is opened by its path. No value means there is no usable file, which is
// also the answer for assets.
std::optional<ImageLoader::LocalBytes> ImageLoader::localBytes(const ImageSource &source)
{
    switch (source.kind) {
    case ImageSource::Kind::asset:
        break;
    case ImageSource::Kind::file:
        return LocalBytes {source.location, std::nullopt};
    case ImageSource::Kind::network: {
        if (!isWebAddress(QUrl(source.location)))
            break;
        const QString name = generateMD5(source.location);
        // A name marked as corrupted counts as absent, even if its file could not be removed,
        // until `writeCache` has stored new bytes.
        if (corrupted_.contains(name))
            break;
        try {
            const QString path = QDir(cacheFolder()).filePath(name);
            if (QFileInfo(path).isFile())
                return LocalBytes {path, kMaxBodyBytes};
        } catch (const std::exception &) {
        }
        break;
    }
    case ImageSource::Kind::webDav: {
        if (!isSafeWebDavPath(source.location))
            break;
        const QString cached = webDavCacheFile(source.location);
        const QFileInfo info(cached);
        // daysTo counts calendar days: a file 30 days old is still used, one of 31 days is
        // downloaded again.
        if (info.isFile() && info.lastModified().daysTo(QDateTime::currentDateTime()) <= kWebDavCacheDays)
            return LocalBytes {cached, kMaxBodyBytes};
        break;
    }
    }
    return std::nullopt;
}

QImage ImageLoader::request(const ImageSource &source)
{
    const QString key = keyOf(source);
    if (const std::optional<QImage> done = known(key))
        return *done;
    if (decoding_.contains(key))
        return {};
    // A web address on the not-found list shows its placeholder at once, as
    // `image` shows it.
    if (source.kind == ImageSource::Kind::network && isWebAddress(QUrl(source.location))
        && notFound().contains(source.location))
        return image(source);
    const std::optional<LocalBytes> bytes = localBytes(source);
    // With no file to decode, `image` starts the download, or answers at once for an asset or a
    // refused address.
    if (!bytes)
        return image(source);
    decodeOffThread(key, source, *bytes);
    return {};
}

bool ImageLoader::isDecoding(const ImageSource &source) const
{
    return decoding_.contains(keyOf(source));
}

void ImageLoader::decodeOffThread(const QString &key, const ImageSource &source, const LocalBytes &bytes)
{
    decoding_.insert(key);
    // Copied here so that the job carries the number back and never reads the member from its own
    // thread.
    const quint64 generation = generation_;
    decodes_.start([this, key, source, bytes, generation] {
        // The same readings as `image`: a local file through its reader, the
        // cached bytes of a web or WebDAV picture within their bound.
        const QImage decoded = bytes.limit ? decodeBounded(readBounded(bytes.path, *bytes.limit)) : QImage(bytes.path);
        QMetaObject::invokeMethod(
            this,
            [this, key, source, bytes, decoded, generation] { takeDecoded(key, source, bytes, decoded, generation); },
            Qt::QueuedConnection);
    });
}

void ImageLoader::takeDecoded(const QString &key, const ImageSource &source, const LocalBytes &bytes,
                              const QImage &decoded, quint64 generation)
{
    // The key is not taken out of `decoding_` here: `clear` has emptied that set, and the same key
    // may by now belong to a newer decode.
    if (generation != generation_) {
        // Cleared meanwhile (the picture store may have been replaced): the
        // view asks again and gets a fresh reading.
        Q_EMIT imageReady(key);
        return;
    }
    decoding_.remove(key);
    // Only cached copies can be fetched again; a local file that does not decode is kept as failed
    // below.
    if (decoded.isNull() && source.kind != ImageSource::Kind::file) {
        if (source.kind == ImageSource::Kind::network) {
            // Broken bytes on disk: fetched again, and kept apart until then.
            corrupted_.insert(generateMD5(source.location));
            QFile::remove(bytes.path);
        } else {
            // A cached WebDAV photo that does not decode is fetched again.
            QFile::remove(bytes.path);
        }
        // With the bad file out of the way, `image` normally starts a download, which sends its
        // own signal. The view is told here only if an answer is already held.
        if (!image(source).isNull() || known(key))
            Q_EMIT imageReady(key);
        return;
    }
    keep(key, decoded);
    Q_EMIT imageReady(key);
}

// Reads at most the file's header, so a view can lay a picture out before it is decoded. It starts
// no download: no value means the size is not known now.
std::optional<QSize> ImageLoader::naturalSize(const ImageSource &source)
{
    const QString key = keyOf(source);
    if (failed_.contains(key))
        return std::nullopt;
    if (const QImage *cached = images_.object(key))
        return cached->size();
    if (const QSize *read = sizes_.object(key))
        return *read;
    const std::optional<LocalBytes> bytes = localBytes(source);
    if (!bytes)
        return std::nullopt;
    // The same bound as in `readBounded`, so no size is given for a file that the decode would
    // turn away.
    if (bytes->limit && QFileInfo(bytes->path).size() > *bytes->limit)
        return std::nullopt;
    QImageReader reader(bytes->path);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    // What the decode would refuse is not laid out either.
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    // Counted at 4 bytes a pixel: under a limit of 256 MB, 10000 by 10000 needs 400,000,000 bytes
    // against 268,435,456 and gets no size. A limit of 0 turns the test off.
    if (limitBytes > 0 && qint64(size.width()) * size.height() * 4 > limitBytes)
        return std::nullopt;
    if (reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    sizes_.insert(key, new QSize(size));
    return size;
}

QNetworkAccessManager &ImageLoader::network()
{
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        network_->setAutoDeleteReplies(false);
        // The limit is on silence, not on the whole transfer: a slow download goes on as long as
        // bytes keep coming within 15 seconds.
        network_->setTransferTimeout(15000);
    }
    return *network_;
}

QString ImageLoader::cacheFolder()
{
    // Asked every time: a restore or a test may have moved the folder.
    return QDir(appTemporaryPath()).filePath(QLatin1String(kCacheFolder));
}

const NotFoundList &ImageLoader::notFound()
{
    if (!notFoundLoaded_) {
        // Set before the reading, so a list that cannot be read is logged once and then stays
        // empty instead of being tried at every call.
        notFoundLoaded_ = true;
        try {
            notFound_.reset(NotFoundList::parse(
                readBounded(QDir(cacheFolder()).filePath(QLatin1String(kNotFoundFile)), NotFoundList::kMaxFileBytes)));
            // The first use of the list is also the moment when the disk cache is trimmed, ahead
            // of the count in `writeCache`.
            trimCache();
        } catch (const std::exception &error) {
            logError(QStringLiteral("the not-found list of web pictures"), error);
        }
    }
    return notFound_;
}

void ImageLoader::scheduleNotFoundSave()
{
    if (!notFoundSave_) {
        notFoundSave_ = new QTimer(this);
        notFoundSave_->setSingleShot(true);
        notFoundSave_->setInterval(kNotFoundSaveMs);
        connect(notFoundSave_, &QTimer::timeout, this, [this] {
            try {
                const QString folder = cacheFolder();
                if (!makePrivatePath(folder))
                    return;
                // QSaveFile writes aside and replaces the old list only at commit(), so an
                // interrupted save leaves the old one whole.
                QSaveFile file(QDir(folder).filePath(QLatin1String(kNotFoundFile)));
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(NotFoundList::serialize(notFound_.addresses()));
                    file.commit();
                }
            } catch (const std::exception &error) {
                logError(QStringLiteral("the not-found list of web pictures was not saved"), error);
            }
        });
    }
    // Starting a running timer again puts it off, so a burst of missing pictures ends in one
    // write, half a second after the last.
    notFoundSave_->start();
}

QImage ImageLoader::notFoundPlaceholder()
{
    static const QImage placeholder = [] {
        QImage drawn = AssetPicture::image(QStringLiteral("assets/images/picture_break.png"));
        if (!drawn.isNull())
            return drawn;
        // `keep` would record a null placeholder as a failure, so a single transparent pixel
        // stands in when the asset gives no picture.
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::transparent);
        return pixel;
    }();
    return placeholder;
}

std::optional<QImage> ImageLoader::fromCache(const QString &address)
{
    const QString name = generateMD5(address);
    if (corrupted_.contains(name))
        return std::nullopt;
    QString path;
    try {
        path = QDir(cacheFolder()).filePath(name);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    const QByteArray bytes = readBounded(path, kMaxBodyBytes);
    // A missing or oversized file ends here without a mark; only bytes that were read and did not
    // decode mark the name as corrupted.
    if (bytes.isEmpty())
        return std::nullopt;
    const QImage decoded = decodeBounded(bytes);
    if (decoded.isNull()) {
        // Broken bytes on disk: fetched again, and kept apart until then.
        corrupted_.insert(name);
        QFile::remove(path);
        return std::nullopt;
    }
    return decoded;
}

void ImageLoader::writeCache(const QString &address, const QByteArray &bytes)
{
    try {
        const QString folder = cacheFolder();
        if (!makePrivatePath(folder))
            return;
        const QString name = generateMD5(address);
        const QString target = QDir(folder).filePath(name);
        // Written under another name first, so that a reader does not find half a picture under
        // the final one.
        const QString temporary = target + QStringLiteral(".tmp");
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            QFile::remove(temporary);
            return;
        }
        file.close();
        // QFile::rename does not replace an existing file, so the old one has to go first.
        QFile::remove(target);
        if (!QFile::rename(temporary, target)) {
            QFile::remove(temporary);
            return;
        }
        // `takeFetched` passes on only bytes that have decoded, so the name may be read from disk
        // again.
        corrupted_.remove(name);
        // Trimming lists the whole folder, so it runs at every hundredth write and not at each.
        if (++writesSinceTrim_ >= kWritesPerTrim) {
            writesSinceTrim_ = 0;
            trimCache();
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("a web picture was not cached"), error);
    }
}

void ImageLoader::trimCache(qint64 limit)
{
    QDir folder(cacheFolder());
    // Sorting by time puts the newest first; reversed, the oldest go first. With a limit of 100
    // and sizes 60, 30 and 40 from the oldest on, the total of 130 drops to 70 after one removal.
    QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo &file : std::as_const(files))
        total += file.size();
    for (const QFileInfo &file : std::as_const(files)) {
        if (total <= limit)
            break;
        // The not-found list counts towards the total but is never removed here.
        if (file.fileName() == QLatin1String(kNotFoundFile))
            continue;
        total -= file.size();
        QFile::remove(file.absoluteFilePath());
    }
}

// Accepts relative paths only: `photos/a.jpg` passes, `/photos/a.jpg` and `../a.jpg` do not. Two
// dots are refused anywhere, so `a..b.jpg` fails too.
bool ImageLoader::isSafeWebDavPath(const QString &path)
{
    return !path.isEmpty() && !path.contains(QLatin1String("..")) && !path.contains(QLatin1String("://"))
        && !path.contains(QLatin1Char('\\')) && !path.startsWith(QLatin1Char('/'));
}

QString ImageLoader::webDavCacheFile(const QString &path)
{
    // A path without a dot gives the whole path here, which is no known extension, so the name
    // ends in png.
    const QString last = path.section(QLatin1Char('.'), -1).toLower();
    const QString extension = (last == QLatin1String("jpg") || last == QLatin1String("jpeg") || last == QLatin1String("png"))
        ? last
        : QStringLiteral("png");
    // A hash that stays the same from run to run: the MD5 of the path, read
    // as a decimal number.
    const QString digest = generateMD5(path).left(15);
    // Fifteen hexadecimal digits are 60 bits and fit the 64-bit number; `00000000000000f` would
    // give 15.
    const QString name = QStringLiteral("webdav_%1.%2").arg(digest.toULongLong(nullptr, 16)).arg(extension);
    return QDir(QDir(appTemporaryPath()).filePath(QLatin1String(kWebDavCacheFolder))).filePath(name);
}

// The path is taken by value, because the coroutine may go on after the caller's string is gone. A
// refused path, no configuration, an error and an empty or oversized body all give no value.
QCoro::Task<std::optional<QByteArray>> ImageLoader::downloadWebDav(QString path)
{
    if (!isSafeWebDavPath(path))
        co_return std::nullopt;
    try {
        WebDavManager &webDav = WebDavManager::instance();
        if (!webDav.config())
            co_return std::nullopt;
        // Held in the coroutine's frame, so the client lives until the awaited download is over.
        const std::unique_ptr<WebdavClient> client = webDav.client();
        const QByteArray bytes = co_await client->downloadBytes(webDav.getUrl(path), 1);
        if (bytes.isEmpty() || bytes.size() > kMaxBodyBytes)
            co_return std::nullopt;
        co_return bytes;
    } catch (const std::exception &error) {
        logError(QStringLiteral("WebDavImageProvider: ") + path, error);
    }
    co_return std::nullopt;
}

void ImageLoader::fetchWebDav(const ImageSource &source)
{
    const QString key = keyOf(source);
    QPointer<ImageLoader> self = this;
    // Everything is passed as a parameter and nothing captured: the lambda object is gone after
    // this statement, while the coroutine's frame keeps its parameters across co_await.
    [](QPointer<ImageLoader> self, ImageSource source, QString key) -> QCoro::Task<> {
        QImage decoded;
        try {
            if (const std::optional<QByteArray> fetched = co_await downloadWebDav(source.location)) {
                const QByteArray &bytes = *fetched;
                {
                    decoded = decodeBounded(bytes);
                    if (!decoded.isNull()) {
                        const QString file = webDavCacheFile(source.location);
                        if (makePrivatePath(QFileInfo(file).absolutePath())) {
                            QSaveFile out(file);
                            // Without commit() the file is discarded, so a short write leaves the
                            // earlier copy in place.
                            if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
                                out.commit();
                            QDir folder(QFileInfo(file).absolutePath());
                            qint64 total = 0;
                            const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Time);
                            for (const QFileInfo &entry : files) {
                                // The list runs from the newest to the oldest, so the files
                                // removed are those from the point where the running sum passes
                                // the bound.
                                total += entry.size();
                                if (total > kMaxCacheBytes)
                                    QFile::remove(entry.absoluteFilePath());
                            }
                        }
                    }
                }
            }
        } catch (const std::exception &error) {
            logError(QStringLiteral("WebDavImageProvider: ") + source.location, error);
        }
        // The loader may have gone during the download, so no member is touched before this test.
        if (!self)
            co_return;
        self->inFlight_.remove(key);
        // A failed download keeps the placeholder, so the path reads as loaded and is not asked
        // for again while that entry stays in memory.
        self->keep(key, decoded.isNull() ? notFoundPlaceholder() : decoded);
        Q_EMIT self->imageReady(key);
    }(self, source, key);
}

void ImageLoader::fetch(const ImageSource &source, int attempt)
{
    if (closing_)
        return;
    const QString key = keyOf(source);
    QNetworkRequest request {QUrl(source.location)};
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network().get(request);
    // A body past the bound is not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, key](qint64 received, qint64 total) {
        // The total is -1 while the server has not stated a length, so the bytes received are
        // tested as well. abort() leads to the finished handler, which sees the request as
        // canceled.
        if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
            reply->abort();
            return;
        }
        if (total > 0) {
            progress_.insert(key, std::clamp(double(received) / double(total), 0.0, 1.0));
            Q_EMIT imageProgress(key);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, source, key, attempt] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool canceled = reply->error() == QNetworkReply::OperationCanceledError;
        // Any HTTP status, even an error, is an answer and is not retried; nor is a request that
        // was canceled.
        if (!status.isValid() && !canceled) {
            // No answer at all: tried again, the k-th time after k × 100 ms.
            if (attempt <= source.retries) {
                // With `retries` at 3, attempts 1 to 3 wait 100, 200 and 300 ms, which makes four
                // requests at most.
                QTimer::singleShot(100 * attempt, this, [this, source, attempt] { fetch(source, attempt + 1); });
                return;
            }
        }
        progress_.remove(key);
        // A body aborted for its size may also carry status 200; being canceled, it goes on below
        // with no picture and is kept as failed.
        if (status.toInt() == 200 && !canceled) {
            // Decoded off the window's thread; the address stays in flight
            // until its picture is kept.
            decodes_.start([this, source, key, body = reply->readAll()] {
                // `body` was filled by readAll() when the job was made, on the reply's own thread,
                // so the pool does not touch the reply.
                const QImage decoded = decodeBounded(body);
                QMetaObject::invokeMethod(
                    this, [this, source, key, body, decoded] { takeFetched(source, key, body, decoded); },
                    Qt::QueuedConnection);
            });
            return;
        }
        QImage decoded;
        // Only this status is remembered in the saved list; another error is held in memory until
        // `clear`.
        if (status.toInt() == 404) {
            if (notFound_.add(source.location))
                scheduleNotFoundSave();
            decoded = notFoundPlaceholder();
        }
        // The empty body keeps the placeholder from being written to disk as if it were the
        // picture of that address.
        takeFetched(source, key, QByteArray(), decoded);
    });
}

void ImageLoader::takeFetched(const ImageSource &source, const QString &key, const QByteArray &body,
                              const QImage &decoded)
{
    inFlight_.remove(key);
    if (!decoded.isNull() && !body.isEmpty())
        writeCache(source.location, body);
    if (decoded.isNull())
        logInfo(QStringLiteral("Failed to load ") + source.location + QLatin1Char('.'), QStringLiteral("image"));
    keep(key, decoded);
    // Sent last, so that a view that asks again at once finds the result kept and the key no
    // longer in flight.
    Q_EMIT imageReady(key);
}
