/*
 * Shows the pictures of a folder and its subfolders in a grid, lets the user tick up to a limit,
 * and hands back their paths in the order of ticking. openAlbum lists a folder and starts a new
 * generation; loadMore adds cells page by page, and requestThumbnails decodes their pictures on a
 * worker thread. Cell i stands for picture i, and cells_ covers the first part of pictures_,
 * growing on scrolling or arrow keys. Ticks and thumbnails are kept by path, so they outlast a
 * change of album. show wraps the dialog in a coroutine that waits for the answer.
 */
#include "widgets/photo_grid_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "platform/photo_library.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/dialogs/arrow_focus_walk.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_repaint.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_cupertino_button.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace {

// A thumbnail within `side`, decoded at that size (a large photo is never
// decoded whole); null for what is no picture or is too large to read.
QImage photoGridThumbnail(const QString &path, int side)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken upright is not shown lying on
    // its side.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // size() is asked before any decoding and is invalid for what the reader cannot recognise. The
    // product is taken in 64 bits, as two large int sides could overflow.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxCropPixels)
        return {};
    // Scales until the shorter edge equals `side`, so the square cell can be filled: 4000 x 3000
    // at 120 gives 160 x 120. As the target is square, a later quarter turn still leaves enough on
    // both axes.
    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

