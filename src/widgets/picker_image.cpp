#include "widgets/picker_image.h"

#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/translation_service.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

QCoro::Task<std::optional<QString>> pickerImage(ImagePickerType type)
{
    Q_UNUSED(type)
    auto *library = PlatformRegistry::instance().find<PhotoLibrary>();
    if (!library) {
        logInfo(QStringLiteral("no photo library; nothing picked"), QStringLiteral("image"));
        co_return std::nullopt;
    }
    const std::optional<QString> picked = co_await library->pickImage();
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    try {
        QString extension = QFileInfo(*picked).suffix().toLower();
        static const QRegularExpression plainExtension(QStringLiteral("^[a-z0-9]{1,5}$"));
        if (!plainExtension.match(extension).hasMatch())
            extension = QStringLiteral("png");
        const QString copy = FileUtil::generateCacheFilePath(extension);
        QFile::remove(copy);
        if (!QFile::copy(*picked, copy)) {
            logInfo(QStringLiteral("the picked picture could not be copied"), QStringLiteral("image"));
            co_return std::nullopt;
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        OwnImageFiles::remember(copy);
        co_return copy;
    } catch (const std::exception &error) {
        logError(QStringLiteral("pickerImage"), error);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> pickerImage(QWidget *context, std::function<void()> onResetCallback,
                                                ImagePickerType type)
{
    if (onResetCallback) {
        const QVariantList choices {translate(QStringLiteral("从相册选择")), translate(QStringLiteral("重置"))};
        const std::optional<QVariant> chosen = co_await showActionSheetDialog(context, QVariant(), choices);
        if (!chosen)
            co_return std::nullopt;
        if (chosen->toInt() == 1) {
            onResetCallback();
            co_return std::nullopt;
        }
    }
    co_return co_await pickerImage(type);
}
