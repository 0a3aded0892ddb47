/*
 * Lets the user lift an item by a long press and reorder the list by resting it over other items.
 * Pointer and key events come in through an application-wide filter, which leads from press to
 * drag to planned move; the list itself changes in moveItem, which a subclass supplies. After a
 * change, arrange lays the slots out anew and schedules a sync, in which each frame follows its
 * slot and glides there if the place changed. Automatic scrolling and the wrapper around the
 * scroll area share one process-wide busy flag, which holds back planned moves and lets resting
 * frames jump instead of glide.
 */
#include "widgets/drag_anim.h"
#include "widgets/place_events.h"

#include "common/file_logger.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

// One flag for the whole process and not a count: a single clear ends the busy state, however many
// callers set it.
bool &scrollBusy()
{
    static bool busy = false;
    return busy;
}

DragAnimTimings &currentTimings()
{
    static DragAnimTimings timings;
    return timings;
}

const QString kTag = QStringLiteral("DragAnim");

// Searches the whole tree below the content. The bit test also matches the strong and wheel
// policies, since both contain the tab bit.
bool hasFocusableDescendant(const QWidget *content)
{
    const QList<QWidget *> children = content->findChildren<QWidget *>();
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget *child) { return child->focusPolicy() & Qt::TabFocus; });
}

// The default drag image: the content as it looked when it was lifted, on a
// soft shadow. It is taken at twice the resolution at least, so that it stays
// sharp on high-density screens.
class SnapshotFeedback : public QWidget
{
public:
    explicit SnapshotFeedback(QWidget *content)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        const QSize body = content->size();
        // On a screen of ratio 1, content of 100 x 40 is taken as 200 x 80 pixels; the ratio set
        // on the pixmap makes it draw at 100 x 40 again.
        const double ratio = std::max(2.0, content->devicePixelRatioF());
        picture_ = QPixmap(body * ratio);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        // Without the window background flag, spots the content leaves unpainted stay transparent
        // in the picture.
        content->render(&picture_, QPoint(), QRegion(), QWidget::DrawChildren);
        // The widget is larger than the content by the shadow's margin on each side; moveDrag
        // takes that margin off again when it positions the image.
        resize(body + QSize(2 * kShadow, 2 * kShadow));
    }

    static constexpr int kShadow = 6;

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF body = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
        painter.setPen(Qt::NoPen);
        // Drawn from the outermost ring inwards. Each ring is nearly clear, but they overlap, so
        // the shadow darkens towards the body. All are shifted down by 2: ring 1 has the body's
        // size with corner radius 9, ring 6 is 5 wider on either side with radius 14.
        for (int ring = kShadow; ring > 0; --ring) {
            painter.setBrush(QColor(0, 0, 0, 5));
            painter.drawRoundedRect(body.adjusted(-ring + 1, -ring + 3, ring - 1, ring + 1), 8 + ring, 8 + ring);
        }
        painter.drawPixmap(body.topLeft(), picture_);
    }

private:
    QPixmap picture_;
};

} // namespace

bool RenderAnimManage::isTicking() const
{
    return controller && controller->isAnimating();
}

// Without a tween this is the last known offset, or the origin before the first layout; without a
// driver it is the tween's end. With a linear curve, a tween from (0, 0) to (100, 40) gives (25,
// 10) at a driver value of 0.25.
QPointF RenderAnimManage::valueNow() const
{
    if (!tween)
        return lastOffset.value_or(QPointF());
    const double t = controller ? curve.valueForProgress(controller->value()) : 1.0;
    return tween->first + (tween->second - tween->first) * t;
}

DragAnimWidget::DragAnimWidget(QWidget *child, std::function<void(DragAnimStatus)> onAnimationStatus, QWidget *grid,
                               QEasingCurve curve, int durationMs)
    : QWidget(grid)
    , child_(child)
    , onAnimationStatus_(std::move(onAnimationStatus))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of this frame, so the content is destroyed together
    // with it.
    layout->addWidget(child_);
    manage_.curve = curve;
    useGlideDuration(durationMs);
    // Content that cannot take the keyboard itself is reached through its
    // frame, so that every item can be moved from the keyboard.
    if (!(child_->focusPolicy() & Qt::TabFocus) && !hasFocusableDescendant(child_)) {
        setFocusPolicy(Qt::StrongFocus);
        new FocusRingOverlay(
            this, [this] { return (hasFocus() && focusVisible_) || previewFocused_; }, 8);
    }
}

