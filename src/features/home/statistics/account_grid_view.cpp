/*
 * Shows bills from an AccountDataSource in a table and feeds the pointer, keyboard and header taps
 * back to that source. The hovered row is state shared through the source: mouse moves and changes
 * of the current cell both write it, so giving it up first checks who holds it. Header taps cycle
 * a sort that the view remembers and the source carries out. Colours come from one style sheet,
 * rebuilt whenever the palette changes.
 */
#include "features/home/statistics/account_grid_view.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "features/home/statistics/account_cell_delegate.h"
#include "features/home/statistics/account_data_source.h"
#include "widgets/image_loader.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

AccountGridView::AccountGridView(QWidget *parent)
    : QTableView(parent)
    , delegate_(new AccountCellDelegate(this))
{
    // The view does not own a delegate set here; the parent passed in the constructor frees it.
    setItemDelegate(delegate_);
    // Without tracking, moves arrive only while a button is held, and hovering in mouseMoveEvent
    // would stop.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // The vertical header still decides the row heights while hidden.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setHighlightSections(false);
    // sectionClicked, and with it tapHeader, depends on the sections being clickable.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &AccountGridView::tapHeader);
    // Avatars and icons from the web arrive after their cells were drawn.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, viewport(), qOverload<>(&QWidget::update));
    applyColours();
}

// Neither the plain pointer nor setModel takes ownership, so the caller keeps the source alive
// while it is set. Null leaves the table without a model.
void AccountGridView::setSource(AccountDataSource *source)
{
    source_ = source;
    setModel(source);
    // Dropped without leaveCell, since the cell and its bill index belong to the model just
    // replaced.
    hoveredCell_ = QPersistentModelIndex();
    hoveredBillIndex_ = -1;
}

std::optional<std::pair<QString, Qt::SortOrder>> AccountGridView::sortState() const
{
    // The column alone tells whether a sort is on: after the third tap sortOrder_ still holds
    // descending.
    if (!sortColumn_)
        return std::nullopt;
    return std::make_pair(*sortColumn_, sortOrder_);
}

void AccountGridView::tapHeader(int column)
{
    if (!source_)
        return;
    const QString columnId = source_->effectiveColumnIds().value(column);
    if (!AccountDataSource::isSortableColumn(columnId))
        return;
    // Ascending, then descending, then unsorted again.
    if (sortColumn_ != columnId) {
        // An empty sortColumn_ differs from any id, so the first tap lands here as well as a tap
        // on another column.
        sortColumn_ = columnId;
        sortOrder_ = Qt::AscendingOrder;
    } else if (sortOrder_ == Qt::AscendingOrder) {
        sortOrder_ = Qt::DescendingOrder;
    } else {
        sortColumn_.reset();
    }
    horizontalHeader()->setSortIndicatorShown(sortColumn_.has_value());
    if (sortColumn_) {
        horizontalHeader()->setSortIndicator(column, sortOrder_);
        // QTableView sorts by itself only after setSortingEnabled, which is not called here, so
        // the source must be told.
        source_->sort(column, sortOrder_);
    } else {
        source_->sort(-1, Qt::AscendingOrder);
    }
}

void AccountGridView::enterCell(const QModelIndex &index)
{
    hoveredCell_ = index;
    hoveredBillIndex_ = index.data(AccountDataSource::BillIndexRole).toInt();
    if (source_)
        source_->setHoveredRowIndex(hoveredBillIndex_);
}

// For example, the pointer rests on bill 4 and the Down key hands the hover to bill 5: the source
// then holds 5, not 4, and the keyboard's row keeps its colour when the pointer leaves.
void AccountGridView::leaveCell()
{
    // Another row may have taken the hover meanwhile; only the row this
    // cell belongs to gives it up.
    if (source_ && hoveredCell_.isValid() && source_->hoveredRowIndex() == hoveredBillIndex_)
        source_->setHoveredRowIndex(std::nullopt);
    hoveredCell_ = QPersistentModelIndex();
    hoveredBillIndex_ = -1;
}

void AccountGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Moves inside one cell stop here, as do moves over empty space, where both indexes are
    // invalid.
    if (index != hoveredCell_) {
        // Must come before enterCell, which overwrites the hovered fields; called after it, this
        // would clear the new hover.
        leaveCell();
        if (index.isValid())
            enterCell(index);
    }
    QTableView::mouseMoveEvent(event);
}

