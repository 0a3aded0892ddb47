/*
 * Shows, hit-tests and drives a grid of painted cells that stands whole inside a scrolling page.
 * The subclass's place() gives a rectangle for each row; the result is cached for the view's
 * width, and painting, pointer lookup and the keyboard's walk all read it. Mouse and key events
 * end in a new current cell, a new hover or cellActivated. When rows come, go or move,
 * relayoutCells() drops the cache, while a change of data or hover only repaints the cells
 * concerned.
 */
#include "widgets/painted_grid_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

int PaintedCellModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows();
}

Qt::ItemFlags PaintedCellModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rows())
        return Qt::NoItemFlags;
    // This tests whether the optional holds a value, not the value itself: a cell with `checked`
    // set to false is still checkable.
    return textsAt(index.row()).checked ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
}

QVariant PaintedCellModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows())
        return {};
    const Texts texts = textsAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return texts.name;
    case Qt::AccessibleDescriptionRole:
        return texts.description;
    case Qt::CheckStateRole:
        // The outer test asks whether there is a tick state at all, the inner one which it is. An
        // invalid QVariant tells Qt that the row has no check state.
        return texts.checked ? QVariant(*texts.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    default:
        return {};
    }
}

void PaintedCellModel::rowsChanged(int first, int last, const QList<int> &roles)
{
    // An empty range, such as 0 to -1 from a model without rows, announces nothing.
    if (first <= last)
        Q_EMIT dataChanged(index(first), index(last), roles);
}

void PaintedGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The two flags fill PaintedCellState by position, so they must keep the order of its fields:
    // focused, then hovered.
    paintCell(*painter, QRectF(option.rect), index,
              {option.state.testFlag(QStyle::State_HasFocus), option.state.testFlag(QStyle::State_MouseOver)});
}

QSize PaintedGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The size is decided by the grid's placement, so the hint hands back the room the caller has
    // already given.
    return option.rect.size();
}

void embedPaintedView(QAbstractItemView *view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The keyboard's cell is brought into view at once, by the page's
    // scrolling, also while the view is still hidden.
    view->setAutoScroll(false);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setAutoFillBackground(false);
    // A scroll area draws on its viewport, a widget with a background fill and colour roles of its
    // own, so each setting has to be made there as well.
    view->viewport()->setAutoFillBackground(false);
    view->viewport()->setBackgroundRole(view->backgroundRole());
    view->viewport()->setForegroundRole(view->foregroundRole());
}

