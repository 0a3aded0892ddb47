/*
 * Works out how many device pixels a painter spends on one of its units, so that what is
 * rasterised at paint time fits the target.
 */
#include "widgets/paint_target.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

double paintTargetPixelRatio(const QPainter &painter)
{
    const QPaintDevice *target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!target)
        target = painter.device();
    const double deviceRatio = target ? target->devicePixelRatioF() : 1.0;
    const QTransform transform = painter.worldTransform();
    // The root of the area factor makes one scale of two: 2 across and 8 down give 4.
    const double scale = std::sqrt(std::abs(transform.m11() * transform.m22() - transform.m12() * transform.m21()));
    return std::max(1.0, deviceRatio * (scale > 0 ? scale : 1.0));
}

double paintDeviceScale(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    const double scale = std::sqrt(std::abs(transform.determinant()));
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The larger, not the product: the device transform can already hold the ratio.
    return std::max({scale, ratio, 1.0});
}