void DragAnimWidget::useGlideDuration(int durationMs)
{
    // At least 1 ms, so that a glide length of zero or less still gets a driver that runs and
    // reports its end.
    const std::chrono::milliseconds duration(std::max(durationMs, 1));
    if (manage_.controller && manage_.controller->duration() == duration)
        return;
    if (manage_.controller) {
        // Disconnected before it is stopped, so that nothing the old driver emits on stopping
        // moves the frame or reaches the status listener.
        manage_.controller->disconnect(this);
        manage_.controller->stop();
        delete manage_.controller;
    }
    manage_.controller = new AnimationController(duration, this);
    // While a scroll is busy the driver keeps running but does not move the frame; follow places
    // it then, whenever the layout is synced.
    connect(manage_.controller, &AnimationController::valueChanged, this, [this] {
        if (!DragAnimState::isScrollBusy() && manage_.tween)
            place(manage_.valueNow());
    });
    connect(manage_.controller, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        if (status != AnimationController::Status::completed)
            return;
        // Ends exactly on the target, even if a scroll kept the last values from being shown. The
        // tween stays set afterwards; isGliding turns false because the driver no longer ticks.
        if (manage_.tween)
            place(manage_.tween->second);
        if (onAnimationStatus_)
            onAnimationStatus_(DragAnimStatus::completed);
    });
}

void DragAnimWidget::place(const QPointF &offset)
{
    // Offsets are kept as fractions and rounded only here, so that rounding errors do not build up
    // when a new glide starts from the middle of an old one.
    const QPoint rounded(int(std::lround(offset.x())), int(std::lround(offset.y())));
    if (pos() != rounded)
        move(rounded);
}

void DragAnimWidget::follow(const QPointF &target, const QSize &size)
{
    if (this->size() != size)
        resize(size);
    // On its first layout an item has no earlier place, so it appears at the target without a
    // glide.
    if (!manage_.lastOffset)
        manage_.lastOffset = target;
    if (!isGliding()) {
        // A resting frame jumps when the area scrolls or when its target stayed the same;
        // otherwise it glides from the last target.
        if (DragAnimState::isScrollBusy() || target == *manage_.lastOffset) {
            place(target);
        } else {
            // The list changed under the item: it starts from where it was.
            place(*manage_.lastOffset);
            setStart(*manage_.lastOffset, target);
        }
    } else {
        // A running glide is not cut short by a sync. If the target changed, a new glide leaves
        // from the point reached: halfway from 0 to 100 with a linear curve, a new target of 200
        // gives a tween from 50 to 200.
        const QPointF now = manage_.valueNow();
        place(now);
        if (target != *manage_.lastOffset)
            setStart(now, target);
    }
    manage_.lastOffset = target;
}

void DragAnimWidget::setStart(const QPointF &from, const QPointF &to)
{
    // Set before the driver starts, because the driver's value handler reads the tween.
    manage_.tween = std::make_pair(from, to);
    restartGlide();
}

void DragAnimWidget::restartGlide()
{
    // Reads the timings again for each glide, so that a change made by setTimings applies from the
    // next one. This may replace the driver, so no pointer to it may be held across the call.
    useGlideDuration(DragAnimState::timings().glideMs);
    manage_.controller->forward(0.0);
    if (onAnimationStatus_)
        onAnimationStatus_(DragAnimStatus::forward);
}

void DragAnimWidget::setDimmed(bool dimmed)
{
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    if (dimmed) {
        dim_ = new QGraphicsOpacityEffect(this);
        dim_->setOpacity(0.5);
        // The widget takes ownership of the effect and deletes it when another one or null is set.
        // That is why the other branch only clears dim_ and does not delete it.
        setGraphicsEffect(dim_);
    } else {
        setGraphicsEffect(nullptr);
        dim_ = nullptr;
    }
}