PaintedGridView::PaintedGridView(QWidget *parent)
    : QListView(parent)
{
    // The cells sit on the sheet's card behind the view.
    embedPaintedView(this);
    // Without tracking, move events arrive only while a button is held, and the hover would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PaintedGridView::setModel(QAbstractItemModel *model)
{
    // The connections made below are this class's own; left in place, the old model would go on
    // causing relayouts after the view has left it.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model)
        return;
    // Rows come, go or move: the cells are placed again.
    const auto relayout = [this] { relayoutCells(); };
    // dataChanged is not among these signals: it leaves the cells where they are, and the override
    // of dataChanged() repaints the rows it names.
    connect(model, &QAbstractItemModel::modelReset, this, relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
    connect(model, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(model, &QAbstractItemModel::rowsMoved, this, relayout);
    // The signals tell of later changes only; the rows the model already holds are placed through
    // this call.
    relayoutCells();
}

int PaintedGridView::count() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int PaintedGridView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PaintedGridView::setCurrentRow(int row)
{
    if (!selectionModel())
        return;
    // A row out of range clears the current cell, so the -1 that startRow() gives for an empty
    // grid can be passed straight in. A real change comes back through currentChanged(), which
    // repaints and scrolls.
    if (row < 0 || row >= count())
        selectionModel()->clearCurrentIndex();
    else
        selectionModel()->setCurrentIndex(model()->index(row, 0, rootIndex()), QItemSelectionModel::NoUpdate);
}

void PaintedGridView::setShowsCurrentWithoutFocus(bool shows)
{
    showsCurrentWithoutFocus_ = shows;
    viewport()->update();
}

void PaintedGridView::setTakesTypedText(bool takes)
{
    takesTypedText_ = takes;
    setAttribute(Qt::WA_InputMethodEnabled, takes);
}

// Places the cells on first use and again whenever the width differs from the one they were placed
// for. relayoutCells() sets that width to -1, which no widget has, to force the next call to place
// anew; whatever moves cells at an unchanged width must go through it. The returned reference is
// to the cache itself, so its contents change with the next placing.
const PaintedGridView::Placement &PaintedGridView::placement() const
{
    const double width = this->width();
    if (placedWidth_ != width) {
        placement_ = place(width);
        placedWidth_ = width;
    }
    return placement_;
}

QRectF PaintedGridView::cellRect(int row) const
{
    const QList<QRectF> &cells = placement().cells;
    return row >= 0 && row < cells.size() ? cells[row] : QRectF();
}

QList<int> PaintedGridView::shownRows() const
{
    QList<int> rows;
    const QList<QRectF> &cells = placement().cells;
    for (int row = 0; row < cells.size(); ++row) {
        // Hidden means isNull(), which needs width and height both to be 0; a rectangle with only
        // one of them at 0 counts as shown.
        if (!cells[row].isNull())
            rows.append(row);
    }
    // A grid may list its rows apart from where they stand (an open panel's
    // entries after the cells it opens under).
    std::stable_sort(rows.begin(), rows.end(), [&cells](int a, int b) {
        const QRectF &first = cells[a];
        const QRectF &second = cells[b];
        // Tops within half a pixel count as one line: cells at 10.0 and 10.3 are ordered by their
        // left edges, while 10.0 and 11.0 are two lines.
        if (std::abs(first.top() - second.top()) > 0.5)
            return first.top() < second.top();
        return first.left() < second.left() - 0.5;
    });
    return rows;
}

int PaintedGridView::startRow() const
{
    const QList<int> rows = shownRows();
    return rows.isEmpty() ? -1 : rows.first();
}

int PaintedGridView::rowAt(const QPointF &point) const
{
    const QList<QRectF> &cells = placement().cells;
    // The lowest row wins where cells overlap. QRectF counts its edges as inside, so a point on
    // the border of two touching cells goes to the lower row too.
    for (int row = 0; row < cells.size(); ++row) {
        if (!cells[row].isNull() && cells[row].contains(point))
            return row;
    }
    return -1;
}

QRect PaintedGridView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    const QRectF cell = cellRect(index.row());
    // Rounded outwards, so that the whole-pixel rectangle covers the exact cell: an extent from
    // 10.4 to 20.2 becomes 10 to 21.
    return cell.isNull() ? QRect() : cell.toAlignedRect();
}

QModelIndex PaintedGridView::indexAt(const QPoint &point) const
{
    const int row = rowAt(QPointF(point));
    return row >= 0 ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void PaintedGridView::scrollTo(const QModelIndex &index, ScrollHint)
{
    // The view shows all its cells; the page holding it scrolls.
    if (index.isValid())
        CellNavigation::ensureVisible(this, cellRect(index.row()));
}

int PaintedGridView::heightForWidth(int width) const
{
    // A layout may ask about widths the view does not have. Those are placed afresh and not
    // stored, so the cache keeps matching what is on screen.
    const double height = width == this->width() ? placement().height : place(width).height;
    // Rounded up so that the last line of cells is not cut: 120.2 asks for 121.
    return int(std::ceil(height));
}

QSize PaintedGridView::sizeHint() const
{
    const int width = std::max(this->width(), 240);
    return QSize(width, heightForWidth(width));
}

QSize PaintedGridView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void PaintedGridView::paintBackdrop(QPainter &, const QRect &) { }

void PaintedGridView::relayoutCells()
{
    // The cache has to go before rowAt() below, which places the cells anew to find the one under
    // the pointer. The pressed row is forgotten because its number may now belong to another cell,
    // which a release would then activate.
    placedWidth_ = -1;
    pressedRow_ = -1;
    // The pointer stays where it was: the hover goes to the cell now under
    // it (a folded section's header, the next cell of a strip turned).
    hoveredRow_ = pointer_ ? rowAt(*pointer_) : -1;
    // Makes the parent's layout ask for the height again, as the new placement may be taller or
    // shorter.
    updateGeometry();
    viewport()->update();
}

void PaintedGridView::updateCell(int row)
{
    // Row -1 and hidden rows give a null rectangle and end here, so callers can pass currentRow()
    // or an old hover unchecked.
    const QRectF cell = cellRect(row);
    if (cell.isNull())
        return;
    // paintEvent() widens the cells by the same margin. The two must agree, or a ring drawn
    // outside its cell would leave traces or be cut.
    const int overhang = cellOverhang() + 1;
    viewport()->update(cell.toAlignedRect().adjusted(-overhang, -overhang, overhang, overhang));
}

QModelIndex PaintedGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const QList<int> rows = shownRows();
    if (rows.isEmpty())
        return {};
    // A position in the reading order, not a row number; -1 when there is no current cell or it is
    // hidden.
    const int from = int(rows.indexOf(currentRow()));
    int key = Qt::Key_Right;
    switch (action) {
    case MoveLeft:
        key = Qt::Key_Left;
        break;
    case MoveRight:
        key = Qt::Key_Right;
        break;
    case MoveUp:
        key = Qt::Key_Up;
        break;
    case MoveDown:
        key = Qt::Key_Down;
        break;
    case MovePageUp:
    case MovePageDown:
        // The page around the view turns the page.
        return currentIndex();
    case MoveHome:
        return model()->index(rows.first(), 0, rootIndex());
    case MoveEnd:
        return model()->index(rows.last(), 0, rootIndex());
    case MoveNext:
    case MovePrevious:
        // Asked when the view takes the focus: the keyboard's cell waits
        // for the first key.
        if (from < 0)
            return {};
        key = action == MoveNext ? Qt::Key_Right : Qt::Key_Left;
        break;
    }
    QList<QRectF> cells;
    cells.reserve(rows.size());
    for (const int row : rows)
        cells.append(cellRect(row));
    // The answer is a position in `cells` and goes back through `rows` to become a model row: with
    // rows 0, 3 and 5 shown, position 2 means row 5.
    const int to = CellNavigation::next(cells, from, key);
    return to >= 0 ? model()->index(rows[to], 0, rootIndex()) : QModelIndex();
}

bool PaintedGridView::isIndexHidden(const QModelIndex &index) const
{
    return cellRect(index.row()).isNull();
}

void PaintedGridView::setSelection(const QRect &, QItemSelectionModel::SelectionFlags)
{
    // The grids act on a cell; they select none.
}

QRegion PaintedGridView::visualRegionForSelection(const QItemSelection &) const
{
    return {};
}

void PaintedGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    paintBackdrop(painter, exposed);
    if (!model())
        return;
    const QList<QRectF> &cells = placement().cells;
    const int overhang = cellOverhang() + 1;
    // Under Mark::always the focus alone shows the mark; the other two modes also need `keyboard_`
    // to agree.
    const bool showsCurrent
        = (hasFocus() && (mark_ == Mark::always || keyboard_.isShown())) || showsCurrentWithoutFocus_;
    const int current = currentRow();
    for (int row = 0; row < cells.size(); ++row) {
        const QRectF &cell = cells[row];
        if (cell.isNull()
            || !exposed.intersects(cell.toAlignedRect().adjusted(-overhang, -overhang, overhang, overhang)))
            continue;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const PaintedCellState state {showsCurrent && row == current, row == hoveredRow_};
        // Saved and restored around each cell, so that a pen, clip or transform left by one
        // delegate does not reach the next cell.
        painter.save();
        if (auto *delegate = qobject_cast<PaintedGridDelegate *>(itemDelegateForIndex(index))) {
            delegate->paintCell(painter, cell, index, state);
        } else if (QAbstractItemDelegate *plain = itemDelegateForIndex(index)) {
            // A delegate of another type gets the cell rounded to whole pixels and its state as
            // style flags.
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = cell.toAlignedRect();
            option.state.setFlag(QStyle::State_HasFocus, state.focused);
            option.state.setFlag(QStyle::State_MouseOver, state.hovered);
            plain->paint(&painter, option, index);
        }
        painter.restore();
    }
}

// `mark_` chooses one of three paths. followsKeys goes to followKey(); waitsForKey lets
// `keyboard_` decide whether the key shows the mark, moves it or acts; always passes walking keys
// to Qt's view, which asks moveCursor() for the target, and handles Enter and Space itself.
void PaintedGridView::keyPressEvent(QKeyEvent *event)
{
    if (mark_ == Mark::followsKeys) {
        followKey(event);
        return;
    }
    if (mark_ == Mark::waitsForKey) {
        const QList<int> rows = shownRows();
        QList<QRectF> cells;
        for (const int row : rows)
            cells.append(cellRect(row));
        const CellNavigation::Keyboard::Step step
            = keyboard_.press(event->key(), cells, int(rows.indexOf(currentRow())));
        if (!step.handled) {
            event->ignore();
            return;
        }
        event->accept();
        // Repainted before any move, since the key may only have brought the mark up; the current
        // cell then stays the same and currentChanged() does not run.
        updateCell(currentRow());
        if (step.moveTo >= 0)
            setCurrentRow(rows[step.moveTo]);
        if (step.activate >= 0)
            Q_EMIT cellActivated(rows[step.activate]);
        return;
    }
    if (CellNavigation::isWalkKey(event->key())) {
        QListView::keyPressEvent(event);
        // At an edge the walk stays, and the key does not go on to scroll
        // the page under the keyboard's cell.
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no current cell neither key acts, and the ignored event goes on to the parent
        // widget.
        if (currentRow() >= 0 && (enterActivates_ || event->key() == Qt::Key_Space)) {
            event->accept();
            Q_EMIT cellActivated(currentRow());
            return;
        }
        event->ignore();
        return;
    default:
        // Not Qt's search by the first letters.
        event->ignore();
        return;
    }
}

void PaintedGridView::followKey(QKeyEvent *event)
{
    const QList<int> rows = shownRows();
    const int key = event->key();
    const bool acts = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Past this test `rows` has at least one entry, which the first-cell case below relies on.
    if (rows.isEmpty() || (!acts && !CellNavigation::isWalkKey(key))) {
        event->ignore();
        return;
    }
    event->accept();
    keyboard_.keyUsed();
    updateCell(currentRow());
    // Enter or Space without a current cell falls through: `to` becomes 0, and the first shown
    // cell is made current but not activated.
    if (acts && currentRow() >= 0) {
        Q_EMIT cellActivated(currentRow());
        return;
    }
    QList<QRectF> cells;
    for (const int row : rows)
        cells.append(cellRect(row));
    const int to = acts ? 0 : CellNavigation::next(cells, int(rows.indexOf(currentRow())), key);
    setCurrentRow(rows[to]);
}

void PaintedGridView::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button meanwhile resets the row to -1, so letting go of the left one is
    // then no click.
    pressedRow_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
    QListView::mousePressEvent(event);
}

