/*
 * Handles pointer, keyboard and accessibility input for a painted list whose action buttons are
 * not widgets, so hover, press and focus are kept as row and button numbers, with -1 for none.
 * actionsShown() decides whether a row is open, and the slide, the hit test and the painting all
 * rely on it. A press records its row and button, a move can turn it into a swipe, and the release
 * chooses between the row's tap and a button. Chosen actions go through runAction(), which closes
 * a swiped row before calling them.
 */
#include "widgets/swipe_list_view.h"

#include "app/zy_context_extensions.h"
#include "widgets/focus_ring.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SwipeListView::SwipeListView(QWidget *parent)
    : PaintedListView(parent)
{
    // A child of the viewport, so that openContextMenu() can give it a rowRect() unchanged. It
    // takes no clicks or focus itself; the focus proxy sends any focus meant for it to the list.
    auto *anchor = new QWidget(viewport());
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->setFocusPolicy(Qt::NoFocus);
    anchor->setFocusProxy(this);
    anchor->hide();
    menuAnchor_ = anchor;
}

SwipeListView::~SwipeListView() = default;

QStringList SwipeListView::accessibleRowActions(int row) const
{
    QStringList names {QAccessibleActionInterface::pressAction()};
    for (const SwipeCellAction &action : actionsAt(row))
        names << action.label;
    return names;
}

void SwipeListView::doAccessibleRowAction(int row, const QString &name)
{
    if (name == QAccessibleActionInterface::pressAction()) {
        open(row);
        return;
    }
    // An action is found by its label alone, so the labels within a row must differ from each
    // other and from the press action's name.
    const QList<SwipeCellAction> actions = actionsAt(row);
    for (int index = 0; index < actions.size(); ++index)
        if (actions.at(index).label == name)
            runAction(row, index);
}

void SwipeListView::reset()
{
    // These numbers refer to the old rows; kept, they could open or press whatever row now has the
    // same number.
    swipedRow_ = -1;
    pressRow_ = -1;
    pressButton_ = -1;
    hoverButton_ = -1;
    pressed_ = false;
    PaintedListView::reset();
}

bool SwipeListView::actionsShown(int row) const
{
    if (row < 0 || row >= count() || actionsAt(row).isEmpty())
        return false;
    // Only a drag, a right click or the menu key opens a row (or the
    // keyboard on it): a plain click or the pointer passing over it leaves
    // its figures in view and its actions out of reach.
    return row == swipedRow_ || (hasFocus() && row == currentRow() && (keyboardCurrent_ || focusPart_ >= 0));
}

int SwipeListView::slideOf(int row) const
{
    if (!actionsShown(row))
        return 0;
    // The parentheses matter: they build a list of size() entries of 40 each, where braces would
    // give a list of just two numbers.
    return SwipeActionCell::slideFor(QList<int>(actionsAt(row).size(), SwipeActionCell::kButtonSize));
}

// Works from the row's end back to its start, so the last action sits outermost while the result
// stays in action order. With two actions in a row 400 wide and 60 high at left 0 and top 120,
// action 1 spans x 350 to 390, action 0 spans 300 to 340, and both start at y 130.
QList<QRectF> SwipeListView::buttonRects(int row, int count) const
{
    const QRect shown = rowRect(row);
    QList<QRectF> rects(count);
    int x = shown.width() - SwipeActionCell::kButtonGap;
    const int y = shown.top() + (shown.height() - SwipeActionCell::kButtonSize) / 2;
    for (int index = count - 1; index >= 0; --index) {
        x -= SwipeActionCell::kButtonSize;
        rects[index] = QRectF(shown.left() + x, y, SwipeActionCell::kButtonSize, SwipeActionCell::kButtonSize);
        x -= SwipeActionCell::kButtonGap;
    }
    return rects;
}

int SwipeListView::buttonAt(int row, const QPointF &point) const
{
    // The buttons of a closed row have rectangles too, so this check is what keeps them from being
    // hit while the content covers them.
    if (row < 0 || !actionsShown(row))
        return -1;
    const QList<QRectF> rects = buttonRects(row, int(actionsAt(row).size()));
    for (int index = 0; index < rects.size(); ++index)
        if (rects.at(index).contains(point))
            return index;
    return -1;
}

