/*
 * Lets the user arrange a bill's photos in a grid: reorder by drag or keys, remove, crop, view and
 * add. The sheet holds the photo list and the tile geometry; a grid view with a model and two
 * delegates reads both back from the sheet to paint, and hands mouse and key input to it. Edits to
 * the list end in changed(), which brings tags, focus and tiles back in step with the photos.
 * show() is a coroutine that goes straight to the album when there are no photos and otherwise
 * awaits the dialog's result. Picking and cropping suspend too, so they check that the sheet still
 * exists before touching it again.
 */
#include "widgets/sheet/bill_image_choose_sheet.h"

#include "widgets/dialogs/arrow_focus_walk.h"

#include "app/zy_context_extensions.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/sound_manager.h"
#include "widgets/app_icons.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/bill_photo_refs.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/picker_image.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/painted_grid_view.h"
#include "widgets/sheet/bill_photo_viewer.h"
#include "widgets/tip_view.h"
#include "widgets/zy_text_button.h"

#include "app/app_theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QFileInfo>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kPhotoTileRadius = 8;
constexpr double kPhotoRemoveIcon = 20;
constexpr double kPhotoPlusIcon = 30;
constexpr int kPhotoPrefixLength = 8;
constexpr int kPhotoSheetWidth = 400;
constexpr int kPhotoSheetPadding = 16;

// The tiles as assistive tools read them: each photo, then the add tile.
class PhotoTileModel : public PaintedCellModel
{
public:
    explicit PhotoTileModel(BillImageChooseSheet *sheet, QObject *parent)
        : PaintedCellModel(parent)
        , sheet_(sheet)
    {
    }

    // The photos changed: the tiles are made anew.
    void reset()
    {
        // Nothing happens between the two calls because the model keeps no copy: rows and texts
        // are read live from the sheet. The list must therefore already be changed when this runs.
        beginResetModel();
        endResetModel();
    }

protected:
    int rows() const override { return int(sheet_->photos().size()) + (sheet_->hasAddTile() ? 1 : 0); }
    Texts textsAt(int row) const override
    {
        // Rows below the photo count are photos, and the row just past them is the add tile. With
        // three photos, row 0 reads "1/3" and row 3 gets the add text.
        if (row >= sheet_->photos().size())
            return {translate(QStringLiteral("选择图片")), {}, std::nullopt};
        return {translate(QStringLiteral("图片")), QStringLiteral("%1/%2").arg(row + 1).arg(sheet_->photos().size()),
                std::nullopt};
    }

private:
    BillImageChooseSheet *sheet_;
};

// A photo's tile: its thumbnail with the crop and remove buttons, or, while
// it is lifted, the outline of the place it left.
class PhotoTileDelegate : public PaintedGridDelegate
{
public:
    explicit PhotoTileDelegate(BillImageChooseSheet *sheet, QObject *parent)
        : PaintedGridDelegate(parent)
        , sheet_(sheet)
    {
    }

    void paintCell(QPainter &painter, const QRectF &tile, const QModelIndex &index, PaintedCellState) const override
    {
        // The row indexes photos() directly. That holds because itemDelegateForIndex gives this
        // delegate only rows below the photo count.
        const int i = index.row();
        if (i == sheet_->liftedTile()) {
            QPainterPath place;
            // The half pixel inset keeps the one pixel outline wholly inside the tile.
            place.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), kPhotoTileRadius, kPhotoTileRadius);
            painter.setPen(QPen(ZyContextExtensions::color24(sheet_), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(place);
            return;
        }
        paintBillPhotoThumbnail(painter, tile, sheet_->photos().at(i), kPhotoTileRadius, sheet_);
        if (sheet_->hasCropButton(i)) {
            const QRectF crop = sheet_->cropButtonRect(i);
            QPainterPath pill;
            pill.addRoundedRect(crop, crop.height() / 2, crop.height() / 2);
            // The colour is ARGB: alpha 0x8A is 138 of 255, so the pill is black at about 54% and
            // the photo shows through. fromRgba is needed to keep that alpha.
            painter.fillPath(pill, QColor::fromRgba(0x8A000000));
            QFont font = painter.font();
            font.setPixelSize(11);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(crop, Qt::AlignCenter, translate(QStringLiteral("裁剪")));
        }
        // Drawn from the same rectangle that tileReleased tests, so the visible button and its hit
        // area cannot drift apart. The white disc goes down first, 16 wide inside the 20 wide
        // icon, and the icon is painted over it.
        const QRectF remove = sheet_->removeButtonRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(remove.adjusted(2, 2, -2, -2));
        AppIcons::paint(painter, remove, AppIcon::removeCircle, AppTheme::googleRed(), kPhotoRemoveIcon);
    }

private:
    BillImageChooseSheet *sheet_;
};