void DragAnimWidget::showFocusedForPreview()
{
    previewFocused_ = true;
    update();
}

void DragAnimWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Remembers how the focus came, so that the ring shows for the keyboard and not for a click.
    // Losing the focus need not reset this, since the ring also asks hasFocus.
    focusVisible_ = FocusRing::isKeyboardReason(event->reason());
    update();
}

void DragAnimWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

DragAnimSlot::DragAnimSlot(DragAnimWidget *frame, QWidget *parent)
    : QWidget(parent)
    , frame_(frame)
{
    // Policy and maximum size are copied once, here; the hints below are read from the content at
    // each call. A policy changed on the content later does not reach the slot.
    setSizePolicy(frame->child()->sizePolicy());
    setMaximumSize(frame->child()->maximumSize());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DragAnimSlot::~DragAnimSlot()
{
    // The frame is a child of the grid and not of the slot, so it has to be deleted here. If it
    // went first, the guarded pointer is null and the delete does nothing.
    delete frame_.data();
}

QSize DragAnimSlot::sizeHint() const
{
    if (!content())
        return QSize();
    // The hint is raised to the minimum first and then cut to the maximum: a hint 80 wide with a
    // minimum of 100 gives 100, one 300 wide with a maximum of 200 gives 200.
    return content()->sizeHint().expandedTo(content()->minimumSize()).boundedTo(content()->maximumSize());
}

QSize DragAnimSlot::minimumSizeHint() const
{
    // The place keeps the content's own limits as well as its hints.
    return content() ? content()->minimumSizeHint().expandedTo(content()->minimumSize()) : QSize();
}

bool DragAnimSlot::hasHeightForWidth() const
{
    return content() && content()->hasHeightForWidth();
}

int DragAnimSlot::heightForWidth(int width) const
{
    return content() ? content()->heightForWidth(width) : -1;
}

bool DragAnimSlot::event(QEvent *event)
{
    // Sent before the base class handles the event. The grid merely starts its sync timer on this
    // signal, so the frames are placed after the event has taken effect.
    if (changesPlace(event))
        Q_EMIT placeChanged();
    return QWidget::event(event);
}

DragAnimState::DragAnimState(QWidget *parent)
    : QWidget(parent)
    , timers_(&TimerSource::current())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A single shot of zero length gathers the many place changes of one layout pass into one
    // sync.
    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(0);
    connect(&syncTimer_, &QTimer::timeout, this, [this] { syncFrames(); });
    // Installed on the application because presses and keys go to the widgets inside the items,
    // not to the grid. It therefore sees the events of other widgets too and has to let those
    // pass.
    qApp->installEventFilter(this);
}

DragAnimState::~DragAnimState()
{
    qApp->removeEventFilter(this);
    cancelPress();
    cancelMove();
    // The busy flag outlives the grid, so it is cleared here; left set, it would hold back other
    // grids.
    endAnimation();
    if (overridesCursor_)
        QApplication::restoreOverrideCursor();
    // The drag image is a child of the window, so it would not go with the grid.
    delete feedback_.data();
    // The items go before this half of the grid does, so that none of them
    // reaches it while it is being taken apart.
    for (DragAnimSlot *slot : std::as_const(slots_))
        disconnect(slot, nullptr, this, nullptr);
    delete arrangement_.data();
}

bool DragAnimState::isScrollBusy()
{
    return scrollBusy();
}

void DragAnimState::setScrollBusy(bool busy)
{
    scrollBusy() = busy;
}

DragAnimTimings DragAnimState::timings()
{
    return currentTimings();
}

void DragAnimState::setTimings(const DragAnimTimings &timings)
{
    currentTimings() = timings;
}

QAbstractScrollArea *DragAnimState::scrollArea() const
{
    // Looked up at each call and not stored, so that the grid can be placed in another scroll area
    // later.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(ancestor))
            return area;
    }
    return nullptr;
}

