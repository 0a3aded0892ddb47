#pragma once

class QWidget;

// Where a picture that is being fetched stands.
enum class ImageLoadState { loading, loaded, failed };

// The standard stand-in for a web picture that a page loads itself: while
// loading, a small spinning indicator centred in a box of `aspectRatio`
// (width over height); after a failure, the broken-picture mark centred on
// the divider colour in such a box; none (nullptr) once the picture is
// there. The box takes the width it is given and the height of the ratio.
QWidget *extendImageLoadState(ImageLoadState state, double aspectRatio = 1, QWidget *parent = nullptr);
