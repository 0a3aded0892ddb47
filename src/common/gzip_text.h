#pragma once

#include <QString>

// A long text as one string value: UTF-8, gzip (level 6, 15-bit window),
// standard padded Base64. "" for an empty text or a packing failure.
QString zipString(const QString &text);
// The text back from zipString; an empty input comes back unchanged and any
// decoding, inflating or UTF-8 failure gives "".
QString unzipString(const QString &packed);
