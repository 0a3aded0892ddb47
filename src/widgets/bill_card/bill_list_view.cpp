/*
 * Draws the bills of a BillListModel as rows and turns mouse and keyboard input on them into
 * actions. The model makes the cards and keeps the heights, the delegate adds hover, press,
 * balance and totals, and BillRowPainter takes card and state both to draw a row and to find its
 * hit areas. The view holds the row numbers for hover, press and keyboard, hands the first two to
 * the delegate and shifts all three when rows come or go. Content taps and Enter or Space meet in
 * activateRow.
 */
#include "widgets/bill_card/bill_list_view.h"

#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/cash_bill_card.h"
#include "widgets/bill_card/check_bill_card.h"
#include "widgets/bill_card/normal_bill_card.h"

#include "widgets/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>

namespace {

// The header periods a row shows totals for.
std::optional<BillTotalsPeriod> dayPeriod(const NormalBillCard &card)
{
    // A card that brings its own day totals needs no query, and a bill without a time has no day
    // to sum; the time check must also come before the dereference below.
    if (!card.showsDayHeader() || !card.options().totalEnable || card.presetDayTotals() || !card.bill().billTime)
        return std::nullopt;
    return card.totalsPeriod(*card.bill().billTime, GroupUnit::day);
}

std::optional<BillTotalsPeriod> monthPeriod(const NormalBillCard &card)
{
    if (card.kind() == BillRowKind::cash || !card.showsMonthHeader() || !card.options().totalEnable)
        return std::nullopt;
    return card.totalsPeriod(*card.monthTime(), card.options().group);
}

// Beyond this many rows to measure, a layout runs in batches.
constexpr int kMostUnmeasuredForOnePass = 200;

} // namespace

BillRowDelegate::BillRowDelegate(BillListModel *model, BillTotalsSource *totals, QObject *parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , totals_(totals)
{
}

// Uses the viewport's width, the same one doItemsLayout counts kept heights for; another width
// here would make rows look unmeasured there. Heights are rounded up, so 61.2 becomes 62 and the
// row's last fraction is not cut off.
QSize BillRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row past the bills is a wrapper's own (the load-more footer), which
    // a layout may reach before the wrapper's own delegate takes it.
    if (index.row() >= model_->rowCount())
        return QStyledItemDelegate::sizeHint(option, index);
    const QWidget *view = option.widget;
    const auto *list = qobject_cast<const QAbstractItemView *>(view);
    const double width = list ? list->viewport()->width() : option.rect.width();
    const double height = model_->rowHeight(index.row(), width, list ? list->viewport() : view);
    return {int(width), int(std::ceil(height))};
}

// Hit testing calls this too, with hovered false, so that hit areas are computed with the same
// balance flag and totals as the painted row. Without a totals source, or once it has been
// destroyed, the header totals stay unset.
BillRowPaintState BillRowDelegate::stateOf(const NormalBillCard &card, int row, bool hovered) const
{
    BillRowPaintState state;
    state.hovered = hovered;
    state.pressed = row == pressedRow_;
    state.showBalance = model_->showsBalance(row);
    if (totals_) {
        if (const std::optional<BillTotalsPeriod> period = dayPeriod(card))
            state.dayTotals = totals_->totals(card, *period);
        if (const std::optional<BillTotalsPeriod> period = monthPeriod(card))
            state.monthTotals = totals_->totals(card, *period);
    }
    return state;
}

void BillRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.row() >= model_->rowCount()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const std::unique_ptr<NormalBillCard> card = model_->cardAt(index.row());
    // Asking from paint means that relations are loaded just for rows that come to be drawn. The
    // model defers the load until after the current event, so rows do not change in the middle of
    // painting.
    if (card->options().future)
        model_->requestLoad(index.row());
    const auto *list = qobject_cast<const QAbstractItemView *>(option.widget);
    const QWidget *place = list ? list->viewport() : option.widget;
    BillRowPainter::paint(*painter, option.rect, *card, stateOf(*card, index.row(), index.row() == hoveredRow_), place);
}

// The delegate is built from the model and the totals source, so both members must stay declared
// before it. A source passed in keeps its owner, while the default one is a child of the view.
BillListView::BillListView(QWidget *parent, BillTotalsSource *totals)
    : QListView(parent)
    , model_(new BillListModel(this))
    , totals_(totals ? totals : new LiveBillTotals(this))
    , delegate_(new BillRowDelegate(model_, totals_, this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(40);
    // Without tracking, move events arrive only while a button is held, and the hover highlight
    // would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    // New figures cause a repaint, not a layout: painting asks the source for the totals again
    // through stateOf.
    connect(totals_, &BillTotalsSource::changed, viewport(), qOverload<>(&QWidget::update));
    // The rows the keyboard, the pointer and a press stand on follow their
    // bills when rows come and go above them.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        followRows(first, last - first + 1);
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        followRows(first, -(last - first + 1));
    });
}

