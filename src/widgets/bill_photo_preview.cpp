/*
 * Shows a list of photo references as a wrapping grid of square thumbnails and opens the viewer
 * from the mouse or the keyboard. One free function paints a single reference, and the widget
 * calls it for each entry. Painting and hit testing share thumbnailRect(), and the height
 * calculation uses the same column count, so a click lands on what is drawn there. The arrow keys
 * move `current_`, while the mouse uses `pressed_` to pair a press with its release; both routes
 * end in open().
 */
#include "widgets/bill_photo_preview.h"

#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_photo_refs.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/bill_photo_viewer.h"

#include "app/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Drawn at half the thumbnail's width when a reference has no source or its load failed.
constexpr const char *kThumbnailBrokenPicture = "assets/images/picture_break.png";

// A sheet of paper with its corner folded and "PDF" across it, in red.
void paintThumbnailPdfMark(QPainter &painter, const QRectF &box)
{
    const QColor red = AppTheme::googleRed();
    // The page is narrower than its box, which gives a portrait sheet. A box 30 wide gives a page
    // of 23.4 with a fold of about 7.
    const double w = box.width() * 0.78;
    const QRectF page(box.center().x() - w / 2, box.top(), w, box.height());
    const double fold = w * 0.3;
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawPath(sheet);
    painter.setBrush(red.darker(130));
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    painter.drawPath(corner);
    QFont font = painter.font();
    // The floor of 6 keeps the pixel size positive on a tiny mark, as QFont rejects zero. For a
    // page 23.4 wide, 7.96 is cut to 7.
    font.setPixelSize(std::max(6, int(w * 0.34)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(page.left(), page.top() + fold, page.width(), page.height() - fold), Qt::AlignCenter,
                     QStringLiteral("PDF"));
    painter.restore();
}

} // namespace

