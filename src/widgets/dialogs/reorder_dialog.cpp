/*
 * Shows a list whose rows are put in a new order with a grip, by mouse or arrow keys, while just
 * the rows around the visible part exist as widgets. The grip passes mouse events to beginDrag,
 * dragTo and endDrag and arrow keys to moveByKey; a real change goes through applyMove, which
 * reports it and replaces the built rows. layoutRows builds, measures, drops and places rows from
 * the shared heights and cached tops. A move's destination is a gap counted before the row is
 * taken out, so from and from + 1 both mean no change. The dialog view adds a heading and a button
 * that closes it.
 */
#include "widgets/dialogs/reorder_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/box_shadow.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QScrollPrepareEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHandleSize = 24;
// Rows are no shorter than a list row of the desktop.
constexpr int kRowMinHeight = 44;
// How near the list's visible edge a drag scrolls it, and how far each move.
constexpr int kAutoScrollZone = 24;
constexpr int kAutoScrollStep = 12;

// Looks the list up through the parents at the time of use, starting above the row. Gives null for
// a row that stands in no list, which the callers have to check.
ReorderListView *listOf(const QWidget *row)
{
    for (QWidget *up = row ? row->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *list = qobject_cast<ReorderListView *>(up))
            return list;
    }
    return nullptr;
}

// The grip a row is moved by: dragged with the pointer, or stepped with the
// arrow keys while it has the keyboard.
class DragHandle : public QWidget
{
public:
    // The row is kept in a member because it does not stay the parent: adding the handle to the
    // row's inner layout moves it under the content widget.
    explicit DragHandle(ReorderRow *row)
        : QWidget(row)
        , row_(row)
    {
        setObjectName(QStringLiteral("ReorderHandle"));
        setFixedSize(kHandleSize, kHandleSize);
        setCursor(Qt::OpenHandCursor);
        // Reached with Tab and not by clicking, so a drag does not take the keyboard from where it
        // is.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AppIcons::paint(painter, QRectF(rect()), AppIcon::dragHandle, ZyContextExtensions::color54(this), kHandleSize);
        // focusVisible_ keeps its last value when the focus leaves, so hasFocus has to be asked as
        // well.
        if (focusVisible_ && hasFocus()) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(rect()), 4, 4);
            FocusRing::paint(painter, outline, this);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        ReorderListView *list = listOf(row_);
        if (event->button() != Qt::LeftButton || !list) {
            QWidget::mousePressEvent(event);
            return;
        }
        setCursor(Qt::ClosedHandCursor);
        // From here on Qt sends the mouse moves to this handle until the release, even when the
        // pointer is outside it, so the handle can steer the whole drag.
        list->beginDrag(row_, yInList(event));
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Positions are given in the list's coordinates, since the handle travels with the row and
        // its own coordinates shift during the drag.
        if (ReorderListView *list = listOf(row_); list && list->isDragging())
            list->dragTo(yInList(event));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        setCursor(Qt::OpenHandCursor);
        // Just the left button ends the drag; releasing another one leaves the row in the hand.
        if (ReorderListView *list = listOf(row_); list && list->isDragging() && event->button() == Qt::LeftButton)
            list->endDrag();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Plain arrows or Ctrl with them, as the other reorderable lists
        // take it; other modifiers are left to the window.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
        // The keypad flag was taken out above because Qt sets it for arrow keys on macOS and on
        // the number pad, where it would make a plain arrow look modified.
        const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
        const int step = !plain ? 0 : event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
        ReorderListView *list = listOf(row_);
        // Keys that move nothing go to the base class, which leaves them unaccepted for the
        // widgets around the row.
        if (step == 0 || !list) {
            QWidget::keyPressEvent(event);
            return;
        }
        // Has to stay the last step: the move replaces the rows, and this handle is then merely
        // waiting to be deleted.
        list->moveByKey(row_, step);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // OtherFocusReason counts as the keyboard because applyMove uses it to focus the new row
        // after an arrow key. Without it the ring would vanish after the first step.
        focusVisible_ = FocusRing::isKeyboardReason(event->reason()) || event->reason() == Qt::OtherFocusReason;
        update();
        QWidget::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        update();
        QWidget::focusOutEvent(event);
    }

