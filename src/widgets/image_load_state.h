#pragma once

class QPainter;
class QRectF;
class QWidget;

// Where a picture that is being fetched stands.
enum class ImageLoadState { loading, loaded, failed };

// The standard stand-in for a web picture that a page loads itself: while
// loading, a small spinning indicator centred in a box of `aspectRatio`
// (width over height); after a failure, the broken-picture mark centred on
// the divider colour in such a box; none (nullptr) once the picture is
// there. The box takes the width it is given and the height of the ratio.
QWidget *extendImageLoadState(ImageLoadState state, double aspectRatio = 1, QWidget *parent = nullptr);

// One turn of the loading indicator, in milliseconds.
inline constexpr int kImageLoadSpinMs = 900;

// Paints the stand-in of `state` into `rect` as the box above does, pixel for
// pixel, for views that paint pictures without a widget of their own: the
// indicator turned by `angle` degrees (0 to 360) while loading, the broken
// mark after a failure, nothing once loaded. `place` gives the colours.
void paintImageLoadState(QPainter &painter, const QRectF &rect, ImageLoadState state, double aspectRatio, double angle,
                         const QWidget *place);