void PaintedGridView::mouseMoveEvent(QMouseEvent *event)
{
    // Kept so that relayoutCells() can find the hovered cell again without a new mouse event.
    pointer_ = event->position();
    setHovered(rowAt(event->position()));
    QListView::mouseMoveEvent(event);
}

void PaintedGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
    // Press and release must fall in the same cell: dragging off it before letting go cancels the
    // click.
    const bool click = row >= 0 && row == pressedRow_;
    pressedRow_ = -1;
    QListView::mouseReleaseEvent(event);
    if (!click)
        return;
    keyboard_.mouseUsed();
    // QListView's press handling has already made an enabled cell the current one, so this repaint
    // is what takes the mark off it.
    updateCell(row);
    Q_EMIT cellActivated(row);
}

void PaintedGridView::wheelEvent(QWheelEvent *event)
{
    // The view never scrolls itself: the wheel goes on to the page.
    event->ignore();
}

bool PaintedGridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        // The position is dropped along with the hover; otherwise a later relayout would light up
        // the cell where the pointer was last seen.
        pointer_.reset();
        setHovered(-1);
    }
    return QListView::viewportEvent(event);
}

void PaintedGridView::resizeEvent(QResizeEvent *event)
{
    // Not QListView's, which lays its own items out again.
    QAbstractItemView::resizeEvent(event);
    // place() depends on the width alone, so a new height moves nothing. For a new width the cache
    // renews itself while painting.
    if (event->size().width() != event->oldSize().width())
        viewport()->update();
}

