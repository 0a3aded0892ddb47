#include "widgets/letter_list_view.h"

#include <QEvent>

LetterListView::LetterListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setUniformItemSizes(false);
    setSpacing(0);
    setAutoScroll(false);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
}

int LetterListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void LetterListView::setCurrentRow(int row)
{
    if (!selectionModel() || !model())
        return;
    if (row < 0 || row >= model()->rowCount())
        selectionModel()->clearCurrentIndex();
    else
        selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

void LetterListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

bool LetterListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        pointerLeft();
        viewport()->update();
    }
    return QListView::viewportEvent(event);
}