private:
    // The callers have already made sure there is a list, and mapTo needs it to be an ancestor of
    // the handle.
    int yInList(const QMouseEvent *event) const
    {
        ReorderListView *list = listOf(row_);
        return mapTo(list, event->position().toPoint()).y();
    }

    ReorderRow *row_;
    bool focusVisible_ = false;
};

// What marks the row in the hand: a wash and an outline of the accent
// colour over it.
class LiftMark : public QWidget
{
public:
    explicit LiftMark(QWidget *row)
        : QWidget(row)
    {
        // The mark lies over the whole row, the grip included, so it must not catch the mouse.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = ZyContextExtensions::foregroundColor(this);
        QColor wash = accent;
        wash.setAlphaF(0.08);
        painter.fillRect(rect(), wash);
        painter.setPen(QPen(accent, 1));
        painter.setBrush(Qt::NoBrush);
        // Drawn half a pixel inside, so that the 1 pixel line falls on whole pixels and is not cut
        // off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

} // namespace

// The view may be null; a stretch then takes its place and keeps the grip at the right. The
// position is set once, as rows are made anew after a move and not renumbered.
ReorderRow::ReorderRow(QWidget *view, int position, QWidget *parent)
    : QWidget(parent)
    , view_(view)
    , position_(position)
{
    setObjectName(QStringLiteral("ReorderRow%1").arg(position));
    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(0);
    if (view_)
        line->addWidget(view_, 1);
    else
        line->addStretch(1);
    handle_ = new DragHandle(this);
    line->addWidget(handle_, 0, Qt::AlignVCenter);
    ZyCard::Options look;
    look.margin = QMargins();
    look.shadow = false;
    look.borderRadius = CornerRadii::all(0);
    content->setMinimumHeight(kRowMinHeight);
    QVBoxLayout *column = bareColumn(this);
    column->addWidget(new ZyCard(content, look));
    column->addWidget(new DialogDivider);
    // Kept out of the layout so that it can cover the row. Its geometry therefore has to be set by
    // hand, in setLifted and resizeEvent.
    liftMark_ = new LiftMark(this);
    liftMark_->hide();
}

void ReorderRow::setLifted(bool lifted)
{
    if (lifted_ == lifted)
        return;
    lifted_ = lifted;
    if (lifted) {
        // Brings the row above its siblings, so it passes over them while dragged; the mark is
        // then raised above the row's own content.
        raise();
        liftMark_->setGeometry(rect());
        liftMark_->raise();
    }
    liftMark_->setVisible(lifted);
}

void ReorderRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    liftMark_->setGeometry(rect());
}

namespace {

// How far beyond the view rows are built ahead, in pixels; rows further than
// one view away are dropped.
constexpr int kBuildAhead = 200;

// Hides the row at once and deletes it later. The caller has to take it out of built_, or the list
// would go on using a pointer that is about to die.
void dropRow(ReorderRow *row)
{
    // The row may be the one whose handle is delivering this very event, so
    // it goes once the event is over.
    row->hide();
    row->deleteLater();
}

int wantedHeight(const QWidget *row, int width)
{
    // Qt answers -1 for a widget whose height does not depend on its width; the size hint is used
    // then.
    const int wanted = row->heightForWidth(width);
    return wanted >= 0 ? wanted : row->sizeHint().height();
}

} // namespace

