/*
 * Sets up a bare scrolling list whose delegate hands painting and measuring back to the list, so a
 * subclass defines its rows in one place. The current row is moved without selecting or scrolling.
 */
#include "widgets/letter_list_view.h"

#include <QAbstractItemDelegate>
#include <QEvent>

namespace {

// The one delegate of a letter list: the list paints and measures its rows.
class LetterRowDelegate : public QAbstractItemDelegate
{
public:
    explicit LetterRowDelegate(LetterListView *list)
        : QAbstractItemDelegate(list)
        , list_(list)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        list_->paintRow(painter, option, index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Width 0 asks for nothing: the list stretches its rows to the viewport.
        return QSize(0, list_->rowHeight(index.row()));
    }

private:
    LetterListView *list_;
};

} // namespace

LetterListView::LetterListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    // Rows may differ in height, so they are measured one by one.
    setUniformItemSizes(false);
    setSpacing(0);
    // Also keeps the view from scrolling to a row that becomes current.
    setAutoScroll(false);
    // Moves are reported without a button held, which hovering needs.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new LetterRowDelegate(this));
}

int LetterListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void LetterListView::setCurrentRow(int row)
{
    // There is no selection model until a model is set.
    if (!selectionModel() || !model())
        return;
    if (row < 0 || row >= model()->rowCount())
        selectionModel()->clearCurrentIndex();
    else
        selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

void LetterListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this event in place of the second press.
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
