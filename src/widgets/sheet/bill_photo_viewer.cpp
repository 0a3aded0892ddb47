/*
 * Shows one entry of a list at a time, either a picture or the pages of a PDF, on a black widget
 * with floating buttons. Changing the page goes through setCurrentIndex to showCurrentPage, which
 * resets zoom and pan, starts a PDF load if none has run yet, and lays the buttons out again.
 * Pictures are painted directly by paintEvent, while PDF pages are drawn by a child widget inside
 * a scroll area. What is on screen for a PDF follows from pdfState, which is worked out from the
 * load results kept per reference. The coroutines hold a QPointer to the viewer and test it after
 * waiting, because the viewer can be closed in the meantime.
 */
#include "widgets/sheet/bill_photo_viewer.h"

#include "common/digests.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "platform/pimo_share_util.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_photo_refs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/gallery_save_util.h"
#include "widgets/image_loader.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_toolbar_pill.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double kViewerZoomStep = 1.25;
constexpr double kViewerPdfDotsPerInch = 144;
constexpr int kViewerPdfPageGap = 12;
// Kept free on both sides of a PDF page, so it counts twice: a viewer 1000 wide gives pages of
// 1000 - 144 = 856.
constexpr int kViewerPdfSideRoom = 72;
constexpr int kViewerPdfMaxWidth = 900;
constexpr int kViewerOverlayMargin = 12;
constexpr int kViewerCounterBottom = 16;
constexpr const char *kViewerBrokenPicture = "assets/images/picture_break.png";

const QColor kViewerCounterFill = QColor::fromRgba(0x8A000000);

// The pages of a PDF, as wide as the viewer times its zoom, one under the
// other on black.
class PdfPagesView : public QWidget
{
public:
    explicit PdfPagesView(QWidget *parent)
        : QWidget(parent)
    {
    }

    // The view keeps the pointer and paints from it later, so the list must stay in place until
    // the next call. width_ has to be set before the heights are summed, because pageHeight scales
    // by it. With a width of 700 and a zoom of 1.25 it becomes 875, and a page image of 1190 by
    // 1684 is then 1238 high.
    void setPages(const QList<QImage> *pages, int width, double zoom)
    {
        pages_ = pages;
        width_ = std::max(1, int(std::round(width * zoom)));
        int height = 0;
        for (const QImage &page : *pages_)
            height += pageHeight(page) + kViewerPdfPageGap;
        // The scroll area does not resize this widget, so the size set here is what gives the
        // scroll bars their range. The minimum of 1 covers an empty list.
        resize(width_, std::max(1, height));
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // setPages counted one whole gap per page; starting half a gap down leaves 6 pixels above
        // the first page and 6 below the last.
        int top = kViewerPdfPageGap / 2;
        for (const QImage &page : *pages_) {
            const QRect box(0, top, width_, pageHeight(page));
            // Pages outside the exposed area are skipped, but top still moves on past them, so
            // later pages keep their place.
            if (box.intersects(event->rect()))
                painter.drawImage(box, page);
            top += box.height() + kViewerPdfPageGap;
        }
    }

private:
    // Keeps the proportions of the page at the current width_. An image without width gives 0
    // instead of a division by zero.
    int pageHeight(const QImage &page) const
    {
        return page.width() > 0 ? int(std::round(double(page.height()) * width_ / page.width())) : 0;
    }

    // Borrowed, not owned; null until the first setPages.
    const QList<QImage> *pages_ = nullptr;
    int width_ = 1;
};

ZyToolbarPill *viewerIconPill(AppIcon icon, std::function<void()> onTap, QWidget *parent)
{
    auto *glyph = new ZyIconView(icon, 24, QColor(Qt::black));
    return new ZyToolbarPill(glyph, std::move(onTap), QMargins(8, 8, 8, 8), parent);
}

} // namespace

