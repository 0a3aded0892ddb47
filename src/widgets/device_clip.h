#pragma once

#include <QImage>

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