void SwipeListView::paintRowRing(QPainter &painter, int row) const
{
    if (!hasFocus() || row != currentRow() || focusPart_ >= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen ring(ZyContextExtensions::tintColor(this));
    ring.setWidthF(1.5);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // Inset by 1 because the 1.5 wide pen reaches 0.75 beyond its path; the ring thus stays inside
    // the row and is not cut off.
    painter.drawRoundedRect(QRectF(rowRect(row)).adjusted(1, 1, -1, -1), 8, 8);
    painter.restore();
}

void SwipeListView::paintActions(QPainter &painter, int row) const
{
    if (!actionsShown(row))
        return;
    const QList<SwipeCellAction> actions = actionsAt(row);
    const QList<QRectF> rects = buttonRects(row, int(actions.size()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int index = 0; index < actions.size(); ++index) {
        const bool hovered = row == hoverRow_ && index == hoverButton_;
        // A held button looks pressed only while the pointer is over it, matching the release,
        // which runs nothing elsewhere.
        const bool down = row == pressRow_ && index == pressButton_ && hovered;
        SwipeActionCell::paintActionButton(painter, rects.at(index), actions.at(index), hovered, down);
        if (hasFocus() && row == currentRow() && index == focusPart_) {
            QPen ring(ZyContextExtensions::color87(this));
            ring.setWidthF(1.5);
            painter.setPen(ring);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(rects.at(index).adjusted(1, 1, -1, -1));
        }
    }
    painter.restore();
}

// Makes `row` current with the keyboard on `part`. Row -1 clears the current row and its part, and
// rows outside the list are ignored; `part` is not checked against the row's actions.
void SwipeListView::setCurrentRow(int row, int part)
{
    if (row < -1 || row >= count())
        return;
    const int before = currentRow();
    const int partBefore = focusPart_;
    focusPart_ = row >= 0 ? part : -1;
    // The base call can lead to currentChanged(), which would otherwise put the part just chosen
    // back to -1.
    choosingPart_ = true;
    if (row < 0)
        selectionModel()->clearCurrentIndex();
    else
        PaintedListView::setCurrentRow(row);
    choosingPart_ = false;
    if (before == row && partBefore != focusPart_) {
        // Another part of the same row: Qt sees no change of row.
        updateRow(row);
        if (row >= 0)
            scrollTo(model()->index(row, 0, rootIndex()));
    }
}

void SwipeListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Qt moving the row (the arrows, Home, End) puts the keyboard on the row
    // itself.
    if (!choosingPart_)
        focusPart_ = -1;
    PaintedListView::currentChanged(current, previous);
    if (current.isValid())
        scrollTo(current);
}

void SwipeListView::closeSwiped()
{
    const int open = std::exchange(swipedRow_, -1);
    updateRow(open);
}

void SwipeListView::runAction(int row, int index)
{
    // Held as a local list and, below, a copy of the callback, so both outlive an action that sets
    // the rows again. No member is touched after the call for the same reason.
    const QList<SwipeCellAction> actions = actionsAt(row);
    if (index < 0 || index >= actions.size())
        return;
    // The row closes first; the action may set the rows again.
    if (swipedRow_ == row)
        swipedRow_ = -1;
    if (hoverRow_ == row)
        hoverButton_ = -1;
    updateRow(row);
    if (const std::function<void()> press = actions.at(index).onPress)
        press();
}

void SwipeListView::openContextMenu(int row)
{
    const QList<SwipeCellAction> actions = actionsAt(row);
    if (actions.isEmpty() || !menuAnchor_)
        return;
    // The row's actions slide out beside the menu, as a drag opens them.
    closeSwiped();
    swipedRow_ = row;
    updateRow(row);
    // The menu opens at the row, as it would at a row of its own.
    menuAnchor_->setGeometry(rowRect(row));
    // The menu entry may be chosen after the list is gone or its rows have changed. The guarded
    // pointer covers the first; the persistent index follows a row that moves and turns invalid
    // when it is removed.
    QPointer<SwipeListView> self(this);
    const QPersistentModelIndex at = model()->index(row, 0, rootIndex());
    QList<SwipeCellAction> closing = actions;
    for (int index = 0; index < closing.size(); ++index) {
        // Each entry's own callback is replaced by a call to runAction(), so that choosing it from
        // the menu also closes the row.
        closing[index].onPress = [self, at, index] {
            if (self && at.isValid())
                self->runAction(at.row(), index);
        };
    }
    SwipeActionCell::openActionMenu(menuAnchor_, std::move(closing));
}

bool SwipeListView::hoverMoved(int row, const QPoint &point)
{
    // Must run before hoverRow_ is overwritten, since the checks below compare the old row with
    // the new one. The result tells the caller whether anything changed.
    const int button = buttonAt(row, point);
    if (row == hoverRow_ && button == hoverButton_)
        return false;
    // Leaving a row closes what a swipe opened there.
    if (row != hoverRow_ && swipedRow_ == hoverRow_)
        closeSwiped();
    hoverRow_ = row;
    hoverButton_ = button;
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return true;
}

void SwipeListView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0) {
        event->ignore();
        return;
    }
    keyboardCurrent_ = false;
    pressRow_ = row;
    // The hit test comes before closeSwiped(), which would hide the button being pressed.
    pressButton_ = buttonAt(row, event->position());
    pressed_ = pressButton_ < 0;
    if (pressed_ && swipedRow_ >= 0) {
        // A press beside the open actions closes them and taps nothing.
        closeSwiped();
        // With this cleared, the rest of the gesture can neither tap the row nor swipe it open
        // again.
        pressed_ = false;
    }
    pressPoint_ = event->position();
    setCurrentRow(row, -1);
    updateRow(row);
    event->accept();
}