// Rows before `first` stay. After rows 3 to 5 are removed (first 3, delta -3), row 4 becomes -1
// and row 7 becomes 4; after two rows are inserted at 3, row 3 becomes 5. A row of -1 is below any
// `first` and so stays -1.
void BillListView::followRows(int first, int delta)
{
    const auto follow = [first, delta](int row) {
        if (row < first)
            return row;
        if (delta < 0 && row < first - delta)
            return -1;
        return row + delta;
    };
    keyboardRow_ = follow(keyboardRow_);
    hoveredRow_ = follow(hoveredRow_);
    pressedRow_ = follow(pressedRow_);
    delegate_->setHoveredRow(hoveredRow_);
    delegate_->setPressedRow(pressedRow_);
}

BillListView::~BillListView() = default;

BillRowHitArea BillListView::hitAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    // A row past the bills is a wrapper's own (the load-more footer).
    if (!index.isValid() || !isBillRow(index.row()))
        return {};
    const std::unique_ptr<NormalBillCard> card = model_->cardAt(index.row());
    const QList<BillRowHitArea> areas
        = BillRowPainter::hitAreas(visualRect(index), *card, delegate_->stateOf(*card, index.row(), false), viewport());
    return BillRowPainter::hitAt(areas, point);
}

// Headers, pills and check boxes handle their own tap and return. Content, and a photo when no
// viewer hook is set, leave the switch and end in activateRow.
void BillListView::tapAt(const QPoint &point)
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !isBillRow(index.row()))
        return;
    const BillRowHitArea area = hitAt(point);
    const std::unique_ptr<NormalBillCard> card = model_->cardAt(index.row());
    const BillBean &bill = card->bill();
    switch (area.hit) {
    case BillRowHit::none:
        return;
    case BillRowHit::totals:
        // The flag lives in the model, and stateOf reads it back as showBalance on the repaint
        // requested here.
        model_->toggleBalance(index.row());
        viewport()->update();
        return;
    case BillRowHit::dayHeaderDate:
        BillCardTap::onDayHeaderTap(card->headerTime());
        return;
    case BillRowHit::detailsButton:
        BillCardTap::onDetailsButtonTap(bill);
        return;
    case BillRowHit::cycleHeader:
        if (card->kind() == BillRowKind::cash) {
            const auto &cash = static_cast<const CashBillCard &>(*card);
            if (cash.cashOptions().onMonthTap)
                cash.cashOptions().onMonthTap(bill);
        }
        return;
    case BillRowHit::checkBox:
        if (card->kind() == BillRowKind::check)
            static_cast<const CheckBillCard &>(*card).toggle();
        return;
    case BillRowHit::photo:
        if (billCardHooks().openPhotoViewer) {
            billCardHooks().openPhotoViewer(bill.photoUrls(), area.index);
            return;
        }
        break;
    case BillRowHit::content:
        break;
    }
    activateRow(index.row());
}

// The first match wins: a check card whose content tap toggles, then the row's own onTap, then the
// shared card tap. Empty rows do nothing.
void BillListView::activateRow(int row)
{
    if (!isBillRow(row))
        return;
    const std::unique_ptr<NormalBillCard> card = model_->cardAt(row);
    if (card->isEmptyRow())
        return;
    const BillBean &bill = card->bill();
    if (card->kind() == BillRowKind::check) {
        const auto &check = static_cast<const CheckBillCard &>(*card);
        if (check.contentTap() == CheckBillCard::ContentTap::toggle) {
            check.toggle();
            return;
        }
    }
    if (card->options().onTap) {
        card->options().onTap(bill);
        return;
    }
    BillCardTap::onCardTap(bill);
}

void BillListView::setHovered(int row)
{
    if (row == hoveredRow_)
        return;
    hoveredRow_ = row;
    delegate_->setHoveredRow(row);
    viewport()->update();
}

void BillListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const BillRowHitArea area = hitAt(point);
    // Only the content area counts as hovered. Over a header or a pill the highlight goes away,
    // though the cursor still shows a hand.
    setHovered(area.hit == BillRowHit::content ? indexAt(point).row() : -1);
    viewport()->setCursor(area.hit == BillRowHit::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QListView::mouseMoveEvent(event);
}

void BillListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A click hides the focus ring but leaves the keyboard row where it was, so the arrow keys
        // go on from there.
        keyboardFocus_ = false;
        pressedRow_ = indexAt(event->position().toPoint()).row();
        delegate_->setPressedRow(pressedRow_);
        viewport()->update();
    }
    QListView::mousePressEvent(event);
}

void BillListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The pressed row is read and cleared first, whichever button was released. A tap needs press
    // and release on the same row: pressing row 5 and releasing on row 6 does nothing, unless a
    // bill inserted above meanwhile moved the pressed row to 6.
    const int pressed = std::exchange(pressedRow_, -1);
    delegate_->setPressedRow(-1);
    viewport()->update();
    QListView::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && pressed >= 0 && indexAt(point).row() == pressed)
        tapAt(point);
}

void BillListView::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QListView::leaveEvent(event);
}

