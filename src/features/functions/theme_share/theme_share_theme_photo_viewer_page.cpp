/*
 * Shows the web pictures of a theme as grids and lets one be picked, whose address becomes the
 * page's result. In icon mode a click on the grid closes the page with that address; otherwise it
 * opens PhotoViewer, and a picture picked there closes the page as well. Grids and viewer speak in
 * indexes into the same filtered address lists, so filtering happens before either is built. A
 * fetched theme replaces the one passed in and rebuilds the body. Drawing and loading state both
 * come from the shared ImageLoader.
 */
#include "features/functions/theme_share/theme_share_theme_photo_viewer_page.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis_theme_share.h"
#include "core/http/response_bean.h"
#include "widgets/analyse_box.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/progress_ring.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zoom_picture_pager.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kViewerIconCell = 60;
// The sum of both side margins: rebuild() gives half of it, 8, to each side, and iconColumnsFor()
// subtracts the whole.
constexpr int kViewerIconEdge = 16;
constexpr double kViewerIconSide = 36;
constexpr double kViewerIconSpacing = 12;
constexpr double kViewerSectionSpacing = 8;
constexpr int kViewerFadeInMs = 200;
constexpr double kViewerFirstFit = 0.8;

// A theme names its pictures by address; only web addresses with a host are
// shown and handed back, so a theme can never make the page pick a file.
bool viewerIsWebPicture(const QString &address)
{
    const QUrl url(address);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

// Keeps the first of equal addresses and the given order: a, a, b becomes a, b. Indexes used by
// the grids and the viewer count in this shortened list, not in the theme's own.
QStringList viewerWebPictures(const QStringList &addresses)
{
    QStringList kept;
    for (const QString &address : addresses) {
        if (viewerIsWebPicture(address) && !kept.contains(address))
            kept.append(address);
    }
    return kept;
}

// Painting, state and progress queries all build their source here, so they ask the loader about
// the same picture with the same retries.
ImageSource viewerPictureSource(const QString &url)
{
    return AppNetworkImageProvider::source(url, PhotoViewer::kRetries);
}

} // namespace

// ---------------------------------------------------------------- grid

ThemePhotoGrid::ThemePhotoGrid(QStringList urls, Options options, QWidget *parent)
    : QWidget(parent)
    , urls_(std::move(urls))
    , options_(options)
{
    // The column count is a divisor in cellWidth(), cellRect() and heightForWidth(), so it must
    // not fall below 1.
    options_.columns = std::max(1, options_.columns);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The signal's arguments are ignored and the whole grid repaints, whichever picture arrived.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, qOverload<>(&QWidget::update));
}

void ThemePhotoGrid::setColumns(int columns)
{
    options_.columns = std::max(1, columns);
    // The height depends on the number of rows, so the layout has to ask again and not just
    // repaint.
    updateGeometry();
    update();
}

// Takes the gaps between columns off first: 336 wide with 4 columns and spacing 8 gives (336 - 24)
// / 4 = 78. A width too small for the gaps gives 0 and not a negative side.
double ThemePhotoGrid::cellWidth(int width) const
{
    return std::max(0.0, (width - options_.spacing * (options_.columns - 1)) / options_.columns);
}

// Painting and hit testing both use this rectangle, so a click lands on the picture seen there.
// Index 5 in 4 columns is row 1, column 1; with cells of 78 and spacing 8 it starts at x = 86.
QRectF ThemePhotoGrid::cellRect(int index) const
{
    const double side = cellWidth(width());
    const double high = side * options_.aspect;
    const int row = index / options_.columns;
    const int column = index % options_.columns;
    return QRectF(column * (side + options_.spacing), row * (high + options_.spacing), side, high);
}

int ThemePhotoGrid::heightForWidth(int width) const
{
    // With no rows the formula below would count minus one gap.
    if (urls_.isEmpty())
        return 0;
    // Rounds up to whole rows: 5 pictures in 4 columns are (5 + 3) / 4 = 2 rows.
    const int rows = int((urls_.size() + options_.columns - 1) / options_.columns);
    const double high = cellWidth(width) * options_.aspect;
    return int(std::ceil(rows * high + (rows - 1) * options_.spacing));
}

QSize ThemePhotoGrid::sizeHint() const
{
    // Before the first layout the widget's width says little, so at least 200 is assumed.
    const int width = std::max(this->width(), 200);
    return QSize(width, heightForWidth(width));
}

void ThemePhotoGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ImageLoader &loader = ImageLoader::instance();
    for (int index = 0; index < urls_.size(); ++index) {
        const QRectF cell = cellRect(index);
        // Cells outside the area to repaint are skipped, which also spares the loader a request
        // for them in this pass.
        if (!cell.intersects(QRectF(event->rect())))
            continue;
        QRectF box = cell;
        if (options_.pictureSide) {
            // The picture becomes a square centred in its cell and shrinks with the cell when that
            // is smaller than the wanted side. The click area stays the full cell.
            const double side = std::min({*options_.pictureSide, cell.width(), cell.height()});
            box = QRectF(cell.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        }
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(box, 4, 4);
        painter.setClipPath(clip);
        // When paint() returns false there is no picture to draw yet: a grey box stands in for it,
        // with the broken picture on top once loading has failed.
        if (!loader.paint(painter, box, viewerPictureSource(urls_.at(index)), ImageFit::cover)) {
            const ImageLoadState state = loader.state(viewerPictureSource(urls_.at(index)));
            painter.fillRect(box, ZyContextExtensions::color12(this));
            if (state == ImageLoadState::failed)
                loader.paint(painter, box,
                             {ImageSource::Kind::asset, QStringLiteral("assets/images/picture_break.png")},
                             ImageFit::contain);
        }
        // Ends the clip before the focus ring, which lies 2 outside the cell and would be cut off.
        painter.restore();
        if (keyboardFocus_ && hasFocus() && index == focused_) {
            QPainterPath ring;
            ring.addRoundedRect(cell.adjusted(-2, -2, 2, 2), 6, 6);
            FocusRing::paint(painter, ring, this);
        }
    }
}

void ThemePhotoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int index = 0; index < urls_.size(); ++index) {
        if (cellRect(index).contains(event->position())) {
            // Arrow keys go on from the clicked picture. A click in a gap matches no cell and does
            // nothing.
            focused_ = index;
            Q_EMIT activated(index);
            return;
        }
    }
}