void AccountGridView::leaveEvent(QEvent *event)
{
    leaveCell();
    QTableView::leaveEvent(event);
}

void AccountGridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() > 0)
        return;
    // Opened on the viewport, where a scroll area paints, and after the base class has finished
    // its own painting. A missing model counts as empty too.
    QPainter painter(viewport());
    painter.setPen(ZyContextExtensions::color54(this));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, translate(QStringLiteral("没有账单")));
}

void AccountGridView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

// The markers take the arguments in order, so %4 (the header's bottom line) and %6 (the scroll
// handle) get the same colour. HexArgb keeps the alpha channel.
void AccountGridView::applyColours()
{
    // The header strip past the last column and the scroll bars take the
    // theme too, or a dark table gets light bars and a light one grey gaps.
    const QString sheet
        = QStringLiteral("QHeaderView { background: %1; border: none; border-bottom: 1px solid %4; }"
                         "QHeaderView::section { background: %1; color: %2; border: none;"
                         " border-right: 1px solid %3; padding: 0 6px; font-size: 12px; }"
                         "QTableView { background: %5; border: none; }"
                         "QTableCornerButton::section { background: %1; border: none; }"
                         "QScrollBar { background: %5; border: none; margin: 0; }"
                         "QScrollBar:horizontal { height: 10px; } QScrollBar:vertical { width: 10px; }"
                         "QScrollBar::handle { background: %6; border-radius: 3px; margin: 2px; }"
                         "QScrollBar::handle:hover { background: %7; }"
                         "QScrollBar::handle:horizontal { min-width: 32px; }"
                         "QScrollBar::handle:vertical { min-height: 32px; }"
                         "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
                         "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
              .arg(ZyContextExtensions::subBackgroundColor().name(QColor::HexArgb),
                   ZyContextExtensions::color87(this).name(QColor::HexArgb),
                   ZyContextExtensions::color12(this).name(QColor::HexArgb),
                   ZyContextExtensions::color24(this).name(QColor::HexArgb),
                   ZyContextExtensions::backgroundColor().name(QColor::HexArgb),
                   ZyContextExtensions::color24(this).name(QColor::HexArgb),
                   ZyContextExtensions::color38(this).name(QColor::HexArgb));
    // A new sheet can itself change the palette and come back through changeEvent; comparing first
    // ends that loop and spares a needless restyle.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

int AccountGridView::keyboardRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void AccountGridView::keyPressEvent(QKeyEvent *event)
{
    const int rows = model() ? model()->rowCount() : 0;
    const int row = keyboardRow();
    // Needs a model with at least one row, which the callers ensure by testing rows. The column is
    // kept, so walking rows does not scroll sideways to the first one.
    const auto moveTo = [this](int target) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        // NoSelection bars selecting but not a current cell, so this still reaches currentChanged,
        // which colours the row.
        setCurrentIndex(model()->index(target, column));
        scrollTo(currentIndex());
    };
    switch (event->key()) {
    case Qt::Key_Down:
        // With 5 rows, Down on row 4 gives min(5, 4) = 4 and stays there; with no row yet it
        // starts at 0.
        if (rows > 0)
            moveTo(row < 0 ? 0 : std::min(row + 1, rows - 1));
        // Accepted even when nothing moved, so the key does not go on to a parent widget.
        event->accept();
        return;
    case Qt::Key_Up:
        if (rows > 0)
            moveTo(row < 0 ? 0 : std::max(row - 1, 0));
        event->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        // The newest row and the oldest: the table walks rows, not cells.
        if (rows > 0)
            moveTo(event->key() == Qt::Key_Home ? 0 : rows - 1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0)
            Q_EMIT rowActivated(row);
        event->accept();
        return;
    case Qt::Key_Space:
        if (row >= 0)
            Q_EMIT rowToggled(row);
        event->accept();
        return;
    case Qt::Key_Escape:
        // Left to the page (batch mode ends there).
        event->ignore();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

// Runs for every change of the current cell, by click as well as by key. It leaves
// hoveredBillIndex_ alone, which is how leaveCell can tell the keyboard's row from the pointer's.
void AccountGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The keyboard's row is shown as the pointer's row is.
    if (source_ && current.isValid())
        source_->setHoveredRowIndex(current.data(AccountDataSource::BillIndexRole).toInt());
}
