#pragma once

#include <QImage>

// A Gaussian blur of `image` (premultiplied ARGB) with `sigma` in pixels; the
// image keeps its size and what lies outside it counts as clear, so callers
// leave room of three sigmas around what they blur. The one blur of the
// application: the receipt's shadows, the lock's veil and the target days'
// backgrounds all go through it.
QImage gaussianBlur(const QImage &image, double sigma);