// The add tile: a dashed square with a plus.
class AddTileDelegate : public PaintedGridDelegate
{
public:
    explicit AddTileDelegate(BillImageChooseSheet *sheet, QObject *parent)
        : PaintedGridDelegate(parent)
        , sheet_(sheet)
    {
    }

    void paintCell(QPainter &painter, const QRectF &tile, const QModelIndex &, PaintedCellState) const override
    {
        const QColor dim = ZyContextExtensions::color54(sheet_);
        const QRectF add = tile.adjusted(0.5, 0.5, -0.5, -0.5);
        QPen dashed(dim, 1);
        // Dash lengths count in pen widths; with a pen of 1 this means 8 pixels drawn and 4 left
        // open.
        dashed.setDashPattern({8, 4});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(add, kPhotoTileRadius, kPhotoTileRadius);
        AppIcons::paint(painter, add, AppIcon::add, dim, kPhotoPlusIcon);
    }

private:
    BillImageChooseSheet *sheet_;
};

// The tile area: a view of the tiles, placed and handled by the sheet (the
// press, the drag that reorders, the keys); the lifted photo and the
// keyboard's ring are drawn over the tiles.
class PhotoTileArea : public PaintedGridView
{
public:
    explicit PhotoTileArea(BillImageChooseSheet *sheet)
        : PaintedGridView(sheet)
        , sheet_(sheet)
        , model_(new PhotoTileModel(sheet, this))
        , photo_(new PhotoTileDelegate(sheet, this))
        , add_(new AddTileDelegate(sheet, this))
    {
        setObjectName(QStringLiteral("BillImageTiles"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height depends on how many tiles fit in a row, so the layout has to ask
        // heightForWidth instead of using one fixed height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setModel(model_);
    }

    // The photos changed.
    void resetTiles()
    {
        // A model reset clears the view's current index, so showState() has to follow it to select
        // the focused tile again.
        model_->reset();
        showState();
    }
    // The tiles' side changed.
    void replaceTiles()
    {
        relayoutCells();
        showState();
    }
    // The keyboard's tile or the lifted one moved.
    void showState()
    {
        // The sheet's focused tile is the one that counts, and the view's current row is only
        // brought in line with it. A focused tile past the last row becomes -1, meaning no current
        // row. The repaint below runs even when the row is unchanged, since a drag moves the
        // lifted photo without moving the focus.
        if (sheet_->focusedTile() != currentRow())
            setCurrentRow(sheet_->focusedTile() < count() ? sheet_->focusedTile() : -1);
        viewport()->update();
    }

    QAbstractItemDelegate *itemDelegateForIndex(const QModelIndex &index) const override
    {
        return index.row() < sheet_->photos().size() ? static_cast<QAbstractItemDelegate *>(photo_) : add_;
    }
    int heightForWidth(int width) const override { return sheet_->tileAreaHeight(width); }
    QSize sizeHint() const override
    {
        const int width = kPhotoSheetWidth - 2 * kPhotoSheetPadding;
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override { return QSize(sheet_->tileSize(), heightForWidth(width())); }

protected:
    Placement place(double width) const override
    {
        // Cells take their places from the sheet's tileRect, which also serves the hit tests, so a
        // tile is painted where it can be pressed.
        Placement placement;
        for (int i = 0; i < count(); ++i)
            placement.cells.append(sheet_->tileRect(i));
        placement.height = sheet_->tileAreaHeight(int(width));
        return placement;
    }
    void paintEvent(QPaintEvent *event) override
    {
        PaintedGridView::paintEvent(event);
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        // Painted after the base class so that the lifted photo lies above the other tiles. It is
        // slightly transparent to let the drop place show through, and the save and restore keep
        // that opacity away from the focus ring.
        const int lifted = sheet_->liftedTile();
        if (lifted >= 0) {
            painter.save();
            painter.setOpacity(0.85);
            paintBillPhotoThumbnail(painter, sheet_->liftedRect(), sheet_->photos().at(lifted), kPhotoTileRadius,
                                    sheet_);
            painter.restore();
        }
        if (hasFocus() && keyboardFocus_ && sheet_->focusedTile() < count()) {
            QPainterPath ring;
            ring.addRoundedRect(sheet_->tileRect(sheet_->focusedTile()), kPhotoTileRadius, kPhotoTileRadius);
            FocusRing::paint(painter, ring, this);
        }
    }
    // The sheet tells a tap from a drag and the buttons on a tile.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            sheet_->tilePressed(event->position());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        sheet_->tileMoved(event->position());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            sheet_->tileReleased(event->position());
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys the sheet does not use are ignored rather than accepted, so they travel on to the
        // parent widgets.
        if (sheet_->tileKey(event->key(), event->modifiers()))
            event->accept();
        else
            event->ignore();
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // The reason for the focus is remembered so that the ring appears when focus came by
        // keyboard and stays away after a click.
        keyboardFocus_ = FocusRing::isKeyboardReason(event->reason());
        PaintedGridView::focusInEvent(event);
        showState();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        keyboardFocus_ = false;
        PaintedGridView::focusOutEvent(event);
        viewport()->update();
    }

private:
    BillImageChooseSheet *sheet_;
    PhotoTileModel *model_;
    PhotoTileDelegate *photo_;
    AddTileDelegate *add_;
    bool keyboardFocus_ = false;
};

PhotoTileArea *tileView(QWidget *tiles)
{
    // The cast is unchecked. It holds because callers pass tiles_, which the constructor sets to a
    // PhotoTileArea.
    return static_cast<PhotoTileArea *>(tiles);
}

QStringList freshPhotoPrefixes(qsizetype count)
{
    QStringList prefixes;
    for (qsizetype i = 0; i < count; ++i)
        prefixes.append(randomId(kPhotoPrefixLength));
    return prefixes;
}

QStringList splitPicked(const std::optional<QString> &picked)
{
    // A missing result and an empty string both give an empty list, which callers treat as nothing
    // picked. Otherwise the string is a comma separated list of paths; "a,,b" gives two.
    if (!picked || picked->isEmpty())
        return {};
    QStringList paths = picked->split(QLatin1Char(','), Qt::SkipEmptyParts);
    return paths;
}

QCoro::Task<QStringList> pickFromAlbum(QWidget *context, int most)
{
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album};
    // The limit stays at least 1 even when the caller has no room left, so addPhotos checks the
    // maximum again while it appends.
    options.maxNum = std::max(1, most);
    co_return splitPicked(co_await pickerImage(context, std::move(options)));
}

} // namespace

