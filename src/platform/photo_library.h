#pragma once

#include "platform/platform_plugin.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

class FileSelector;
class QByteArray;

// The user's photo library: picking pictures from it and saving pictures
// into it.
class PhotoLibrary : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("photo_library"); }

    // Whether pictures can be taken with a camera through this facility.
    virtual bool hasCamera() const = 0;

    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
    // At most `maxCount` pictures (at least one), in the user's order; more
    // picked are cut to the first `maxCount`.
    virtual QCoro::Task<std::optional<QStringList>> pickImages(int maxCount) = 0;

    // Saves picture bytes as a new file; the saved file's path, or none when
    // the bytes are no picture or the file cannot be written.
    virtual std::optional<QString> saveImage(const QByteArray &bytes, const QString &fileNamePrefix) = 0;
};

// Linux has no photo library. Pictures are picked through the file
// selector's open dialog with image filters, and saving copies the picture
// into the user's Pictures folder under a new name that never replaces a
// file. There is no camera. Available when a Pictures folder is known.
class DesktopPhotoLibrary : public PhotoLibrary
{
public:
    explicit DesktopPhotoLibrary(std::shared_ptr<FileSelector> selector);

    bool isAvailable() const override;
    bool hasCamera() const override { return false; }
    QCoro::Task<std::optional<QString>> pickImage() override;
    QCoro::Task<std::optional<QStringList>> pickImages(int maxCount) override;
    std::optional<QString> saveImage(const QByteArray &bytes, const QString &fileNamePrefix) override;

    // The extensions the pickers offer.
    static QStringList imageExtensions();

private:
    std::shared_ptr<FileSelector> selector_;
};