ReorderListView::ReorderListView(int count, RowBuilder builder, MoveHandler onMove, QWidget *parent)
    : ScrollWindowedView(parent)
    , builder_(std::move(builder))
    , onMove_(std::move(onMove))
    , count_(std::max(0, count))
{
    setObjectName(QStringLiteral("ReorderList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // -1 marks a row as not measured yet, and heightOf puts the estimate in its place.
    heights_.fill(-1, count_);
}

ReorderListView::~ReorderListView() = default;

// Finds rows that are built already and gives null for the rest; rowAt is the one that builds a
// missing row.
ReorderRow *ReorderListView::row(int position) const
{
    const auto found = built_.find(position);
    return found == built_.end() ? nullptr : found->second;
}

ReorderRow *ReorderListView::buildRow(int position)
{
    auto *row = new ReorderRow(builder_ ? builder_(window(), position) : nullptr, position, this);
    // Applies the style before the row is measured, since it can change fonts and margins and with
    // them the height.
    row->ensurePolished();
    // Replaces whatever is stored for this position without dropping it, so the place has to be
    // free when this is called.
    built_[position] = row;
    return row;
}

ReorderRow *ReorderListView::rowAt(int position)
{
    if (position < 0 || position >= count_)
        return nullptr;
    if (ReorderRow *built = row(position))
        return built;
    ReorderRow *built = buildRow(position);
    layoutRows();
    built->show();
    return built;
}

void ReorderListView::rebuild()
{
    // Remembers the position that has the keyboard, as the widget itself is about to be replaced.
    // The two -1 tell applyMove that nothing moves and rows are merely rebuilt.
    const int focused = positionHolding(QApplication::focusWidget());
    applyMove(-1, -1, focused);
}

// Moving 1 to 3 turns A B C D into A C B D: the row lands before the one that was at 3. focusAt
// names the position, in the new order, whose handle gets the keyboard; -1 leaves it alone.
void ReorderListView::applyMove(int from, int to, int focusAt)
{
    if (from >= 0) {
        // The owner's data has to change first, because the builder is asked for the rows again
        // below and should find the new order.
        if (onMove_)
            onMove_(from, to);
        // The heights move along with their rows, so rows out of view keep their measured height
        // and need not be built again for it.
        applyReorderStep(heights_, from, to);
        topsValid_ = false;
    }
    std::map<int, ReorderRow *> old;
    // Emptying built_ first lets buildRow store a new row at a position that still had an old one.
    old.swap(built_);
    // The keyboard moves to the new row before the old ones go, so that
    // hiding them sends it nowhere else.
    if (focusAt >= 0 && focusAt < count_) {
        ReorderRow *focused = buildRow(focusAt);
        // Shown before it gets the focus, since Qt does not give the focus to a hidden widget
        // right away.
        focused->show();
        focused->handle()->setFocus(Qt::OtherFocusReason);
    }
    for (const auto &entry : old)
        dropRow(entry.second);
    layoutRows();
}

int ReorderListView::heightOf(int position) const
{
    const int measured = heights_.value(position, -1);
    // The estimate is the height last measured, so the list's total length shifts a little as more
    // rows are built.
    return measured >= 0 ? measured : estimate_;
}

int ReorderListView::heightForWidth(int width) const
{
    if (width != measuredWidth_ && !built_.empty()) {
        // Heights measured at another width say little; the built rows give
        // the estimate.
        int total = 0;
        for (const auto &entry : built_)
            total += wantedHeight(entry.second, width);
        // Scales the built rows up to the whole list: 44 + 44 + 62 = 150 for 3 rows makes 1000 for
        // 20. The product is taken in 64 bits, as total times count can outgrow an int in a long
        // list.
        return int(qint64(total) * count_ / qint64(built_.size()));
    }
    return rowTop(count_);
}

QSize ReorderListView::sizeHint() const
{
    int width = 0;
    for (const auto &entry : built_)
        width = std::max(width, entry.second->sizeHint().width());
    return QSize(width, heightForWidth(std::max(width, this->width())));
}

QSize ReorderListView::minimumSizeHint() const
{
    // As tall as its rows, so that a scroll area around it scrolls them.
    return QSize(0, heightForWidth(width()));
}

int ReorderListView::rowTop(int position) const
{
    // Tops are running sums with one extra entry for the end: heights 44, 60 and 44 give 0, 44,
    // 104 and 148, so rowTop(count_) is the full height. Whoever changes heights_ or the estimate
    // has to clear topsValid_, or rows are placed by old sums.
    if (!topsValid_) {
        tops_.resize(count_ + 1);
        int top = 0;
        for (int at = 0; at < count_; ++at) {
            tops_[at] = top;
            top += heightOf(at);
        }
        tops_[count_] = top;
        topsValid_ = true;
    }
    return tops_.value(std::clamp(position, 0, count_));
}

int ReorderListView::positionOf(const ReorderRow *row) const
{
    for (const auto &[position, built] : built_)
        if (built == row)
            return position;
    // Also the answer for a row that was replaced but not deleted yet, so a late event from its
    // handle does nothing.
    return -1;
}

// Matches the row itself or anything inside it, such as its grip; -1 for null or a widget
// elsewhere.
int ReorderListView::positionHolding(const QWidget *widget) const
{
    for (const auto &[position, built] : built_)
        if (widget && (built == widget || built->isAncestorOf(widget)))
            return position;
    return -1;
}

void ReorderListView::layoutRows()
{
    // A nested call would change built_ while it is being walked, so it returns at once.
    if (laying_)
        return;
    laying_ = true;
    const int width = this->width();
    if (width != measuredWidth_) {
        // At another width the rows may wrap differently, so all measured heights are forgotten
        // and the estimate serves until rows are measured again.
        measuredWidth_ = width;
        heights_.fill(-1, count_);
        topsValid_ = false;
    }
    const ViewSpan view = viewSpan();
    const int viewTop = view.top;
    const int viewHeight = view.height;
    const int viewBottom = view.bottom();
    // A hidden list builds nothing until it is shown.
    const bool mayBuild = isVisible();
    // The row with the keyboard is kept wherever it is, since dropping it would send the focus
    // elsewhere.
    const int holder = positionHolding(QApplication::focusWidget());

    // Building and measuring first, as a measured row moves those below.
    for (int position = 0; position < count_; ++position) {
        const int top = rowTop(position);
        const int bottom = top + heightOf(position);
        if (bottom < viewTop - kBuildAhead && !built_.count(position))
            continue;
        // Tops only grow, so every later row is out of reach too and the loop can stop. Built rows
        // farther down are left to the second loop.
        if (top > viewBottom + kBuildAhead && !built_.count(position))
            break;
        const bool near = bottom >= viewTop - kBuildAhead && top <= viewBottom + kBuildAhead;
        // Rows are kept farther out than they are built, so small scrolls do not build and drop
        // the same row over and over. With a view from 1000 to 1400, rows are built between 800
        // and 1600 and kept between 600 and 1800.
        const bool kept = bottom >= viewTop - viewHeight && top <= viewBottom + viewHeight;
        auto found = built_.find(position);
        if (found == built_.end()) {
            if (!near || !mayBuild)
                continue;
            buildRow(position);
            found = built_.find(position);
        }
        ReorderRow *row = found->second;
        if (!kept && row != dragged_ && position != holder) {
            dropRow(row);
            // Its height stays in heights_, so the rows below do not jump when it goes.
            built_.erase(found);
            continue;
        }
        const int height = wantedHeight(row, width);
        row->resize(width, height);
        if (heights_[position] != height) {
            heights_[position] = height;
            estimate_ = height;
            // The next rowTop then adds up all tops again, so the following row is judged by its
            // corrected place.
            topsValid_ = false;
        }
    }
    // Rows far below the view that are still built (the one holding the
    // keyboard, the one in the hand, or all after a jump) are measured or
    // dropped too.
    for (auto it = built_.begin(); it != built_.end();) {
        const int position = it->first;
        ReorderRow *row = it->second;
        const int top = rowTop(position);
        const bool kept = top + heightOf(position) >= viewTop - viewHeight && top <= viewBottom + viewHeight;
        if (!kept && row != dragged_ && position != holder) {
            dropRow(row);
            // erase gives the next entry, so the iterator is stepped by hand only for a row that
            // stays.
            it = built_.erase(it);
            continue;
        }
        ++it;
    }

    const int liftedHeight = dragged_ ? dragged_->height() : 0;
    for (const auto &[position, row] : built_) {
        if (row == dragged_) {
            row->move(0, dragTop_);
        } else {
            // With row 1 in the hand and the target at 4, rows 2 and 3 move up by its height; with
            // the target at 0, row 0 moves down by it. The stored tops do not change until the
            // drop.
            int top = rowTop(position);
            // The rows between the dragged row's place and where it would
            // land make room for it.
            if (dragged_ && target_ > draggedFrom_ && position > draggedFrom_ && position < target_)
                top -= liftedHeight;
            else if (dragged_ && target_ < draggedFrom_ && position >= target_ && position < draggedFrom_)
                top += liftedHeight;
            row->move(0, top);
        }
        // Shown after it has been moved, so a new row does not flash at the top of the list.
        if (row->isHidden())
            row->show();
    }
    // Cleared before the geometry updates, as the layout they set off may need to come back in
    // here.
    laying_ = false;
    const int total = rowTop(count_);
    // Announced just when the total has changed; otherwise each pass could ask for another layout
    // without end.
    if (total != reportedHeight_) {
        reportedHeight_ = total;
        updateGeometry();
        if (QScrollArea *area = scrollArea())
            area->updateGeometry();
    }
}

// Compares the middle of the dragged row with the resting middles of the others, not with their
// shifted places, so the answer does not flicker as they make room. With rows 40 high and row 1 in
// the hand, a centre of 105 has passed row 2 (middle 100) but not row 3 (140) and gives 3; a
// centre of 15 gives 0.
int ReorderListView::targetFor(int centre) const
{
    int target = draggedFrom_;
    for (int position = draggedFrom_ + 1; position < count_; ++position) {
        if (rowTop(position) + heightOf(position) / 2 > centre)
            break;
        target = position + 1;
    }
    if (target != draggedFrom_)
        return target;
    for (int position = draggedFrom_ - 1; position >= 0; --position) {
        if (rowTop(position) + heightOf(position) / 2 < centre)
            break;
        target = position;
    }
    return target;
}

void ReorderListView::beginDrag(ReorderRow *row, int y)
{
    const int position = positionOf(row);
    if (position < 0)
        return;
    dragged_ = row;
    draggedFrom_ = position;
    // Keeps the row at the same spot under the pointer: grabbed at 130 with its top at 110 the
    // offset is 20, so a pointer at 150 puts the top at 130.
    grabOffset_ = y - row->y();
    dragTop_ = row->y();
    target_ = draggedFrom_;
    row->setLifted(true);
}

void ReorderListView::dragTo(int y)
{
    if (!dragged_)
        return;
    const int lowest = std::max(0, height() - dragged_->height());
    // Holds the row within the list; max guards the clamp against a list shorter than the row,
    // where the upper limit would fall below 0.
    dragTop_ = std::clamp(y - grabOffset_, 0, lowest);
    target_ = targetFor(dragTop_ + dragged_->height() / 2);
    layoutRows();
    // Near the visible edge of a scrolled list the list follows the row.
    if (QScrollArea *area = scrollArea()) {
        // y counts from the top of the whole list, so it is mapped to the visible part first. In a
        // viewport 300 high, positions under 24 scroll up and those over 276 scroll down, one step
        // for each mouse move.
        const int inView = mapTo(area->viewport(), QPoint(0, y)).y();
        QScrollBar *bar = area->verticalScrollBar();
        if (inView < kAutoScrollZone)
            bar->setValue(bar->value() - kAutoScrollStep);
        else if (inView > area->viewport()->height() - kAutoScrollZone)
            bar->setValue(bar->value() + kAutoScrollStep);
    }
}

void ReorderListView::endDrag()
{
    if (!dragged_)
        return;
    const int from = draggedFrom_;
    const int to = target_;
    // The drag state is cleared before anything is laid out. applyMove drops the old rows, and
    // layoutRows must not go on treating one of them as held.
    dragged_->setLifted(false);
    dragged_ = nullptr;
    draggedFrom_ = -1;
    target_ = -1;
    if (to != from && to != from + 1)
        applyMove(from, to, -1);
    else
        layoutRows();
}

void ReorderListView::moveByKey(ReorderRow *row, int step)
{
    const int from = positionOf(row);
    if (from < 0 || dragged_)
        return;
    // One place down lands before the row after next.
    const int to = step > 0 ? from + 2 : from - 1;
    // In a list of 4, moving row 2 down gives 4, the gap at the end, and is allowed; row 3 would
    // give 5 and stays, as does row 0 moved up.
    if (to < 0 || to > count_)
        return;
    const int landed = step > 0 ? from + 1 : from - 1;
    applyMove(from, to, landed);
    // The row passed in has been replaced by now, so the one at the new position is looked up
    // again.
    reveal(this->row(landed));
}

void ReorderListView::reveal(ReorderRow *row)
{
    if (QScrollArea *area = scrollArea(); area && row)
        area->ensureWidgetVisible(row, 0, 0);
}

bool ReorderListView::eventFilter(QObject *watched, QEvent *event)
{
    // The content of a scrolling list follows a mouse drag once its area
    // has agreed to scroll: refused here for a press on a handle, which
    // would otherwise scroll the list away under the row instead of lifting it.
    QScrollArea *area = scrollArea();
    if (area && watched == area->viewport() && event->type() == QEvent::ScrollPrepare) {
        const QPoint start = static_cast<QScrollPrepareEvent *>(event)->startPos().toPoint();
        if (dynamic_cast<DragHandle *>(area->viewport()->childAt(start))) {
            // Ignoring the event tells the scroller not to start, and returning true keeps it from
            // the viewport, which would accept it.
            event->ignore();
            return true;
        }
    }
    return ScrollWindowedView::eventFilter(watched, event);
}

// Goes from row to row by position. Qt's own order follows the order in which widgets were made,
// which here depends on scrolling, and it lacks the rows not built. At either end, or with the
// focus outside the rows, Qt's order takes over.
bool ReorderListView::focusNextPrevChild(bool next)
{
    const int position = positionHolding(QApplication::focusWidget());
    const int neighbour = position + (next ? 1 : -1);
    if (position < 0 || neighbour < 0 || neighbour >= count_)
        return QWidget::focusNextPrevChild(next);
    ReorderRow *row = rowAt(neighbour);
    row->handle()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    reveal(row);
    return true;
}

ReorderDialogView::ReorderDialogView(int count, RowBuilder builder, std::function<void(int from, int to)> onMove,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReorderDialogView"));
    // As wide as the dialog lets it, as high as its rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QVBoxLayout *column = bareColumn(this);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(15, 12, 15, 12);
    header->setSpacing(0);
    auto *heading = PageKit::text(translate(QStringLiteral("排序")),
                                  PageKit::TextLook {.size = 16,
                                                     .weight = QFont::DemiBold,
                                                     .color = ZyContextExtensions::color87,
                                                     .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                     .wrap = true});
    heading->setWordWrap(false);
    header->addWidget(heading, 1);
    // Closes with a bare true and no order, since each move has already been reported through
    // onMove.
    done_ = new ZyTextButton(new QLabel(translate(QStringLiteral("完成"))), [this] { closeZyDialog(this, true); });
    done_->setObjectName(QStringLiteral("ReorderDone"));
    setZyDialogDefaultButton(done_);
    header->addWidget(done_);
    column->addLayout(header);
    column->addWidget(new DialogDivider);

    list_ = new ReorderListView(count, std::move(builder), std::move(onMove));
    scroll_ = new FittedScrollArea(list_);
    list_->setScrollArea(scroll_);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(new ZyScrollConfiguration(scroll_), 1);
    column->addSpacing(10);
}

// Adds up the parts around the list and then the list's own height at this width. The item that
// holds the scroll area is left out of the first sum, as it would otherwise count twice; layouts
// and spacers have no widget and are added as they are.
int ReorderDialogView::heightForWidth(int width) const
{
    int chrome = 0;
    for (int item = 0; item < layout()->count(); ++item) {
        QLayoutItem *part = layout()->itemAt(item);
        if (!part->widget() || !part->widget()->isAncestorOf(scroll_))
            chrome += part->sizeHint().height();
    }
    return chrome + scroll_->heightForWidth(width);
}

QSize ReorderDialogView::sizeHint() const
{
    return QSize(kMaxWidth, heightForWidth(kMaxWidth));
}

void ReorderDialogView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The view paints its own rounded background, because showReorderDialogView makes that of the
    // dialog transparent.
    PageKit::fillRounded(painter, QRectF(rect()), standardThemeAt(this).card, 10);
}

QCoro::Task<std::optional<QVariant>> showReorderDialogView(QWidget *context, ReorderDialogView *view)
{
    // Read once on opening, so the height limit does not follow a later change of the window's
    // size.
    const double windowHeight = context ? context->window()->height() : 0;
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = QColor(Qt::transparent);
    options.constraints
        = SizeLimits {0, double(ReorderDialogView::kMaxWidth), 0, ReorderDialogView::kMaxHeightShare * windowHeight};
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, view, std::move(options));
    co_return co_await shown;
}
