/*
 * Shows a grid of photos that can be browsed or searched, and hands the chosen one back to the
 * caller of show(). Browsing, searching and paging all go through searchPhotos(), which asks for
 * one page, appends its photos and cells, and then checks whether the end of the content is still
 * near enough to ask for the next. A generation counter separates searches, so an answer that
 * arrives after a newer search has begun is dropped. Photos and cells share their indices, and
 * taps, arrow keys and the photo view all rely on that. The page leaves through close(), with a
 * photo or with nothing.
 */
#include "features/functions/gallery/gallery_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/image_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/baidu_ocr.h"
#include "core/http/photo_apis.h"
#include "features/functions/gallery/photo_view_page.h"
#include "widgets/app_icons.h"
#include "widgets/box_shadow.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_repaint.h"
#include "widgets/focus_ring.h"
#include "widgets/grid_arrow_focus.h"
#include "widgets/image_load_state.h"
#include "widgets/image_loader.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/text_controller.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGalleryColumns = 6;
constexpr int kGallerySpacing = 8;
constexpr int kGallerySideSpace = 12;
// The floating bar ends at 4 + 46 = 50 px, so content starting at 60 clears it by 10 px.
// moveFocusFrom() uses the same value to keep a focused cell from under the bar.
constexpr int kGalleryBarSpacer = 60;
// Distance in pixels from the end of the scroll range at which the next page is requested.
constexpr int kGalleryNearEnd = 320;

// The field's small spinner: 18 × 18, stroke 2, in the accent colour.
class GallerySpinner : public QWidget
{
public:
    GallerySpinner()
        : turn_(new QVariantAnimation(this))
    {
        setFixedSize(18, 18);
        turn_->setStartValue(0.0);
        turn_->setEndValue(360.0);
        turn_->setDuration(900);
        // A loop count of -1 runs until stop(), so the hide event has to end it; otherwise a
        // hidden spinner would go on ticking.
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void showEvent(QShowEvent *) override { turn_->start(); }
    void hideEvent(QHideEvent *) override { turn_->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(ZyContextExtensions::foregroundColor(this), 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const double angle = turn_->currentValue().toDouble();
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // turns the arc clockwise: at 90 degrees it starts at -1440, the six o'clock position. The
        // rectangle is inset by 1, half the stroke, so the line is not cut off at the edge.
        painter.drawArc(QRectF(1, 1, 16, 16), int(-angle * 16), 270 * 16);
    }

private:
    QVariantAnimation *turn_;
};

// One photo of the grid: its thumbnail filling the cell with corners of 5
// over a faint shadow, with the shared loading and failure look meanwhile.
class GalleryPhotoCell : public FocusRepaint<>
{
public:
    GalleryPhotoCell(const PhotoBean &photo, std::function<void()> onTap)
        : source_(AppNetworkImageProvider::source(photo.thumb, 2))
        , ratio_(photo.aspectRatio)
        , onTap_(std::move(onTap))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(photo.author);
        // The loader's signal arrives for other pictures too, so each cell compares the key with
        // its own. Cells that show the same thumbnail all refresh.
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this](const QString &key) {
            if (key == ImageLoader::keyOf(source_))
                refreshState();
        });
    }

    // Starts the load once the cell is shown, not before.
    void refreshState()
    {
        // A photo without a thumbnail address counts as failed without the loader being asked.
        const ImageLoadState state
            = source_.location.isEmpty() ? ImageLoadState::failed : ImageLoader::instance().state(source_);
        // Nothing to do if the state is unchanged, unless an overlay is due and has gone. On the
        // first call shownState_ is empty, so the look is always built then.
        if (state == shownState_ && (state == ImageLoadState::loaded || overlay_))
            return;
        shownState_ = state;
        delete overlay_;
        overlay_ = state == ImageLoadState::loaded ? nullptr : extendImageLoadState(state, ratio_, this);
        if (overlay_) {
            overlay_->setGeometry(pictureRect().toRect());
            // Clicks pass through to the cell, so a photo that is still loading or has failed can
            // be opened as well.
            overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A child created after its parent became visible stays hidden until it is shown
            // explicitly.
            overlay_->show();
        }
        update();
    }

