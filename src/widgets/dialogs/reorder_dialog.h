#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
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
// arrow keys while its handle has the keyboard) to a new place.
class ReorderListView : public QWidget
{
    Q_OBJECT
public:
    // Builds the view of the row at `position`, with `context` the window.
    using RowBuilder = std::function<QWidget *(QWidget *context, int position)>;
    // Told of every drop: the row's place and the place it lands before.
    using MoveHandler = std::function<void(int from, int to)>;

    ReorderListView(int count, RowBuilder builder, MoveHandler onMove, QWidget *parent = nullptr);

    int count() const { return rows_.size(); }
    ReorderRow *row(int position) const { return rows_.value(position); }
    // Builds every row again, from the builder.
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
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRows();
    int rowTop(int position) const;
    int targetFor(int centre) const;

    RowBuilder builder_;
    MoveHandler onMove_;
    QList<ReorderRow *> rows_;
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
            [working, rowBuilder](QWidget *window, int position) {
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
