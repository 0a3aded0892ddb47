#pragma once

#include <QImage>
#include <QString>

#include <cstddef>

// An image source for a picture stored inline as base64 text (the part of a
// "data:image/png;base64," reference after the first ","). The bytes are
// decoded once and kept in a file cache that outlives the run.
class Base64Image
{
public:
    explicit Base64Image(QString base64);

    const QString &base64() const { return base64_; }
    bool operator==(const Base64Image &other) const { return base64_ == other.base64_; }

    // A stable key from the text alone: equal sources share a cache entry.
    QString cacheKey() const;
    QString cacheFilePath() const;

    // The decoded picture. Throws FormatError "File is empty" for an empty
    // cache file and when the bytes are no picture.
    QImage load() const;

private:
    QString base64_;
};

size_t qHash(const Base64Image &image, size_t seed = 0) noexcept;
