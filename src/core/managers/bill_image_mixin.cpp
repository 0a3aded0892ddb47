/*
 * Turns an edited picture list into the comma-joined text a record stores, uploading the files
 * picked in this session on the way. The host calls notePickedFile for each pick, uploadImages
 * before saving and onRecordSaved afterwards. pendingRemoved_ carries the dropped pictures from
 * the second call to the third.
 */
#include "core/managers/bill_image_mixin.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "core/http/apis.h"

#include <QFileInfo>

namespace {

bool isStoredReference(const QString &entry)
{
    return entry.startsWith(QLatin1String("http")) || entry.startsWith(QLatin1String("webdav://"));
}

const QString kUploadFailed = QStringLiteral("上传图片失败");

} // namespace

BillImageMixin::Services &BillImageMixin::defaultServices()
{
    // One shared object, handed out by reference so that services can be registered in it. A mixin
    // copies it when built, so later registrations do not reach existing mixins. `upload` starts
    // out empty, and uploading a file then fails.
    static Services services {
        nullptr,
        [](std::optional<qint64>) { return false; },
        [](QStringList references) { Apis::batchDeleteImage(std::move(references)); },
    };
    return services;
}

BillImageMixin::BillImageMixin(Services services)
    : services_(std::move(services))
{
}

void BillImageMixin::notePickedFile(const QString &path)
{
    pickedFiles_.insert(path);
}

QCoro::Task<std::optional<QString>> BillImageMixin::uploadImages(QStringList newList,
                                                                 std::optional<QStringList> earlierList,
                                                                 std::optional<qint64> bid, std::optional<QString> tag)
{
    QStringList removed;
    if (earlierList) {
        for (const QString &entry : *earlierList) {
            if (!newList.contains(entry))
                removed.append(entry);
        }
    }
    QStringList kept;
    QStringList localFiles;
    for (const QString &entry : newList) {
        // Anything that was not picked in this session is kept as text without touching the disk.
        // A picked path that is no longer a file joins neither list.
        if (isStoredReference(entry) || !pickedFiles_.contains(entry))
            kept.append(entry);
        else if (QFileInfo(entry).isFile())
            localFiles.append(entry);
    }
    if (!localFiles.isEmpty()) {
        const bool toWebDav = services_.savesToWebDav && services_.savesToWebDav(bid);
        QList<MultiUploadInfo> items;
        for (const QString &file : localFiles)
            items.append(MultiUploadInfo {file, tag.value_or(QStringLiteral("bill")), 1080, 1080});
        std::optional<QStringList> stored;
        try {
            if (!services_.upload)
                throw StateError(QStringLiteral("no picture upload is available"));
            stored = co_await services_.upload(items, toWebDav);
        } catch (const std::exception &error) {
            logError(QStringLiteral("上传图片失败 BillImageMixin.uploadImages"), error);
            throw AppException(kUploadFailed);
        }
        if (!stored)
            throw AppException(kUploadFailed);
        // New references go behind the kept entries, so a new picture listed before a stored one
        // ends up after it.
        kept.append(*stored);
    }
    // Deleting now would leave a record that fails to save naming pictures
    // that are gone; the host deletes them once the save went through.
    pendingRemoved_ = removed;
    if (kept.isEmpty())
        co_return std::nullopt;
    co_return kept.join(QLatin1Char(','));
}

void BillImageMixin::onRecordSaved()
{
    if (pendingRemoved_.isEmpty())
        return;
    // The list is emptied before the call, so a second save does not delete the same pictures
    // again.
    const QStringList removed = std::exchange(pendingRemoved_, {});
    if (services_.deleteImages)
        services_.deleteImages(removed);
}
