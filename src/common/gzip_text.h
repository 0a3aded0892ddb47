#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A gzip stream from outside may inflate a thousandfold; nothing here ever
// holds more of its output than the caller allows.

// The most unzipString inflates before it gives up.
inline constexpr qsizetype kUnzipStringLimit = qsizetype(32) * 1024 * 1024;

// Packs bytes as one gzip stream (level 6, 15-bit window); none on failure.
std::optional<QByteArray> gzipBytes(const QByteArray &input);
// Inflates one gzip stream chunk by chunk and stops as soon as the output
// would pass `limit` bytes, so a small body that expands without end costs at
// most `limit` of memory. None for a truncated, corrupt or oversized stream.
std::optional<QByteArray> gunzipBounded(const QByteArray &input, qsizetype limit);
// The bytes as UTF-8 text; none when they are not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray &bytes);
// gunzipBounded, then utf8Text.
std::optional<QString> gunzipText(const QByteArray &input, qsizetype limit);

// A long text as one string value: UTF-8, gzip (level 6, 15-bit window),
// standard padded Base64. "" for an empty text or a packing failure.
QString zipString(const QString &text);
// The text back from zipString; an empty input comes back unchanged and any
// decoding, inflating or UTF-8 failure, or an output above
// kUnzipStringLimit, gives "".
QString unzipString(const QString &packed);