// Left and Right step through the flat index and so pass from one row into the next; Up and Down
// step by a whole row. A step out of range is dropped: with 7 pictures in 4 columns, Down from 5
// would be 9 and the focus stays at 5.
void ThemePhotoGrid::keyPressEvent(QKeyEvent *event)
{
    if (urls_.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    int next = focused_;
    switch (event->key()) {
    case Qt::Key_Left:
        next = focused_ - 1;
        break;
    case Qt::Key_Right:
        next = focused_ + 1;
        break;
    case Qt::Key_Up:
        next = focused_ - options_.columns;
        break;
    case Qt::Key_Down:
        next = focused_ + options_.columns;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT activated(focused_);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (next >= 0 && next < urls_.size()) {
        focused_ = next;
        // Moving by key turns the ring on even if the grid got its focus from a click.
        keyboardFocus_ = true;
        update();
    }
}

void ThemePhotoGrid::focusInEvent(QFocusEvent *event)
{
    keyboardFocus_ = FocusRing::isKeyboardReason(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void ThemePhotoGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---------------------------------------------------------------- page

ThemeShareThemePhotoViewerPage::ThemeShareThemePhotoViewerPage(ThemeShareBean theme, Options options, QWidget *parent)
    : QWidget(parent)
    , theme_(std::move(theme))
    , options_(options)
{
    setObjectName(QStringLiteral("ThemeShareThemePhotoViewerPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomCupertinoPageBarOptions bar;
    bar.title = titleText();
    bar.leading = new ZyBackButton([this] { close(std::nullopt); });
    column->addWidget(new CustomCupertinoPageBar(bar, this));
    // The photos go in by rebuild().
    scroll_ = PageKit::plainScroll(nullptr, PageKit::Sideways::clipped);
    column->addWidget(scroll_, 1);
    rebuild();
    if (options_.fetchDetail) {
        // Waits for the event loop, so the page is fully built before the fetch starts. With the
        // page as context the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] {
            QCoro::Task<> fetching = fetchTheme();
            Q_UNUSED(fetching);
        });
    }
}

QCoro::Task<std::optional<QString>> ThemeShareThemePhotoViewerPage::show(QWidget *context, ThemeShareBean theme,
                                                                         Options options)
{
    // Captures theme and options by value, because the builder is handed on and must not depend on
    // this coroutine's parameters.
    ResponsivePushPageBuilder builder = [theme, options](int, bool, std::function<void()>) -> QWidget * {
        return new ThemeShareThemePhotoViewerPage(theme, options);
    };
    const std::optional<QVariant> result = co_await ResponsiveLayoutPush::pushOrShowResult(
        context, std::move(builder), false, std::nullopt, std::nullopt);
    // close() sends an empty QVariant when nothing was picked; its type is not a string, so it
    // ends up as none here.
    if (!result || result->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result->toString();
}

// A width of 376 gives (376 - 16) / 60 = 6 columns; a width of 50 gives 0 and is raised to 1.
int ThemeShareThemePhotoViewerPage::iconColumnsFor(int width)
{
    return std::max(1, (width - kViewerIconEdge) / kViewerIconCell);
}

QStringList ThemeShareThemePhotoViewerPage::iconsOf(const ThemeShareBean &theme)
{
    return viewerWebPictures(theme.typeUrls());
}

// Groups without a usable picture are left out, so an index counts the sections shown. rebuild()
// and openPicture() must call this with the same theme and options for their indexes to agree.
QList<ThemeShareThemePhotoViewerPage::Section> ThemeShareThemePhotoViewerPage::sectionsOf(const ThemeShareBean &theme,
                                                                                          bool hidePreviews)
{
    QList<Section> sections;
    auto add = [&sections](const char *title, const QStringList &urls, int columns) {
        const QStringList kept = viewerWebPictures(urls);
        if (!kept.isEmpty())
            sections.append(Section {QString::fromUtf8(title), kept, columns});
    };
    if (!hidePreviews)
        add("预览图", theme.previewImages.value_or(QStringList()), 4);
    add("封面", theme.coverUrls(), 4);
    add("布局", theme.layoutUrls(), 4);
    add("分类", theme.typeUrls(), 10);
    return sections;
}

QString ThemeShareThemePhotoViewerPage::titleText() const
{
    return translate(options_.typesOnly ? QStringLiteral("主题分类") : QStringLiteral("主题所有图片"));
}

void ThemeShareThemePhotoViewerPage::rebuild()
{
    // Setting the new body on the scroll area deletes the old one with its grids, so the pointers
    // to them are dropped first.
    grids_.clear();
    noIcons_ = nullptr;
    auto *body = new QWidget;
    content_ = new QVBoxLayout(body);
    content_->setSpacing(0);
    if (options_.typesOnly) {
        content_->setContentsMargins(kViewerIconEdge / 2, 12, kViewerIconEdge / 2, 12);
        const QStringList icons = iconsOf(theme_);
        if (icons.isEmpty()) {
            EmptyViewOptions empty;
            empty.title = translate(QStringLiteral("该主题没有自定义的分类图标"));
            noIcons_ = new ZyCard(new EmptyView(empty));
            content_->addWidget(noIcons_);
        } else {
            ThemePhotoGrid::Options grid;
            // The width may not be final while the page is being built; resizeEvent() sets the
            // columns again.
            grid.columns = iconColumnsFor(width());
            grid.spacing = kViewerIconSpacing;
            grid.pictureSide = kViewerIconSide;
            auto *icons_grid = new ThemePhotoGrid(icons, grid);
            icons_grid->setObjectName(QStringLiteral("themePhotoIcons"));
            // An icon is picked by a single tap: the page closes with it.
            connect(icons_grid, &ThemePhotoGrid::activated, this,
                    [this, icons](int index) { close(icons.value(index)); });
            grids_.append(icons_grid);
            content_->addWidget(icons_grid);
        }
    } else {
        content_->setContentsMargins(0, 0, 0, 12);
        const QList<Section> sections = sectionsOf(theme_, options_.hidePreviews);
        for (int at = 0; at < sections.size(); ++at) {
            const Section &section = sections.at(at);
            auto *panel = new QWidget;
            auto *inside = new QVBoxLayout(panel);
            inside->setContentsMargins(12, 10, 12, 12);
            inside->setSpacing(8);
            inside->addWidget(PageKit::text(
                translate(section.title),
                PageKit::TextLook {.size = 13, .weight = QFont::DemiBold, .color = ZyContextExtensions::color54}));
            ThemePhotoGrid::Options grid;
            grid.columns = section.columns;
            grid.spacing = kViewerSectionSpacing;
            auto *photos = new ThemePhotoGrid(section.urls, grid);
            photos->setObjectName(QStringLiteral("themePhotoSection%1").arg(at));
            // The section's index is captured, not its addresses; openPicture() looks the section
            // up again.
            connect(photos, &ThemePhotoGrid::activated, this, [this, at](int index) {
                QCoro::Task<> opening = openPicture(at, index);
                Q_UNUSED(opening);
            });
            grids_.append(photos);
            inside->addWidget(photos);
            content_->addWidget(CommonMixin::AnalyseBase::buildBox(panel));
        }
    }
    content_->addStretch();
    scroll_->setWidget(body);
    // Focus given to the page goes to the first grid, so arrow keys work without a click.
    if (!grids_.isEmpty())
        setFocusProxy(grids_.first());
}

// An exception and an answer without success both leave `fresh` empty and end the same way, with a
// message and a closed page. The theme passed in stays visible during the wait.
QCoro::Task<> ThemeShareThemePhotoViewerPage::fetchTheme()
{
    QPointer<ThemeShareThemePhotoViewerPage> self(this);
    // Copied before the wait, since the error handler logs it at a point where the page may
    // already be gone.
    const qint64 id = theme_.id;
    LoadingGuard loading;
    std::optional<ThemeShareBean> fresh;
    try {
        const ResponseBean answer = co_await ApisThemeShare::themeDetail(id);
        if (answer.success())
            fresh = ThemeShareBean::fromJson(answer.data);
    } catch (const std::exception &error) {
        logError(QStringLiteral("ThemeShare: theme %1 unreadable").arg(id), error);
    }
    // Hidden before the check below, so the loading display also goes away when the page did not
    // survive the wait.
    loading.hide();
    if (!self)
        co_return;
    if (!fresh) {
        showToast(translate(QStringLiteral("主题不存在或已被下架")));
        self->close(std::nullopt);
        co_return;
    }
    self->theme_ = *fresh;
    self->rebuild();
}

QCoro::Task<> ThemeShareThemePhotoViewerPage::openPicture(int section, int index)
{
    const QList<Section> sections = sectionsOf(theme_, options_.hidePreviews);
    // The index comes from a grid built earlier, so it is checked against the list computed now.
    if (section < 0 || section >= sections.size())
        co_return;
    QPointer<ThemeShareThemePhotoViewerPage> self(this);
    const std::optional<QString> picked
        = co_await PhotoViewer::show(this, sections.at(section).urls, index, options_.setMainImage);
    if (self && picked)
        self->close(picked);
}

// The back button, Escape, a pick and a failed fetch all end here, and closed_ lets the first one
// through alone, so the route is popped once.
void ThemeShareThemePhotoViewerPage::close(std::optional<QString> picked)
{
    if (closed_)
        return;
    closed_ = true;
    zyPopRoute(
        this, [this] { deleteLater(); }, picked ? QVariant(*picked) : QVariant());
}

void ThemeShareThemePhotoViewerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Icon mode has one grid, whose columns follow the width; the grids of the sections keep their
    // fixed number.
    if (options_.typesOnly && !grids_.isEmpty())
        grids_.first()->setColumns(iconColumnsFor(width()));
}

// The grid passes on keys it does not handle, so Escape arrives here even while a grid has the
// focus.
void ThemeShareThemePhotoViewerPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- viewer

PhotoViewer::PhotoViewer(QStringList urls, int index, bool setMainImage, QWidget *parent)
    : QWidget(parent)
    , urls_(std::move(urls))
{
    setObjectName(QStringLiteral("ThemePhotoViewer"));
    setFocusPolicy(Qt::StrongFocus);
    // Built in the order of urls_, so the pager's index is valid for the addresses too.
    QList<ImageSource> pictures;
    for (const QString &url : std::as_const(urls_))
        pictures.append(viewerPictureSource(url));
    ZoomPicturePager::Options options;
    options.initialScale = kViewerFirstFit;
    // The ring below tells how far a picture has come.
    options.showsPercent = false;
    pager_ = new ZoomPicturePager(pictures, index, options, this);
    pager_->setObjectName(QStringLiteral("themePhotoPager"));
    connect(pager_, &ZoomPicturePager::tapped, this, [this] { leave(std::nullopt); });

    ProgressRingOptions ring;
    ring.radius = 14;
    ring.lineWidth = 2.5;
    ring.progressColor = QColor(255, 255, 255, 220);
    ring.trackColor = QColor(255, 255, 255, 50);
    ring.durationMs = 0;
    auto *progress = new ProgressRing(ring, this);
    // The ring lies over the middle of the picture; clicks there must still reach the pager.
    progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    progress_ = progress;
    // The loader signals for any picture, so the share of the current one is read anew each time.
    // No share means loaded, failed or no picture, and hides the ring.
    auto refreshProgress = [this, progress] {
        const std::optional<double> share = loadingShare();
        progress->setVisible(share.has_value());
        if (share)
            progress->setValue(*share);
    };
    connect(&ImageLoader::instance(), &ImageLoader::imageProgress, this, refreshProgress);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, refreshProgress);
    connect(pager_, &ZoomPicturePager::currentChanged, this, refreshProgress);

    auto *button
        = new QPushButton(translate(setMainImage ? QStringLiteral("设为主图") : QStringLiteral("使用此图片")), this);
    button->setObjectName(QStringLiteral("themePhotoPick"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(38);
    // The corner radius is half the minimum height of 38, which rounds the button's ends fully.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgba(255,255,255,0.87); background: rgba(255,255,255,0.1);"
        " border: 1px solid rgba(255,255,255,0.6); border-radius: 19px; padding: 6px 28px; font-size: 14px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.16); }"
        "QPushButton:pressed { background: rgba(255,255,255,0.24); }"
        "QPushButton:focus { border: 2px solid rgba(255,255,255,0.95); }"));
    connect(button, &QPushButton::clicked, this, [this] { pick(); });
    pickButton_ = button;
    setFocusProxy(pager_);
    QTimer::singleShot(0, this, refreshProgress);
}

QCoro::Task<std::optional<QString>> PhotoViewer::show(QWidget *context, QStringList urls, int index, bool setMainImage)
{
    if (urls.isEmpty())
        co_return std::nullopt;
    auto *viewer = new PhotoViewer(std::move(urls), index, setMainImage);
    // Fades in over the page, as the picture grows out of its cell.
    auto *fade = new QGraphicsOpacityEffect(viewer);
    fade->setOpacity(0);
    viewer->setGraphicsEffect(fade);
    // No start value is set, so the animation begins at the opacity of 0 given above. Its parent
    // is the viewer, and closing early ends it too.
    auto *fadeIn = new QPropertyAnimation(fade, "opacity", viewer);
    fadeIn->setDuration(kViewerFadeInMs);
    fadeIn->setEndValue(1.0);
    // The effect is needed for the fade alone; removing it lets the viewer paint directly again.
    QObject::connect(fadeIn, &QPropertyAnimation::finished, viewer, [viewer] { viewer->setGraphicsEffect(nullptr); });
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showHeader = false;
    options.showFullscreenDialogHeader = false;
    options.barrierColor = QColor(Qt::black);
    options.barrierDismissible = false;
    // The task runs up to its first wait at once. Fade and focus are started before it is awaited,
    // because the viewer may no longer exist once the result is in.
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, viewer, options);
    fadeIn->start();
    viewer->pager_->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> result = co_await dialog;
    if (!result || result->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result->toString();
}

QString PhotoViewer::currentUrl() const
{
    if (urls_.isEmpty())
        return QString();
    // Between two pictures the left one counts: position 1.7 gives 1. The clamp covers a pull past
    // either end, so -0.2, floored to -1, gives 0.
    const int index = std::clamp(int(std::floor(pager_->position())), 0, int(urls_.size()) - 1);
    return urls_.at(index);
}

std::optional<double> PhotoViewer::loadingShare() const
{
    const int index = pager_->currentIndex();
    if (index < 0 || index >= urls_.size())
        return std::nullopt;
    const ImageSource source = viewerPictureSource(urls_.at(index));
    ImageLoader &loader = ImageLoader::instance();
    const ImageLoadState state = loader.state(source);
    if (state == ImageLoadState::loaded || state == ImageLoadState::failed)
        return std::nullopt;
    // Without a size in the answer the whole is taken as 1.
    return std::clamp(loader.progress(source).value_or(0.0), 0.0, 1.0);
}

void PhotoViewer::pick()
{
    if (!urls_.isEmpty())
        leave(currentUrl());
}

// If closeZyDialog() reports false, the viewer deletes itself instead.
void PhotoViewer::leave(std::optional<QString> picked)
{
    if (!closeZyDialog(this, picked ? std::optional<QVariant>(QVariant(*picked)) : std::nullopt))
        deleteLater();
}

void PhotoViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

// Places the parts by hand, since the ring and the button overlap the pager, and raises both above
// it. The button is at least 160 by 38 and ends 40 above the lower edge: at 800 by 600 that
// smallest size sits at x = 320, y = 522.
void PhotoViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    pager_->setGeometry(rect());
    progress_->move(width() / 2 - progress_->width() / 2, height() / 2 - progress_->height() / 2);
    progress_->raise();
    const QSize button = pickButton_->sizeHint().expandedTo(QSize(160, 38));
    pickButton_->setGeometry((width() - button.width()) / 2, height() - button.height() - 40, button.width(),
                             button.height());
    pickButton_->raise();
}

// Enter takes the picture on display, like the button; other keys go on to the base class.
void PhotoViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick();
        return;
    case Qt::Key_Escape:
        leave(std::nullopt);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
