/*
 * Shows a list of named items as a grid of painted cells that typing narrows and the mouse or
 * keyboard picks. The items live in the model, and the typed text in filter_ decides which of them
 * are laid out. layOut() turns both into cell rectangles for place() and header rectangles for
 * paintBackdrop(), so the two agree. Typed keys and composed text go through setFilterText(),
 * which lays the cells out again, moves the focus and tells the listeners. An activated cell
 * arrives at pick(), which runs the caller's action. Code that changes the layout also renews the
 * minimum height, by which a surrounding scroll area scrolls.
 */
#include "widgets/sheet/chooser_grid.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_scroll_configuration.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <cmath>

void paintChooserPanel(QPainter &painter, const QWidget *view)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(view->rect());
    QPainterPath shape;
    // The shape reaches 12 below the view and the clip cuts it off at the edge, so only the top
    // corners look round: in a view 300 high the lower curves lie between 300 and 312 and are not
    // painted.
    shape.addRoundedRect(box.adjusted(0, 0, 0, 12), 12, 12);
    painter.setClipRect(box);
    painter.fillPath(shape, standardThemeAt(view).card);
    painter.restore();
}

// The items as rows: their names are what assistive tools read.
class ChooserGrid::Model : public PaintedCellModel
{
public:
    Model(QList<Item> items, QObject *parent)
        : PaintedCellModel(parent)
        , items_(std::move(items))
    {
    }

    const QList<Item> &items() const { return items_; }
    void setItems(QList<Item> items)
    {
        // The list is swapped between the two reset calls, so that views drop their indexes into
        // the old list before they read the new one.
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
    }
    // The row must exist; ChooserGrid::setItem() checks the range before it calls here.
    void setItem(int row, Item item)
    {
        items_[row] = std::move(item);
        rowsChanged(row, row);
    }

protected:
    int rows() const override { return int(items_.size()); }
    Texts textsAt(int row) const override { return {items_[row].name, items_[row].section, std::nullopt}; }

private:
    QList<Item> items_;
};

namespace {

// A chooser's cell: the sheet's own painting over the hover wash, under the
// keyboard's ring.
class ChooserCellDelegate : public PaintedGridDelegate
{
public:
    explicit ChooserCellDelegate(ChooserGrid *grid)
        : PaintedGridDelegate(grid)
        , grid_(grid)
    {
    }

    void paintCell(QPainter &painter, const QRectF &cell, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        // Whatever pen, brush, font or clip the sheet's painter sets is undone before the ring and
        // the next cell are drawn.
        painter.save();
        if (state.hovered) {
            QColor wash = ZyContextExtensions::color87(grid_);
            wash.setAlphaF(0.04);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(cell, 8, 8);
        }
        // The painter may be empty, for example while a sheet whose painter needs the grid's
        // pointer has not set it yet.
        if (grid_->painter())
            grid_->painter()(painter, cell, index.row(), state);
        painter.restore();
        if (!state.focused)
            return;
        QColor ring = ZyContextExtensions::foregroundColor(grid_);
        ring.setAlphaF(0.7);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // Outside the cell where the spacing leaves room, so that it stands
        // apart from a selected cell's own border.
        const ChooserGridLayout &layout = grid_->gridLayout();
        // With spacing of at least 6 both ways the ring lies 3 outside the cell with radius 11,
        // otherwise 1 inside with radius 7. The outer ring reaches 3 plus half its 2-wide pen,
        // which is the 4 that cellOverhang() reports; a wider ring needs a larger overhang.
        const double outset = layout.crossSpacing >= 6 && layout.mainSpacing >= 6 ? 3 : -1;
        painter.drawRoundedRect(cell.adjusted(-outset, -outset, outset, outset), 8 + outset, 8 + outset);
    }

private:
    ChooserGrid *grid_;
};

} // namespace

ChooserGrid::ChooserGrid(QList<Item> items, ChooserGridLayout layout, Painter painter, std::function<void(int)> onPick,
                         QWidget *parent)
    : PaintedGridView(parent)
    , model_(new Model(std::move(items), this))
    , layout_(layout)
    , painter_(std::move(painter))
    , onPick_(std::move(onPick))
{
    setTakesTypedText(true);
    // Typing and the arrows reach the grid in a dialog or pop-up.
    setTakesFocusOnShow(true);
    setCursor(Qt::PointingHandCursor);
    setItemDelegate(new ChooserCellDelegate(this));
    setModel(model_);
    connect(this, &PaintedGridView::cellActivated, this, &ChooserGrid::pick);
}

const QList<ChooserGrid::Item> &ChooserGrid::items() const
{
    return model_->items();
}

void ChooserGrid::setItems(QList<Item> items)
{
    // The text goes before the new items arrive, so that a layout made during the reset shows all
    // of them. Neither this nor a focus change caused by the reset is signalled; a caller that
    // tracks them must read them again.
    filter_.clear();
    tellsFocusedItem_ = false;
    model_->setItems(std::move(items));
    tellsFocusedItem_ = true;
    setMinimumHeight(heightForWidth(width()));
    viewport()->update();
}