protected:
    // One pixel is left free at the right and bottom for the shifted shadow: a cell of 100 × 150
    // has a picture of 99 × 149.
    QRectF pictureRect() const { return QRectF(rect()).adjusted(0, 0, -1, -1); }

    void showEvent(QShowEvent *) override
    {
        // Requested before refreshState(), so that the overlay is picked from the state after the
        // request.
        if (!source_.location.isEmpty())
            ImageLoader::instance().image(source_);
        refreshState();
    }
    void resizeEvent(QResizeEvent *) override
    {
        if (overlay_)
            overlay_->setGeometry(pictureRect().toRect());
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box = pictureRect();
        QPainterPath shape;
        shape.addRoundedRect(box, 5, 5);
        // The shadow is one pixel right and down, blurred by one: a faint
        // offset copy of the shape draws it without a blur pass per cell.
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(1, 1), 5, 5);
        QColor shade = ZyCard::themeAt(this).divider;
        painter.fillPath(shadow, shade);
        shade.setAlphaF(shade.alphaF() * 0.5f);
        painter.setPen(QPen(shade, 1));
        painter.drawPath(shadow);
        painter.save();
        painter.setClipPath(shape);
        if (!source_.location.isEmpty())
            ImageLoader::instance().paint(painter, box, source_, ImageFit::cover);
        // Drops the rounded clip, which would otherwise cut into the focus ring painted next.
        painter.restore();
        if (hasFocus())
            FocusRing::paint(painter, shape, this);
    }
    // Accepting the press makes this cell the receiver of the release; the default handler would
    // pass the press on to the parent.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the cell does nothing, so a press can be cancelled by dragging away.
        if (rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onTap_) {
            onTap_();
            return;
        }
        // The default handler ignores the key, so Escape can travel up to the page. Arrow keys do
        // not get this far: the page's event filter takes them first.
        QWidget::keyPressEvent(event);
    }

private:
    ImageSource source_;
    double ratio_;
    std::function<void()> onTap_;
    std::optional<ImageLoadState> shownState_;
    QPointer<QWidget> overlay_;
};

// "我是有底线的" between two dividers.
QWidget *galleryEndLine(QWidget *place)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(50, 20, 50, 20);
    row->setSpacing(12);
    const auto divider = [place] {
        auto *rule = new QWidget;
        rule->setFixedHeight(1);
        rule->setAutoFillBackground(true);
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, ZyCard::themeAt(place).divider);
        rule->setPalette(palette);
        return rule;
    };
    // Equal stretch on both rules keeps the text centred. At a width of 600 with a text of 100,
    // each rule gets (600 - 2 × 50 - 2 × 12 - 100) / 2 = 188 px.
    row->addWidget(divider(), 1);
    auto *text = new QLabel(translate(QStringLiteral("我是有底线的")));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0, int(255 * 0.54)));
    text->setPalette(palette);
    row->addWidget(text);
    row->addWidget(divider(), 1);
    return line;
}

} // namespace

