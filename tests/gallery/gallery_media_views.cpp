// The shared views for pictures and pages: the masonry grid (equal columns
// and a twelve-column layout with spans), the carousel with its dots, the
// turning card on both faces and the zoomable picture pager.
#include "gallery.h"

#include "widgets/carousel_view.h"
#include "widgets/flip_card.h"
#include "widgets/page_dots.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/zoom_picture_pager.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// A rounded block in one colour with its caption, standing in for a cell.
class MediaBlock : public QWidget
{
public:
    MediaBlock(QColor color, QString caption)
        : color_(color)
        , caption_(std::move(caption))
    {
    }

protected:
    // Only the rounded shape is filled, so the parent's background shows at the corners. The block
    // follows whatever size its layout gives it, which makes the size of a cell visible.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(shape, color_);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }

private:
    QColor color_;
    QString caption_;
};

// The colours repeat after six, so index 7 gives the same one as index 1. The index must not be
// negative, since the remainder would then be negative too.
QColor mediaColor(int index)
{
    static const QColor colors[] = {QColor(0x5B, 0x8F, 0xF9), QColor(0x5A, 0xD8, 0xA6), QColor(0xF6, 0xBD, 0x16),
                                    QColor(0xE8, 0x68, 0x4A), QColor(0x6D, 0xC8, 0xEC), QColor(0x94, 0x67, 0xBD)};
    return colors[index % 6];
}

// Paints a sample landscape once per process and returns its path; later calls find the file and
// skip the painting.
QString mediaPhoto()
{
    // Static, so that the folder lasts until the program ends. A plain local would delete the
    // picture on return, before a pager could load it.
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("gallery_pager_sample.png"));
    if (QFileInfo::exists(path))
        return path;
    QImage image(900, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(70, 110, 180));
    sky.setColorAt(1, QColor(240, 190, 140));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 90, 60));
    // The centre lies below the 600 pixel edge. With a vertical radius of 300 the ellipse reaches
    // up to 720 - 300 = 420, so only its top shows, as a hill.
    painter.drawEllipse(QPointF(300, 720), 520, 300);
    painter.setBrush(QColor(255, 230, 150));
    painter.drawEllipse(QPointF(680, 170), 70, 70);
    // The painter has to finish with the image before the image is saved.
    painter.end();
    image.save(path, "PNG");
    return path;
}

// Gives content a black surround of a fixed size. There are no margins, so the content can fill
// the page unless it is aligned or fixed itself.
QWidget *blackPage(QWidget *content, QSize size)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::black);
    page->setPalette(palette);
    page->setFixedSize(size);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return page;
}

