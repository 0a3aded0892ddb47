/*
 * Shows an item's photos as a grid of square tiles, followed by an add tile while there is room,
 * and turns clicks, drags and keys into calls on the ItemEditController. The controller's photo
 * list is the source: a gesture asks the controller for a change, and the list's changed signal
 * brings the result back through photosChanged into the model and the layout. Painting and hit
 * testing take the badge and bar from the same rectangle functions, so what is drawn is what
 * reacts. A mouse gesture lives in pressed_, pressAt_, dragAt_ and dragging_, set on press and
 * settled on release.
 */
#include "features/functions/item/item_photo_grid.h"

#include "app/zy_context_extensions.h"
#include "common/random_id.h"
#include "common/translation_service.h"
#include "core/managers/sound_manager.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/reorder_feedback.h"
#include "widgets/sheet/bill_photo_viewer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

// Any path without one of these three prefixes counts as local, an empty one included.
bool isLocalItemPhoto(const QString &path)
{
    return !path.startsWith(QLatin1String("http:/")) && !path.startsWith(QLatin1String("https:/"))
        && !path.startsWith(QLatin1String("webdav://"));
}

} // namespace

// The tiles' rows: the editor's photos, then the add tile while there is
// room. Photos of the same count that changed change their rows alone.
class ItemPhotoGrid::Model : public PaintedCellModel
{
public:
    using PaintedCellModel::PaintedCellModel;

    const QList<ItemEditPhoto> &photos() const { return photos_; }
    // Compares before storing, because the old list is needed to find the changed rows. With the
    // same count, one span from the first to the last difference is reported: swapping photos 1
    // and 3 of five reports rows 1 to 3, the untouched row 2 included. A different count, or the
    // add tile coming or going, changes the number of rows and needs a full reset.
    void setPhotos(QList<ItemEditPhoto> photos, bool addTile)
    {
        if (photos.size() == photos_.size() && addTile == addTile_) {
            int first = -1;
            int last = -1;
            for (int row = 0; row < photos.size(); ++row) {
                if (photos.at(row) == photos_.at(row))
                    continue;
                first = first < 0 ? row : first;
                last = row;
            }
            photos_ = std::move(photos);
            rowsChanged(first, last);
            return;
        }
        beginResetModel();
        photos_ = std::move(photos);
        addTile_ = addTile;
        endResetModel();
    }

protected:
    int rows() const override { return int(photos_.size()) + (addTile_ ? 1 : 0); }
    Texts textsAt(int row) const override
    {
        // The row just past the photos is the add tile; this test must come before
        // photos_.at(row), which would be out of range there.
        if (row >= photos_.size())
            return {translate(QStringLiteral("添加")), translate(QStringLiteral("附图")), std::nullopt};
        // Numbered from one for the reader: row 0 becomes "附图 1".
        return {translate(QStringLiteral("附图")) + QLatin1Char(' ') + QString::number(row + 1),
                photos_.at(row).isCutout ? translate(QStringLiteral("Ai抠图")) : QString(), std::nullopt};
    }

private:
    // The list as last shown, a copy apart from the controller's, so that setPhotos has something
    // to compare with.
    QList<ItemEditPhoto> photos_;
    bool addTile_ = false;
};

namespace {

// A photo (its picture, the remove badge and, for a local picture not cut
// out yet, the cut-out bar) or the dashed add tile, with the focus ring; a
// dragged photo follows the pointer.
class ItemPhotoTileDelegate : public PaintedGridDelegate
{
public:
    explicit ItemPhotoTileDelegate(ItemPhotoGrid *grid)
        : PaintedGridDelegate(grid)
        , grid_(grid)
    {
    }