void ChooserGrid::setItem(int index, Item item)
{
    if (index < 0 || index >= items().size())
        return;
    // Visibility is read before the model takes the new item, because visibleItems() looks at the
    // names stored there.
    const bool shownBefore = visibleItems().contains(index);
    model_->setItem(index, std::move(item));
    // A new name may let the cell through the typed text or hold it back.
    if (!filter_.isEmpty() && shownBefore != visibleItems().contains(index)) {
        relayoutCells();
        setMinimumHeight(heightForWidth(width()));
    }
}

void ChooserGrid::setPainter(Painter painter)
{
    painter_ = std::move(painter);
    viewport()->update();
}

// Solves n * cell + (n - 1) * spacing <= available for n. With cells of 80, spacing 4 and 332
// available, (332 + 4) / (80 + 4) gives exactly 4 columns. The result is at least 1, even for a
// width smaller than one cell, so callers may divide by it.
int ChooserGrid::columnsFor(double width) const
{
    if (layout_.fixedColumns)
        return std::max(1, *layout_.fixedColumns);
    const double available = width - layout_.padding.left() - layout_.padding.right();
    const int columns
        = int(std::floor((available + layout_.crossSpacing) / (layout_.minCellWidth + layout_.crossSpacing)));
    return std::max(1, columns);
}

// Shares the space left over among the columns: 300 available with a minimum of 44 and no spacing
// gives 6 columns of 50. A width too small for the spacing gives 0, not a negative size.
double ChooserGrid::cellWidthFor(double width) const
{
    const int columns = columnsFor(width);
    const double available = width - layout_.padding.left() - layout_.padding.right();
    return std::max(0.0, (available - (columns - 1) * layout_.crossSpacing) / columns);
}

double ChooserGrid::cellHeightFor(double width) const
{
    // A ratio of 2 makes a cell 50 wide 25 high; a ratio of zero or less is ignored in favour of
    // the fixed height.
    if (layout_.aspectRatio && *layout_.aspectRatio > 0)
        return cellWidthFor(width) / *layout_.aspectRatio;
    return layout_.cellHeight;
}

// Worked out anew on each call from the current names and text, so no cached list can go stale.
// The text may match anywhere in a name, and an empty text lets everything through.
QList<int> ChooserGrid::visibleItems() const
{
    QList<int> shown;
    const QList<Item> &all = items();
    for (int i = 0; i < all.size(); ++i) {
        if (filter_.isEmpty() || all[i].name.contains(filter_, Qt::CaseInsensitive))
            shown.append(i);
    }
    return shown;
}

// Either output may be null when only the other or the height is wanted. For example, three
// columns, heights of 80, spacing 8, headers of 28, no padding and items A, A, A, A, B: header A
// at 0, three cells at 28, the fourth at 116, header B at 204, its cell at 232, height 312.
double ChooserGrid::layOut(double width, QList<QRectF> *cells, QList<Header> *headers) const
{
    const QList<Item> &all = items();
    // Sized for all items and filled by item index, so a hidden item keeps an empty rectangle.
    if (cells)
        *cells = QList<QRectF>(all.size());
    const int columns = columnsFor(width);
    const double cellWidth = cellWidthFor(width);
    const double cellHeight = cellHeightFor(width);
    double y = layout_.padding.top() + (filter_.isEmpty() ? 0 : kFilterLineHeight);
    int column = 0;
    bool rowOpen = false;
    // Unset differs from an empty name, so the first visible item starts a section even when its
    // section has no name. Sections without a visible item are never reached and get no header.
    std::optional<QString> section;
    for (const int index : visibleItems()) {
        if (!section || *section != all[index].section) {
            // Closes the row the last section left open, full or not. Setting the column back to 0
            // keeps the wrap below from adding the same row a second time.
            if (rowOpen)
                y += cellHeight + layout_.mainSpacing;
            rowOpen = false;
            column = 0;
            section = all[index].section;
            if (!section->isEmpty()) {
                if (headers)
                    headers->append(
                        {*section,
                         QRectF(layout_.padding.left(), y, width - layout_.padding.left() - layout_.padding.right(),
                                layout_.sectionHeaderHeight)});
                y += layout_.sectionHeaderHeight;
            }
        }
        // The row wraps only when another cell needs the space, so a last row that is exactly full
        // is not followed by an empty one.
        if (column == columns) {
            y += cellHeight + layout_.mainSpacing;
            column = 0;
        }
        if (cells)
            (*cells)[index] = QRectF(layout_.padding.left() + column * (cellWidth + layout_.crossSpacing), y, cellWidth,
                                     cellHeight);
        rowOpen = true;
        ++column;
    }
    if (rowOpen)
        y += cellHeight;
    return y + layout_.padding.bottom();
}

PaintedGridView::Placement ChooserGrid::place(double width) const
{
    Placement placement;
    placement.height = layOut(width, &placement.cells, nullptr);
    return placement;
}

void ChooserGrid::resizeEvent(QResizeEvent *event)
{
    PaintedGridView::resizeEvent(event);
    // A new width can change the number of columns and thus the height needed.
    setMinimumHeight(heightForWidth(width()));
}

