/*
 * Turns a picked picture into a reference that can be stored, gives up references no longer used,
 * and paints plan pictures. Storing runs in order: compress the local file, upload the bytes, hand
 * back the address; a failure at either step ends in a toast and no value. Painting takes the
 * picture from SavingPlans and leaves web and inline pictures to the shared ImageLoader.
 */
#include "features/functions/saving_plan/saving_plan_pictures.h"

#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/image_apis.h"

#include "core/db/beans/side_ledger_computations.h"
#include "widgets/bill_type_icon.h"
#include "widgets/image_loader.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace SavingPlanPictures {

QCoro::Task<std::optional<QString>> storeable(QString picked, QSizeF size, QString tag)
{
    if (picked.startsWith(QLatin1String("https:/")) || !QFileInfo(picked).isFile())
        co_return picked;
    LoadingGuard loading;
    const std::optional<QByteArray> bytes = FileUtil::compressImageWithFile(picked, size);
    if (!bytes) {
        // The loading sign goes before the toast on both failure paths, so the two are not up
        // together.
        loading.hide();
        showToast(translate(QStringLiteral("图片处理失败")));
        co_return std::nullopt;
    }
    const QString url = co_await Apis::uploadImage(*bytes, tag, FileUtil::sniffUploadImageTypeFromBytes(*bytes));
    loading.hide();
    if (url.isEmpty()) {
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return std::nullopt;
    }
    co_return url;
}

void release(const std::optional<QString> &reference)
{
    if (!reference || reference->isEmpty())
        return;
    // Not awaited: a QCoro task starts running when it is called, so the local copy below is dealt
    // with while the server request is still under way.
    QCoro::Task<> deleting = Apis::deleteImage(reference);
    Q_UNUSED(deleting);
    try {
        FileUtil::deleteLocalImageIfNeed(*reference);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saving plan picture"), error);
    }
}

void paintPlanImage(QPainter &painter, const QRectF &box, const SavingBankBean &plan, double radius)
{
    painter.save();
    if (radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        // Intersecting keeps a clip the caller has already set; restore() below brings that one
        // back.
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    const ImageFit fit = SavingPlans::isAssetIcon(plan) ? ImageFit::contain : ImageFit::cover;
    const PlanImage image = SavingPlans::imageProvider(plan);
    if (const auto *source = std::get_if<ImageSource>(&image)) {
        // The category pictures a logo may be picked from are drawn, not
        // packaged as files.
        const bool category = source->kind == ImageSource::Kind::asset
            && BillTypeIcon::paintCategoryPicture(painter, box, source->location);
        if (!category)
            ImageLoader::instance().paint(painter, box, *source, fit);
    } else if (const auto *inline64 = std::get_if<Base64Image>(&image))
        ImageLoader::paintImage(painter, box, ImageLoader::instance().base64Image(inline64->base64()), fit);
    painter.restore();
}

void repaintOnImages(QWidget *widget)
{
    // The widget is the connection's context, so the connection ends with it. The picture's name
    // is ignored: each arrival repaints.
    QObject::connect(&ImageLoader::instance(), &ImageLoader::imageReady, widget,
                     [widget](const QString &) { widget->update(); });
}

} // namespace SavingPlanPictures
