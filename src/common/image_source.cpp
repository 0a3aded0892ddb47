#include "common/image_source.h"

#include "common/file_util.h"

ImageSource getImageProvider(const QString &reference, const std::optional<QString> &defAsset)
{
    if (reference.startsWith(QLatin1String("http")))
        return {ImageSource::Kind::network, reference};
    if (reference.startsWith(QLatin1String("assets")))
        return {ImageSource::Kind::asset, reference};
    if (reference.startsWith(QLatin1String("webdav://")))
        return {ImageSource::Kind::webDav, reference.mid(9)};
    // References arrive from the server, shared books, themes and backups:
    // only "file:" names a local picture, and only one inside the store. A
    // bare path is data, whatever file happens to sit there.
    if (const std::optional<QString> file = FileUtil::localImageFile(reference))
        return {ImageSource::Kind::file, *file};
    return {ImageSource::Kind::asset, defAsset.value_or(QLatin1String(kDefaultImageAsset))};
}