// Builds two stacked views, the empty view and the scrolled grid, with the bar as a separate child
// above them. The bar belongs to no layout, so resizeEvent() places it and refreshLook() keeps it
// on top.
GalleryPage::GalleryPage(QWidget *parent)
    : QWidget(parent)
    , text_(new TextController(QString(), this))
{
    setAutoFillBackground(true);
    // The page's ground follows a theme switch while the page stands.
    ThemeFollow::setColor(this, QPalette::Window,
                          [](const QWidget *place) { return ZyCard::themeAt(place).pageBackground; });

    body_ = new QStackedLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    empty_ = new EmptyView();
    body_->addWidget(empty_);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(kGalleryBarSpacer);
    gridHost_ = new QWidget;
    grid_ = new StaggeredGridLayout(kGalleryColumns, gridHost_);
    grid_->setContentsMargins(kGallerySideSpace, 0, kGallerySideSpace, 0);
    grid_->setCrossAxisSpacing(kGallerySpacing);
    grid_->setMainAxisSpacing(kGallerySpacing);
    column->addWidget(gridHost_);
    endLine_ = galleryEndLine(this);
    column->addWidget(endLine_);
    // Takes up the spare height, so a short grid stays at the top.
    column->addStretch(1);
    area_ = PageKit::plainScroll(content);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    body_->addWidget(area_);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScrollNearBottom(); });
    // The range also changes when photos are added or the window is resized, which can bring the
    // end near without any scrolling.
    connect(area_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { onScrollNearBottom(); });

    // The bar floats over the content.
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("galleryBar"));
    // The bar is a plain widget; its background and shadow are painted in eventFilter().
    bar_->installEventFilter(this);
    auto *barRow = new QHBoxLayout(bar_);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(8);
    auto *back = new ZyBackButton([this] { close(std::nullopt); });
    back->setAccessibleName(translate(QStringLiteral("返回")));
    barRow->addWidget(back);
    field_ = new ZyTextField(text_);
    field_->setHint(translate(QStringLiteral("请输入关键词...")));
    field_->setTextInputAction(ZyTextField::TextInputAction::search);
    field_->setTextAlign(Qt::AlignLeft);
    TextStyleData style;
    style.size = 15;
    style.color = ZyContextExtensions::color87(this);
    field_->setTextStyle(style);
    field_->setFixedHeight(40);
    connect(text_, &ObservableBase::changed, this, [this] { query_ = text_->text(); });
    field_->setOnSubmitted([this](const QString &) { submitSearch(); });
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    spinner_ = new GallerySpinner;
    trailingRow->addWidget(spinner_);
    ZyIconButton::Options searchLook;
    searchLook.iconSize = 20;
    searchLook.padding = QMargins(4, 4, 4, 4);
    searchLook.constraints = QSize(28, 28);
    auto *search = new ZyIconButton(
        AppIcon::search, [this] { submitSearch(); }, searchLook);
    search->setAccessibleName(translate(QStringLiteral("搜索")));
    searchButton_ = search;
    trailingRow->addWidget(search);
    field_->setSuffix(trailing);
    barRow->addWidget(field_, 1);
    // Both calls touch the spinner, the search button, the end line and the bar, so they must come
    // after all of these exist.
    setSpinning(false);
    refreshLook();

    // Runs from the event loop once construction is over. Unless text has been entered by then,
    // query_ is empty and the first page of the browse list is loaded.
    QTimer::singleShot(0, this, [self = QPointer<GalleryPage>(this)] {
        if (self) {
            QCoro::Task<> first = self->searchPhotos();
            Q_UNUSED(first);
        }
    });
}

GalleryPage::~GalleryPage() = default;

// Completes when the dialog ends, with the chosen photo, or with nullopt if it was closed without
// one.
QCoro::Task<std::optional<PhotoBean>> GalleryPage::show(QWidget *context)
{
    auto *page = new GalleryPage;
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showHeader = false;
    options.showFullscreenDialogHeader = false;
    options.barrierDismissible = false;
    options.barrierColor = ZyCard::themeAt(context).pageBackground;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, page, options);
    QPointer<GalleryPage> alive(page);
    // Must come before the co_await: what follows that line runs only after the dialog has ended.
    page->field_->editor()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> result = co_await dialog;
    if (!result || !result->canConvert<PhotoBean>())
        co_return std::nullopt;
    co_return result->value<PhotoBean>();
}

// Browsing sets no page total, so only an empty page ends it. A search also stops at its total:
// with 3 pages, more can be loaded after pages 1 and 2 but not after 3. With no photos there is
// nothing to continue, so a failed first page is not retried by scrolling.
bool GalleryPage::canLoadMore() const
{
    return !photos_.isEmpty() && !pagingEnded_ && (query_.isEmpty() || lastPage_ < totalPages_);
}

bool GalleryPage::isEndLineShown() const
{
    // isHidden() reads the line's own flag; isVisible() would also be false whenever the page
    // itself is not on screen.
    return !endLine_->isHidden();
}

