/*
 * Cuts a widget's rendered picture to a path by painting the path as an antialiased mask and then
 * drawing the picture through it. The effect fetches the picture in device pixels, and the result
 * is drawn back at the same device offset.
 */
#include "widgets/device_clip.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

QImage clippedToShape(const QPixmap &source, const QPoint &offset, const QTransform &toDevice,
                      const QPainterPath &shape)
{
    QImage clipped(source.size(), QImage::Format_ARGB32_Premultiplied);
    clipped.setDevicePixelRatio(source.devicePixelRatio());
    clipped.fill(Qt::transparent);
    QPainter mask(&clipped);
    mask.setRenderHint(QPainter::Antialiasing);
    mask.setPen(Qt::NoPen);
    mask.setBrush(Qt::black);
    // Maps the shape to the device and then into the picture: with an offset of (100, 50), device
    // point (110, 60) lands at (10, 10).
    mask.setTransform(toDevice * QTransform::fromTranslate(-offset.x(), -offset.y()));
    mask.drawPath(shape);
    mask.resetTransform();
    // SourceIn scales the picture by the mask's alpha, so a half-covered edge pixel stays half
    // opaque.
    mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
    mask.drawPixmap(0, 0, source);
    return clipped;
}

ShapeClipEffect::ShapeClipEffect(std::function<QPainterPath()> shape, QObject *parent)
    : QGraphicsEffect(parent)
    , shape_(std::move(shape))
{
}

void ShapeClipEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const QImage clipped = clippedToShape(source, offset, painter->worldTransform(), shape_());
    painter->save();
    // The picture is already in device coordinates; the painter's transform would be applied a
    // second time.
    painter->setWorldTransform(QTransform());
    painter->drawImage(offset, clipped);
    painter->restore();
}