BillImageChooseSheet::BillImageChooseSheet(QStringList photos, QWidget *parent)
    : QWidget(parent)
    , photos_(std::move(photos))
{
    setObjectName(QStringLiteral("BillImageChooseSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPhotoSheetPadding, 4, kPhotoSheetPadding, kPhotoSheetPadding);
    column->setSpacing(12);
    tip_ = new TipView(translate(QStringLiteral("长按拖动可调整图片顺序")), {}, this);
    column->addWidget(tip_);
    tiles_ = new PhotoTileArea(this);
    column->addWidget(tiles_);
    column->addStretch(1);
    // Thumbnails may finish loading after the tiles were painted, so each loaded image asks for a
    // repaint. Passing tiles_ as the context ends the connection when the view is destroyed, which
    // matters because the loader outlives the sheet.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, tiles_, [this] { tiles_->viewport()->update(); });
    // Must come last: changed() uses both tip_ and tiles_.
    changed();
}

// Both the list and the callback are taken by value, since a coroutine's reference parameters
// could dangle once it suspends. The result is nullopt when the user backs out. A confirmed list
// that was emptied comes back as an empty list, so callers can tell "all removed" from
// "cancelled".
QCoro::Task<std::optional<QStringList>> BillImageChooseSheet::show(QWidget *context, QStringList photos,
                                                                   std::function<void(const QString &)> picked)
{
    if (photos.isEmpty()) {
        const QStringList chosen = co_await pickFromAlbum(context, kMaxPhotos);
        if (chosen.isEmpty())
            co_return std::nullopt;
        for (const QString &path : chosen) {
            if (picked)
                picked(path);
        }
        co_return chosen;
    }
    auto *sheet = new BillImageChooseSheet(std::move(photos));
    sheet->setPickedListener(picked);
    QPointer<BillImageChooseSheet> guard(sheet);
    // The button belongs to the dialog, not to the sheet, so its handler checks that the sheet is
    // still alive.
    auto *confirmButton = new ZyAppbarTextButton(new QLabel(translate(QStringLiteral("确定"))), [guard] {
        if (guard)
            guard->confirm();
    });
    confirmButton->setObjectName(QStringLiteral("BillImageChooseConfirm"));
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("账单图片"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.barrierColor = ZyContextExtensions::barrierColor(context);
    options.actions.append(confirmButton);
    const std::optional<QVariant> result = co_await showZyDialog(context, sheet, options);
    // confirm() closes with a string list. Any other value, or none, counts as cancelled.
    if (!result || result->userType() != QMetaType::QStringList)
        co_return std::nullopt;
    co_return result->toStringList();
}

void BillImageChooseSheet::changed()
{
    // Tags are made anew for the whole list on every change, so there is one per photo and
    // prefixTagOf() can use the photo's index. A tag must not be kept across a change.
    prefixes_ = freshPhotoPrefixes(photos_.size());
    // Keeps the focus on an existing tile: if the last of five tiles (index 4) had it and four
    // remain, it moves to 3. With no tiles at all it rests at 0.
    focused_ = std::clamp(focused_, 0, std::max(0, tileCount() - 1));
    tip_->setVisible(photos_.size() >= 2);
    // The tile count decides the area's height, so the layout has to ask for it again. The signal
    // goes out last, when listeners can read a consistent sheet.
    tiles_->updateGeometry();
    tileView(tiles_)->resetTiles();
    Q_EMIT photosChanged();
}

void BillImageChooseSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tile side follows the window: three tiles to a row on a narrow
    // one, never more than 120.
    const QWidget *top = window();
    const int windowWidth = top ? top->width() : kPhotoSheetWidth;
    // The width is capped at 400 before dividing, so a wide window gives (400 - 64) / 3 = 112. A
    // 360 wide window gives 98, and a very narrow one stops at 40.
    const int next = std::clamp((std::min(windowWidth, kPhotoSheetWidth) - 64) / 3, 40, 120);
    // Acts only on a real change. updateGeometry can bring another resize, and an unchanged side
    // ends that chain.
    if (next != tileSize_) {
        tileSize_ = next;
        tiles_->updateGeometry();
        tileView(tiles_)->replaceTiles();
    }
}

bool BillImageChooseSheet::hasCropButton(int index) const
{
    // Remote photos and PDFs cannot be cropped. The range check also answers false for the add
    // tile and for -1, so callers may pass any index.
    return index >= 0 && index < photos_.size() && !isRemotePhotoReference(photos_.at(index))
        && !isPdfReference(photos_.at(index));
}

QString BillImageChooseSheet::prefixTagOf(int index) const
{
    return prefixes_.value(index);
}

int BillImageChooseSheet::columns() const
{
    // The fallback width serves calls made while the tile view is still being built and tiles_ is
    // not yet set: 400 - 2 * 16 = 368.
    const int width = tiles_ ? tiles_->width() : kPhotoSheetWidth - 2 * kPhotoSheetPadding;
    // One gap is added to the width because the last tile in a row has none after it. At least one
    // column is kept, so the divisions by this value are valid.
    return std::max(1, (width + kTileGap) / (tileSize_ + kTileGap));
}

QRectF BillImageChooseSheet::tileRect(int index) const
{
    // Tiles fill row by row: with three columns, index 4 lies in column 1 of row 1. Coordinates
    // are relative to the tile area, the same as the mouse points passed in.
    const int perRow = columns();
    return QRectF((index % perRow) * (tileSize_ + kTileGap), (index / perRow) * (tileSize_ + kTileGap), tileSize_,
                  tileSize_);
}

QRectF BillImageChooseSheet::removeButtonRect(int index) const
{
    const QRectF tile = tileRect(index);
    return QRectF(tile.right() - kPhotoRemoveIcon - 4, tile.top() + 4, kPhotoRemoveIcon, kPhotoRemoveIcon);
}

QRectF BillImageChooseSheet::cropButtonRect(int index) const
{
    const QRectF tile = tileRect(index);
    return QRectF(tile.left() + 4, tile.top() + 4, 40, 20);
}

int BillImageChooseSheet::tileAreaHeight(int width) const
{
    // Counts columns from the width given, not from columns(), because the layout asks about
    // widths the view does not have yet. Rows round up: four tiles at three per row give (4 + 2) /
    // 3 = 2 rows, so two sides and one gap.
    const int perRow = std::max(1, (width + kTileGap) / (tileSize_ + kTileGap));
    const int rows = (tileCount() + perRow - 1) / perRow;
    return rows * tileSize_ + std::max(0, rows - 1) * kTileGap;
}

int BillImageChooseSheet::tileIndexAt(const QPointF &point) const
{
    for (int i = 0; i < tileCount(); ++i) {
        if (tileRect(i).contains(point))
            return i;
    }
    return -1;
}

int BillImageChooseSheet::dropIndexAt(const QPointF &point) const
{
    // Unlike tileIndexAt this never answers -1, so a photo let go in a gap or outside the grid
    // still lands somewhere. At equal distance the lower index wins. The result may be the add
    // tile, which drop() turns into the last photo.
    const int hit = tileIndexAt(point);
    if (hit >= 0)
        return hit;
    // Between or past the tiles: the nearest one.
    int nearest = 0;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < tileCount(); ++i) {
        const double distance = QLineF(tileRect(i).center(), point).length();
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void BillImageChooseSheet::drop(int from, int to)
{
    auto sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    // The add tile can be pressed and dragged like a photo, and its index equals the photo count,
    // so it ends here with a hint instead of a move.
    if (from < 0 || from >= photos_.size()) {
        showToast(translate(QStringLiteral("这是添加按钮~")));
        return;
    }
    // Dropping on the add tile means the last place: with three photos, 3 becomes 2.
    to = std::clamp(to, 0, int(photos_.size()) - 1);
    if (to == from)
        return;
    // The photos in between shift by one: moving 0 to 2 turns A, B, C into B, C, A. The focus
    // follows the moved photo, so repeated key moves carry the same one.
    photos_.move(from, to);
    focused_ = to;
    changed();
}

void BillImageChooseSheet::remove(const QString &reference)
{
    const qsizetype at = photos_.indexOf(reference);
    if (at < 0)
        return;
    // The reference may point into photos_ itself, as it does when called from tileKey, so it must
    // not be used after this line.
    photos_.removeAt(at);
    changed();
}

void BillImageChooseSheet::openTile(int index)
{
    if (index >= photos_.size()) {
        addPhotos();
        return;
    }
    if (index >= 0)
        BillPhotoViewer::open(this, index, photos_, prefixTagOf(index));
}

QCoro::Task<> BillImageChooseSheet::addPhotos()
{
    // The sheet may be closed while the picker is open; the guard is checked before any member is
    // used again.
    QPointer<BillImageChooseSheet> self = this;
    const QStringList picked = co_await pickFromAlbum(this, kMaxPhotos - int(photos_.size()));
    if (!self || picked.isEmpty())
        co_return;
    for (const QString &path : picked) {
        if (photos_.size() >= kMaxPhotos)
            break;
        // The listener hears of each path that is actually added, and of none past the maximum.
        if (picked_)
            picked_(path);
        photos_.append(path);
        prefixes_.append(randomId(kPhotoPrefixLength));
    }
    changed();
}

QCoro::Task<> BillImageChooseSheet::cropTile(int index)
{
    if (!hasCropButton(index))
        co_return;
    // A plain path is read only when this run made the file (a list from a
    // backup or a peer is data); a "file:" reference only inside the store.
    const QString &entry = photos_[index];
    const std::optional<QString> file = entry.startsWith(QLatin1String("file:"))
        ? FileUtil::localImageFile(entry)
        : (OwnImageFiles::isOwn(entry) ? std::optional<QString>(entry) : std::nullopt);
    if (!file || !QFileInfo(*file).isFile())
        co_return;
    QPointer<BillImageChooseSheet> self = this;
    const CropImagePlatformResult cropped = co_await cropImageByPlatform(this, std::nullopt, std::nullopt, *file, std::nullopt);
    if (!self)
        co_return;
    // The list may have shrunk during the crop, so the index is checked again. A cancelled crop
    // stays silent, while any other outcome without a usable photo shows the message.
    if (cropped.path && index < photos_.size()) {
        // The cropped file is recorded as made by this run; without that a second crop of the same
        // photo would be refused by the isOwn check above.
        OwnImageFiles::remember(*cropped.path);
        if (picked_)
            picked_(*cropped.path);
        photos_[index] = *cropped.path;
        changed();
    } else if (!cropped.isCancelled) {
        showToast(translate(QStringLiteral("裁剪图片失败")));
    }
}

void BillImageChooseSheet::confirm()
{
    closeZyDialog(this, QVariant(photos_));
}

void BillImageChooseSheet::tilePressed(const QPointF &point)
{
    // A press only records where it began. Whether it is a tap or a drag is settled by the later
    // moves, and the action waits for the release.
    pressed_ = tileIndexAt(point);
    pressAt_ = point;
    dragAt_ = point;
    dragging_ = false;
    if (pressed_ >= 0)
        focused_ = pressed_;
    tileView(tiles_)->showState();
}

void BillImageChooseSheet::tileMoved(const QPointF &point)
{
    if (pressed_ < 0)
        return;
    dragAt_ = point;
    // A drag needs two photos and enough travel, counted as horizontal plus vertical distance:
    // with a threshold of 10, moving by 6 and 5 starts it, by 6 and 3 does not. Once started it
    // lasts until release, even if the pointer returns.
    if (!dragging_ && photos_.size() >= 2 && (point - pressAt_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
    if (dragging_)
        tileView(tiles_)->showState();
}

void BillImageChooseSheet::tileReleased(const QPointF &point)
{
    // The press state is copied and cleared before anything acts on it, since the actions below
    // can change the list or open another window, and no photo may still count as lifted then.
    const int pressed = pressed_;
    const bool dragged = dragging_;
    pressed_ = -1;
    dragging_ = false;
    tileView(tiles_)->showState();
    if (pressed < 0)
        return;
    if (dragged) {
        drop(pressed, dropIndexAt(point));
        return;
    }
    // Letting go away from the pressed tile cancels the tap.
    if (tileIndexAt(point) != pressed)
        return;
    // Remove is tested before crop, so it wins where the two overlap, which happens on tiles with
    // a side under 68. Neither applies to the add tile, which falls through to openTile.
    if (pressed < photos_.size() && removeButtonRect(pressed).contains(point)) {
        remove(photos_.at(pressed));
        return;
    }
    if (hasCropButton(pressed) && cropButtonRect(pressed).contains(point)) {
        cropTile(pressed);
        return;
    }
    openTile(pressed);
}

bool BillImageChooseSheet::tileKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool move = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier);
    const int step = gridArrowStep(key, columns());
    // The arrows step to a neighbour, Home and End go to the first or the
    // last tile; with Ctrl or Alt the photo moves there.
    int target = -1;
    if (key == Qt::Key_Home)
        target = 0;
    else if (key == Qt::Key_End)
        target = tileCount() - 1;
    else if (step != 0)
        target = std::clamp(focused_ + step, 0, tileCount() - 1);
    // No movement key was pressed. Delete on the add tile does nothing but still counts as
    // handled.
    if (target < 0) {
        switch (key) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (focused_ < photos_.size())
                remove(photos_.at(focused_));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            openTile(focused_);
            return true;
        default:
            return false;
        }
    }
    if (move) {
        // With fewer than two photos the key is swallowed without a move. On the add tile, drop()
        // answers with its hint.
        if (photos_.size() >= 2)
            drop(focused_, target);
    } else {
        focused_ = target;
        tileView(tiles_)->showState();
    }
    return true;
}

int BillImageChooseSheet::liftedTile() const
{
    // The add tile is never shown as lifted, although a drag may start on it.
    return dragging_ && pressed_ >= 0 && pressed_ < photos_.size() ? pressed_ : -1;
}

QRectF BillImageChooseSheet::liftedRect() const
{
    // Shifting the tile by the distance dragged keeps the grabbed spot under the pointer: pressed
    // at (20, 20) and now at (50, 35), it is drawn 30 right and 15 down.
    return liftedTile() < 0 ? QRectF() : tileRect(pressed_).translated(dragAt_ - pressAt_);
}
