// The picture screens: the source chooser, the crop dialog, the upload
// overlay while uploading and with its result, the cut-out dialog in its
// states, the background dialog and the in-app photo grid.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/beans/profile/background_config.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/dialogs/ai_background_removal_dialog.h"
#include "widgets/dialogs/background_config_dialog.h"
#include "widgets/photo_grid_dialog.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/multi_image_upload_overlayer.h"
#include "widgets/picker_image.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>


namespace {

// Opens the picture dialogs on images drawn here, so that no sample depends on outside files.
// samplePhoto, sampleCutout and samplePicturesFolder write into static temporary folders, which
// last until the process ends, so the returned paths stay valid while the dialogs stand. The
// window helpers get a function that opens a dialog on the window passed to it and leaves its task
// running through leaveOpen. Where a later state is wanted, the function then finds the open view
// with galleryTopDialogView and changes it directly.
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
    // The centre lies below the 800 high picture; with a vertical radius of 380 the top reaches y
    // = 520, so only the cap of the ellipse shows, as a hill.
    painter.drawEllipse(QPointF(350, 900), 600, 380);
    painter.setBrush(QColor(255, 200, 60));
    painter.drawEllipse(QPointF(880, 220), 90, 90);
    // The painter has to let go of the image before it is saved.
    painter.end();
    image.save(path, "PNG");
    return path;
}

// A subject on a transparent ground, as the cut-out service answers.
QString sampleCutout()
{
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("gallery_cutout_sample.png"));
    QImage image(600, 400, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be filled before drawing. The ARGB32 format
    // and the PNG file both keep the transparency.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 200, 60));
    painter.drawEllipse(QPointF(300, 200), 150, 150);
    painter.setBrush(QColor(60, 130, 80));
    // The circle's top is at y = 50 and this block spans 40 to 100, so the two overlap and form
    // one subject with an uneven outline.
    painter.drawRect(QRectF(270, 40, 60, 60));
    painter.end();
    image.save(path, "PNG");
    return path;
}

QString samplePicturesFolder()
{
    static QTemporaryDir folder;
    static bool made = false;
    // The pictures are written on the first call only; later calls just return the folder.
    if (!made) {
        made = true;
        // QImage::save doesn't create folders, so the album must exist before the first picture is
        // written into it.
        QDir(folder.path()).mkpath(QStringLiteral("Holidays"));
        for (int i = 0; i < 10; ++i) {
            QImage image(300, 200, QImage::Format_RGB32);
            // Steps of 36 degrees give the ten pictures ten different hues, from 0 to 324, so they
            // can be told apart in the grid.
            image.fill(QColor::fromHsv((i * 36) % 360, 120, 220));
            // Pictures 0 to 2 go into the album and 3 to 9 lie directly in the folder, so the grid
            // has both an album and loose pictures.
            image.save(QDir(folder.path()).filePath(QStringLiteral("%1photo_%2.jpg")
                                                        .arg(i < 3 ? QStringLiteral("Holidays/") : QString())
                                                        .arg(i)));
        }
    }
    return folder.path();
}

// The cut-out dialog with its controller put in `state` by hand, as a run
// against the service leaves it.
void openCutout(QWidget *window, int state, const QString &error = QString())
{
    // The dialog must be open before its view can be looked up. If no view is found, the function
    // leaves everything as it is.
    leaveOpen(AiBackgroundRemovalDialog::show(window, samplePhoto()));
    auto *dialog = galleryTopDialogView<AiBackgroundRemovalDialog>(window);
    if (!dialog)
        return;
    AiBackgroundRemovalController &c = dialog->controller();
    // States 2 and 3 show a cut-out, so they need its paths. These are set before the state, so
    // that whatever reacts to the state change already finds the picture. Both calls return the
    // same file.
    if (state >= 2) {
        c.cutoutPath.set(sampleCutout());
        c.displayPath.set(sampleCutout());
    }
    // The message is set in any case, and the default clears it. The error sample combines state 0
    // with a message, so it has no cut-out path.
    c.state.set(state);
    c.errorMessage.set(error);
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
    // The counter lasts for the whole process. Starting from an even value, three uploads run
    // success, failure, success, which gives the 1 failed and 2 succeeded of the sample's caption.
    static int calls = 0;
    co_return (calls++ % 2 == 1) ? QString() : QStringLiteral("https://img.example.com/1/bill/x.jpg");
}

