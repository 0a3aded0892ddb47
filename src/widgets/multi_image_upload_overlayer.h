#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// One picture of a batch upload: a file of the picture store or the private
// temporary folder, the storage tag, and the largest size it is sent at
// (larger pictures are scaled down, keeping their proportions).
struct ImageUploadEntry
{
    QString file;
    QString tag;
    int maxWidth = 1080;
    int maxHeight = 1080;
};

// Uploads a batch of pictures one after another under the loading overlay.
// The batch fails as a whole: the addresses in the entries' order, or none
// when any picture could not be read or sent.
class MultiImageUploadOverlayer
{
public:
    static QCoro::Task<std::optional<QStringList>> show(QList<ImageUploadEntry> entries);
    // The bytes and extension a picture is sent with, scaled to fit the
    // entry's bounds; none when the file is not a readable picture.
    static std::optional<std::pair<QByteArray, QString>> encode(const ImageUploadEntry &entry);
};