DragAnimSlot *DragAnimState::makeSlot(QWidget *content)
{
    // All frames write to the same status, so lastAnimationStatus_ holds the latest report of
    // whichever item glided. autoScrollIfNecessary relies on it.
    auto *frame = new DragAnimWidget(
        content, [this](DragAnimStatus status) { lastAnimationStatus_ = status; }, this, QEasingCurve::Linear,
        timings().glideMs);
    auto *slot = new DragAnimSlot(frame);
    connect(slot, &DragAnimSlot::placeChanged, this, [this] { scheduleSync(); });
    // Qt does not show a child added to an already visible parent by itself. The next sync hides
    // the frame again if its slot is not visible.
    frame->show();
    return slot;
}

void DragAnimState::arrange(const QList<QWidget *> &views, const QList<DragAnimSlot *> &itemSlots,
                            const std::function<QWidget *(const QList<QWidget *> &)> &arrange)
{
    // The views outlive the arrangement that held them.
    for (QWidget *view : views)
        view->setParent(this);
    delete arrangement_.data();
    slots_ = itemSlots;
    // Without a function, or if it returns null, the views are put in a plain column.
    QWidget *arrangement = arrange ? arrange(views) : nullptr;
    if (!arrangement) {
        arrangement = new QWidget;
        auto *column = new QVBoxLayout(arrangement);
        column->setContentsMargins(0, 0, 0, 0);
        for (QWidget *view : views)
            column->addWidget(view);
    }
    arrangement_ = arrangement;
    layout()->addWidget(arrangement);
    // Shown now rather than when the layout gets round to it, so that the
    // frames follow the items where the new arrangement places them and not
    // where a not yet laid out one leaves them.
    arrangement->show();
    // Changing a widget's parent hides it in Qt, so the views taken out of the old arrangement
    // have to be shown again.
    for (QWidget *view : views)
        view->show();
    // Below the frames, which paint the items over it.
    arrangement->lower();
    QWidget *previous = nullptr;
    for (DragAnimSlot *slot : slots_) {
        slot->frame()->setDimmed(isDragStart_ && slot == dragged_);
        // The keyboard goes through the items in the list's order.
        if (slot->frame()->focusPolicy() & Qt::TabFocus) {
            // Links neighbours pairwise: A, B and C give A to B and B to C. Items whose frame
            // takes no tab focus are skipped without breaking the chain.
            if (previous)
                QWidget::setTabOrder(previous, slot->frame());
            previous = slot->frame();
        }
    }
    scheduleSync();
}

// Has to run while the slot still exists, because slots_ holds plain pointers. Losing the dragged
// item ends the drag as not completed.
void DragAnimState::forget(DragAnimSlot *slot)
{
    if (slot == dragged_)
        finishDrag(false);
    if (slot == pressed_)
        cancelPress();
    if (slot == pendingDragged_ || slot == pendingTarget_)
        cancelMove();
    slots_.removeAll(slot);
}

void DragAnimState::scheduleSync()
{
    syncTimer_.start();
}

void DragAnimState::syncFrames()
{
    // Nothing is lost by skipping a hidden grid: its show event schedules a sync.
    if (!isVisible())
        return;
    // The outer layout goes first, since it gives the arrangement the size within which the inner
    // one places the slots.
    if (layout())
        layout()->activate();
    if (arrangement_ && arrangement_->layout())
        arrangement_->layout()->activate();
    for (DragAnimSlot *slot : std::as_const(slots_)) {
        DragAnimWidget *frame = slot->frame();
        if (!frame)
            continue;
        // Visibility is asked relative to the grid. A frame hidden with its slot keeps its last
        // offset, so it may glide from there when it is shown again.
        const bool shown = slot->isVisibleTo(this);
        frame->setVisible(shown);
        if (shown)
            frame->follow(QPointF(slot->mapTo(this, QPoint())), slot->size());
    }
}

bool DragAnimState::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    // A resize has laid the arrangement out already: the frames follow at
    // once, so that a first picture shows them in place.
    if (event->type() == QEvent::Resize)
        syncFrames();
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        scheduleSync();
    return result;
}

