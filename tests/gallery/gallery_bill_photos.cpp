// Bill photos: the thumbnail strip, the photo sheet and the full-window
// viewer over pictures of the picture store and a PDF attachment.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "common/file_util.h"
#include "common/private_files.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/bill_photo_viewer.h"

#include <QBuffer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QVBoxLayout>

namespace {

// A landscape of `sky` and `hill` colours, `size` pixels.
QByteArray galleryPhotoBytes(QSize size, QColor sky, QColor hill)
{
    // The pixels start uninitialised, so the gradient has to cover the whole rectangle before
    // anything else is drawn.
    QImage picture(size, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, sky);
    fill.setColorAt(1, sky.lighter(160));
    painter.fillRect(picture.rect(), fill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xF2, 0xB0));
    // Positions are fractions of the size, so one scene fits landscape and portrait. At 640 by 420
    // the disc is centred on 448, 126 with a radius of 50.4.
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.height() * 0.12, size.height() * 0.12);
    painter.setBrush(hill);
    const double w = size.width();
    const double h = size.height();
    // Starts and ends in the bottom corners, so the fill reaches the lower edge. At a height of
    // 420 the two peaks lie at y 210 and 260.4.
    painter.drawPolygon(QPolygonF({QPointF(0, h), QPointF(w * 0.35, h * 0.5), QPointF(w * 0.6, h * 0.8),
                                   QPointF(w * 0.8, h * 0.62), QPointF(w, h * 0.85), QPointF(w, h)}));
    // Finishes the drawing before the picture is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Draws a one-page document straight into memory. The resolution and page size are set before the
// painter starts, because they fix the coordinates it draws in.
QByteArray galleryReceiptPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one unit is one point, so the numbers below are points on an A6 page of
    // about 298 by 420, less the margins.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A6));
    {
        // The inner block destroys the painter before the buffer is closed. The end of the PDF is
        // written when painting ends, so closing the buffer first would leave the file incomplete.
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 10, 270, 30), Qt::AlignCenter, QStringLiteral("RECEIPT"));
        font.setPixelSize(11);
        font.setBold(false);
        painter.setFont(font);
        const char *lines[]
            = {"Coffee beans   48.00", "Milk           12.50", "Bread           9.90", "Total          70.40"};
        // The lines sit at 60, 82, 104 and 126. The loop leaves top at 148, which puts the closing
        // rule at 152, under the total.
        int top = 60;
        for (const char *line : lines) {
            painter.drawText(QRect(20, top, 230, 20), Qt::AlignLeft, QString::fromLatin1(line));
            top += 22;
        }
        painter.drawLine(20, top + 4, 250, top + 4);
    }
    buffer.close();
    return bytes;
}

// Writes the sample pictures into the picture store once and names them.
const QStringList &galleryPhotos()
{
    // The first call writes the files; later calls return the same list, so the samples can be
    // built in any order.
    static const QStringList photos = [] {
        PlatformRegistry &registry = PlatformRegistry::instance();
        // Registers a directories plugin only when there is none, so one that another sample
        // registered stays in place.
        if (!registry.find<StandardDirectories>())
            registry.registerPlugin(std::make_shared<XdgStandardDirectories>());
        const QString store = directories().applicationDocumentsPath() + QStringLiteral("/.images");
        makePrivatePath(store);
        // Samples pick entries by position: the first is a picture, index 1 is the portrait one,
        // and index 3, also the last, is the PDF. Keep this order or change those samples with it.
        const struct
        {
            const char *name;
            QByteArray bytes;
        } files[] = {
            {"lake.png", galleryPhotoBytes(QSize(640, 420), QColor(0x7F, 0xB8, 0xF0), QColor(0x4E, 0x8C, 0x6A))},
            {"dusk.png", galleryPhotoBytes(QSize(420, 640), QColor(0xE0, 0x8A, 0x6C), QColor(0x5B, 0x4A, 0x7A))},
            {"field.png", galleryPhotoBytes(QSize(500, 500), QColor(0xA8, 0xD8, 0xE8), QColor(0xC8, 0xA2, 0x3C))},
            {"receipt.pdf", galleryReceiptPdf()},
        };
        QStringList references;
        for (const auto &file : files) {
            writePrivateFileAtomically(store + QLatin1Char('/') + QLatin1String(file.name), file.bytes);
            // The reference names the file relative to the documents directory, so its folder must
            // match the one in store: lake.png is written to .images/lake.png there and listed as
            // file:.images/lake.png.
            references.append(QStringLiteral("file:.images/") + QLatin1String(file.name));
        }
        return references;
    }();
    return photos;
}

QWidget *stripSample(double size)
{
    // Works on a copy, so the extra entry does not reach the list shared by the other samples.
    QStringList photos = galleryPhotos();
    photos.append(QStringLiteral("webdav://bills/missing.jpg"));
    return galleryOnPage(new BillPhotoPreview(photos, size), 300, 16);
}

const GalleryRegistration stripSizes(QStringLiteral("bill_photos"), QStringLiteral("Preview strip: 40 and 60"), [] {
    return galleryRow({{QStringLiteral("40, a PDF, a WebDAV file"), stripSample(40)},
                       {QStringLiteral("60, wrapping"), stripSample(60)}});
});

const GalleryRegistration singleStrip(QStringLiteral("bill_photos"), QStringLiteral("Preview strip: one photo"), [] {
    return galleryRow(
        {{QStringLiteral("one picture"), galleryOnPage(new BillPhotoPreview({galleryPhotos().first()}, 48), 120, 16)},
         {QStringLiteral("one PDF"), galleryOnPage(new BillPhotoPreview({galleryPhotos().last()}, 48), 120, 16)}});
});

const bool sheets = [] {
    addGalleryWindowPair(
        QStringLiteral("bill_photos"), QStringLiteral("Photo sheet"), QStringLiteral("four, room to add"),
        [](QWidget *window) { leaveOpen(BillImageChooseSheet::show(window, galleryPhotos())); },
        QStringLiteral("six, full"),
        [](QWidget *window) {
            QStringList six = galleryPhotos();
            // Four stored files, a web picture and a repeat of the second file make six. The
            // .invalid domain is reserved and never resolves, so the web picture cannot be
            // downloaded.
            six << QStringLiteral("https://example.invalid/remote.jpg") << galleryPhotos().at(1);
            leaveOpen(BillImageChooseSheet::show(window, six));
        });
    // The number passed to show is a zero-based position in the list: 0 opens lake.png and 3 opens
    // receipt.pdf.
    addGalleryWindowPair(
        QStringLiteral("bill_photos"), QStringLiteral("Photo viewer"), QStringLiteral("a picture, 1 / 4"),
        [](QWidget *window) { leaveOpen(BillPhotoViewer::show(window, 0, galleryPhotos())); },
        QStringLiteral("a PDF page"),
        [](QWidget *window) { leaveOpen(BillPhotoViewer::show(window, 3, galleryPhotos())); });
    addGalleryWindowPair(
        QStringLiteral("bill_photos"), QStringLiteral("Photo viewer: web picture and missing file"),
        QStringLiteral("web picture (save)"),
        [](QWidget *window) {
            leaveOpen(BillPhotoViewer::show(window, 0, {QStringLiteral("https://example.invalid/remote.jpg")}));
        },
        QStringLiteral("a path outside the store"),
        [](QWidget *window) {
            // The first entry is an absolute path without the file: prefix that stored references
            // carry. A stored picture follows it, so the viewer has two entries.
            leaveOpen(BillPhotoViewer::show(window, 0, {QStringLiteral("/etc/hostname"), galleryPhotos().first()}));
        });
    return true;
}();

} // namespace
