#pragma once

#include <QGraphicsEffect>
#include <QImage>

#include <functional>

class QPainterPath;
class QPixmap;
class QPoint;
class QTransform;

// What a graphics effect's picture of its widget shows inside `shape`, with
// the edge smoothed at the pixels of the device. `source` and `offset` are
// the effect's picture in device coordinates; `toDevice` maps the widget's
// coordinates (those of `shape`) to the device.
QImage clippedToShape(const QPixmap &source, const QPoint &offset, const QTransform &toDevice,
                      const QPainterPath &shape);

// Cuts the widget it is set on to the shape `shape` gives at each paint, at
// the pixels of the device, so rounded edges stay smooth at every scale.
class ShapeClipEffect : public QGraphicsEffect
{
public:
    ShapeClipEffect(std::function<QPainterPath()> shape, QObject *parent);

protected:
    void draw(QPainter *painter) override;

private:
    std::function<QPainterPath()> shape_;
};