// The start index is clamped into the list, so 7 in a list of three opens the last entry. An empty
// list is handled apart because std::clamp needs a lower bound no greater than the upper one. The
// initializer of current_ reads items_, which works only while items_ is declared before it.
BillPhotoViewer::BillPhotoViewer(QStringList items, int index, QString prefixTag, QWidget *parent)
    : QWidget(parent)
    , items_(std::move(items))
    , prefixTag_(std::move(prefixTag))
    , current_(items_.isEmpty() ? 0 : std::clamp(index, 0, int(items_.size()) - 1))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not clear the background, which holds because paintEvent fills the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 320);

    pdfArea_ = new QScrollArea(this);
    pdfArea_->setFrameShape(QFrame::NoFrame);
    pdfArea_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // PdfPagesView sets its own size from page width and zoom; a resizable widget would be
    // stretched to the viewport instead.
    pdfArea_->setWidgetResizable(false);
    // Keyboard focus stays with the viewer, whose keyPressEvent does both paging and scrolling.
    pdfArea_->setFocusPolicy(Qt::NoFocus);
    // The wheel, ↑ ↓ and Page Up / Page Down scroll the pages; bars would
    // only cover them.
    pdfArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pdfArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette black = pdfArea_->palette();
    black.setColor(QPalette::Window, Qt::black);
    pdfArea_->setPalette(black);
    pdfArea_->viewport()->setAutoFillBackground(true);
    pdfArea_->viewport()->setPalette(black);
    pdfView_ = new PdfPagesView(pdfArea_);
    pdfArea_->setWidget(pdfView_);
    pdfArea_->hide();

    waiting_ = new ZyProgressIndicator(QString(), this);
    waiting_->hide();

    closePill_ = viewerIconPill(
        AppIcon::close, [this] { close(); }, this);
    closePill_->setObjectName(QStringLiteral("BillPhotoViewerClose"));
    previousPill_ = viewerIconPill(
        AppIcon::keyboardArrowLeft, [this] { setCurrentIndex(current_ - 1); }, this);
    nextPill_ = viewerIconPill(
        AppIcon::keyboardArrowRight, [this] { setCurrentIndex(current_ + 1); }, this);

    auto *saveRow = new QWidget;
    auto *saveLayout = new QHBoxLayout(saveRow);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    saveLayout->setSpacing(4);
    saveLayout->addWidget(new ZyIconView(AppIcon::cloudDownload, 20, QColor(Qt::black)));
    auto *saveText = new QLabel(translate(QStringLiteral("保存至相册")));
    QPalette text = saveText->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    saveText->setPalette(text);
    saveLayout->addWidget(saveText);
    // The coroutine starts at once and goes on running after the task object is dropped, so
    // nothing has to hold it.
    savePill_ = new ZyToolbarPill(
        saveRow, [this] { auto task = onSaveGallery(); }, QMargins(12, 8, 14, 8), this);
    savePill_->setObjectName(QStringLiteral("BillPhotoViewerSave"));

    // The signal is not filtered by picture: a repaint asks the loader again for the current one.
    // With this as context the connection ends with the viewer.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    showCurrentPage();
}

BillPhotoViewer::~BillPhotoViewer() = default;

// An empty list returns before a viewer is made. Arguments are taken by value because the
// coroutine may outlive the caller's variables.
QCoro::Task<> BillPhotoViewer::show(QWidget *context, int index, QStringList items, QString prefixTag)
{
    if (items.isEmpty())
        co_return;
    auto *viewer = new BillPhotoViewer(std::move(items), index, std::move(prefixTag));
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showHeader = false;
    options.barrierColor = QColor(Qt::black);
    options.barrierDismissible = false;
    // The task begins to run when it is created, not at the co_await further down, which leaves
    // room to set the focus while the dialog is open.
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, viewer, options);
    QPointer<BillPhotoViewer> alive(viewer);
    viewer->setFocus(Qt::OtherFocusReason);
    co_await dialog;
    Q_UNUSED(alive);
}

void BillPhotoViewer::open(QWidget *context, int index, QStringList items, QString prefixTag)
{
    auto task = show(context, index, std::move(items), std::move(prefixTag));
    Q_UNUSED(task);
}

// Outside a dialog there is nothing to close, so the viewer removes itself. deleteLater lets the
// key or mouse handler that called this finish on a live object.
void BillPhotoViewer::close()
{
    if (!closeZyDialog(this))
        deleteLater();
}

QString BillPhotoViewer::heroTag(const QString &reference) const
{
    return prefixTag_ + generateMD5(reference);
}