DragAnimSlot *DragAnimState::slotOwning(QObject *object) const
{
    for (auto *widget = qobject_cast<QWidget *>(object); widget; widget = widget->parentWidget()) {
        if (widget == this)
            return nullptr;
        // The check of the parent passes over the frames of another grid nested inside an item, so
        // that the outer grid finds its own item.
        if (auto *frame = qobject_cast<DragAnimWidget *>(widget); frame && frame->parentWidget() == this) {
            for (DragAnimSlot *slot : slots_) {
                if (slot->frame() == frame)
                    return slot;
            }
            return nullptr;
        }
    }
    return nullptr;
}

// Tests the slots and not the frames, so a gliding item is hit where it will land. `half` is left
// alone when nothing is hit, so the caller sets it beforehand. In a slot 101 wide, x 49 is the
// left half and x 50 the right one.
DragAnimSlot *DragAnimState::slotAt(const QPoint &globalPosition, int *half) const
{
    for (DragAnimSlot *slot : slots_) {
        if (!slot->isVisibleTo(this))
            continue;
        const QPoint local = slot->mapFromGlobal(globalPosition);
        if (!slot->rect().contains(local))
            continue;
        if (half)
            *half = local.x() < slot->width() / 2 ? 0 : 1;
        return slot;
    }
    return nullptr;
}

bool DragAnimState::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress)
        return handleKey(watched, static_cast<QKeyEvent *>(event));
    // The release that beginDrag sends passes through this filter too; the flag lets it go on to
    // its receiver.
    if (cancellingPress_
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();

    if (isDragStart_) {
        // The drag owns the pointer until it is let go.
        if (!watched->isWidgetType())
            return false;
        if (type == QEvent::MouseMove)
            moveDrag(global);
        else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            // Brings the image and the target up to the release point before the drag ends there.
            moveDrag(global);
            finishDrag(slotAt(global, nullptr) != nullptr);
        }
        return true;
    }

    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            break;
        if (DragAnimSlot *slot = slotOwning(watched)) {
            pressed_ = slot;
            pressReceiver_ = qobject_cast<QWidget *>(watched);
            pressGlobal_ = global;
            // Where in the item the pointer took hold: a frame corner at (100, 200) and a press at
            // (130, 215) give (30, 15).
            grabOffset_ = global - slot->frame()->mapToGlobal(QPoint());
            // Qt offers an unaccepted press to the parent widgets in turn, and the filter sees it
            // each time. Cancelling first keeps a single wait running.
            timers_->cancel(pendingLongPress_);
            pendingLongPress_ = timers_->start(std::chrono::milliseconds(timings().longPressMs), this, [this] {
                pendingLongPress_ = 0;
                beginDrag();
            });
        }
        break;
    case QEvent::MouseMove:
        // With a drag distance of 10, a shift of (6, 5) adds up to 11 and gives up the lift. The
        // event itself still reaches the content.
        if (pressed_ && (global - pressGlobal_).manhattanLength() > QApplication::startDragDistance())
            cancelPress();
        break;
    case QEvent::MouseButtonRelease:
        if (pressed_ && mouse->button() == Qt::LeftButton)
            cancelPress();
        break;
    default:
        break;
    }
    return false;
}

