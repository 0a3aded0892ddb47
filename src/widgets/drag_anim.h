#pragma once

#include "common/observable.h"
#include "common/timer_source.h"
#include "widgets/dialogs/reorder_dialog.h"

#include <QEasingCurve>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AnimationController;
class QAbstractScrollArea;
class QGraphicsOpacityEffect;

// Where a glide stands, as its listeners are told.
enum class DragAnimStatus { dismissed, forward, completed };

// The waits of the reordering grid, in milliseconds. The defaults are what
// users get. The waits and the glides run on the timer source in effect
// when they were made, so that tests step them by hand.
struct DragAnimTimings
{
    // How long an item is held before it lifts.
    int longPressMs = 500;
    // How long the dragged item rests over another before the list moves.
    int moveDelayMs = 200;
    // Between two steps of the automatic scrolling, and how long one step
    // takes.
    int scrollTickMs = 200;
    int scrollStepMs = 200;
    // How long an item glides to its new place.
    int glideMs = 200;
    // How long a scroll of the surrounding area keeps the grid still after
    // its last movement.
    int scrollSettleMs = 100;
};

// The glide of one item: the driver runs 0 to 1 over the glide's duration
// through `curve`, and the item is painted along `tween` (from, to) meanwhile.
// `lastOffset` is where the item was painted last, in the grid's coordinates.
struct RenderAnimManage
{
    AnimationController *controller = nullptr;
    QEasingCurve curve;
    std::optional<std::pair<QPointF, QPointF>> tween;
    std::optional<QPointF> lastOffset;

    bool isTicking() const;
    // The tween at the driver's value now.
    QPointF valueNow() const;
};

// The frame an item's content is painted in. It floats over the grid and
// glides from where the item was to where the grid lays it out now; while
// the surrounding area scrolls it follows at once.
class DragAnimWidget : public QWidget
{
    Q_OBJECT
public:
    DragAnimWidget(QWidget *child, std::function<void(DragAnimStatus)> onAnimationStatus, QWidget *grid,
                   QEasingCurve curve, int durationMs);

    QWidget *child() const { return child_; }
    const RenderAnimManage &manage() const { return manage_; }
    bool isGliding() const { return manage_.isTicking() && manage_.tween.has_value(); }

    // Where the grid lays the item out now (its coordinates) and how large:
    // the frame goes there at once or glides there.
    void follow(const QPointF &target, const QSize &size);
    // Starts a glide from `from` to `to`.
    void setStart(const QPointF &from, const QPointF &to);
    // The glide from its start again.
    void restartGlide();
    // Half transparent while it is the dragged item.
    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed_; }
    // Pictures of the gallery: the frame as keyboard focus shows it.
    void showFocusedForPreview();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void place(const QPointF &offset);
    // A driver for glides of `durationMs`, made anew only when the length
    // changed.
    void useGlideDuration(int durationMs);

    QWidget *child_;
    std::function<void(DragAnimStatus)> onAnimationStatus_;
    RenderAnimManage manage_;
    QGraphicsOpacityEffect *dim_ = nullptr;
    bool dimmed_ = false;
    bool focusVisible_ = false;
    bool previewFocused_ = false;
};

// What the grid's arrangement lays out for one item: an empty place of the
// content's size. Its frame paints the content over it.
class DragAnimSlot : public QWidget
{
    Q_OBJECT
public:
    explicit DragAnimSlot(DragAnimWidget *frame, QWidget *parent = nullptr);
    ~DragAnimSlot() override;

    DragAnimWidget *frame() const { return frame_; }
    QWidget *content() const { return frame_ ? frame_->child() : nullptr; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // Moved, resized, shown, hidden or handed to another parent.
    void placeChanged();

protected:
    bool event(QEvent *event) override;

private:
    QPointer<DragAnimWidget> frame_;
};

// The untyped half of DragAnim: the drag, the pending move, the automatic
// scrolling and the frames' glides. Items are told apart by their slots.
//
// An item lifts after a press held for the long-press time without moving;
// its content then shows half transparent and a drag image follows the
// pointer. Each item counts as two drop targets, its left and right halves;
// entering one of another item plans a move there, carried out when the
// pointer stayed away from any new target for the move delay (and no scroll
// runs). Near the upper or lower edge of the surrounding scroll area the
// area scrolls by itself. A drop anywhere ends the drag; the list keeps the
// order it reached. From the keyboard, Ctrl with an arrow key moves the
// focused item one place (Left and Up earlier, Right and Down later), and
// Escape ends a drag.
class DragAnimState : public QWidget
{
    Q_OBJECT
public:
    explicit DragAnimState(QWidget *parent = nullptr);
    ~DragAnimState() override;

