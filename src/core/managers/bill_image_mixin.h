#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// One picture for the multi-image upload: the file, the tag that goes with
// it to the image store, and the largest size it is shrunk to.
struct MultiUploadInfo
{
    QString file;
    QString tag;
    double maxWidth = 1080;
    double maxHeight = 1080;

    bool operator==(const MultiUploadInfo &) const = default;
};

// The photo handling of a record editor: before the record is saved it
// uploads the pictures the user picked during this edit and gives the photo
// text to store; after the save succeeded it deletes the stored pictures the
// user removed. One mixin lives as long as one editing session.
//
// Only files handed to notePickedFile are read and uploaded: a photo text
// from the server, a shared book or a backup is data, and its entries that
// are neither a web nor a WebDAV address are kept as they are.
class BillImageMixin
{
public:
    struct Services
    {
        // Uploads the items (to WebDAV when the flag is set) and completes
        // with the stored references in item order, or none when the upload
        // failed or was cancelled.
        std::function<QCoro::Task<std::optional<QStringList>>(QList<MultiUploadInfo> items, bool toWebDav)> upload;
        // Whether pictures of the book (none: not tied to a book) go to the
        // user's WebDAV server.
        std::function<bool(std::optional<qint64> bid)> savesToWebDav;
        // Starts deleting stored pictures; nothing waits for it.
        std::function<void(QStringList references)> deleteImages;
    };

    // The services the application registered (the upload overlay and the
    // WebDAV settings register theirs when they are built).
    static Services &defaultServices();

    explicit BillImageMixin(Services services = defaultServices());

    // The user picked `path` in this editing session.
    void notePickedFile(const QString &path);
    bool isPickedFile(const QString &path) const { return pickedFiles_.contains(path); }

    // The photo text to save for `newList` (none when it is empty). Throws
    // AppException "上传图片失败" when the upload does not succeed; then
    // nothing is deleted.
    QCoro::Task<std::optional<QString>> uploadImages(QStringList newList, std::optional<QStringList> earlierList,
                                                     std::optional<qint64> bid = std::nullopt,
                                                     std::optional<QString> tag = std::nullopt);

    // The stored pictures the last successful uploadImages dropped; deleted
    // by onRecordSaved.
    const QStringList &pendingRemovedImages() const { return pendingRemoved_; }
    // The host saved the record: delete the pictures it no longer names.
    void onRecordSaved();

private:
    Services services_;
    QSet<QString> pickedFiles_;
    QStringList pendingRemoved_;
};