void BillListView::doItemsLayout()
{
    // A list measured afresh lays out in batches, so its first rows paint
    // early. Once the heights are kept, one pass costs little, and only it
    // keeps the scroll place: a batched pass sizes the scroll range to its
    // first batch and pulls the place back into it.
    const int unmeasured = model_->rowCount() - model_->measuredRows(viewport()->width());
    // The mode must be set before the base class lays out. With 500 rows and 300 kept heights, 200
    // are unmeasured and one pass is used; one more would switch to batches.
    setLayoutMode(unmeasured > kMostUnmeasuredForOnePass ? QListView::Batched : QListView::SinglePass);
    QListView::doItemsLayout();
}

void BillListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Heights depend on the width: the rows are measured again.
    scheduleDelayedItemsLayout();
}

bool BillListView::isBillRow(int row) const
{
    return row >= 0 && row < model_->rowCount();
}

// `row` itself is tried first, so callers that want to move on pass the neighbour. If rows 3 and 4
// are empty, starting at 3 with step 1 gives 5. A start outside the list gives -1 at once, which
// also covers an empty list.
int BillListView::billRowFrom(int row, int step) const
{
    for (; isBillRow(row); row += step) {
        if (!model_->cardAt(row)->isEmptyRow())
            return row;
    }
    return -1;
}

void BillListView::setKeyboardNavigation(bool enabled)
{
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

void BillListView::setKeyboardRow(int row)
{
    // A row outside the list clears the keyboard row. Setting the row it already has neither
    // scrolls nor repaints.
    row = isBillRow(row) ? row : -1;
    if (row == keyboardRow_)
        return;
    keyboardRow_ = row;
    if (row >= 0)
        scrollTo(model()->index(row, 0));
    viewport()->update();
}

void BillListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // A focus that returns for some other reason, such as the window becoming active again, keeps
    // a ring that was already on.
    keyboardFocus_ = FocusRing::isKeyboardReason(event->reason()) || keyboardFocus_;
    // The rows changed while the keyboard was away: the focus row stays
    // on a bill.
    if (!isBillRow(keyboardRow_))
        keyboardRow_ = -1;
    viewport()->update();
}

void BillListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void BillListView::keyPressEvent(QKeyEvent *event)
{
    // Keys with modifiers go to the base class. The keypad flag is let through, since Enter on the
    // number pad carries it.
    if (focusPolicy() == Qt::NoFocus || event->modifiers() & ~Qt::KeypadModifier) {
        QListView::keyPressEvent(event);
        return;
    }
    const int count = model_->rowCount();
    // A viewport 480 high moves 8 rows per page; a very low one still moves 1.
    const int page = std::max(1, viewport()->height() / 60);
    const int current = isBillRow(keyboardRow_) ? keyboardRow_ : -1;
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Down:
        // With no current row, Down and Up both start at the first row that shows a bill.
        target = current < 0 ? billRowFrom(0, 1) : billRowFrom(current + 1, 1);
        break;
    case Qt::Key_Up:
        target = current < 0 ? billRowFrom(0, 1) : billRowFrom(current - 1, -1);
        break;
    case Qt::Key_Home:
        target = billRowFrom(0, 1);
        break;
    case Qt::Key_End:
        target = billRowFrom(count - 1, -1);
        break;
    case Qt::Key_PageDown:
        // The jump is capped at the last row and then searched backwards: from row 15 of 20 with a
        // page of 8, row 23 becomes 19, or 18 if 19 is empty. Page Up mirrors this, capped at row
        // 0 and searching forwards.
        target = billRowFrom(std::min(count - 1, std::max(current, 0) + page), -1);
        break;
    case Qt::Key_PageUp:
        target = billRowFrom(std::max(0, current - page), 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current >= 0) {
            event->accept();
            activateRow(current);
            return;
        }
        QListView::keyPressEvent(event);
        return;
    default:
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    keyboardFocus_ = true;
    // At either end of the list there is no target, so the current row stays. The repaint is still
    // needed, because keyboardFocus_ may just have been turned on and the ring has to appear.
    if (target >= 0)
        setKeyboardRow(target);
    else if (current >= 0)
        viewport()->update();
}

void BillListView::paintEvent(QPaintEvent *event)
{
    // The rows are painted first so that the ring lies on top of them.
    QListView::paintEvent(event);
    if (!hasFocus() || !keyboardFocus_ || !isBillRow(keyboardRow_))
        return;
    const QModelIndex index = model()->index(keyboardRow_, 0);
    const QRect rowRect = visualRect(index);
    if (!rowRect.isValid() || !viewport()->rect().intersects(rowRect))
        return;
    const std::unique_ptr<NormalBillCard> card = model_->cardAt(keyboardRow_);
    const QList<BillRowHitArea> areas
        = BillRowPainter::hitAreas(rowRect, *card, delegate_->stateOf(*card, keyboardRow_, false), viewport());
    // The ring goes around the content area, leaving out the row's headers; a row without such an
    // area gets it around the whole row.
    QRectF content = rowRect;
    for (const BillRowHitArea &area : areas) {
        if (area.hit == BillRowHit::content) {
            content = area.rect;
            break;
        }
    }
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(content.adjusted(2, 1, -2, -1), 6, 6);
    FocusRing::paint(painter, outline, viewport());
}