void SwipeListView::mouseMoveEvent(QMouseEvent *event)
{
    // Only leftward travel counts: a press at x 300 opens the row once the pointer reaches x 276,
    // however far it has moved up or down.
    if (pressed_ && pressRow_ >= 0 && !actionsAt(pressRow_).isEmpty()
        && pressPoint_.x() - event->position().x() >= SwipeActionCell::kSwipeDistance) {
        // A swipe reveals the actions; releasing it is no tap.
        pressed_ = false;
        swipedRow_ = pressRow_;
        updateRow(pressRow_);
    }
    // A held button neither drags a selection nor moves the current row.
    trackHover(event->position().toPoint());
    event->accept();
}

void SwipeListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is taken out of the members first, because open() or runAction() may set the rows
    // again, and so that no path leaves a press behind.
    const int row = std::exchange(pressRow_, -1);
    const int button = std::exchange(pressButton_, -1);
    const bool wasPressed = std::exchange(pressed_, false);
    const QPoint at = event->position().toPoint();
    updateRow(row);
    if (event->button() != Qt::LeftButton || row < 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (button >= 0) {
        if (rowAt(at) == row && buttonAt(row, event->position()) == button)
            runAction(row, button);
        return;
    }
    // A tap must end on the row it began on and near its start. With a drag distance of 10, moving
    // 6 across and 3 down still taps, while 6 and 4 does not.
    if (wasPressed && rowAt(at) == row
        && (event->position() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        open(row);
}

void SwipeListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is a press of its own, as on a row widget.
    mousePressEvent(event);
}

void SwipeListView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // The menu key has no pointer position of its own, so it uses the current row. Either choice
    // may be -1, for which actionsAt() gives no actions and no menu opens.
    openContextMenu(event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos()) : currentRow());
}

void SwipeListView::keyPressEvent(QKeyEvent *event)
{
    // Set before the switch so that the row the key acts on or moves to counts as reached by the
    // keyboard and shows its actions.
    keyboardCurrent_ = true;
    const int current = currentRow();
    if (current < 0) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (deleteAction_ >= 0) {
            runAction(current, deleteAction_);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open(current);
        return;
    case Qt::Key_Space:
        // A focused button is pressed; the row opens.
        if (focusPart_ >= 0)
            runAction(current, focusPart_);
        else
            open(current);
        return;
    case Qt::Key_Menu:
        openContextMenu(current);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Qt moves the row; at an end the key stays here all the same.
        PaintedListView::keyPressEvent(event);
        // The row left behind needs repainting too, as its ring and buttons go away.
        updateRow(current);
        event->accept();
        return;
    default:
        break;
    }
    event->ignore();
}

void SwipeListView::focusInEvent(QFocusEvent *event)
{
    keyboardCurrent_ = FocusRing::isKeyboardReason(event->reason());
    if (count() > 0) {
        const int last = count() - 1;
        if (event->reason() == Qt::TabFocusReason)
            setCurrentRow(0, -1);
        else if (event->reason() == Qt::BacktabFocusReason)
            setCurrentRow(last, int(actionsAt(last).size()) - 1);
        else if (currentRow() < 0)
            setCurrentRow(0, -1);
    }
    PaintedListView::focusInEvent(event);
    updateRow(currentRow());
}

void SwipeListView::focusOutEvent(QFocusEvent *event)
{
    PaintedListView::focusOutEvent(event);
    updateRow(currentRow());
}

// With two rows of two actions, Tab goes row 0, its buttons 0 and 1, row 1, its buttons 0 and 1,
// and then out of the list through the base class. Shift+Tab takes the same path in reverse,
// entering each earlier row at its last button.
bool SwipeListView::focusNextPrevChild(bool next)
{
    // Tab visits a row and then its buttons, as the cells did.
    const int current = currentRow();
    if (hasFocus() && current >= 0) {
        if (next) {
            if (focusPart_ + 1 < actionsAt(current).size()) {
                setCurrentRow(current, focusPart_ + 1);
                return true;
            }
            if (current + 1 < count()) {
                setCurrentRow(current + 1, -1);
                return true;
            }
        } else {
            if (focusPart_ >= 0) {
                setCurrentRow(current, focusPart_ - 1);
                return true;
            }
            if (current > 0) {
                setCurrentRow(current - 1, int(actionsAt(current - 1).size()) - 1);
                return true;
            }
        }
    }
    return PaintedListView::focusNextPrevChild(next);
}