    // Set while an automatic scroll runs or the surrounding area scrolls; no
    // item moves in the list and no glide starts meanwhile. One for the whole
    // process.
    static bool isScrollBusy();
    static void setScrollBusy(bool busy);
    static DragAnimTimings timings();
    static void setTimings(const DragAnimTimings &timings);

    bool isDragStart() const { return isDragStart_; }
    DragAnimSlot *draggedSlot() const { return dragged_; }
    const QList<DragAnimSlot *> &itemSlots() const { return slots_; }
    bool isMovePending() const { return pendingMove_ != 0; }
    bool isAutoScrolling() const { return scrollTick_ != 0; }
    DragAnimStatus lastAnimationStatus() const { return lastAnimationStatus_; }
    // The drag image while a drag is under way.
    QWidget *feedback() const { return feedback_; }
    // The nearest scroll area around the grid, if any.
    QAbstractScrollArea *scrollArea() const;

    // Plans moving `dragged` to where `target` stands.
    void setWillAccept(DragAnimSlot *dragged, DragAnimSlot *target);
    void setDragStart(bool isDragStart = true);
    // Stops the automatic scrolling.
    void endAnimation();
    // Scrolls by `step` points every tick, downwards when `isNext`.
    void animateTo(double step, bool isNext = true);
    // Moves the item of `slot` by `delta` places at once.
    void moveBy(DragAnimSlot *slot, int delta);

    // Pictures of the gallery: `slot` lifted as if held, without a pointer.
    void showDraggedForPreview(DragAnimSlot *slot);

    // A picture of `content` as the drag image, when the owner gives none.
    static QWidget *snapshotOf(QWidget *content);

Q_SIGNALS:
    void dragStarted();
    // `completed`: dropped on an item; otherwise dropped outside.
    void dragEnded(bool completed);

protected:
    // Wraps an item's content: the slot for the arrangement.
    DragAnimSlot *makeSlot(QWidget *content);
    // Lays `views` out anew through `arrange`, which returns the view holding
    // them; `itemSlots` are the items' slots in the same order.
    void arrange(const QList<QWidget *> &views, const QList<DragAnimSlot *> &itemSlots,
                 const std::function<QWidget *(const QList<QWidget *> &)> &arrange);
    // An item left the list: its slot is about to go.
    void forget(DragAnimSlot *slot);

    // Moves the item at `from` so that it lands before the one standing at
    // `to` (counted before it is taken out).
    virtual void moveItem(int from, int to) = 0;
    virtual QWidget *feedbackFor(DragAnimSlot *slot) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void autoScrollIfNecessary(const QPoint &globalPosition);
    DragAnimSlot *slotOwning(QObject *object) const;
    DragAnimSlot *slotAt(const QPoint &globalPosition, int *half) const;
    void beginDrag();
    void moveDrag(const QPoint &globalPosition);
    void finishDrag(bool completed);
    void cancelPress();
    void cancelMove();
    void scheduleScrollTick();
    void scrollOneStep();
    void scheduleSync();
    void syncFrames();
    bool handleKey(QObject *watched, QKeyEvent *event);