// Runs during startup for its registrations alone. The GalleryRegistration objects are
// temporaries, which is enough because the registry keeps the builders.
const bool mediaViewsRegistered = [] {
    GalleryRegistration(QStringLiteral("media_views"), QStringLiteral("Masonry grid: 6 columns, 12 with spans"), [] {
        auto *photos = new QWidget;
        auto *photoGrid = new StaggeredGridLayout(6, photos);
        photoGrid->setContentsMargins(12, 12, 12, 12);
        photoGrid->setCrossAxisSpacing(8);
        photoGrid->setMainAxisSpacing(8);
        const double ratios[] = {1.0, 0.66, 1.5, 0.75, 1.33, 1.0, 0.8, 1.78, 0.56, 1.0, 1.2, 0.7};
        // The bound must match the number of ratios. Each block takes one column and shows its
        // ratio as its caption, so a cell's shape can be checked against the number in it.
        for (int index = 0; index < 12; ++index)
            photoGrid->addWidget(new MediaBlock(mediaColor(index), QString::number(ratios[index])), 1, ratios[index]);

        auto *cards = new QWidget;
        auto *cardGrid = new StaggeredGridLayout(12, cards);
        cardGrid->setContentsMargins(8, 8, 8, 8);
        cardGrid->setCrossAxisSpacing(8);
        cardGrid->setMainAxisSpacing(8);
        // The spans are chosen in runs that each add up to twelve: 6 + 6, 4 + 4 + 4, 12, and four
        // times 3. The first two blocks differ in height, which shows how the following ones pack
        // below uneven columns.
        const struct
        {
            int span;
            int height;
        } shapes[] = {{6, 80}, {6, 120}, {4, 60}, {4, 60}, {4, 60}, {12, 50}, {3, 70}, {3, 70}, {3, 70}, {3, 70}};
        int index = 0;
        for (const auto &shape : shapes) {
            auto *block = new MediaBlock(mediaColor(index++), QStringLiteral("%1 / 12").arg(shape.span));
            // These blocks are added without a ratio, so each brings its own height.
            block->setFixedHeight(shape.height);
            cardGrid->addWidget(block, shape.span);
        }
        return galleryRow({{QStringLiteral("6 columns by picture ratio"), galleryOnPage(photos, 420)},
                           {QStringLiteral("12 columns, spans 6 4 12 3"), galleryOnPage(cards, 420)}});
    });
    GalleryRegistration(QStringLiteral("media_views"), QStringLiteral("Carousel with page dots"), [] {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 12, 0, 12);
        column->setSpacing(12);
        auto *carousel = new CarouselView({});
        QList<QWidget *> pages;
        for (int index = 0; index < 4; ++index)
            pages.append(new MediaBlock(mediaColor(index), QStringLiteral("page %1").arg(index + 1)));
        // The carousel and the dots are not connected here: both get four pages and position 1 by
        // hand, so change them together.
        carousel->setPages(pages, 1);
        // The carousel works out its height for a width of 360, and both are then fixed so that
        // the column cannot stretch it.
        carousel->setFixedSize(360, carousel->heightForWidth(360));
        column->addWidget(carousel, 0, Qt::AlignHCenter);
        column->addWidget(new PageDots(4, 1), 0, Qt::AlignHCenter);
        // The extra 60 covers the margins of 12 above and below, the gap of 12 and 24 for the
        // dots. The width of 380 leaves 10 pixels on either side of the carousel.
        return blackPage(box, QSize(380, carousel->height() + 60));
    });
    GalleryRegistration(QStringLiteral("media_views"), QStringLiteral("Flip card: front and back"), [] {
        // Both cards get the same two faces and differ only in the side that is turned up, so a
        // picture with the wrong side is easy to spot by its colour and word.
        const auto card = [](bool front) {
            auto *flip = new FlipCard(new MediaBlock(mediaColor(0), QStringLiteral("front")),
                                      new MediaBlock(mediaColor(3), QStringLiteral("back")));
            flip->setFixedSize(200, 130);
            flip->setFront(front);
            return flip;
        };
        return galleryRow({{QStringLiteral("front"), card(true)}, {QStringLiteral("back"), card(false)}});
    });
    GalleryRegistration(QStringLiteral("media_views"), QStringLiteral("Zoomable picture pager"), [] {
        // The picture is made when the builder runs, not at registration. The pager lambda may
        // hold it by reference because it is called only within this builder.
        const ImageSource photo {ImageSource::Kind::file, mediaPhoto()};
        const auto pager = [&photo](double zoom, bool missing) {
            // Only the first picture is swapped for a path that does not exist. The pager starts
            // at index 0, so the broken one is on show while the second stays loadable.
            const ImageSource shown = missing ? ImageSource {ImageSource::Kind::file, QStringLiteral("/nonexistent.png")}
                                              : photo;
            auto *view = new ZoomPicturePager({shown, photo}, 0, {});
            // The size is set before zooming, so that the zoom applies to the view as it will be
            // pictured. The page then fixes the same 260 by 320, and the layout has no reason to
            // change it.
            view->resize(260, 320);
            view->zoomBy(zoom);
            return blackPage(view, QSize(260, 320));
        };
        return galleryRow({{QStringLiteral("fitted"), pager(1, false)},
                           {QStringLiteral("zoomed 2x"), pager(2, false)},
                           {QStringLiteral("broken picture"), pager(1, true)}});
    });
    return true;
}();

} // namespace
