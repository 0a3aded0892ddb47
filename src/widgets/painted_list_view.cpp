#include "widgets/painted_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QWheelEvent>

PaintedListView::PaintedListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setUniformItemSizes(false);
    // Widths change the rows' heights: the rows are laid out again on a
    // new width (resizeEvent), not after Qt's wait.
    setResizeMode(Fixed);
    setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    // The rows sit on the card or page behind the list.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PaintedListView::count() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int PaintedListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PaintedListView::setCurrentRow(int row)
{
    if (!model() || row < 0 || row >= count())
        return;
    if (selectionModel())
        selectionModel()->setCurrentIndex(model()->index(row, 0, rootIndex()), QItemSelectionModel::NoUpdate);
}

QRect PaintedListView::rowRect(int row) const
{
    if (!model() || row < 0 || row >= count())
        return {};
    // Rows asked for before Qt's wait for the layout ends are laid out now.
    const_cast<PaintedListView *>(this)->executeDelayedItemsLayout();
    // The viewport covers the whole view: no frame, no scroll bars.
    return visualRect(model()->index(row, 0, rootIndex())).adjusted(0, 0, 0, -rowGapAfter(row));
}

int PaintedListView::rowAt(const QPoint &point) const
{
    if (!rect().contains(point))
        return -1;
    const_cast<PaintedListView *>(this)->executeDelayedItemsLayout();
    const QModelIndex index = indexAt(point);
    return index.isValid() && rowRect(index.row()).contains(point) ? index.row() : -1;
}

void PaintedListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    Q_UNUSED(hint);
    // The view shows all its rows; the page holding it scrolls, with room
    // above and below as a scroll area leaves for a child the keyboard
    // reached.
    if (index.isValid() && hasFocus())
        scrollIntoPage(this, rowRect(index.row()), scrollMargin_);
}

bool PaintedListView::changesRowMeasures(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
        return true;
    default:
        return false;
    }
}

void PaintedListView::scrollIntoPage(QWidget *widget, const QRect &rect, int margin)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QPoint centre = widget->mapTo(area->widget(), rect.center());
        area->ensureVisible(centre.x(), centre.y(), 0, rect.height() / 2 + margin);
        return;
    }
}

int PaintedListView::heightForWidth(int width) const
{
    return rowsHeight(width);
}

int PaintedListView::hintWidth() const
{
    // Before a layout gave the list its width, its height at the width it
    // was made with means nothing and measuring every row there costs: the
    // hint is the rows' height at their widest until the layout asks for the
    // height at the width it gives.
    if (!testAttribute(Qt::WA_Resized))
        return QWIDGETSIZE_MAX;
    return std::max(width(), leastWidth());
}

QSize PaintedListView::sizeHint() const
{
    return QSize(leastWidth(), heightForWidth(hintWidth()));
}

QSize PaintedListView::minimumSizeHint() const
{
    return QSize(leastWidth(), heightForWidth(hintWidth()));
}

bool PaintedListView::hoverMoved(int row, const QPoint &point)
{
    Q_UNUSED(point);
    Q_UNUSED(row);
    return false;
}

void PaintedListView::updateRow(int row)
{
    const QRect place = rowRect(row);
    if (!place.isEmpty())
        viewport()->update(place);
}

void PaintedListView::relayoutRows()
{
    scheduleDelayedItemsLayout();
    updateGeometry();
    viewport()->update();
}

void PaintedListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Opens the row here rather than passing the key on to the page.
        if (currentRow() >= 0) {
            emit rowOpened(currentRow());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void PaintedListView::mouseMoveEvent(QMouseEvent *event)
{
    trackHover(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

void PaintedListView::trackHover(const QPoint &point)
{
    setHovered(rowAt(point), point);
}

void PaintedListView::wheelEvent(QWheelEvent *event)
{
    // The view never scrolls itself (it shows all its rows, and a moment
    // before its layout gives it their height it must not either): the
    // wheel goes on to the page around it.
    event->ignore();
}

bool PaintedListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHovered(-1, QPoint());
    return QListView::viewportEvent(event);
}

void PaintedListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The rows are laid out for the new width before the next paint.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

void PaintedListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (previous.isValid())
        updateRow(previous.row());
    if (current.isValid())
        updateRow(current.row());
}

void PaintedListView::setHovered(int row, const QPoint &point)
{
    const int was = hoveredRow_;
    hoveredRow_ = row;
    const bool changed = hoverMoved(row, point);
    if (was != row) {
        updateRow(was);
        updateRow(row);
    } else if (changed) {
        updateRow(row);
    }
}
