#pragma once

#include "widgets/scroll_windowed_view.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QScrollArea;
class ZyTextButton;

// Moves the item at `from` so that it lands before the item that stood at
// `to` (`to` counts the places before the item is taken out, so the end of
// the list is its size). Positions out of range leave the list as it is.
template<typename T> void applyReorderStep(QList<T> &items, int from, int to)
{
    if (from < 0 || from >= items.size() || to < 0 || to > items.size())
        return;
    if (from < to)
        --to;
    if (from == to)
        return;
    T moved = std::move(items[from]);
    items.removeAt(from);
    items.insert(to, std::move(moved));
}

// One row: the caller's view and the drag handle on a card, a divider under
// it.
class ReorderRow : public QWidget
{
    Q_OBJECT
public:
    ReorderRow(QWidget *view, int position, QWidget *parent = nullptr);

    int position() const { return position_; }
    QWidget *view() const { return view_; }
    QWidget *handle() const { return handle_; }
    void setLifted(bool lifted);
    bool isLifted() const { return lifted_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *view_;
    QWidget *handle_ = nullptr;
    QWidget *liftMark_ = nullptr;
    int position_;
    bool lifted_ = false;
};

// The rows of a reorder dialog, each dragged by its handle (or moved with the
// arrow keys, plain or with Ctrl, while its handle has the keyboard) to a new
// place. Inside a scroll area only the rows near its view are built, so a
// list of a thousand records costs what a screen of it does: a row is built
// as it comes near and dropped again when it is far out of sight (the row in
// the hand and the one holding the keyboard stay). A row not yet built counts
// with the height of the last one built. Tab and Shift+Tab go from handle to
// handle in list order, building the next row when it is not there yet.
class ReorderListView : public ScrollWindowedView
{
    Q_OBJECT
public:
    // Builds the view of the row at `position`, with `context` the window.
    using RowBuilder = std::function<QWidget *(QWidget *context, int position)>;
    // Told of every drop: the row's place and the place it lands before.
    using MoveHandler = std::function<void(int from, int to)>;

    ReorderListView(int count, RowBuilder builder, MoveHandler onMove, QWidget *parent = nullptr);
    ~ReorderListView() override;

    int count() const { return count_; }
    // The row at `position` when it is built, else none.
    ReorderRow *row(int position) const;
    // The row at `position`, built now when it is not (none out of range).
    ReorderRow *rowAt(int position);
    int builtCount() const { return int(built_.size()); }
    // Builds the built rows again, from the builder.
    void rebuild();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Dragging, by the row's handle, in the list's coordinates.
    void beginDrag(ReorderRow *row, int y);
    void dragTo(int y);
    void endDrag();
    bool isDragging() const { return dragged_ != nullptr; }
    // The place the dragged row would land before if dropped now.
    int dropTarget() const { return target_; }
    // A step up or down from the keyboard.
    void moveByKey(ReorderRow *row, int step);

protected:
    void relayout() override { layoutRows(); }
    bool focusNextPrevChild(bool next) override;
    // A press on a handle drags the row, not the scroll area's content.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ReorderRow *buildRow(int position);
    // Moves the record at `from` before `to` in the caller's list and in the
    // measured heights, then builds the rows again with the keyboard on the
    // one at `focusAt` (when not negative).
    void applyMove(int from, int to, int focusAt);
    // Builds the rows near the view, drops those far from it and puts the
    // built ones in place.
    void layoutRows();
    int heightOf(int position) const;
    int rowTop(int position) const;
    int targetFor(int centre) const;
    int positionOf(const ReorderRow *row) const;
    int positionHolding(const QWidget *widget) const;
    void reveal(ReorderRow *row);

    RowBuilder builder_;
    MoveHandler onMove_;
    int count_ = 0;
    std::map<int, ReorderRow *> built_;
    // Measured heights by position, -1 where no row was built yet (those
    // take estimate_), and the tops they give, recomputed as they change.
    QList<int> heights_;
    mutable QList<int> tops_;
    mutable bool topsValid_ = false;
    int measuredWidth_ = -1;
    int estimate_ = 44;
    int reportedHeight_ = -1;
    bool laying_ = false;
    ReorderRow *dragged_ = nullptr;
    int draggedFrom_ = -1;
    int grabOffset_ = 0;
    int dragTop_ = 0;
    int target_ = -1;
};

// The card of a reorder dialog: its header with "完成", then the rows in a
// scrolling list. Works on positions; ReorderDialog maps them to records.
class ReorderDialogView : public QWidget
{
    Q_OBJECT
public:
    // Builds the view of the record now at `position`.
    using RowBuilder = std::function<QWidget *(QWidget *context, int position)>;

    // "完成" closes the card with true; `onMove` is told of every drop.
    ReorderDialogView(int count, RowBuilder builder, std::function<void(int from, int to)> onMove,
                      QWidget *parent = nullptr);

    static constexpr int kMaxWidth = 400;
    static constexpr double kMaxHeightShare = 0.7;

    ReorderListView *list() const { return list_; }
    ZyTextButton *doneButton() const { return done_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReorderListView *list_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    ZyTextButton *done_ = nullptr;
};

// Opens the reorder card (which it takes) over the window of `context`:
// true once "完成" is pressed, none when the card is closed otherwise.
QCoro::Task<std::optional<QVariant>> showReorderDialogView(QWidget *context, ReorderDialogView *view);

// Lets the user drag records into a new order: completes with the records
// in that order once "完成" is pressed, or none when the card is closed
// otherwise, in which case the caller keeps its order. The caller's list is
// never changed; the answer holds the records moved, not copied.
template<typename T> class ReorderDialog
{
public:
    using RowBuilder = std::function<QWidget *(QWidget *context, const T &record, int index)>;

    static QCoro::Task<std::optional<QList<T>>> show(QWidget *context, QList<T> records, RowBuilder rowBuilder)
    {
        // The working copy outlives the view, so that the answer can be
        // read after the card has gone.
        auto working = std::make_shared<QList<T>>(std::move(records));
        auto *view = new ReorderDialogView(
            int(working->size()),
            [working, rowBuilder](QWidget *window, int position) -> QWidget * {
                // Once the answer has taken the records, the closing card
                // may still scroll; its rows are left empty.
                if (position < 0 || position >= working->size())
                    return nullptr;
                return rowBuilder(window, working->at(position), position);
            },
            [working](int from, int to) { applyReorderStep(*working, from, to); });
        QCoro::Task<std::optional<QVariant>> shown = showReorderDialogView(context, view);
        const std::optional<QVariant> answer = co_await shown;
        if (!answer)
            co_return std::nullopt;
        co_return std::move(*working);
    }
};