// One picture of the grid, or one album: the thumbnail cropped square, and
// for a ticked picture its place in the order on a badge.
class PhotoGridCell : public FocusRepaint<>
{
public:
    // The cell knows neither its index nor its path; both stay with the owner, inside the
    // callback.
    PhotoGridCell(int side, std::function<void()> onPressed, QWidget *parent = nullptr)
        : FocusRepaint(parent)
        , onPressed_(std::move(onPressed))
    {
        setFixedSize(side, side);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setThumbnail(const QImage &image)
    {
        thumbnail_ = image;
        update();
    }
    void setOrder(int order)
    {
        // Counted from 1; 0 means not ticked and draws no badge.
        order_ = order;
        update();
    }
    void setCaption(const QString &caption)
    {
        caption_ = caption;
        update();
    }
    void setCurrent(bool current)
    {
        current_ = current;
        update();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // The callback must leave this cell alive, since it runs from a member of it. Album cells
        // keep to that: opening an album deletes the grid's cells, not those of the album row.
        if (onPressed_)
            onPressed_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only Space is taken here. Enter and the arrows stay unhandled and so travel up to the
        // dialog, which confirms or moves the focus.
        if (event->key() == Qt::Key_Space && onPressed_) {
            onPressed_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The 2 pixels left free around the picture hold the dashed focus outline, drawn last.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        QPainterPath clip;
        clip.addRoundedRect(box, 6, 6);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(box, ZyContextExtensions::color12(this));
        if (!thumbnail_.isNull()) {
            // Fills the box and lets the clip cut the overhang. In a cell of 120 the box is 116,
            // so a 160 x 120 thumbnail becomes about 155 x 116 and loses some 19 pixels on each
            // side.
            const QSizeF scaled = QSizeF(thumbnail_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                                     scaled.width(), scaled.height()),
                              thumbnail_);
        }
        if (!caption_.isEmpty()) {
            const QRectF band(box.left(), box.bottom() - 20, box.width(), 20);
            painter.fillRect(band, QColor(0, 0, 0, 120));
            painter.setPen(Qt::white);
            QFont font = this->font();
            font.setPixelSize(11);
            painter.setFont(font);
            // Cut in the middle, so that both the start and the end of a long folder name stay
            // readable.
            painter.drawText(band.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                             painter.fontMetrics().elidedText(caption_, Qt::ElideMiddle, int(band.width()) - 8));
        }
        painter.restore();
        const QColor tint = ZyContextExtensions::tintColor(this);
        if (order_ > 0 || current_) {
            // A pen 3 wide on a path inset by 1.5 keeps the whole stroke inside the box.
            painter.setPen(QPen(tint, 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
        }
        if (order_ > 0) {
            const QRectF badge(box.right() - 28, box.top() + 6, 22, 22);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawEllipse(badge);
            painter.setPen(ZyContextExtensions::blackOrWhiteOnTintColor(this));
            QFont font = this->font();
            font.setPixelSize(12);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.drawText(badge, Qt::AlignCenter, QString::number(order_));
        }
        if (hasFocus()) {
            painter.setPen(QPen(ZyContextExtensions::color54(this), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        }
    }

private:
    std::function<void()> onPressed_;
    QImage thumbnail_;
    QString caption_;
    int order_ = 0;
    bool current_ = false;
};

constexpr int kPhotoGridGap = 6;
constexpr int kPhotoGridCell = 120;

} // namespace

// Returns absolute paths, newest first; `deep` includes subfolders. An empty or unreadable folder
// gives an empty list.
QStringList PhotoGridDialog::listPictures(const QString &folder, bool deep)
{
    const QStringList extensions = DesktopPhotoLibrary::imageExtensions();
    QStringList filters;
    for (const QString &extension : extensions)
        filters << QStringLiteral("*.") + extension;
    QList<QFileInfo> found;
    // Depth is the difference in slashes: a file directly in the folder has depth 1, one in a
    // subfolder 2. The folder's path is cleaned first, as a trailing slash would shift the count.
    const int rootDepth = QDir::cleanPath(folder).count(QLatin1Char('/'));
    // Symbolic links are left out and linked folders are not entered, so a link back to a parent
    // cannot make the walk go round.
    QDirIterator it(folder, filters, QDir::Files | QDir::Readable | QDir::NoSymLinks,
                    deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext() && found.size() < kMaxPictures) {
        const QFileInfo info(it.next());
        // Files that lie too deep are skipped one by one and do not count towards the limit.
        if (info.absoluteFilePath().count(QLatin1Char('/')) - rootDepth > kMaxDepth)
            continue;
        found.append(info);
    }
    // Newest first; pictures with the same time keep the order in which they were found.
    // rebuildAlbums relies on this when it takes the first path as an album's cover.
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &info : std::as_const(found))
        paths.append(info.absoluteFilePath());
    return paths;
}

// Builds the parts from top to bottom and opens the root album as the last step, because openAlbum
// uses the album row, the grid, the empty text, the counter and the confirm button. A limit below
// 1 is raised to 1.
PhotoGridDialog::PhotoGridDialog(QString root, int maxNum, QWidget *parent)
    : QWidget(parent)
    , root_(std::move(root))
    , maxNum_(std::max(1, maxNum))
{
    setObjectName(QStringLiteral("PhotoGridDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(PageKit::text(translate(QStringLiteral("选择图片")),
                                    PageKit::TextLook {.size = 16,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                       .wrap = true}));

    // Album 0 is the root itself, listed with its subfolders; the others are its direct
    // subfolders, each listed flat. The index 0 decides this in rebuildAlbums and in openAlbum.
    albums_ << root_;
    const QDir rootDir(root_);
    for (const QFileInfo &info : rootDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        albums_ << info.absoluteFilePath();
    auto *albumScroll = new QScrollArea;
    albumScroll->setObjectName(QStringLiteral("PhotoGridAlbums"));
    albumScroll->setFrameShape(QFrame::NoFrame);
    albumScroll->setWidgetResizable(true);
    albumScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    albumScroll->setFixedHeight(kAlbumThumbnail + 18);
    auto *albumBody = new QWidget;
    albumRow_ = new QHBoxLayout(albumBody);
    albumRow_->setContentsMargins(0, 0, 0, 0);
    albumRow_->setSpacing(kPhotoGridGap);
    albumScroll->setWidget(albumBody);
    // With no subfolders the root is the sole album, and a row to choose from would be pointless.
    albumScroll->setVisible(albums_.size() > 1);
    column->addWidget(albumScroll);
    rebuildAlbums();

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("PhotoGridScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridBody_ = new QWidget;
    auto *gridColumn = new QVBoxLayout(gridBody_);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    grid_ = new QGridLayout;
    grid_->setSpacing(kPhotoGridGap);
    gridColumn->addLayout(grid_);
    empty_ = PageKit::text(translate(QStringLiteral("暂无图片")),
                           PageKit::TextLook {.size = 13,
                                              .weight = QFont::Normal,
                                              .color = ZyContextExtensions::color54,
                                              .alignment = Qt::AlignCenter,
                                              .wrap = true});
    gridColumn->addWidget(empty_);
    gridColumn->addStretch(1);
    scroll_->setWidget(gridBody_);
    scroll_->setMinimumSize(kColumns * (kPhotoGridCell + kPhotoGridGap) + 16, 2 * kPhotoGridCell + 20);
    // Adds the next page once the view is within one cell's height of the end, so scrolling goes
    // on without a stop. The new cells raise the maximum, and the test then waits for the next
    // approach.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= scroll_->verticalScrollBar()->maximum() - kPhotoGridCell)
            loadMore();
    });
    column->addWidget(scroll_, 1);

    auto *actions = new QHBoxLayout;
    counter_ = PageKit::text(QString(),
                             PageKit::TextLook {.size = 13,
                                                .weight = QFont::Normal,
                                                .color = ZyContextExtensions::color54,
                                                .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                .wrap = true});
    actions->addWidget(counter_, 1);
    auto *cancel = greyCancelButton(translate(QStringLiteral("取消")), [this] { closeZyDialog(this); }, 14);
    cancel->setObjectName(QStringLiteral("PhotoGridCancel"));
    cancel->setFocusPolicy(Qt::StrongFocus);
    actions->addWidget(cancel);
    QLabel *confirmLabel = PageKit::text(translate(QStringLiteral("确定")),
                                         PageKit::TextLook {.size = 14,
                                                            .weight = QFont::DemiBold,
                                                            .color = ZyContextExtensions::blackOrWhiteOnTintColor,
                                                            .alignment = Qt::AlignCenter,
                                                            .wrap = true});
    confirmLabel->setWordWrap(false);
    ZyCupertinoButtonOptions confirmOptions;
    confirmOptions.padding = QMargins(20, 8, 20, 8);
    confirmOptions.color = ZyContextExtensions::tintColor(this);
    confirm_ = new ZyCupertinoButton(confirmLabel, [this] { confirm(); }, confirmOptions);
    confirm_->setObjectName(QStringLiteral("PhotoGridConfirm"));
    confirm_->setFocusPolicy(Qt::StrongFocus);
    actions->addWidget(confirm_);
    column->addLayout(actions);

    openAlbum(0);
}

// Appends to the album row without emptying it, so it is meant to run once, from the constructor.
// Each cell captures its index by value, which holds because albums_ does not change afterwards.
// The covers are decoded right here on the main thread, one small picture per album.
void PhotoGridDialog::rebuildAlbums()
{
    for (int i = 0; i < albums_.size(); ++i) {
        const QString folder = albums_[i];
        auto *cell = new PhotoGridCell(kAlbumThumbnail, [this, i] { openAlbum(i); });
        cell->setObjectName(QStringLiteral("PhotoGridAlbum%1").arg(i));
        cell->setCaption(i == 0 ? translate(QStringLiteral("全部")) : QFileInfo(folder).fileName());
        const QStringList newest = listPictures(folder, i == 0);
        if (!newest.isEmpty())
            cell->setThumbnail(photoGridThumbnail(newest.first(), kAlbumThumbnail));
        albumRow_->addWidget(cell);
    }
    albumRow_->addStretch(1);
}

// Switches the grid to another folder and reads it again from disk, even when it is the open one.
// ticked_ is left alone, so a choice can be gathered from several albums.
void PhotoGridDialog::openAlbum(int index)
{
    if (index < 0 || index >= albums_.size())
        return;
    album_ = index;
    // Raised before loadMore, so that the new request carries the new number and replies still on
    // their way for the old album no longer match.
    ++generation_;
    for (int i = 0; i < albumRow_->count(); ++i) {
        // The stretch at the end of the row has no widget; the cast then gives null and the item
        // is passed over.
        if (auto *cell = dynamic_cast<PhotoGridCell *>(albumRow_->itemAt(i)->widget()))
            cell->setCurrent(i == index);
    }
    // Deleted widgets leave the grid layout by themselves. The list must be empty before loadMore,
    // which takes its size as the index of the first picture to add.
    qDeleteAll(cells_);
    cells_.clear();
    pictures_ = listPictures(albums_[index], index == 0);
    empty_->setVisible(pictures_.isEmpty());
    loadMore();
    refreshCount();
}

// Adds one page of cells after the existing ones. Once each picture has its cell, `from` equals
// `to` and the call does nothing, so scrolling and keys may call it freely.
void PhotoGridDialog::loadMore()
{
    const int from = int(cells_.size());
    const int to = std::min(int(pictures_.size()), from + kPageSize);
    for (int i = from; i < to; ++i) {
        auto *cell = new PhotoGridCell(kPhotoGridCell, [this, i] { toggle(i); });
        cell->setObjectName(QStringLiteral("PhotoGridCell%1").arg(i));
        cell->setToolTip(QFileInfo(pictures_[i]).fileName());
        cells_.append(cell);
        grid_->addWidget(cell, i / kColumns, i % kColumns);
        // Gives the new cell its badge, and its thumbnail if an earlier visit already decoded it.
        refreshCell(i);
    }
    if (to > from)
        requestThumbnails(from, to);
}

void PhotoGridDialog::requestThumbnails(int from, int to)
{
    // Decoded off the main loop; a page of a closed or switched album is
    // dropped on arrival.
    const QStringList paths = pictures_.mid(from, to - from);
    // A child of the dialog, so closing the dialog removes the watcher and its callback with it,
    // while the worker may still finish.
    auto *watcher = new QFutureWatcher<QList<QImage>>(this);
    const int generation = generation_;
    connect(watcher, &QFutureWatcher<QList<QImage>>::finished, this, [this, watcher, paths, generation] {
        const QList<QImage> images = watcher->result();
        // Comes before the generation test, so the watcher of a dropped page is released as well.
        watcher->deleteLater();
        if (generation != generation_)
            return;
        // Images match paths by position. A file that could not be read keeps its place as a null
        // image, and its cell shows the plain background.
        for (int i = 0; i < paths.size() && i < images.size(); ++i)
            thumbnails_.insert(paths[i], images[i]);
        for (int i = 0; i < int(cells_.size()); ++i)
            refreshCell(i);
    });
    // The worker uses its own copy of the paths and no member, since the dialog may be gone before
    // it ends. It returns QImage because, unlike QPixmap, that may be created off the main thread.
    watcher->setFuture(QtConcurrent::run([paths] {
        QList<QImage> images;
        for (const QString &path : paths)
            images.append(photoGridThumbnail(path, kThumbnail));
        return images;
    }));
}

void PhotoGridDialog::refreshCell(int index)
{
    // value() gives null for an index with no cell. The static cast holds because loadMore, which
    // adds only PhotoGridCell objects, is the one place that fills cells_.
    auto *cell = static_cast<PhotoGridCell *>(cells_.value(index));
    if (!cell)
        return;
    cell->setThumbnail(thumbnails_.value(pictures_[index]));
    // indexOf gives -1 for an unticked picture, which becomes 0 and hides the badge; the first
    // ticked one gets 1.
    cell->setOrder(int(ticked_.indexOf(pictures_[index])) + 1);
}

// Unticks a ticked picture; otherwise adds it while there is room. With a limit of 1 a new tick
// replaces the old one; with a higher limit a tick beyond it is ignored until another is taken
// away.
void PhotoGridDialog::toggle(int index)
{
    if (index < 0 || index >= pictures_.size())
        return;
    const QString path = pictures_[index];
    if (ticked_.contains(path)) {
        ticked_.removeAll(path);
    } else if (maxNum_ == 1) {
        ticked_ = {path};
    } else if (ticked_.size() < maxNum_) {
        ticked_.append(path);
    }
    // Each badge may change, not just the tapped one: with A, B, C ticked, removing A turns B into
    // 1 and C into 2.
    for (int i = 0; i < int(cells_.size()); ++i)
        refreshCell(i);
    refreshCount();
}

void PhotoGridDialog::refreshCount()
{
    // Counts the ticks of all albums, so the number can exceed the badges in view.
    counter_->setText(QStringLiteral("%1 / %2").arg(ticked_.size()).arg(maxNum_));
    confirm_->setEnabled(!ticked_.isEmpty());
}

void PhotoGridDialog::confirm()
{
    // Needed besides the disabled button, as the Enter key calls this directly.
    if (ticked_.isEmpty())
        return;
    closeZyDialog(this, QVariant(ticked_));
}

// Receives the keys its focused child left unhandled. Enter confirms from anywhere in the dialog,
// and arrows move the focus over the grid.
void PhotoGridDialog::keyPressEvent(QKeyEvent *event)
{
    // -1 when the focus is on an album or a button; the first arrow key then goes to the first
    // cell.
    const qsizetype at = cells_.indexOf(focusWidget());
    const int step = gridArrowStep(event->key(), kColumns);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        return;
    }
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (cells_.isEmpty())
        return;
    int next = at < 0 ? 0 : int(at) + step;
    // A step past the last built cell adds a page first, so the keyboard reaches pictures that
    // were not scrolled to. The clamp below needs at least one cell, which the check for an empty
    // list has ensured.
    if (next >= int(cells_.size()) && next < pictures_.size())
        loadMore();
    next = std::clamp(next, 0, int(cells_.size()) - 1);
    cells_[next]->setFocus(Qt::TabFocusReason);
    scroll_->ensureWidgetVisible(cells_[next]);
}

void PhotoGridDialog::paintEvent(QPaintEvent *)
{
    // The widget is translucent and the dialog's own background transparent, so the rounded panel
    // painted here is the visible one.
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), ZyContextExtensions::pageBackgroundColor(), 10);
}

// Waits until the dialog closes and returns the ticked paths. An empty list means nothing was
// chosen, because confirm does not close the dialog without a tick. With no context widget the
// root context is used.
QCoro::Task<QStringList> PhotoGridDialog::show(QWidget *context, QString root, int maxNum)
{
    auto *dialog = new PhotoGridDialog(std::move(root), maxNum);
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = Qt::transparent;
    options.constraints = SizeLimits {560, 640, 360, 640};
    const std::optional<QVariant> answer = co_await showZyDialog(context ? context : zyRootContext(), dialog, options);
    if (!answer)
        co_return QStringList {};
    co_return answer->toStringList();
}
