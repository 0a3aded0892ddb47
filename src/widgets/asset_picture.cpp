/*
 * Finds pictures in the Qt resources and paints them, taking the SVG beside the requested name
 * before the raster file itself. Each public function asks vectorRenderer first and turns to the
 * raster only when that returns null. Parsed renderers stay in one static table that has no lock,
 * so calls belong on a single thread; rasters are loaded again on every call.
 */
#include "widgets/asset_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace {

QString resourcePath(const QString &assetPath)
{
    return QStringLiteral(":/") + assetPath;
}

// Only the last extension is replaced: "assets/images/def_cash.png" becomes
// ":/assets/images/def_cash.svg", and "a/b.c.png" would become ":/a/b.c.svg".
QString vectorPath(const QString &assetPath)
{
    const QFileInfo info(assetPath);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    return resourcePath(stem + QStringLiteral(".svg"));
}

// Vector pictures parse once; the renderers are small and few.
QSvgRenderer *vectorRenderer(const QString &assetPath)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    const auto found = renderers.constFind(assetPath);
    if (found != renderers.constEnd())
        return found->get();
    std::shared_ptr<QSvgRenderer> renderer;
    const QString path = vectorPath(assetPath);
    if (QFile::exists(path)) {
        renderer = std::make_shared<QSvgRenderer>(path);
        if (!renderer->isValid())
            renderer.reset();
        else
            renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    }
    // A null entry is stored as well, so a name without a valid SVG is looked up once and then
    // answered from the table. The table owns the renderers; callers must not delete them.
    renderers.insert(assetPath, renderer);
    return renderer.get();
}

} // namespace

bool AssetPicture::exists(const QString &assetPath)
{
    return vectorRenderer(assetPath) || QFile::exists(resourcePath(assetPath));
}

QSizeF AssetPicture::naturalSize(const QString &assetPath)
{
    if (QSvgRenderer *vector = vectorRenderer(assetPath))
        return vector->viewBoxF().size();
    const QImage raster(resourcePath(assetPath));
    // Stored pixels are divided by the image's own ratio: 200 x 100 pixels at ratio 2 give 100 x
    // 50 points.
    return raster.isNull() ? QSizeF() : QSizeF(raster.size()) / raster.devicePixelRatio();
}

bool AssetPicture::paint(QPainter &painter, const QRectF &box, const QString &assetPath, ImageFit fit)
{
    if (QSvgRenderer *vector = vectorRenderer(assetPath)) {
        painter.save();
        // A fit such as cover can reach beyond the box, so the clip cuts the excess while still
        // respecting the caller's own clip.
        painter.setClipRect(box, Qt::IntersectClip);
        vector->render(&painter, fittedRect(box, vector->viewBoxF().size(), fit));
        painter.restore();
        return true;
    }
    const QImage raster(resourcePath(assetPath));
    if (raster.isNull())
        return false;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(fittedRect(box, QSizeF(raster.size()), fit), raster);
    painter.restore();
    return true;
}

QImage AssetPicture::image(const QString &assetPath, const QSize &pixelSize)
{
    if (QSvgRenderer *vector = vectorRenderer(assetPath)) {
        // Without a requested size, the view box decides. Rasters, further down, ignore pixelSize
        // altogether.
        const QSize size = pixelSize.isEmpty() ? vector->viewBoxF().size().toSize() : pixelSize;
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        vector->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return picture;
    }
    return QImage(resourcePath(assetPath));
}

bool AssetPicture::paintTinted(QPainter &painter, const QRectF &box, const QString &assetPath, const QColor &color)
{
    // Vectors are rendered in device pixels: a 24 x 24 box at ratio 2 asks for 48 x 48, which
    // keeps the tinted edges sharp.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage picture = image(assetPath, (box.size() * ratio).toSize());
    if (picture.isNull())
        return false;
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    QPainter tint(&picture);
    // SourceIn keeps the picture's alpha and replaces its colours, so only the shape survives.
    // This needs a format with an alpha channel, hence the conversion above.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(picture.rect(), color);
    tint.end();
    painter.drawImage(box, picture);
    return true;
}