void paintBillPhotoThumbnail(QPainter &painter, const QRectF &box, const QString &reference, double radius,
                             const QWidget *place)
{
    const StandardThemeData theme = standardThemeAt(place);
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Tested before any source is looked up, so a PDF does not reach the image loader, whatever
    // kind of reference names it.
    if (isPdfReference(reference)) {
        painter.fillPath(outline, theme.pageBackground);
        painter.setPen(QPen(theme.divider, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        const double mark = box.width() * 0.6;
        paintThumbnailPdfMark(painter, QRectF(box.center().x() - mark / 2, box.center().y() - mark / 2, mark, mark));
        painter.restore();
        return;
    }
    painter.setClipPath(outline);
    // The placeholder colour, left visible while a picture is still loading.
    painter.fillRect(box, theme.divider);
    const std::optional<ImageSource> source = billPhotoSource(reference);
    bool painted = false;
    // There are three outcomes: no source means the broken mark at once, a drawn picture needs
    // nothing more, and a picture still on its way keeps the plain placeholder.
    bool failed = !source;
    if (source) {
        painted = ImageLoader::instance().paint(painter, box, *source, ImageFit::cover);
        // A paint that drew nothing may just mean the load is not finished, so the state decides
        // whether the broken mark is due.
        failed = !painted && ImageLoader::instance().state(*source) == ImageLoadState::failed;
    }
    if (failed) {
        const double mark = box.width() * 0.5;
        AssetPicture::paint(painter, QRectF(box.center().x() - mark / 2, box.center().y() - mark / 2, mark, mark),
                            QLatin1String(kThumbnailBrokenPicture), ImageFit::contain);
    }
    painter.restore();
}

BillPhotoPreview::BillPhotoPreview(QStringList photos, double size, QString prefixTag, QWidget *parent)
    : QWidget(parent)
    , photos_(std::move(photos))
    , size_(size)
    , prefixTag_(std::move(prefixTag))
{
    // An empty preview is no Tab stop; setPhotos() repeats this choice for the new list.
    setFocusPolicy(photos_.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Web pictures arrive later; one repaint when any does is cheap.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void BillPhotoPreview::setPhotos(QStringList photos)
{
    photos_ = std::move(photos);
    // Keeps the focused entry in range: index 4 becomes 1 when two photos remain. The inner max
    // keeps the upper bound at 0 for an empty list, because std::clamp needs ordered bounds.
    current_ = std::clamp(current_, 0, std::max(0, int(photos_.size()) - 1));
    setFocusPolicy(photos_.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    updateGeometry();
    update();
}

// n cells take n * size plus n - 1 gaps, so adding one gap to the width makes a plain division
// work. With size 60 and gap 6, a width of 192 gives 198 / 66 = 3 columns and 191 gives 2. The
// minimum of 1 also keeps thumbnailRect() from dividing by zero.
int BillPhotoPreview::columnsFor(int width) const
{
    const double gap = size_ / 10;
    return std::max(1, int(std::floor((width + gap) / (size_ + gap))));
}

// Fills row by row at the widget's current width. With size 60 and three columns, index 4 is row
// 1, column 1, at (66, 66).
QRectF BillPhotoPreview::thumbnailRect(int index) const
{
    const double gap = size_ / 10;
    const int columns = columnsFor(width());
    const int row = index / columns;
    const int column = index % columns;
    return QRectF(column * (size_ + gap), row * (size_ + gap), size_, size_);
}

// Works from the width it is given, not the current one, since a layout asks before resizing.
// Seven photos in three columns make (7 + 2) / 3 = 3 rows, so 3 * 60 + 2 * 6 = 192.
int BillPhotoPreview::heightForWidth(int width) const
{
    if (photos_.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    const int rows = (int(photos_.size()) + columns - 1) / columns;
    return int(std::ceil(rows * size_ + (rows - 1) * size_ / 10));
}

// Asks for all photos in a single row; a narrower widget wraps them through heightForWidth().
QSize BillPhotoPreview::sizeHint() const
{
    if (photos_.isEmpty())
        return QSize(0, 0);
    const double gap = size_ / 10;
    const int count = int(photos_.size());
    return QSize(int(std::ceil(count * size_ + (count - 1) * gap)), int(std::ceil(size_)));
}

QSize BillPhotoPreview::minimumSizeHint() const
{
    return photos_.isEmpty() ? QSize(0, 0) : QSize(int(std::ceil(size_)), int(std::ceil(size_)));
}

// Gives -1 in the gaps between thumbnails and beyond the last one.
int BillPhotoPreview::indexAt(const QPointF &point) const
{
    for (int i = 0; i < photos_.size(); ++i) {
        if (thumbnailRect(i).contains(point))
            return i;
    }
    return -1;
}

void BillPhotoPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < photos_.size(); ++i)
        paintBillPhotoThumbnail(painter, thumbnailRect(i), photos_.at(i), 6, this);
    // With no photos `current_` is 0, so the range check keeps the ring off an empty grid.
    if (hasFocus() && current_ < photos_.size()) {
        QPainterPath ring;
        ring.addRoundedRect(thumbnailRect(current_), 6, 6);
        FocusRing::paint(painter, ring, this);
    }
}

void BillPhotoPreview::mousePressEvent(QMouseEvent *event)
{
    // A press with another button resets the index, so its release opens nothing.
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position()) : -1;
    event->accept();
}

void BillPhotoPreview::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position());
    // Both ends of the click must hit the same thumbnail; sliding off before letting go cancels
    // it.
    if (event->button() == Qt::LeftButton && index >= 0 && index == pressed_)
        open(index);
    pressed_ = -1;
    event->accept();
}

void BillPhotoPreview::keyPressEvent(QKeyEvent *event)
{
    const int count = int(photos_.size());
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (count > 0) {
            // Moves in list order, so it passes from one row's end to the next row's start, and
            // stops at the first and last photo without wrapping.
            current_ = std::clamp(current_ + (event->key() == Qt::Key_Left ? -1 : 1), 0, count - 1);
            update();
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current_ < count)
            open(current_);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// `index` must be in range, as at() does not check it in release builds; both callers make sure of
// that. For the list a, b, a, a click on the third opens the viewer at 0.
void BillPhotoPreview::open(int index)
{
    // Equal references open at the first of them, wherever the tap was.
    const int first = int(photos_.indexOf(photos_.at(index)));
    BillPhotoViewer::open(this, first, photos_, prefixTag_);
}