// Gives an empty string for an empty list, so callers can test prefixes without checking the index
// first.
QString BillPhotoViewer::currentItem() const
{
    return current_ >= 0 && current_ < items_.size() ? items_.at(current_) : QString();
}

QString BillPhotoViewer::counterText() const
{
    return QString::number(current_ + 1) + QStringLiteral(" / ") + QString::number(items_.size());
}

// Out-of-range requests are clamped, which lets the keys and buttons pass current_ - 1 or + 1
// unchecked: on the first page -1 becomes 0, equals current_, and nothing happens. The signal goes
// out last, when zoom, overlays and PDF state already belong to the new page.
void BillPhotoViewer::setCurrentIndex(int index)
{
    if (items_.isEmpty())
        return;
    index = std::clamp(index, 0, int(items_.size()) - 1);
    if (index == current_)
        return;
    current_ = index;
    showCurrentPage();
    Q_EMIT currentIndexChanged(current_);
}

// The "http" prefix also matches "https". onSaveGallery tests the same two prefixes, so a new
// scheme has to be added in both places.
bool BillPhotoViewer::isSaveVisible() const
{
    return currentItem().startsWith(QLatin1String("http")) || currentItem().startsWith(QLatin1String("webdav://"));
}

// Read from two maps. No entry in pdfFiles_ means waiting, an entry without a path means the file
// could not be had, and a path whose image list is empty also counts as failed.
BillPhotoViewer::PdfState BillPhotoViewer::pdfState() const
{
    const QString item = currentItem();
    if (!isPdfReference(item))
        return PdfState::none;
    const auto found = pdfFiles_.constFind(item);
    if (found == pdfFiles_.constEnd())
        return PdfState::waiting;
    if (!*found)
        return PdfState::failed;
    return pdfImages_.value(**found).isEmpty() ? PdfState::failed : PdfState::shown;
}

const QList<QImage> &BillPhotoViewer::pdfPages() const
{
    // The method returns a reference, so the cases without pages need a list that outlives the
    // call.
    static const QList<QImage> none;
    const auto found = pdfFiles_.constFind(currentItem());
    if (found == pdfFiles_.constEnd() || !*found)
        return none;
    const auto pages = pdfImages_.constFind(**found);
    return pages == pdfImages_.constEnd() ? none : *pages;
}

void BillPhotoViewer::showCurrentPage()
{
    zoom_ = 1;
    pan_ = {};
    const QString item = currentItem();
    // A failed load leaves an entry in pdfFiles_ as well, so paging back to it does not try again
    // in this viewer. The pending set stops a second load when the user leaves and returns while
    // the first still runs.
    if (isPdfReference(item) && !pdfFiles_.contains(item) && !pdfPending_.contains(item)) {
        // Entered before the call because loadPdf runs immediately and may remove the entry before
        // it returns.
        pdfPending_.insert(item);
        auto task = loadPdf(item);
    }
    rebuildPdfPages();
    layoutOverlays();
    update();
}

// Resolves the reference to a local file, renders its pages and stores both results. The reference
// is a copy, since the current entry can change during the wait. An exception from resolving is
// logged and leaves path empty, which pdfState reports as failed.
QCoro::Task<> BillPhotoViewer::loadPdf(QString reference)
{
    QPointer<BillPhotoViewer> self(this);
    std::optional<QString> path;
    try {
        path = co_await resolvePdfFilePath(reference);
    } catch (const std::exception &error) {
        logError(QStringLiteral("pdf attachment"), error);
    }
    // No member may be touched before this test, as the wait can outlast the viewer.
    if (!self)
        co_return;
    pdfPending_.remove(reference);
    // Images are stored by file path, so two references that resolve to the same file are rendered
    // once.
    if (path && !pdfImages_.contains(*path))
        pdfImages_.insert(*path, renderPdfPages(*path, kViewerPdfDotsPerInch));
    pdfFiles_.insert(reference, path);
    // If the user has paged on, the result is only stored; showCurrentPage picks it up on return.
    if (reference == currentItem()) {
        rebuildPdfPages();
        layoutOverlays();
        update();
    }
}

