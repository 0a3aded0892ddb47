#include "widgets/multi_image_upload_overlayer.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/image_apis.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

std::optional<std::pair<QByteArray, QString>> MultiImageUploadOverlayer::encode(const ImageUploadEntry &entry)
{
    QImageReader reader(entry.file);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.width() > entry.maxWidth || image.height() > entry.maxHeight)
        image = image.scaled(entry.maxWidth, entry.maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool alpha = image.hasAlphaChannel();
    const QString extension = alpha ? QStringLiteral("png") : QStringLiteral("jpg");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, alpha ? "PNG" : "JPG", alpha ? -1 : 90) || bytes.isEmpty())
        return std::nullopt;
    return std::pair {bytes, extension};
}

QCoro::Task<std::optional<QStringList>> MultiImageUploadOverlayer::show(QList<ImageUploadEntry> entries)
{
    QStringList addresses;
    showLoading(translate(QStringLiteral("上传中...")));
    for (const ImageUploadEntry &entry : std::as_const(entries)) {
        const std::optional<std::pair<QByteArray, QString>> encoded = encode(entry);
        if (!encoded) {
            logInfo(QStringLiteral("picture %1 of an upload batch cannot be read").arg(addresses.size()),
                       QStringLiteral("Upload"));
            hideLoading();
            co_return std::nullopt;
        }
        const QString address = co_await Apis::uploadImage(encoded->first, entry.tag, encoded->second);
        if (address.isEmpty()) {
            hideLoading();
            co_return std::nullopt;
        }
        addresses.append(address);
    }
    hideLoading();
    co_return addresses;
}
