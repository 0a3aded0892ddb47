#pragma once

#include "common/image_source.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

class QNetworkAccessManager;

// Pictures for the image views, decoded once and kept by source. Local
// pictures (packaged assets, files of the picture store, inline base64)
// decode on first use; web pictures load in the background and announce
// themselves with `imageReady` when they arrive.
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    static ImageLoader &instance();

    // The picture, or a null image while a web picture is on its way or when
    // the source cannot be loaded.
    QImage image(const ImageSource &source);
    // As above for an image reference: a base64 "data:" reference, or any
    // form `getImageProvider` reads except a bare local path. `defAsset` is
    // what a reference that names nothing loadable falls back to; none makes
    // it a null image.
    QImage imageForReference(const QString &reference, const std::optional<QString> &defAsset = std::nullopt);
    bool hasFailed(const ImageSource &source) const;

    static QString keyOf(const ImageSource &source);

Q_SIGNALS:
    void imageReady(const QString &key);

private:
    ImageLoader();
    void fetch(const ImageSource &source, int attempt);
    QImage decodeLocal(const ImageSource &source) const;
    // The cached picture, a null image for a source known to fail, or none
    // when the source was never decoded.
    std::optional<QImage> known(const QString &key) const;
    // Caches a decoded picture, or remembers a null one as a failure.
    QImage keep(const QString &key, const QImage &decoded);

    QCache<QString, QImage> images_;
    QSet<QString> failed_;
    QSet<QString> inFlight_;
    QNetworkAccessManager *network_ = nullptr;
};
