#include "common/image_source.h"

#include "common/file_util.h"

#include <QFileInfo>

ImageSource getImageProvider(const QString &reference, const std::optional<QString> &defAsset)
{
    if (reference.startsWith(QLatin1String("http")))
        return {ImageSource::Kind::network, reference};
    if (reference.startsWith(QLatin1String("assets")))
        return {ImageSource::Kind::asset, reference};
    if (reference.startsWith(QLatin1String("webdav://")))
        return {ImageSource::Kind::webDav, reference.mid(9)};
    if (reference.startsWith(QLatin1String(FileUtil::kLocalImagePrefix))) {
        // "file:" names a picture in the store and nothing else.
        if (const std::optional<QString> file = FileUtil::localImageFile(reference))
            return {ImageSource::Kind::file, *file};
    } else if (!reference.isEmpty() && QFileInfo(reference).isFile()) {
        return {ImageSource::Kind::file, reference};
    }
    return {ImageSource::Kind::asset, defAsset.value_or(QLatin1String(kDefaultImageAsset))};
}
