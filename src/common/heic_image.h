#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Pictures in the HEIF container ("heic") that Qt has no reader for: the
// primary image only, decoded by libheif. Bytes from outside are bounded
// before anything is decoded: at most kMaxSide pixels a side and kMaxPixels
// pixels in all; anything else, or anything libheif refuses, is no picture.
namespace HeicImage {

inline constexpr int kMaxSide = 8192;
inline constexpr qint64 kMaxPixels = 40'000'000;

// True when the bytes start like a HEIF file libheif can read.
bool looksLikeHeif(const QByteArray &bytes);

// The primary image as 8-bit RGBA (alpha only where the file has it).
std::optional<QImage> decode(const QByteArray &bytes);

} // namespace HeicImage