    void paintCell(QPainter &painter, const QRectF &cell, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        const int row = index.row();
        // Only the dragged tile is moved. The badge and bar rectangles are worked out for the tile
        // at rest, so they need the same shift to travel with the picture.
        const QPointF shift = row == grid_->draggedTile() ? grid_->dragOffset() : QPointF();
        const QRectF box = cell.translated(shift);
        if (const ItemEditPhoto *photo = photoAt(row)) {
            paintBillPhotoThumbnail(painter, box, photo->path, 8, grid_);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xE5, 0x39, 0x35));
            const QRectF badge = grid_->removeRect(row).translated(shift);
            // The circle drawn is 14 across, inset by 3 within the 20 × 20 area that takes the
            // click.
            painter.drawEllipse(badge.adjusted(3, 3, -3, -3));
            painter.setPen(QPen(Qt::white, 1.6));
            const QPointF c = badge.center();
            painter.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
            painter.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
            if (grid_->offersCutout(row)) {
                const QRectF bar = grid_->cutoutRect(row).translated(shift);
                QPainterPath path;
                path.addRoundedRect(bar, 8, 8);
                painter.fillPath(path, QColor(0, 0, 0, 140));
                painter.setPen(Qt::white);
                QFont font = painter.font();
                font.setPixelSize(11);
                painter.setFont(font);
                painter.drawText(bar, Qt::AlignCenter, QStringLiteral("Ai抠图"));
            }
        } else {
            QPen pen(ZyContextExtensions::color38(grid_), 1.2, Qt::DashLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
            painter.setPen(QPen(ZyContextExtensions::color54(grid_), 2));
            const QPointF c = box.center();
            painter.drawLine(c + QPointF(-10, 0), c + QPointF(10, 0));
            painter.drawLine(c + QPointF(0, -10), c + QPointF(0, 10));
        }
        // Drawn last so that the picture cannot cover it. The inset of 1 matches half the pen's
        // width of 2, which keeps the ring inside the tile.
        if (state.focused) {
            painter.setPen(QPen(ZyContextExtensions::tintColor(grid_), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
        }
    }

    // The photo of a row, none for the add tile.
    std::function<const ItemEditPhoto *(int row)> photoAt;

private:
    ItemPhotoGrid *grid_;
};

} // namespace

// The controller is kept as a plain pointer and is not owned, so it must outlive the grid's use of
// it. The delegate's photoAt is set before the delegate is installed, since calling an empty
// std::function throws, and the model is filled before the view gets it, so that row 0 can be made
// current.
ItemPhotoGrid::ItemPhotoGrid(ItemEditController *controller, QWidget *parent)
    : PaintedGridView(parent)
    , controller_(controller)
    , model_(new Model(this))
{
    setObjectName(QStringLiteral("ItemPhotoGrid"));
    setAccessibleName(translate(QStringLiteral("附图")));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *delegate = new ItemPhotoTileDelegate(this);
    // The pointer leads into the model's own list and holds only until the next setPhotos; the
    // delegate uses it within one paint and does not keep it.
    delegate->photoAt = [this](int row) {
        const QList<ItemEditPhoto> &photos = model_->photos();
        return row >= 0 && row < photos.size() ? &photos.at(row) : nullptr;
    };
    setItemDelegate(delegate);
    model_->setPhotos(controller_->photos.get(), hasAddTile());
    setModel(model_);
    setCurrentRow(0);
    connect(this, &PaintedGridView::cellActivated, this, &ItemPhotoGrid::activate);
    connect(&controller_->photos, &ObservableBase::changed, this, &ItemPhotoGrid::photosChanged);
}

void ItemPhotoGrid::photosChanged()
{
    // Read before the model is updated, since a model reset makes the view lose its current index.
    // The clamp then keeps the focus on a tile that exists: with focus on tile 5 and only five
    // tiles left, it goes to 4.
    const int focused = focusedTile();
    model_->setPhotos(controller_->photos.get(), hasAddTile());
    setCurrentRow(std::clamp(focused, 0, std::max(0, tileCount() - 1)));
    // The tiles' count may change the lines.
    relayoutCells();
}

// A quarter of the window's width less 64, rounded down and at most 80: 360 gives 74, 375 gives
// 77, and from 384 on it stays at 80.
int ItemPhotoGrid::tileSizeFor(int windowWidth)
{
    return std::min(80, int(std::floor((windowWidth - 64) / 4.0)));
}

// Goes by the window's width, not the grid's, so the tiles keep their size when only the grid is
// resized. The floor of 24 covers very narrow windows, where tileSizeFor can even turn negative.
int ItemPhotoGrid::tileSize() const
{
    const QWidget *top = window();
    return std::max(24, tileSizeFor(top ? top->width() : 400));
}

bool ItemPhotoGrid::hasAddTile() const
{
    return controller_->photos.get().size() < ItemEditController::kMaxPhotos;
}

int ItemPhotoGrid::tileCount() const
{
    return int(controller_->photos.get().size()) + (hasAddTile() ? 1 : 0);
}

// n tiles need only n - 1 gaps, so one gap is added to the width before dividing: a width of
// exactly four tiles and three gaps gives 4. The minimum of 1 also guards the divisions by this
// count in tileAt and heightForWidth.
int ItemPhotoGrid::columns(int width) const
{
    return std::max(1, (width + kGap) / (tileSize() + kGap));
}

QRectF ItemPhotoGrid::tileAt(int index, int width) const
{
    const int side = tileSize();
    const int perRow = columns(width);
    return QRectF((index % perRow) * (side + kGap), (index / perRow) * (side + kGap), side, side);
}

QRectF ItemPhotoGrid::tileRect(int index) const
{
    return tileAt(index, width());
}

// The top right 20 × 20 of the tile, so 60 to 80 across on a tile of 80 at the origin. On tiles
// under 40 high it overlaps the cut-out bar, and the release handler tests this one first.
QRectF ItemPhotoGrid::removeRect(int index) const
{
    const QRectF tile = tileRect(index);
    return QRectF(tile.right() - 20, tile.top(), 20, 20);
}

QRectF ItemPhotoGrid::cutoutRect(int index) const
{
    const QRectF tile = tileRect(index);
    return QRectF(tile.left(), tile.bottom() - 20, tile.width(), 20);
}

// The range check makes this false for the add tile too, so painting and clicking can both ask
// without checking the index first.
bool ItemPhotoGrid::offersCutout(int index) const
{
    const QList<ItemEditPhoto> &list = controller_->photos.get();
    return index >= 0 && index < list.size() && !list.at(index).isCutout && isLocalItemPhoto(list.at(index).path);
}

int ItemPhotoGrid::heightForWidth(int width) const
{
    // Division rounded up: six tiles in four columns give (6 + 3) / 4 = 2 lines, whose height is
    // two tiles and one gap. No tiles give a height of 0.
    const int rows = (tileCount() + columns(width) - 1) / columns(width);
    return rows * tileSize() + std::max(0, rows - 1) * kGap;
}

QSize ItemPhotoGrid::sizeHint() const
{
    // The height is worked out for at least four columns, so a grid still narrow before its first
    // layout does not ask for one tall column.
    return QSize(4 * (tileSize() + kGap), heightForWidth(std::max(width(), 4 * (tileSize() + kGap))));
}

// Uses the width it is given, cut to a whole number for both cells and height so that they agree
// on the columns. The cells follow the model's rows while the height follows the controller's
// list, so the model has to be updated before a relayout, as photosChanged does.
PaintedGridView::Placement ItemPhotoGrid::place(double width) const
{
    Placement placement;
    for (int index = 0; index < model_->rowCount(); ++index)
        placement.cells.append(tileAt(index, int(width)));
    placement.height = heightForWidth(int(width));
    return placement;
}

int ItemPhotoGrid::tileIndexAt(const QPointF &point) const
{
    return rowAt(point);
}

void ItemPhotoGrid::activate(int index)
{
    const QList<ItemEditPhoto> &list = controller_->photos.get();
    if (index >= 0 && index < list.size()) {
        QStringList paths;
        for (const ItemEditPhoto &photo : list)
            paths << photo.path;
        // A fresh 8-character prefix each time; the viewer adds the
        // picture's digest to it, so two openings never share a tag.
        BillPhotoViewer::open(this, index, paths, randomId(8));
    } else if (hasAddTile()) {
        QCoro::Task<> adding = controller_->onPhotoAdd(this);
        Q_UNUSED(adding);
    }
}

// Only records where the gesture starts; deleting, cutting out and opening wait for the release,
// when it is known whether this was a click or a drag.
void ItemPhotoGrid::mousePressEvent(QMouseEvent *event)
{
    pressed_ = tileIndexAt(event->position());
    pressAt_ = event->position();
    dragAt_ = pressAt_;
    dragging_ = false;
    PaintedGridView::mousePressEvent(event);
    if (pressed_ >= 0)
        setCurrentRow(pressed_);
}

void ItemPhotoGrid::mouseMoveEvent(QMouseEvent *event)
{
    PaintedGridView::mouseMoveEvent(event);
    // Sorting needs at least two photos, and a press that hit no tile has nothing to drag.
    if (pressed_ < 0 || controller_->photos.get().size() < 2)
        return;
    dragAt_ = event->position();
    // A small jitter must remain a click: 8 to the right does not start a drag, while 5 right and
    // 4 down, 9 in sum, does. Once begun, the drag lasts until the release, even if the pointer
    // comes back.
    if (!dragging_ && (dragAt_ - pressAt_).manhattanLength() > 8) {
        dragging_ = true;
        playReorderGrabFeedback();
    }
    viewport()->update();
}

void ItemPhotoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Not the grid's own click: a tile's badge and bar act apart from it.
    QAbstractItemView::mouseReleaseEvent(event);
    const int from = pressed_;
    pressed_ = -1;
    // A copy, so that the photo passed to the controller stays valid while the controller changes
    // its own list.
    const QList<ItemEditPhoto> list = controller_->photos.get();
    if (dragging_) {
        dragging_ = false;
        QCoro::Task<> sound = SoundManager::instance().play();
        Q_UNUSED(sound);
        // A drop outside the tiles, or on the add tile, means the last place: with five photos
        // both give 5, which the call below brings down to 4.
        int to = tileIndexAt(event->position());
        if (to < 0)
            to = int(list.size());
        controller_->onPhotoReorder(from, std::min<int>(to, int(list.size()) - 1));
        viewport()->update();
        return;
    }
    // A click counts only when released on the tile it was pressed on; sliding off to another one
    // cancels it.
    if (from < 0 || tileIndexAt(event->position()) != from)
        return;
    // The badge and then the bar come before opening, since both lie within the tile. The size
    // check is needed because removeRect gives a rectangle for the add tile as well.
    if (from < list.size() && removeRect(from).contains(event->position())) {
        controller_->onPhotoDelete(list.at(from));
        return;
    }
    if (offersCutout(from) && cutoutRect(from).contains(event->position())) {
        QCoro::Task<> cutting = controller_->onPhotoAiCutout(this, list.at(from));
        Q_UNUSED(cutting);
        return;
    }
    activate(from);
}

void ItemPhotoGrid::keyPressEvent(QKeyEvent *event)
{
    const QList<ItemEditPhoto> list = controller_->photos.get();
    const int focused = focusedTile();
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Ctrl with an arrow moves the photo itself; without Ctrl, or on the add tile, the key
        // goes on to the grid's own handling.
        if (control && focused < list.size() && list.size() >= 2) {
            const int to = std::clamp(focused + (event->key() == Qt::Key_Left ? -1 : 1), 0, int(list.size()) - 1);
            controller_->onPhotoReorder(focused, to);
            // photosChanged keeps the focus on the same row number, so it is set here, after the
            // reorder, to follow the moved photo and let the key be pressed repeatedly.
            setCurrentRow(to);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // On the add tile there is nothing to delete, yet the key is still accepted, so it does
        // not pass on to a parent widget.
        if (focused < list.size())
            controller_->onPhotoDelete(list.at(focused));
        event->accept();
        return;
    default:
        break;
    }
    PaintedGridView::keyPressEvent(event);
}