QWidget *GalleryPage::cellAt(int index) const
{
    // An index out of range, or a cell already destroyed, gives null, so callers must test the
    // result.
    return index >= 0 && index < cells_.size() ? cells_[index].data() : nullptr;
}

// The spinner and the search button take turns in the same place. Enter in the field can still
// start a search meanwhile; generation_ deals with that.
void GalleryPage::setSpinning(bool spinning)
{
    spinning_ = spinning;
    spinner_->setVisible(spinning);
    searchButton_->setVisible(!spinning);
}

void GalleryPage::refreshLook()
{
    body_->setCurrentWidget(photos_.isEmpty() ? static_cast<QWidget *>(empty_) : area_);
    endLine_->setVisible(isSearchMode() && !photos_.isEmpty() && (lastPage_ >= totalPages_ || pagingEnded_));
    // The views are siblings of the bar, so it is raised again after a switch.
    bar_->raise();
}

void GalleryPage::submitSearch()
{
    field_->editor()->clearFocus();
    // With the focus on the page, the Down key reaches keyPressEvent(), which moves to the first
    // photo.
    setFocus(Qt::OtherFocusReason);
    QCoro::Task<> searching = searchPhotos();
    Q_UNUSED(searching);
}

// Loads page 1 of a new search, or the page after lastPage_ when loadmore is set. A new search may
// interrupt a running one; loading more may not, or the same page could be fetched twice.
QCoro::Task<> GalleryPage::searchPhotos(bool loadmore)
{
    if (loadmore && (loading_ || !canLoadMore()))
        co_return;
    const int page = loadmore ? lastPage_ + 1 : 1;
    if (!loadmore) {
        // A new search: what an older one still brings is dropped.
        ++generation_;
        lastPage_ = 1;
        totalPages_ = 0;
        pagingEnded_ = false;
        photos_.clear();
        clearCells();
        refreshLook();
    }
    // Copied before the first wait, because typing changes query_ and a new search changes
    // generation_ while this coroutine is suspended.
    const int generation = generation_;
    const QString query = query_;
    loading_ = true;
    setSpinning(true);
    QPointer<GalleryPage> self(this);
    PhotoApis::PhotoPageAnswer answer;
    if (!query.isEmpty()) {
        const std::optional<QString> translated = co_await BaiduOcr().startTranslate(query);
        // After each wait the page may be gone or a newer search running, and self must be tested
        // before any member is read. loading_ is left alone, since the newer search has set it for
        // itself.
        if (!self || generation != self->generation_)
            co_return;
        // A missing or blank translation falls back to the text as typed.
        const QString keyword = translated && !translated->trimmed().isEmpty() ? *translated : query;
        answer = co_await PhotoApis::search(keyword, page);
    } else {
        answer = co_await PhotoApis::browse(page);
    }
    if (!self || generation != self->generation_)
        co_return;
    bool loaded = false;
    if (answer.page) {
        if (!query.isEmpty())
            totalPages_ = answer.page->totalPages;
        // Taken before the append, so that only the new photos get cells: with 30 photos present,
        // the next page starts at index 30.
        const int from = int(photos_.size());
        photos_.append(answer.page->results);
        // Moves on only when a page has arrived, so a failed page is asked for again by the next
        // scroll near the end.
        lastPage_ = page;
        appendCells(from);
        // An empty page ends the paging: asking on would only bring more
        // empty pages, for ever in the browse list.
        if (answer.page->results.isEmpty())
            pagingEnded_ = true;
        loaded = true;
    } else if (!answer.requestFailed) {
        showToast(translate(QStringLiteral("网络异常或服务器无响应")));
    }
    loading_ = false;
    setSpinning(false);
    refreshLook();
    Q_EMIT photosChanged();
    if (loaded) {
        // A page may be too short to fill the view, and then no scrolling would ask for more. This
        // check repeats after each loaded page until the view is filled or the paging ends.
        QTimer::singleShot(0, this, [this] { onScrollNearBottom(); });
    }
}