// Brings the progress indicator and the page area in line with pdfState. Needed after anything
// that changes the page, the load result, the zoom or the viewer's width.
void BillPhotoViewer::rebuildPdfPages()
{
    const PdfState state = pdfState();
    waiting_->setVisible(state == PdfState::waiting);
    pdfArea_->setVisible(state == PdfState::shown);
    if (state == PdfState::shown)
        static_cast<PdfPagesView *>(pdfView_)->setPages(&pdfPages(), pdfPageWidth(), zoom_);
}

int BillPhotoViewer::pdfPageWidth() const
{
    // As wide as the viewer leaves room for beside its side buttons, and no
    // wider than a page reads comfortably.
    return std::clamp(width() - 2 * kViewerPdfSideRoom, 1, kViewerPdfMaxWidth);
}

void BillPhotoViewer::layoutOverlays()
{
    // The counter stays readable below the pages.
    const int counterRoom = isCounterVisible() ? 56 : 0;
    // The counter is painted on the viewer itself, and a child widget would cover it, so the page
    // area ends 56 pixels above the bottom when there is a counter.
    pdfArea_->setGeometry(rect().adjusted(0, 0, 0, -counterRoom));
    const QSize waitingSize = waiting_->sizeHint();
    waiting_->setGeometry(
        QRect(QPoint((width() - waitingSize.width()) / 2, (height() - waitingSize.height()) / 2), waitingSize));
    closePill_->adjustSize();
    closePill_->move(kViewerOverlayMargin, kViewerOverlayMargin);
    savePill_->adjustSize();
    savePill_->move(width() - savePill_->width() - kViewerOverlayMargin, kViewerOverlayMargin);
    savePill_->setVisible(isSaveVisible());
    const bool paged = items_.size() >= 2;
    previousPill_->adjustSize();
    nextPill_->adjustSize();
    previousPill_->move(kViewerOverlayMargin, (height() - previousPill_->height()) / 2);
    nextPill_->move(width() - nextPill_->width() - kViewerOverlayMargin, (height() - nextPill_->height()) / 2);
    // Each side button disappears at its end of the list, and both do when there is a single
    // entry.
    previousPill_->setVisible(paged && current_ > 0);
    nextPill_->setVisible(paged && current_ + 1 < items_.size());
    // The page area spans the full width and is a sibling of the buttons, so they are raised to
    // stay visible and clickable above it.
    for (QWidget *overlay : {static_cast<QWidget *>(closePill_), static_cast<QWidget *>(savePill_),
                             static_cast<QWidget *>(previousPill_), static_cast<QWidget *>(nextPill_)})
        overlay->raise();
}

// Null for a PDF, for a reference without a source, and for a picture the loader has no image for;
// paintEvent then draws a placeholder. Assets are requested in device pixels so that they stay
// sharp on scaled screens.
QImage BillPhotoViewer::currentPicture() const
{
    const std::optional<ImageSource> source = billPhotoSource(currentItem());
    if (!source || isPdfReference(currentItem()))
        return {};
    if (source->kind == ImageSource::Kind::asset)
        return AssetPicture::image(source->location, size() * devicePixelRatioF());
    return ImageLoader::instance().image(*source);
}

// Fits the picture into the viewer, scales it by zoom_ around the centre, then shifts it by pan_.
// In a viewer of 800 by 600, a picture of 1600 by 800 fits as 800 by 400; at zoom 2 it is 1600 by
// 800 with its corner at (-400, -100).
QRectF BillPhotoViewer::pictureRect() const
{
    const QImage picture = currentPicture();
    if (picture.isNull())
        return {};
    const QSizeF natural = QSizeF(picture.size()) / picture.devicePixelRatio();
    const QRectF fit = fittedRect(QRectF(rect()), natural, ImageFit::contain);
    const QSizeF zoomed = fit.size() * zoom_;
    return QRectF(
        QPointF(width() / 2.0 - zoomed.width() / 2 + pan_.x(), height() / 2.0 - zoomed.height() / 2 + pan_.y()),
        zoomed);
}