// Listeners hear the new text first and then the focused item, once each, after the layout and
// focus have settled. The focus is reported even if it did not move.
void ChooserGrid::setFilterText(const QString &text)
{
    if (text == filter_)
        return;
    filter_ = text;
    relayoutCells();
    const QList<int> shown = visibleItems();
    const int focused = focusedItem();
    // The first match takes the focus, so that Enter picks it at once.
    int next = shown.isEmpty() ? -1 : (shown.contains(focused) && !filter_.isEmpty() ? focused : shown.first());
    if (filter_.isEmpty() && !hasFocus())
        next = -1;
    tellsFocusedItem_ = false;
    setCurrentRow(next);
    tellsFocusedItem_ = true;
    setMinimumHeight(heightForWidth(width()));
    Q_EMIT filterTextChanged(filter_);
    Q_EMIT focusedItemChanged(focusedItem());
    if (next >= 0)
        scrollTo(model_->index(next));
}

// Hidden and unknown indexes are ignored, while -1 takes the focus away. The signal comes from
// currentChanged().
void ChooserGrid::setFocusedItem(int index)
{
    if (index != -1 && !visibleItems().contains(index))
        return;
    if (focusedItem() == index)
        return;
    setCurrentRow(index);
}

void ChooserGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    PaintedGridView::currentChanged(current, previous);
    if (tellsFocusedItem_)
        Q_EMIT focusedItemChanged(focusedItem());
}

void ChooserGrid::pick(int index)
{
    if (!visibleItems().contains(index) || !onPick_)
        return;
    // The action may close the sheet that holds this grid; copy it first.
    const std::function<void(int)> onPick = onPick_;
    onPick(index);
}

void ChooserGrid::showFocusedForPreview(int index)
{
    setShowsCurrentWithoutFocus(true);
    setCurrentRow(index);
}

// The scroll area becomes the grid's parent and owner, and the caller has to place the returned
// frame. The grid follows the area's width, and its minimum height makes the area scroll. Both
// focus proxies lead to the grid, so focusing the frame lets the user type at once.
QWidget *ChooserGrid::inScrollArea()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(this);
    scroll->setFocusProxy(this);
    auto *frame = new ZyScrollConfiguration(scroll);
    frame->setFocusProxy(this);
    return frame;
}

QScrollArea *ChooserGrid::scrollArea() const
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor))
            return area;
    }
    return nullptr;
}

void ChooserGrid::refresh()
{
    viewport()->update();
}

void ChooserGrid::keyPressEvent(QKeyEvent *event)
{
    // With nothing typed, both keys fall through to the base class.
    const bool clears = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace;
    if (clears && !filter_.isEmpty()) {
        setFilterText(event->key() == Qt::Key_Escape ? QString() : filter_.chopped(1));
        return;
    }
    // Typing filters here, in place of Qt's search by the first letters;
    // Space picks.
    const QString text = event->text();
    // Keys held with Control, Alt or Meta are left to the base class as shortcuts, as are keys
    // without printable text, such as the arrows and Enter.
    const bool printable = event->key() != Qt::Key_Space && !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        setFilterText(filter_ + text);
        return;
    }
    PaintedGridView::keyPressEvent(event);
}

void ChooserGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // Only finished text filters; text still being composed is ignored.
    if (!event->commitString().isEmpty())
        setFilterText(filter_ + event->commitString());
    event->accept();
}

QVariant ChooserGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // Places the input method's window where the typed text starts, 24 in from the padding as
        // in paintBackdrop(); the two offsets have to change together.
        return QRect(layout_.padding.left() + 24, layout_.padding.top(), 1, int(kFilterLineHeight) - 6);
    default:
        return PaintedGridView::inputMethodQuery(query);
    }
}

void ChooserGrid::paintBackdrop(QPainter &painter, const QRect &)
{
    QList<Header> headers;
    layOut(width(), nullptr, &headers);

    if (!filter_.isEmpty()) {
        const QRectF line(layout_.padding.left(), layout_.padding.top(),
                          width() - layout_.padding.left() - layout_.padding.right(), kFilterLineHeight);
        const QColor muted = ZyContextExtensions::color54(this);
        AppIcons::paint(painter, QRectF(line.left(), line.top(), 20, line.height() - 6), AppIcon::search, muted, 16);
        painter.setFont(styledFont(font(), 13, QFont::Medium));
        // Text that matches no item turns red.
        painter.setPen(visibleItems().isEmpty() ? AppTheme::googleRed() : ZyContextExtensions::color87(this));
        painter.drawText(QRectF(line.left() + 24, line.top(), line.width() - 24, line.height() - 6),
                         Qt::AlignLeft | Qt::AlignVCenter, filter_);
        painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
        painter.drawLine(QPointF(line.left(), line.bottom() - 3), QPointF(line.right(), line.bottom() - 3));
    }

    // The cells start with the headers' font, as the sheets' painters expect.
    painter.setFont(styledFont(font(), 12, QFont::Medium));
    for (const Header &header : headers) {
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(header.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, header.text);
    }
}
