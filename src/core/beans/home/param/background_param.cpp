#include "core/beans/home/param/background_param.h"

#include "common/file_util.h"

bool BackgroundParam::isWebAddress(const QString &value)
{
    return value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

bool BackgroundParam::imageAvailable() const
{
    if (value_.isEmpty())
        return false;
    return isWebAddress(value_) || imageFile().has_value();
}

std::optional<QString> BackgroundParam::imageFile() const
{
    // Resolved inside the picture store only: a value from a shared book, a
    // theme or a backup never names another file.
    return FileUtil::localImageFile(value_);
}

std::optional<QString> BackgroundParam::image() const
{
    if (value_.isEmpty())
        return std::nullopt;
    if (isWebAddress(value_))
        return value_;
    return imageFile();
}

QString BackgroundParam::imageProvider() const
{
    return image().value_or(QString::fromLatin1(kDefaultPicture));
}