void PaintedGridView::focusInEvent(QFocusEvent *event)
{
    // `keyboard_` has to hear the reason first, because isShown() is read below.
    keyboard_.focusIn(event->reason());
    QListView::focusInEvent(event);
    // A waiting mark needs a cell to stand on however the focus came. In the followsKeys case
    // below one is chosen only if the mark already shows; otherwise the first key starts from no
    // cell.
    if (mark_ == Mark::waitsForKey && currentRow() < 0)
        setCurrentRow(startRow());
    if (mark_ == Mark::followsKeys && keyboard_.isShown() && currentRow() < 0)
        setCurrentRow(startRow());
    // Comes after QListView's handler and the change of cell, both of which can switch typed input
    // off.
    keepInputMethod();
}

void PaintedGridView::focusOutEvent(QFocusEvent *event)
{
    keyboard_.focusOut();
    QListView::focusOutEvent(event);
}

void PaintedGridView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    if (!takesFocusOnShow_)
        return;
    // After the dialog or pop-up that shows the grid took the focus itself.
    QTimer::singleShot(0, this, [this] {
        // The view may have been hidden or focused before the timer fires. As the timer's context
        // object, it also cancels the call if it is deleted first.
        if (isVisible() && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

void PaintedGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    keepInputMethod();
    if (previous.isValid())
        updateCell(previous.row());
    if (current.isValid()) {
        updateCell(current.row());
        // Called directly, because with auto-scroll off Qt's view does not bring a new current
        // cell into sight.
        scrollTo(current);
    }
}

void PaintedGridView::doItemsLayout()
{
    // Steps over QListView's version, which would flow the rows into positions that nothing here
    // reads.
    QAbstractItemView::doItemsLayout();
}

void PaintedGridView::updateGeometries()
{
    // QListView's version would work out scroll ranges from its own layout, whereas the offsets
    // here stay at 0.
    QAbstractItemView::updateGeometries();
}

void PaintedGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // Only repaints: a change of data that shows, hides or resizes cells needs relayoutCells() as
    // well.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        updateCell(row);
}

void PaintedGridView::setHovered(int row)
{
    // Most pointer moves stay within one cell and end here without a repaint.
    if (row == hoveredRow_)
        return;
    const int was = hoveredRow_;
    hoveredRow_ = row;
    updateCell(was);
    updateCell(row);
}

// Has to follow each QListView handler that may reset the attribute, here focusInEvent() and
// currentChanged().
void PaintedGridView::keepInputMethod()
{
    // Qt's view switches typed input off on a cell that cannot be edited;
    // a grid that filters by typed names keeps it.
    if (takesTypedText_)
        setAttribute(Qt::WA_InputMethodEnabled, true);
}
