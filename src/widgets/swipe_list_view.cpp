#include "widgets/swipe_list_view.h"

#include "app/zy_context_extensions.h"
#include "widgets/focus_ring.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// One row as assistive tools see it: a list item named and described by
// the model, whose actions are the tap and the row's own actions.
class SwipeRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SwipeRowAccessible(SwipeListView *list, int row)
        : list_(list)
        , row_(row)
    {
    }

    bool isValid() const override { return list_ && row_ < list_->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = list_->model()->index(row_, 0, list_->rootIndex());
        if (kind == QAccessible::Name)
            return index.data(Qt::AccessibleTextRole).toString();
        if (kind == QAccessible::Description)
            return index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list_->rowRect(row_);
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        if (isValid()) {
            state.focused = list_->hasFocus() && list_->currentRow() == row_;
            state.invisible = list_->visibleRegion().intersected(list_->rowRect(row_)).isEmpty();
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        QStringList names {pressAction()};
        if (isValid())
            for (const SwipeCellAction &action : list_->actionsAt(row_))
                names << action.label;
        return names;
    }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == pressAction()) {
            list_->open(row_);
            return;
        }
        const QList<SwipeCellAction> actions = list_->actionsAt(row_);
        for (int index = 0; index < actions.size(); ++index)
            if (actions.at(index).label == name)
                list_->runAction(row_, index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<SwipeListView> list_;
    int row_;
};

// The list: one child per row, made when first asked and released with
// the list's own interface.
class SwipeListAccessible : public QAccessibleWidget
{
public:
    explicit SwipeListAccessible(SwipeListView *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    ~SwipeListAccessible() override
    {
        for (QAccessible::Id id : std::as_const(rows_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= list()->count())
            return nullptr;
        while (rows_.size() <= index)
            rows_.append(QAccessible::registerAccessibleInterface(new SwipeRowAccessible(list(), int(rows_.size()))));
        return QAccessible::accessibleInterface(rows_.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int index = 0; index < rows_.size(); ++index)
            if (QAccessible::accessibleInterface(rows_.at(index)) == child)
                return index < list()->count() ? index : -1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int row = list()->rowAt(list()->mapFromGlobal(QPoint(x, y)));
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        return list()->hasFocus() && list()->currentRow() >= 0 ? child(list()->currentRow()) : nullptr;
    }

private:
    SwipeListView *list() const { return static_cast<SwipeListView *>(widget()); }
    mutable QList<QAccessible::Id> rows_;
};

QAccessibleInterface *swipeListAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("SwipeListView") && object && object->isWidgetType())
        return new SwipeListAccessible(static_cast<SwipeListView *>(object));
    return nullptr;
}

} // namespace

SwipeListView::SwipeListView(QWidget *parent)
    : PaintedListView(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(swipeListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto *anchor = new QWidget(viewport());
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->setFocusPolicy(Qt::NoFocus);
    anchor->setFocusProxy(this);
    anchor->hide();
    menuAnchor_ = anchor;
}

SwipeListView::~SwipeListView() = default;

void SwipeListView::reset()
{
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
    return SwipeActionCell::slideFor(QList<int>(actionsAt(row).size(), SwipeActionCell::kButtonSize));
}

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

void SwipeListView::setCurrentRow(int row, int part)
{
    if (row < -1 || row >= count())
        return;
    const int before = currentRow();
    const int partBefore = focusPart_;
    focusPart_ = row >= 0 ? part : -1;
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
    QPointer<SwipeListView> self(this);
    const QPersistentModelIndex at = model()->index(row, 0, rootIndex());
    QList<SwipeCellAction> closing = actions;
    for (int index = 0; index < closing.size(); ++index) {
        closing[index].onPress = [self, at, index] {
            if (self && at.isValid())
                self->runAction(at.row(), index);
        };
    }
    SwipeActionCell::openActionMenu(menuAnchor_, std::move(closing));
}

bool SwipeListView::hoverMoved(int row, const QPoint &point)
{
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
    pressButton_ = buttonAt(row, event->position());
    pressed_ = pressButton_ < 0;
    if (pressed_ && swipedRow_ >= 0) {
        // A press beside the open actions closes them and taps nothing.
        closeSwiped();
        pressed_ = false;
    }
    pressPoint_ = event->position();
    setCurrentRow(row, -1);
    updateRow(row);
    event->accept();
}

void SwipeListView::mouseMoveEvent(QMouseEvent *event)
{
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
    openContextMenu(event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos()) : currentRow());
}

void SwipeListView::keyPressEvent(QKeyEvent *event)
{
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
