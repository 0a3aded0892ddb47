// The picture screens: the source chooser, the crop dialog, and the upload
// overlay while uploading and with its result.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "widgets/crop_image_by_platform.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/multi_image_upload_overlayer.h"
#include "widgets/picker_image.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>


namespace {

QString samplePhoto()
{
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("gallery_crop_sample.png"));
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(120, 180, 235));
    sky.setColorAt(1, QColor(250, 220, 170));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 130, 80));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(350, 900), 600, 380);
    painter.setBrush(QColor(255, 200, 60));
    painter.drawEllipse(QPointF(880, 220), 90, 90);
    painter.end();
    image.save(path, "PNG");
    return path;
}

QList<MultiUploadInfo> sampleItems(int count)
{
    QList<MultiUploadInfo> items;
    for (int i = 0; i < count; ++i)
        items.append(MultiUploadInfo {samplePhoto(), QStringLiteral("bill"), 1080, 1080});
    return items;
}

// Uploads that end at once: every second one fails.
QCoro::Task<QString> alternating(MultiUploadInfo, bool)
{
    static int calls = 0;
    co_return (calls++ % 2 == 1) ? QString() : QStringLiteral("https://img.example.com/1/bill/x.jpg");
}

const bool picturesRegistered = [] {
    addGalleryWindowPair(
        QStringLiteral("pictures"), QStringLiteral("Picture source chooser"), QStringLiteral("every source and 重置"),
        [](QWidget *window) {
            leaveOpen(PickActions::show(window, QStringLiteral("选择图片"), [] {},
                                        {ImagePickerType::Album, ImagePickerType::Assets, ImagePickerType::Favorite,
                                         ImagePickerType::Unsplash}));
        },
        QStringLiteral("the album only, no reset"),
        [](QWidget *window) { leaveOpen(PickActions::show(window, QStringLiteral("选择图片"), {}, {ImagePickerType::Album})); });
    GalleryRegistration(QStringLiteral("pictures"), QStringLiteral("Crop dialog, free and at ratio 1"), [] {
        const QString photo = samplePhoto();
        return galleryRow(
            {{QStringLiteral("free crop, the whole picture"),
              galleryPopupWindowWith([photo](QWidget *window) { leaveOpen(DesktopImageCropDialog::show(window, photo, 0)); },
                                     QSize(820, 660))},
             {QStringLiteral("ratio 1, frame dragged in"), galleryPopupWindowWith(
                                                                [photo](QWidget *window) {
                                                                    leaveOpen(DesktopImageCropDialog::show(window, photo, 1));
                                                                    if (auto *dialog = galleryTopDialogView<DesktopImageCropDialog>(window))
                                                                        dialog->editor()->setFrame(QRectF(500, 200, 400, 400));
                                                                },
                                                                QSize(820, 660))}});
    });
    GalleryRegistration(QStringLiteral("pictures"), QStringLiteral("Upload overlay: progress and result"), [] {
        QWidget *progress = galleryPopupWindowWith(
            [](QWidget *window) {
                // Not started: the panel as the first upload begins.
                ZyDialogOptions options = cardDialogOptions(240);
                options.barrierDismissible = false;
                leaveOpen(showZyDialog(window, new MultiImageUploadOverlayer(sampleItems(3), false), options));
            },
            QSize(420, 300));
        QWidget *result = galleryPopupWindowWith(
            [](QWidget *window) {
                MultiImageUploadOverlayer::setUploader(alternating);
                leaveOpen(MultiImageUploadOverlayer::show(window, sampleItems(3), false));
            },
            QSize(420, 300));
        MultiImageUploadOverlayer::setUploader({});
        return galleryRow({{QStringLiteral("uploading 1 / 3"), progress}, {QStringLiteral("失败 1  /  成功 2"), result}});
    });
    return true;
}();

} // namespace
