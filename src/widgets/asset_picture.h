#pragma once

#include "widgets/image_fit.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

// The application's packaged pictures, named as records and screens name them
// ("assets/images/def_cash.png"). A picture drawn for this project is an SVG
// under the same name with ".svg" in place of its extension, rendered at the
// size it is painted, so it stays crisp at every scale; other pictures are
// packaged as they are named.
namespace AssetPicture {

// Whether the application packages a picture under `assetPath`.
bool exists(const QString &assetPath);
// The picture's own size in logical points; empty when there is none.
QSizeF naturalSize(const QString &assetPath);
// Paints the picture into `box`; false when there is no such picture.
bool paint(QPainter &painter, const QRectF &box, const QString &assetPath, ImageFit fit = ImageFit::contain);
// Paints a single-colour picture into `box` in `color` (an icon drawn as a
// picture); false when there is no such picture.
bool paintTinted(QPainter &painter, const QRectF &box, const QString &assetPath, const QColor &color);
// The picture rendered to `pixelSize` (vector pictures) or as stored.
QImage image(const QString &assetPath, const QSize &pixelSize = QSize());

} // namespace AssetPicture