bool DragAnimState::handleKey(QObject *watched, QKeyEvent *event)
{
    if (isDragStart_) {
        if (event->key() != Qt::Key_Escape)
            return false;
        finishDrag(false);
        return true;
    }
    // Keypad arrows, and on macOS all arrow keys, carry the keypad modifier as well.
    if (event->modifiers() != Qt::ControlModifier && event->modifiers() != (Qt::ControlModifier | Qt::KeypadModifier))
        return false;
    int delta = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        delta = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        delta = 1;
        break;
    default:
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    // Text inputs keep Ctrl with the arrows for their cursor.
    if (!widget || widget->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    DragAnimSlot *slot = slotOwning(watched);
    if (!slot)
        return false;
    // The key counts as used even at the end of the list, where moveBy changes nothing.
    moveBy(slot, delta);
    return true;
}

void DragAnimState::moveBy(DragAnimSlot *slot, int delta)
{
    const int from = int(slots_.indexOf(slot));
    if (from < 0 || delta == 0)
        return;
    const int to = std::clamp(from + delta, 0, int(slots_.size()) - 1);
    if (to == from)
        return;
    const QPointer<DragAnimSlot> moved = slot;
    // moveItem counts its target before the item is taken out: from 1 to 2 is moveItem(1, 3), from
    // 2 to 1 is moveItem(2, 1).
    moveItem(from, to > from ? to + 1 : to);
    // Once the grid laid the item out at its new place.
    QTimer::singleShot(0, this, [this, moved] {
        auto *area = qobject_cast<QScrollArea *>(scrollArea());
        if (!moved || !area)
            return;
        if (arrangement_ && arrangement_->layout())
            arrangement_->layout()->activate();
        // Scrolls to the slot, which already stands at the new place while its frame may still be
        // gliding there.
        area->ensureWidgetVisible(moved);
    });
}

void DragAnimState::cancelPress()
{
    timers_->cancel(pendingLongPress_);
    pendingLongPress_ = 0;
    pressed_.clear();
    pressReceiver_.clear();
}

void DragAnimState::beginDrag()
{
    // Both are copied first because cancelPress clears the members.
    DragAnimSlot *slot = pressed_;
    const QPointer<QWidget> receiver = pressReceiver_;
    cancelPress();
    if (!slot || !slot->frame())
        return;
    // What was pressed inside the item lets go without a tap: a release
    // away from it ends its press.
    if (receiver) {
        cancellingPress_ = true;
        const QPointF away(-1e6, -1e6);
        QMouseEvent release(QEvent::MouseButtonRelease, away, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &release);
        cancellingPress_ = false;
    }
    if (!slot->frame())
        return;

    QWidget *feedback = feedbackFor(slot);
    if (feedback) {
        QWidget *window = this->window();
        // As a child of the window the image can leave the grid and the scroll area without being
        // clipped by them.
        feedback->setParent(window);
        feedback->setAttribute(Qt::WA_TransparentForMouseEvents);
        feedback_ = feedback;
        if (feedback->size().isEmpty())
            feedback->resize(feedback->sizeHint());
    }
    // Set before setDragStart, which dims the frame whose slot equals dragged_.
    dragged_ = slot;
    setDragStart(true);
    QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    overridesCursor_ = true;
    if (feedback_) {
        feedback_->show();
        feedback_->raise();
    }
    // With no target remembered, the moveDrag below takes whatever lies under the pointer as new.
    hoveredSlot_ = nullptr;
    hoveredHalf_ = -1;
    moveDrag(pressGlobal_);
    Q_EMIT dragStarted();
}

void DragAnimState::moveDrag(const QPoint &globalPosition)
{
    if (feedback_) {
        // The default image carries a shadow margin, one from the owner does not. With the pointer
        // at (200, 150) in the window, a grab offset of (30, 15) and a margin of 6, the image goes
        // to (164, 129).
        const int shadow = dynamic_cast<SnapshotFeedback *>(feedback_.data()) ? SnapshotFeedback::kShadow : 0;
        feedback_->move(feedback_->parentWidget()->mapFromGlobal(globalPosition) - grabOffset_
                        - QPoint(shadow, shadow));
    }
    int half = -1;
    DragAnimSlot *over = slotAt(globalPosition, &half);
    // Resting on the same half does not restart the wait. Leaving for a gap plans nothing and
    // leaves a move already planned standing.
    if (over != hoveredSlot_ || half != hoveredHalf_) {
        hoveredSlot_ = over;
        hoveredHalf_ = half;
        if (over && dragged_)
            setWillAccept(dragged_, over);
    }
    autoScrollIfNecessary(globalPosition);
}

void DragAnimState::finishDrag(bool completed)
{
    // A second call does nothing, so dragEnded is sent once per drag and the cursor is restored
    // once.
    if (!isDragStart_)
        return;
    if (overridesCursor_)
        QApplication::restoreOverrideCursor();
    overridesCursor_ = false;
    delete feedback_.data();
    hoveredSlot_ = nullptr;
    hoveredHalf_ = -1;
    setDragStart(false);
    endAnimation();
    Q_EMIT dragEnded(completed);
}

void DragAnimState::setWillAccept(DragAnimSlot *dragged, DragAnimSlot *target)
{
    if (!dragged || !target || dragged == target)
        return;
    cancelMove();
    // Held apart from dragged_, which is cleared when the drag ends, so a move planned just before
    // the drop can still be carried out.
    pendingDragged_ = dragged;
    pendingTarget_ = target;
    pendingMove_ = timers_->start(std::chrono::milliseconds(timings().moveDelayMs), this, [this] {
        pendingMove_ = 0;
        const QPointer<DragAnimSlot> moving = pendingDragged_;
        const QPointer<DragAnimSlot> over = pendingTarget_;
        // A move that falls due during a scroll is dropped, not put off.
        if (isScrollBusy() || !moving || !over)
            return;
        // Looked up only now, since the list may have changed during the wait. An item at 0 over
        // one at 2 gives moveItem(0, 3), one at 3 over one at 1 gives moveItem(3, 1).
        const int from = int(slots_.indexOf(moving));
        const int at = int(slots_.indexOf(over));
        if (from < 0 || at < 0)
            return;
        // Forward the item lands just after the target, backward just before.
        moveItem(from, from < at ? at + 1 : at);
    });
}

void DragAnimState::cancelMove()
{
    timers_->cancel(pendingMove_);
    pendingMove_ = 0;
}

void DragAnimState::setDragStart(bool isDragStart)
{
    if (isDragStart == isDragStart_)
        return;
    isDragStart_ = isDragStart;
    if (isDragStart)
        cancelMove();
    else
        dragged_.clear();
    for (DragAnimSlot *slot : std::as_const(slots_)) {
        if (slot->frame())
            slot->frame()->setDimmed(isDragStart_ && slot == dragged_);
    }
}

void DragAnimState::autoScrollIfNecessary(const QPoint &globalPosition)
{
    // While the latest report says an item is gliding, scrolling is neither started nor stopped
    // from here.
    if (lastAnimationStatus_ != DragAnimStatus::completed)
        return;
    QAbstractScrollArea *area = scrollArea();
    if (!area) {
        logInfo(QStringLiteral("no scroll area around the grid: no automatic scrolling"), kTag);
        return;
    }
    QWidget *window = this->window();
    const double top = area->viewport()->mapTo(window, QPoint()).y();
    const double height = area->viewport()->height();
    // A tenth of the window's height serves both as the edge band and as the step. In a window 800
    // high, with a viewport from 100 to 700, scrolling up begins above 180 and down below 620.
    const double edge = window->height() / 10.0;
    const double y = window->mapFromGlobal(globalPosition).y();
    if (y < top + edge)
        animateTo(edge, false);
    else if (y > top + height - edge)
        animateTo(edge, true);
    else
        endAnimation();
}

void DragAnimState::animateTo(double step, bool isNext)
{
    // Every pointer movement asks again: a scroll already running this way
    // goes on instead of starting over, so that a pointer moving inside the
    // edge band still scrolls.
    if (scrollTick_ != 0 && scrolling_ && scrolling_->first == step && scrolling_->second == isNext)
        return;
    endAnimation();
    QAbstractScrollArea *area = scrollArea();
    if (!area)
        return;
    const QScrollBar *bar = area->verticalScrollBar();
    // At the end of the range nothing starts, and the busy flag stays clear.
    if ((isNext && bar->value() >= bar->maximum()) || (!isNext && bar->value() <= bar->minimum()))
        return;
    setScrollBusy(true);
    scrolling_ = std::make_pair(step, isNext);
    scheduleScrollTick();
}

void DragAnimState::scheduleScrollTick()
{
    // The first step comes one interval after the start. The lower limit of 1 ms keeps a zero
    // setting from firing without pause.
    scrollTick_ = timers_->start(std::chrono::milliseconds(std::max(timings().scrollTickMs, 1)), this, [this] {
        // The next tick is due one interval after this one whatever the step
        // does; a step that ends the scrolling takes it back.
        scheduleScrollTick();
        scrollOneStep();
    });
}

void DragAnimState::scrollOneStep()
{
    QAbstractScrollArea *area = scrollArea();
    if (!area || !scrolling_) {
        endAnimation();
        return;
    }
    QScrollBar *bar = area->verticalScrollBar();
    const auto [step, isNext] = *scrolling_;
    if ((isNext && bar->value() >= bar->maximum()) || (!isNext && bar->value() <= bar->minimum())) {
        endAnimation();
        return;
    }
    // The items shift under the pointer, so a move planned for the old target no longer fits.
    cancelMove();
    // A step still under way counts as done, so that the steps add up.
    const double from = scrollStep_ && scrollStep_->isAnimating() ? scrollStepTo_ : double(bar->value());
    // With a step of 80, a bar at 100 aims for 180. If the next step comes while it is still at
    // 170, it aims for 260, not 250. The range cuts off the rest at either end.
    const double to = std::clamp(from + (isNext ? step : -step), double(bar->minimum()), double(bar->maximum()));
    if (scrollStep_)
        scrollStep_->stop();
    if (timings().scrollStepMs <= 0) {
        bar->setValue(int(std::lround(to)));
        return;
    }
    const std::chrono::milliseconds stepLength(timings().scrollStepMs);
    if (!scrollStep_ || scrollStep_->duration() != stepLength) {
        delete scrollStep_;
        scrollStep_ = new AnimationController(stepLength, this);
        connect(scrollStep_, &AnimationController::valueChanged, this, [this](double value) {
            if (QAbstractScrollArea *scrolled = scrollArea()) {
                const double at = scrollStepFrom_ + (scrollStepTo_ - scrollStepFrom_) * value;
                scrolled->verticalScrollBar()->setValue(int(std::lround(at)));
            }
        });
    }
    // The motion starts at the bar's actual value, so it does not jump, while its goal counts on
    // from the previous goal. Both ends are set before the driver starts, since its handler reads
    // them.
    scrollStepFrom_ = double(bar->value());
    scrollStepTo_ = to;
    scrollStep_->forward(0.0);
}

// Also called when no scroll runs, and clears the shared flag then too. A step already under way
// is not stopped and runs to its goal.
void DragAnimState::endAnimation()
{
    setScrollBusy(false);
    timers_->cancel(scrollTick_);
    scrollTick_ = 0;
    scrolling_.reset();
}

void DragAnimState::showDraggedForPreview(DragAnimSlot *slot)
{
    dragged_ = slot;
    setDragStart(true);
}

// The new widget has no parent; beginDrag hands it to the window.
QWidget *DragAnimState::snapshotOf(QWidget *content)
{
    return content ? new SnapshotFeedback(content) : nullptr;
}

DragAnimNotification::DragAnimNotification(QAbstractScrollArea *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , timers_(&TimerSource::current())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
    for (QScrollBar *bar : {child_->verticalScrollBar(), child_->horizontalScrollBar()}) {
        // Wheel and program changes restart the settle time at each movement. While the slider is
        // held, the busy state lasts until it is released, even if it rests.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar] {
            scrollStarted();
            if (!bar->isSliderDown())
                setScroll();
        });
        connect(bar, &QScrollBar::sliderPressed, this, [this] { scrollStarted(); });
        connect(bar, &QScrollBar::sliderReleased, this, [this] { setScroll(); });
    }
}

DragAnimNotification::~DragAnimNotification()
{
    timers_->cancel(pendingSettle_);
}

void DragAnimNotification::scrollStarted()
{
    // Takes back a settle wait from an earlier movement, which would otherwise clear the flag in
    // the middle of this scroll.
    timers_->cancel(pendingSettle_);
    pendingSettle_ = 0;
    DragAnimState::setScrollBusy(true);
}

void DragAnimNotification::setScroll()
{
    // Each call starts the wait afresh: with 100 ms to settle, movements at 0, 40 and 80 ms clear
    // the flag at 180 ms.
    timers_->cancel(pendingSettle_);
    const std::chrono::milliseconds settle(std::max(DragAnimState::timings().scrollSettleMs, 0));
    pendingSettle_ = timers_->start(settle, this, [this] {
        pendingSettle_ = 0;
        DragAnimState::setScrollBusy(false);
    });
}
