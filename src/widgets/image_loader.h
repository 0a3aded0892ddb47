#pragma once

#include "common/image_source.h"
#include "widgets/image_fit.h"
#include "widgets/image_load_state.h"
#include "widgets/not_found_list.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

class QNetworkAccessManager;
class QTimer;
class QPainter;
class QRectF;
class QUrl;

// Pictures for the image views, decoded once and kept by source. Packaged
// pictures are drawn straight from their vectors at the painted size; files
// of the picture store and inline base64 pictures decode on first use; web
// pictures (http and https only) load in the background, one request per
// address at a time, are decoded off the window's thread, and announce
// themselves with `imageReady` when they arrive or fail. Their raw bytes are kept in "cacheimage" of the private
// temporary folder under the MD5 of the address (written as ".tmp" and
// renamed; at most 256 MiB, the oldest going first, trimmed at the first use
// and every 100 writes). Only failures without an answer are tried again,
// the k-th time after k × 100 ms; a 404 puts the address on the not-found
// list ("404_urls.json", saved 500 ms after the last addition), which shows
// the broken-picture placeholder without asking again; other statuses fail.
// Bodies above 20 MiB are refused.
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    static ImageLoader &instance();

    // The picture, or a null image while a web picture is on its way or when
    // the source cannot be loaded. Asking starts the load of a web picture.
    QImage image(const ImageSource &source);
    // The same picture without decoding it on the window's thread: the
    // picture when it is at hand (decoded before, packaged, or known to
    // fail), else a null image while the bytes it needs (a local file, the
    // disk cache of a web picture, a cached WebDAV photo) are decoded on the
    // loader's own threads, or while a web picture is fetched as `image`
    // fetches it; `imageReady` tells when it is there. For views that show
    // many pictures at once, together with `naturalSize`.
    QImage request(const ImageSource &source);
    // True while `request` decodes the source's bytes on another thread: the
    // picture is there within moments, so a view need not show its loading
    // state for it.
    bool isDecoding(const ImageSource &source) const;
    // The picture's width and height as decoded, or as its file's header
    // gives them without decoding it, so that a view can lay out before the
    // picture is there; none when the bytes are not at hand (a web picture
    // not yet fetched, a packaged picture), the header is unreadable, the
    // picture is beyond what the loader decodes, or it failed.
    std::optional<QSize> naturalSize(const ImageSource &source);
    // Where the source stands; asking starts nothing.
    ImageLoadState state(const ImageSource &source) const;
    // The share of a web picture's bytes received so far (0…1), once the
    // answer told its size; none before that and when it is not loading.
    std::optional<double> progress(const ImageSource &source) const;
    // The picture of the base64 text (what follows the "," of a
    // "data:image/png;base64," reference); null when it is no picture.
    QImage base64Image(const QString &base64);

    // How `paint` reaches a picture not yet decoded: through `image`, on the
    // window's thread, or through `request`, painting nothing until it is
    // there.
    enum class Reading { now, offThread };
    // Paints the source into `box` with `fit`, clipped to the box: packaged
    // pictures from their vectors, the rest from the decoded picture. False,
    // painting nothing, while the picture is not there (loading or failed).
    bool paint(QPainter &painter, const QRectF &box, const ImageSource &source, ImageFit fit,
               Reading reading = Reading::now);
    // The same for a decoded picture.
    static void paintImage(QPainter &painter, const QRectF &box, const QImage &picture, ImageFit fit);

    // Forgets every decoded picture and every failure, so that the next
    // paint reads them afresh: after a restore replaced the picture store,
    // or once the network is back. The disk cache stays.
    void clear();
    // Waits until every decode started by `request` has finished on its
    // thread (their pictures still arrive through the event loop).
    void waitForDecodes();

    static QString keyOf(const ImageSource &source);

    // The not-found list as loaded from "cacheimage/404_urls.json" once.
    const NotFoundList &notFound();
    // The picture shown for a listed address: the broken-picture asset, or a
    // transparent pixel when that cannot be drawn.
    static QImage notFoundPlaceholder();
    static QString cacheFolder();
    static constexpr qint64 kMaxBodyBytes = 20LL * 1024 * 1024;
    static constexpr qint64 kMaxCacheBytes = 256LL * 1024 * 1024;
    // Deletes the oldest cache files until the folder holds at most `limit`.
    static void trimCache(qint64 limit = kMaxCacheBytes);

    // WebDAV photos ("webdav://" + a path below the root folder, no ".." or
    // scheme) are fetched once with a single attempt through the configured
    // WebDAV client and kept in "webdav_images" of the temporary folder as
    // "webdav_" + a stable hash + the extension (jpg, jpeg or png by the
    // path, else png), 30 days, 256 MiB; a photo that cannot be fetched
    // shows the broken-picture placeholder.
    static bool isSafeWebDavPath(const QString &path);
    static QString webDavCacheFile(const QString &path);
    // The bytes of a WebDAV file (a path as above), one attempt, at most
    // 20 MiB; none when no WebDAV server is configured, the path climbs, or
    // the download fails (logged).
    static QCoro::Task<std::optional<QByteArray>> downloadWebDav(QString path);

Q_SIGNALS:
    // A web picture arrived or failed for good.
    void imageReady(const QString &key);
    // More of a web picture arrived; `progress` tells how much.
    void imageProgress(const QString &key);

private:
    ImageLoader();
    void fetch(const ImageSource &source, int attempt);
    // Ends a fetch: the body cached when it decoded, the picture (or the
    // failure) kept and announced.
    void takeFetched(const ImageSource &source, const QString &key, const QByteArray &body, const QImage &decoded);
    void writeCache(const QString &address, const QByteArray &bytes);
    void fetchWebDav(const ImageSource &source);
    std::optional<QImage> fromCache(const QString &address);
    void scheduleNotFoundSave();
    QNetworkAccessManager &network();
    // Aborts what is still in flight and lets the network go, while the
    // application object still stands: a download left for the static
    // loader's own end outlived the network stack and leaked its state.
    void releaseNetwork();
    QImage decodeLocal(const ImageSource &source) const;
    // The cached picture, a null image for a source known to fail, or none
    // when the source was never decoded.
    std::optional<QImage> known(const QString &key) const;
    // Caches a decoded picture, or remembers a null one as a failure.
    QImage keep(const QString &key, const QImage &decoded);
    // The file whose bytes `request` decodes for the source, when it is at
    // hand; with the bound of its size (none for local files, which `image`
    // reads whole too).
    struct LocalBytes
    {
        QString path;
        std::optional<qint64> limit;
    };
    std::optional<LocalBytes> localBytes(const ImageSource &source);
    void decodeOffThread(const QString &key, const ImageSource &source, const LocalBytes &bytes);
    void takeDecoded(const QString &key, const ImageSource &source, const LocalBytes &bytes, const QImage &decoded,
                     quint64 generation);

    QCache<QString, QImage> images_;
    QSet<QString> failed_;
    QSet<QString> inFlight_;
    QSet<QString> decoding_;
    // Header sizes read by `naturalSize`, by key.
    QCache<QString, QSize> sizes_;
    // Counts `clear` calls: a decode started before one is dropped.
    quint64 generation_ = 0;
    QThreadPool decodes_;
    QHash<QString, double> progress_;
    QNetworkAccessManager *network_ = nullptr;
    NotFoundList notFound_;
    bool notFoundLoaded_ = false;
    QTimer *notFoundSave_ = nullptr;
    QSet<QString> corrupted_;
    int writesSinceTrim_ = 0;
    bool closing_ = false;
};