    QList<DragAnimSlot *> slots_;
    QPointer<QWidget> arrangement_;
    bool isDragStart_ = false;
    QPointer<DragAnimSlot> dragged_;
    QPointer<DragAnimSlot> pressed_;
    QPointer<QWidget> pressReceiver_;
    QPoint pressGlobal_;
    QPoint grabOffset_;
    QPointer<DragAnimSlot> hoveredSlot_;
    int hoveredHalf_ = -1;
    QPointer<DragAnimSlot> pendingDragged_;
    QPointer<DragAnimSlot> pendingTarget_;
    QPointer<QWidget> feedback_;
    TimerSource *timers_;
    TimerSource::Id pendingLongPress_ = 0;
    TimerSource::Id pendingMove_ = 0;
    TimerSource::Id scrollTick_ = 0;
    // Follows the layout once the current event is done: no wait of its own,
    // so it stays with the event loop.
    QTimer syncTimer_;
    AnimationController *scrollStep_ = nullptr;
    double scrollStepFrom_ = 0;
    double scrollStepTo_ = 0;
    std::optional<std::pair<double, bool>> scrolling_;
    DragAnimStatus lastAnimationStatus_ = DragAnimStatus::completed;
    bool cancellingPress_ = false;
    bool overridesCursor_ = false;
};

// A list of items as a grid the user reorders by holding an item and
// dragging it over the others. `items` is reordered in place while the drag
// goes on, and every item whose place changes glides there. Items are told
// apart by equality (shared pointers compare by identity). Each item's view
// is built once and kept while the item stays in the list; `buildItems` lays
// the views out again after every change.
template<class T> class DragAnim : public DragAnimState
{
public:
    // Turns an item's content into the draggable slot; a builder applies it
    // to the content while it builds the item's view.
    using Wrap = std::function<QWidget *(QWidget *content)>;
    using BuildItems = std::function<QWidget *(const QList<QWidget *> &views)>;
    using BuildItem = std::function<QWidget *(const T &item, const Wrap &wrap)>;
    // The drag image of an item, given its content; none: a picture of it.
    using BuildFeedback = std::function<QWidget *(const T &item, QWidget *content)>;

    DragAnim(Observable<QList<T>> &items, BuildItems buildItems, BuildItem buildItem, BuildFeedback buildFeedback = {},
             QWidget *parent = nullptr)
        : DragAnimState(parent)
        , items_(items)
        , buildItems_(std::move(buildItems))
        , buildItem_(std::move(buildItem))
        , buildFeedback_(std::move(buildFeedback))
    {
        items_.listen(this, [this](const QList<T> &) { build(); });
        build();
    }

    Observable<QList<T>> &items() const { return items_; }
    DragAnimSlot *slotOf(const T &item) const
    {
        for (const Entry &entry : entries_) {
            if (entry.item == item)
                return entry.slot;
        }
        return nullptr;
    }
    std::optional<T> itemOf(const DragAnimSlot *slot) const
    {
        for (const Entry &entry : entries_) {
            if (entry.slot == slot)
                return entry.item;
        }
        return std::nullopt;
    }
    std::optional<T> draggedItem() const { return itemOf(draggedSlot()); }
    void setWillAccept(const T &dragged, const T &target)
    {
        DragAnimState::setWillAccept(slotOf(dragged), slotOf(target));
    }

protected:
    void moveItem(int from, int to) override
    {
        QList<T> list = items_.get();
        if (list.size() != entries_.size())
            return;
        applyReorderStep(list, from, to);
        items_.replace(list);
    }

    QWidget *feedbackFor(DragAnimSlot *slot) override
    {
        const std::optional<T> item = itemOf(slot);
        if (item && buildFeedback_)
            return buildFeedback_(*item, slot->content());
        return snapshotOf(slot->content());
    }

private:
    struct Entry
    {
        T item;
        QWidget *view = nullptr;
        DragAnimSlot *slot = nullptr;
    };

    // Keeps the views of the items still listed, builds those of new ones
    // and lays them all out in the list's order.
    void build()
    {
        QList<Entry> unused = entries_;
        QList<Entry> next;
        for (const T &item : items_.get()) {
            auto found
                = std::find_if(unused.begin(), unused.end(), [&](const Entry &entry) { return entry.item == item; });
            if (found != unused.end()) {
                next.append(*found);
                unused.erase(found);
            } else {
                next.append(setDraggable(item));
            }
        }
        for (const Entry &gone : unused) {
            forget(gone.slot);
            delete gone.view;
        }
        entries_ = next;
        QList<QWidget *> views;
        QList<DragAnimSlot *> itemSlots;
        for (const Entry &entry : entries_) {
            views.append(entry.view);
            itemSlots.append(entry.slot);
        }
        arrange(views, itemSlots, buildItems_);
    }

    Entry setDraggable(const T &item)
    {
        DragAnimSlot *slot = nullptr;
        const Wrap wrap = [this, &slot](QWidget *content) {
            slot = makeSlot(content);
            return static_cast<QWidget *>(slot);
        };
        QWidget *view = buildItem_(item, wrap);
        if (!slot)
            // A builder that forgot the wrapping still gets a draggable item.
            view = slot = makeSlot(view);
        return Entry {item, view, slot};
    }

    Observable<QList<T>> &items_;
    BuildItems buildItems_;
    BuildItem buildItem_;
    BuildFeedback buildFeedback_;
    QList<Entry> entries_;
};

// Wraps the scroll area around a reordering grid and holds the grid still
// while the area scrolls: from its first movement until the scroll-settle
// time after its last one (or after its scroll bar is let go).
class DragAnimNotification : public QWidget
{
    Q_OBJECT
public:
    explicit DragAnimNotification(QAbstractScrollArea *child, QWidget *parent = nullptr);
    ~DragAnimNotification() override;

    QAbstractScrollArea *child() const { return child_; }
    // The scroll ended: the grid may move again after the settle time.
    void setScroll();

private:
    void scrollStarted();

    QAbstractScrollArea *child_;
    TimerSource *timers_;
    TimerSource::Id pendingSettle_ = 0;
};
