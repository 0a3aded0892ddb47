#pragma once

#include <QByteArray>
#include <QImage>
#include <QVariantMap>

#include <optional>

// The pixel work behind FileUtil::addTransparentOutline and
// FileUtil::autoCropTransparentAndSquare. The byte functions take the
// message {"bytes", "needOutline", "needShadow"} and answer PNG bytes or
// none; they share nothing and run on worker threads.
namespace ImageOutline {

std::optional<QByteArray> addTransparentOutlineBytes(const QVariantMap &message);
std::optional<QByteArray> autoCropTransparentAndSquareBytes(const QVariantMap &message);

// A white band `width` pixels wide (king's-move distance) around every
// region of alpha 9 or more; same size as `image`.
QImage paintTransparentImageOutline(const QImage &image, int width);
// A black drop shadow of alpha 64 blurred with radius `blur`; the canvas
// grows by 3 × blur each way and the image sits at (blur, blur).
QImage paintTransparentImageShadow(const QImage &image, int blur);
QImage centerOnTransparentSquare(const QImage &image);
int calculateTransparentOutlineWidth(double size);
int calculateTransparentShadowBlur(double size);

} // namespace ImageOutline

// Makes every pixel whose red, green and blue are all above 240 fully
// transparent and answers PNG bytes; the input unchanged when it does not
// decode.
QByteArray transparentImageBytes(const QByteArray &bytes);
