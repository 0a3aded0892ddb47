#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

// The corner points of a path without curves, in drawing order, each once
// (a closing point that repeats the first one left out).
inline QList<QPointF> pathCorners(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        const QPointF point(element.x, element.y);
        if (points.isEmpty() || points.last() != point)
            points.append(point);
    }
    if (points.size() > 1 && points.first() == points.last())
        points.removeLast();
    return points;
}