void GalleryPage::onScrollNearBottom()
{
    if (loading_ || !canLoadMore() || area_->widget() == nullptr)
        return;
    // The extent is measured from the layout: the scroll bar catches up with
    // a page just added only after its layout request has been handled.
    const QWidget *content = area_->widget();
    const int contentHeight = content->hasHeightForWidth() ? content->heightForWidth(area_->viewport()->width())
                                                           : content->sizeHint().height();
    const int maximum = std::max(0, contentHeight - area_->viewport()->height());
    const int position = std::min(area_->verticalScrollBar()->value(), maximum);
    // With a content height of 2000 and a viewport of 800 the maximum is 1200, so loading starts
    // from position 880. Content that fits the viewport has a maximum of 0 and counts as near the
    // end at once.
    const bool nearEnd = position >= maximum - kGalleryNearEnd || maximum <= kGalleryNearEnd;
    if (!nearEnd)
        return;
    QCoro::Task<> more = searchPhotos(true);
    Q_UNUSED(more);
}

// Each cell keeps its index into photos_. That stays valid because photos are only appended, or
// cleared together with the cells.
void GalleryPage::appendCells(int from)
{
    for (int index = from; index < photos_.size(); ++index) {
        auto *cell = new GalleryPhotoCell(photos_[index], [this, index] {
            QCoro::Task<> opening = openPhoto(index);
            Q_UNUSED(opening);
        });
        cell->installEventFilter(this);
        grid_->addWidget(cell, 1, photos_[index].aspectRatio);
        cells_.append(cell);
    }
}

void GalleryPage::clearCells()
{
    grid_->clear();
    cells_.clear();
}

QCoro::Task<> GalleryPage::openPhoto(int index)
{
    if (index < 0 || index >= photos_.size())
        co_return;
    QPointer<GalleryPage> self(this);
    const std::optional<PhotoBean> chosen = co_await PhotoViewPage::show(this, index, photos_);
    // The page may have been destroyed while the photo view was open. Without a choice the gallery
    // simply stays.
    if (self && chosen)
        self->close(chosen);
}

// The photo travels as a QVariant holding a PhotoBean, the type show() tests for. If there is no
// dialog to close, the page deletes itself, but later, since the call can come from one of its own
// event handlers.
void GalleryPage::close(std::optional<PhotoBean> photo)
{
    std::optional<QVariant> result;
    if (photo)
        result = QVariant::fromValue(*photo);
    if (!closeZyDialog(this, result))
        deleteLater();
}

void GalleryPage::moveFocusFrom(int index, int key)
{
    if (QWidget *cell = cellAt(arrowNeighbour(cells_, index, key))) {
        cell->setFocus(Qt::TabFocusReason);
        // The vertical margin of 68 px keeps the cell clear of the bar, which covers the top of
        // the scroll area.
        area_->ensureWidgetVisible(cell, 0, kGalleryBarSpacer + 8);
    }
}

bool GalleryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar_ && event->type() == QEvent::Paint) {
        // Elevation 2 on the page colour.
        QPainter painter(bar_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(bar_->rect()).adjusted(2, 1, -2, -3);
        paintSoftShadow(painter, box, 4, QColor(0, 0, 0, 50), QPointF(0, 1), 4);
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        painter.fillPath(shape, ZyCard::themeAt(this).pageBackground);
        // Returning false lets the bar's normal painting go on; its children are drawn over this
        // background.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int index = int(cells_.indexOf(qobject_cast<QWidget *>(watched)));
        if (index >= 0
            && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
                || key->key() == Qt::Key_Down)) {
            moveFocusFrom(index, key->key());
            // Consumed even when there is no neighbour in that direction, so the arrow does not
            // scroll the area instead.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GalleryPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close(std::nullopt);
        return;
    }
    if (event->key() == Qt::Key_Down && !cells_.isEmpty()) {
        if (QWidget *first = cellAt(0))
            first->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

void GalleryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 6 on every side but the bottom, the room for the shadow included.
    bar_->setGeometry(4, 4, width() - 8, 40 + 6);
    bar_->layout()->setContentsMargins(2 + 4, 2, 2 + 4, 4);
    bar_->raise();
}