// zoom_ is relative to the fitted size, so the limit is converted: for a 1600 by 800 picture in
// 800 by 600, fitting is 800 wide and covering 1200, giving 3 * 1200 / 800 = 4.5. PDFs and
// pictures not yet available use 3.
double BillPhotoViewer::maxZoom() const
{
    if (isPdfReference(currentItem()))
        return 3;
    const QImage picture = currentPicture();
    if (picture.isNull() || width() <= 0 || height() <= 0)
        return 3;
    const QSizeF natural = QSizeF(picture.size()) / picture.devicePixelRatio();
    const QSizeF fit = fittedRect(QRectF(rect()), natural, ImageFit::contain).size();
    const QSizeF cover = fittedRect(QRectF(rect()), natural, ImageFit::cover).size();
    return fit.width() > 0 ? 3 * cover.width() / fit.width() : 3;
}

void BillPhotoViewer::zoomBy(double factor)
{
    // From 1, four steps of 1.25 reach about 2.44, and a fifth would give 3.05, which is cut to 3
    // where that is the limit. At a limit next equals zoom_ and the call ends without a repaint.
    const double next = std::clamp(zoom_ * factor, 1.0, maxZoom());
    if (qFuzzyCompare(next, zoom_))
        return;
    // Scaling the offset along with the picture keeps the same point in the middle: from zoom 2 to
    // 2.5 an offset of 40 becomes 50.
    pan_ *= next / zoom_;
    zoom_ = next;
    if (zoom_ <= 1)
        pan_ = {};
    if (pdfState() == PdfState::shown) {
        // The relative scroll position must be read before the pages are resized, since that
        // changes the bar's range. At 250 of 1000 the share is 0.25, and with a new maximum of
        // 1400 the bar goes to 350.
        const double share = pdfArea_->verticalScrollBar()->maximum() > 0
            ? double(pdfArea_->verticalScrollBar()->value()) / pdfArea_->verticalScrollBar()->maximum()
            : 0;
        rebuildPdfPages();
        pdfArea_->verticalScrollBar()->setValue(int(share * pdfArea_->verticalScrollBar()->maximum()));
    }
    update();
}

// Paints black, then the error text or the picture, then the counter on top. A waiting or shown
// PDF gets nothing here, because child widgets display it.
void BillPhotoViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString item = currentItem();
    const PdfState pdf = pdfState();
    if (pdf == PdfState::failed) {
        painter.setPen(QColor(Qt::white));
        painter.drawText(rect(), Qt::AlignCenter, translate(QStringLiteral("PDF 加载失败")));
    } else if (pdf == PdfState::none) {
        const std::optional<ImageSource> source = billPhotoSource(item);
        const QImage picture = currentPicture();
        if (!picture.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(pictureRect(), picture);
        } else {
            // Only a picture still loading gets the pale disc; a missing source or a finished load
            // without an image gets the broken-picture mark.
            const bool loading = source && ImageLoader::instance().state(*source) == ImageLoadState::loading;
            const double side = 100;
            const QRectF mark(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
            if (loading) {
                QPainterPath oval;
                oval.addEllipse(mark);
                painter.fillPath(oval, QColor::fromRgba(0x33FFFFFF));
            } else {
                AssetPicture::paintTinted(painter, mark.adjusted(20, 20, -20, -20), QLatin1String(kViewerBrokenPicture),
                                          QColor::fromRgba(0x99FFFFFF));
            }
        }
    }
    if (isCounterVisible()) {
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        const QString counter = counterText();
        const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, counter);
        // The padding adds 20 to the width and 8 to the height, and the bottom edge sits 16 above
        // the viewer's: a text of 40 by 17 gives a box of 60 by 25.
        const QRectF box(width() / 2.0 - textSize.width() / 2 - 10,
                         height() - kViewerCounterBottom - textSize.height() - 8, textSize.width() + 20,
                         textSize.height() + 8);
        QPainterPath pill;
        pill.addRoundedRect(box, 6, 6);
        painter.fillPath(pill, kViewerCounterFill);
        painter.setPen(QColor(Qt::white));
        painter.drawText(box, Qt::AlignCenter, counter);
    }
}

void BillPhotoViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
    rebuildPdfPages();
}

void BillPhotoViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Left:
        setCurrentIndex(current_ - 1);
        break;
    case Qt::Key_Right:
        setCurrentIndex(current_ + 1);
        break;
    case Qt::Key_Plus:
    // Plus and equals share a key on many keyboards, so zooming in works without Shift.
    case Qt::Key_Equal:
        zoomBy(kViewerZoomStep);
        break;
    case Qt::Key_Minus:
        zoomBy(1 / kViewerZoomStep);
        break;
    case Qt::Key_0:
        // The factor cancels the current zoom, giving 1, at which zoomBy also clears the pan.
        zoomBy(1 / zoom_);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        QScrollBar *bar = pdfArea_->verticalScrollBar();
        const bool page = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
        // Arrow keys move three single steps, so a single step of 20 scrolls 60. setValue keeps
        // the result within the bar's range.
        const int step = page ? bar->pageStep() : bar->singleStep() * 3;
        const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
        bar->setValue(bar->value() + (up ? -step : step));
        break;
    }
    default:
        QWidget::keyPressEvent(event);
        // Returns before the accept below, so keys not handled here can still reach a parent.
        return;
    }
    event->accept();
}

void BillPhotoViewer::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    dragged_ = false;
    pressAt_ = event->position();
    panAtPress_ = pan_;
}

void BillPhotoViewer::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!pressed_)
        return;
    // Measured from the press point and added to the pan at that moment, so rounding does not
    // build up over many moves.
    const QPointF moved = event->position() - pressAt_;
    // A shift of (2, 1) sums to 3 and is still a click; (2, 2) makes it a drag. The flag stays set
    // until the next press, so dragging back to the start does not close the viewer.
    if (moved.manhattanLength() >= 4)
        dragged_ = true;
    if (dragged_ && zoom_ > 1) {
        pan_ = panAtPress_ + moved;
        update();
    }
}

void BillPhotoViewer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool tap = pressed_ && !dragged_ && event->button() == Qt::LeftButton;
    pressed_ = false;
    // A click on a picture closes the viewer; PDF pages keep it open, so
    // they can be read and scrolled.
    if (tap && pdfState() == PdfState::none)
        close();
}

void BillPhotoViewer::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // Only the sign counts, so each event changes the zoom by one step however large its delta is.
    const int steps = event->angleDelta().y();
    if (steps != 0)
        zoomBy(steps > 0 ? kViewerZoomStep : 1 / kViewerZoomStep);
}

// Downloads the current entry, then shares it if it is a PDF or stores it in the gallery
// otherwise. The entry and its kind are read before the first wait, so paging on does not change
// what is saved.
QCoro::Task<> BillPhotoViewer::onSaveGallery()
{
    if (saving_)
        co_return;
    const QString item = currentItem();
    const bool pdf = isPdfReference(item);
    const bool webDav = item.startsWith(QLatin1String("webdav://"));
    if (!item.startsWith(QLatin1String("http")) && !webDav)
        co_return;
    QPointer<BillPhotoViewer> self(this);
    saving_ = true;
    hideLoading();
    const std::optional<QByteArray> bytes = webDav ? co_await ImageLoader::downloadWebDav(item.mid(9))
                                                   : co_await GallerySaveUtil::downloadImageBytes(item);
    // From here on only local values are used, so the save completes and reports even after the
    // viewer is closed.
    if (self)
        saving_ = false;
    if (!bytes) {
        showToast(translate(QStringLiteral("网络异常或服务器无响应")));
        co_return;
    }
    if (pdf) {
        QString path;
        try {
            // The share request takes file paths, so the bytes have to be written to disk first.
            path = FileUtil::saveImageWithBytes(*bytes, QStringLiteral("pdf"));
        } catch (const std::exception &error) {
            logError(QStringLiteral("pdf attachment not written"), error);
            showToast(translate(QStringLiteral("下载失败")));
            co_return;
        }
        ShareRequest request;
        request.files = {path};
        request.subject = translate(QStringLiteral("导出文件"));
        co_await PimoShareUtil::share(request);
        co_return;
    }
    const GallerySaveResult saved = co_await GallerySaveUtil::saveImageBytes(*bytes);
    // A status other than success or failed ends without a message.
    if (saved.status == GallerySaveStatus::success)
        showToast(translate(QStringLiteral("已保存至相册")));
    else if (saved.status == GallerySaveStatus::failed)
        showToast(translate(QStringLiteral("保存失败")));
}