const bool picturesRegistered = [] {
    addGalleryWindowPair(
        QStringLiteral("pictures"), QStringLiteral("Picture source chooser"), QStringLiteral("every source and 重置"),
        [](QWidget *window) {
            // Passing a callable, even one that does nothing, brings up the reset entry; the
            // second window passes an empty function and has none.
            leaveOpen(PickActions::show(window, QStringLiteral("选择图片"), [] {},
                                        {ImagePickerType::Album, ImagePickerType::Assets, ImagePickerType::Favorite,
                                         ImagePickerType::Unsplash}));
        },
        QStringLiteral("the album only, no reset"),
        [](QWidget *window) { leaveOpen(PickActions::show(window, QStringLiteral("选择图片"), {}, {ImagePickerType::Album})); });
    GalleryRegistration(QStringLiteral("pictures"), QStringLiteral("Crop dialog, free and at ratio 1"), [] {
        // The path is a local, so the functions below capture it by value.
        const QString photo = samplePhoto();
        return galleryRow(
            {{QStringLiteral("free crop, the whole picture"),
              galleryPopupWindowWith([photo](QWidget *window) { leaveOpen(DesktopImageCropDialog::show(window, photo, 0)); },
                                     QSize(820, 660))},
             {QStringLiteral("ratio 1, frame dragged in"), galleryPopupWindowWith(
                                                                [photo](QWidget *window) {
                                                                    leaveOpen(DesktopImageCropDialog::show(window, photo, 1));
                                                                    // The frame is set on the editor directly in place
                                                                    // of a mouse drag. It is 400 by 400, in keeping with
                                                                    // the ratio of 1 that the dialog was opened with.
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
                // This window goes through showZyDialog with its options spelled out, where the
                // result window uses the overlay's own show. A click on the barrier must not close
                // the panel.
                options.barrierDismissible = false;
                leaveOpen(showZyDialog(window, new MultiImageUploadOverlayer(sampleItems(3), false), options));
            },
            QSize(420, 300));
        QWidget *result = galleryPopupWindowWith(
            [](QWidget *window) {
                // The uploader is shared by the whole class, so it has to be in place before show
                // starts the uploads. The progress window above is built without it.
                MultiImageUploadOverlayer::setUploader(alternating);
                leaveOpen(MultiImageUploadOverlayer::show(window, sampleItems(3), false));
            },
            QSize(420, 300));
        MultiImageUploadOverlayer::setUploader({});
        return galleryRow({{QStringLiteral("uploading 1 / 3"), progress}, {QStringLiteral("失败 1  /  成功 2"), result}});
    });
    GalleryRegistration(QStringLiteral("pictures"), QStringLiteral("Cut-out dialog: ready, result, error"), [] {
        return galleryRow(
            {{QStringLiteral("ready (state 0)"),
              galleryPopupWindowWith([](QWidget *window) { openCutout(window, 0); }, QSize(760, 600))},
             {QStringLiteral("result with the tools (state 2)"),
              galleryPopupWindowWith([](QWidget *window) { openCutout(window, 2); }, QSize(760, 600))},
             {QStringLiteral("cropped, undo shown (state 3)"),
              galleryPopupWindowWith([](QWidget *window) { openCutout(window, 3); }, QSize(760, 600))},
             {QStringLiteral("error panel"), galleryPopupWindowWith(
                                                 [](QWidget *window) {
                                                     openCutout(window, 0, QStringLiteral("去除背景失败，请重试"));
                                                 },
                                                 QSize(760, 600))}});
    });
    GalleryRegistration(QStringLiteral("pictures"), QStringLiteral("Background dialog"), [] {
        BackgroundConfig translucent;
        // An alpha of 128 of 255 makes the colour about half see-through. The other setting,
        // plain, keeps its defaults to show the dialog with nothing chosen.
        translucent.bgColor = QColor(40, 120, 220, 128);
        translucent.color = QColor(Qt::white);
        translucent.shadow = true;
        BackgroundConfig plain;
        return galleryRow(
            {{QStringLiteral("see-through colour, white text with shadow, ratio 3"),
              galleryPopupWindowWith(
                  [translucent](QWidget *window) {
                      // The last argument is the ratio: 3 here, and 0 in the second window for
                      // none.
                      leaveOpen(showBackgroundConfigDialog(window, translucent, BackgroundUploadConfig {}, 3));
                  },
                  QSize(700, 640))},
             {QStringLiteral("empty setting, no ratio"),
              galleryPopupWindowWith(
                  [plain](QWidget *window) {
                      leaveOpen(showBackgroundConfigDialog(window, plain, BackgroundUploadConfig {}, 0));
                  },
                  QSize(700, 640))}});
    });
    GalleryRegistration(QStringLiteral("pictures"), QStringLiteral("In-app photo grid"), [] {
        return galleryRow({{QStringLiteral("albums and pictures, two ticked of 3"),
                            galleryPopupWindowWith(
                                [](QWidget *window) {
                                    leaveOpen(PhotoGridDialog::show(window, samplePicturesFolder(), 3));
                                    if (auto *grid = galleryTopDialogView<PhotoGridDialog>(window)) {
                                        // Two pictures are ticked where 3 are allowed, so the
                                        // limit isn't reached. The positions refer to the grid's
                                        // own list, so a change to the files made in
                                        // samplePicturesFolder can change what is ticked.
                                        grid->toggle(1);
                                        grid->toggle(4);
                                    }
                                },
                                QSize(720, 620))}});
    });
    return true;
}();

} // namespace
