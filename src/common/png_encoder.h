#pragma once

#include <QByteArray>

class QImage;

// Writes an RGBA8888 picture as a lossless PNG, fast enough for a share of a
// few megapixels: the rows go unfiltered into deflate at its fastest level,
// in strips compressed side by side and joined into the one zlib stream the
// format asks for. Throws StateError when deflate fails or the picture is
// not RGBA8888.
QByteArray encodeRgbaPng(const QImage &rgba);
