#pragma once

#include <QString>

#include <optional>

// Where a picture comes from, as the image views load it.
struct ImageSource
{
    enum class Kind {
        network, // `location` is a web address
        asset, // `location` is a packaged asset path ("assets/...")
        webDav, // `location` is the path below the WebDAV store's root folder
        file, // `location` is a local file that exists
    };
    Kind kind = Kind::asset;
    QString location;
    // Network images try a load that got no answer at all this many times
    // more, the k-th time after k × 100 ms.
    int retries = 5;

    bool operator==(const ImageSource &) const = default;
};

inline constexpr const char *kDefaultImageAsset = "assets/images/empty.png";

// The web pictures of account, bank and other catalogue icons: drawn at scale
// 1 (one picture pixel per point), kept in the image loader's disk cache,
// requested once per address at a time and tried up to `retries` times, 100 ms
// times the tries made apart. An address that stays unreachable is
// remembered as failed until the loader is cleared.
struct AppNetworkImageProvider
{
    static ImageSource source(const QString &url, int retries)
    {
        return {ImageSource::Kind::network, url, retries};
    }
};

// The source for an image reference; the default asset (`defAsset` or
// "assets/images/empty.png") for references that name nothing loadable.
// "file:" references load only from inside the local picture store; any
// other text, a bare path to an existing file included, names no file.
ImageSource getImageProvider(const QString &reference, const std::optional<QString> &defAsset = std::nullopt);
