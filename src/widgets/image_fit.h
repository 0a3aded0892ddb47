#pragma once

#include <QRectF>
#include <QSizeF>

// How a picture fills its box.
enum class ImageFit { cover, contain, fill };

// Where a picture of `pictureSize` lands in `box`: centred, scaled to cover
// the box, to fit inside it, or stretched to it.
inline QRectF fittedRect(const QRectF &box, const QSizeF &pictureSize, ImageFit fit)
{
    if (fit == ImageFit::fill || pictureSize.isEmpty())
        return box;
    QSizeF scaled = pictureSize;
    scaled.scale(box.size(), fit == ImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                  scaled.height());
}
