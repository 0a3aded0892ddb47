/*
 * Shows items as painted cards, in lines of a list or as grid tiles, at their full height, leaving
 * the scrolling to an enclosing scroll area. setItems() stores the rows and calls relayout(),
 * which fixes columns, cell sizes and line tops; cardRect() derives each card's place from these
 * for painting and for hit tests. dataAt() caches the card texts by row number, so a change of
 * rows must drop the entries it makes stale. Mouse and keys end in the callbacks, with the swiped
 * row and the selection overlay deciding what a tap means.
 */
#include "features/functions/item/item_cards_view.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"
#include "core/managers/sound_manager.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_extra_reading.h"
#include "features/functions/item/item_hide_page.h"
#include "features/functions/item/item_selection_overlay.h"
#include "features/functions/item/items_viewer.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_load_state.h"
#include "widgets/image_loader.h"
#include "widgets/number_animation.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

void playItemClick()
{
    // The sound is started and not waited for; the named variable only keeps the returned task
    // from counting as discarded.
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

} // namespace

QVariant ItemCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const AssetBean &item = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.name;
    case Qt::AccessibleDescriptionRole: {
        // The texts the card shows under the name.
        const ItemCardData data = ItemCardData::of(item, Clock::now(), 0, DataCenter::instance().languageCode());
        // The used count was passed as 0 because neither text read here depends on it, which
        // spares looking it up for each row.
        QStringList texts {data.summaryText()};
        if (!data.validText.isEmpty())
            texts.append(data.validText);
        return texts.join(QLatin1Char(' '));
    }
    default:
        return {};
    }
}

void ItemRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int row = index.row();
    // The view's own rectangle is used rather than the option's, as it keeps the fractions that
    // the integer rectangles round away.
    QRectF card = view_->cardRect(row);
    const ItemCardData &data = view_->dataAt(row);
    const ItemCardPainter::Style style = view_->styleFor(row);
    view_->countPainted();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (const std::optional<QRectF> action = view_->swipeActionRect(row)) {
        // The row slides aside for its restore action.
        const QRectF disc(action->center().x() - 20, action->center().y() - 20, 40, 40);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xFF2196F3));
        painter->drawEllipse(disc);
        painter->drawPixmap(QPointF(disc.center().x() - 10, disc.center().y() - 10),
                            AppIcons::pixmap(AppIcon::restore, 20, Qt::white, view_->devicePixelRatioF()));
        // Shifts the card by exactly the width of the action strip, so its right edge ends where
        // the strip with the disc begins.
        card.translate(-ItemCardsView::kSwipeAction, 0);
    }
    ItemCardPainter::paintRow(*painter, card, data, style);
    painter->restore();
}

void ItemTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int row = index.row();
    const ItemCardData &data = view_->dataAt(row);
    const ItemCardPainter::Style style = view_->styleFor(row);
    view_->countPainted();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Tiles need no shift: swipeActionRect() gives nothing in the grid.
    ItemCardPainter::paintTile(*painter, view_->cardRect(row), data, style);
    painter->restore();
}

ItemCardsView::ItemCardsView(QWidget *parent)
    : PaintedListView(parent)
    , model_(new ItemCardsModel(this))
    , rowDelegate_(new ItemRowDelegate(this))
    , tileDelegate_(new ItemTileDelegate(this))
{
    setObjectName(QStringLiteral("ItemCardsView"));
    // The cards flow left to right and wrap at the view's width.
    setFlow(LeftToRight);
    setWrapping(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height follows from the width, since the number of columns does; a layout has to ask for
    // it through heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setModel(model_);
    setItemDelegate(rowDelegate_);
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // The rows may have been replaced while the button was held, so the pressed row is checked
        // again.
        if (pressed_ < 0 || pressed_ >= items().size())
            return;
        // Set before the callback, so that the release that follows is not taken as a tap too.
        longPressed_ = true;
        if (callbacks_.onLongTap)
            callbacks_.onLongTap(items().at(pressed_));
    });
    connect(this, &PaintedListView::rowOpened, this, [this](int row) {
        if (swiped_ == row) {
            // Opening a swiped row by key goes through activate() with the middle of its action
            // strip, as a click there would. The rectangle exists because swiped_ is set only in
            // an archived list and setItems() resets it whenever the mode can change.
            const std::optional<QRectF> action = swipeActionRect(row);
            activate(row, action->center());
        } else if (callbacks_.onTap) {
            callbacks_.onTap(items().at(row));
        }
    });
    // Any finished picture repaints the whole viewport, as the url is not matched to a row.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this,
            [this](const QString &) { viewport()->update(); });
    ItemSelectionOverlay &overlay = ItemSelectionOverlay::instance();
    overlay.selectedIds.listen(this, [this](const QList<qint64> &) { viewport()->update(); });
}

void ItemCardsView::setItems(const QList<AssetBean> &items, int viewType, bool isArchived, bool isDialog)
{
    // View type 1 is the list; every other value shows the grid.
    const bool grid = viewType != 1;
    const int focused = currentRow();
    const QList<AssetBean> &shown = this->items();
    // Has to be worked out before the members below take their new values. The sizes are compared
    // first because std::equal reads `shown` for the full length of `items`.
    const bool samePlaces = grid == grid_ && isArchived == archived_ && isDialog == dialog_
        && items.size() == shown.size()
        && std::equal(items.begin(), items.end(), shown.begin(),
                      [](const AssetBean &a, const AssetBean &b) { return a.aid == b.aid; });
    grid_ = grid;
    archived_ = isArchived;
    dialog_ = isDialog;
    swiped_ = -1;
    setItemDelegate(grid_ ? static_cast<QAbstractItemDelegate *>(tileDelegate_) : rowDelegate_);
    if (samePlaces) {
        // The same items in the same places: the changed cards redraw from
        // their rows.
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).sameStoredValues(shown.at(i)))
                continue;
            // The cached texts go first, so that a repaint caused by the new row reads them
            // afresh.
            data_.remove(i);
            model_->setRow(i, items.at(i));
        }
    } else {
        // The cache is keyed by row number, so once rows move none of its entries can be trusted
        // to match.
        data_.clear();
        model_->setRows(items);
        // The focus keeps its position, not its item: row 9 of 10 becomes row 3 when 4 items are
        // left.
        if (focused >= 0 && !items.isEmpty())
            setCurrentRow(std::min(focused, int(items.size()) - 1));
    }
    // Needed even when the places are the same, because a changed item may need a taller line.
    relayout();
    viewport()->update();
}

// The result points into data_, so it must not be held across anything that changes the cache.
const ItemCardData &ItemCardsView::dataAt(int index)
{
    auto found = data_.find(index);
    if (found == data_.end()) {
        // Read only for the cards painted or tapped: a list of thousands
        // costs what its screen does.
        const AssetBean &item = items().at(index);
        ItemCardData data = ItemCardData::of(item, Clock::now(), 0, DataCenter::instance().languageCode());
        // Only list rows averaged per use look up the count. A tile's entry with a count of 0
        // cannot reach a row later, because switching between grid and list clears the cache. A
        // failed lookup is logged and leaves 0.
        if (!grid_ && data.avgMode == 2 && item.aid) {
            try {
                data.usedCount = ItemManagerController::assetUsedCount(*item.aid);
            } catch (const std::exception &error) {
                logError(QStringLiteral("assetUsedCount"), error);
            }
        }
        found = data_.insert(index, std::move(data));
    }
    return *found;
}

int ItemCardsView::rowsHeight(int width) const
{
    const bool selecting = ItemSelectionOverlay::instance().isShowing.get();
    const double scale = itemFontScale();
    const int count = int(items().size());
    if (count == 0)
        return 0;
    if (grid_) {
        const ItemsViewerLayout::Grid g = ItemsViewerLayout::grid(width, dialog_, scale);
        // Rounds up to whole lines: 10 cards in 4 columns give (10 + 3) / 4 = 3.
        const int rows = (count + g.columns - 1) / g.columns;
        return int(std::ceil(rows * (g.height + 8)));
    }
    const ItemsViewerLayout::List l = ItemsViewerLayout::list(width, selecting, dialog_, scale);
    // The measured lines hold only for the width they were laid out at. For any other width the
    // height is estimated below from the plain row height, without the extra room of taller cards.
    if (!rowHeights_.isEmpty() && rowTops_.size() == rowHeights_.size() && width == this->width())
        return int(std::ceil(rowTops_.last() + rowHeights_.last()));
    const int rows = (count + l.columns - 1) / l.columns;
    return int(std::ceil(rows * (l.rowHeight + 8)));
}

QSize ItemCardsView::sizeHint() const
{
    // The width may still be 0 before the first layout, so it is raised to 1.
    return QSize(400, heightForWidth(std::max(1, width())));
}

void ItemCardsView::relayout()
{
    const bool selecting = ItemSelectionOverlay::instance().isShowing.get();
    const double scale = itemFontScale();
    const double width = this->width();
    const QList<AssetBean> &items = this->items();
    // Cleared in both modes and refilled only by the list, with one entry per line of cards, not
    // per card.
    rowTops_.clear();
    rowHeights_.clear();
    if (grid_) {
        const ItemsViewerLayout::Grid g = ItemsViewerLayout::grid(width, dialog_, scale);
        columns_ = g.columns;
        cellWidth_ = g.width;
        cellHeight_ = g.height;
    } else {
        const ItemsViewerLayout::List l = ItemsViewerLayout::list(width, selecting, dialog_, scale);
        columns_ = l.columns;
        // A dialog keeps 8 free on either side, matching the inset in cardRect(). With 2 columns
        // and a width of 416 a card gets (400 - 8) / 2 = 196.
        cellWidth_ = (std::max(0.0, dialog_ ? width - 16 : width) - 8.0 * (columns_ - 1)) / columns_;
        cellHeight_ = l.rowHeight;
        // Rows with a cost target or a coupon ticket take the room they need.
        double top = 0;
        for (int start = 0; start < items.size(); start += columns_) {
            double height = cellHeight_;
            // The tallest card sets the height of its whole line: 80 beside 120 gives 120 for
            // both, and the next line starts 128 further down.
            for (int i = start; i < std::min<int>(start + columns_, int(items.size())); ++i)
                height = std::max(height, ItemsViewerLayout::rowHeightFor(items.at(i), cellHeight_));
            rowTops_.append(top);
            rowHeights_.append(height);
            top += height + 8;
        }
    }
    // Asked only now, since rowsHeight() uses the line tops just filled in. A new height brings a
    // resize event and with it another relayout(), which ends because the height then already
    // matches.
    const int wanted = heightForWidth(int(width));
    if (height() != wanted)
        setFixedHeight(wanted);
    updateGeometry();
    relayoutRows();
    // Laid out now rather than at the next paint, where the layout would ask
    // for a second paint of the whole view.
    executeDelayedItemsLayout();
}

QRectF ItemCardsView::cardRect(int index) const
{
    if (index < 0 || index >= items().size() || columns_ < 1)
        return {};
    const int row = index / columns_;
    const int column = index % columns_;
    if (grid_) {
        // Tiles sit 4 inside their cell. With 4 columns of 100 by 120 and no dialog, card 5 is in
        // row 1, column 1, at x = 108 + 4 and y = 128 + 4.
        const double inset = dialog_ ? 4 : 0;
        return QRectF(inset + column * (cellWidth_ + 8) + 4, row * (cellHeight_ + 8) + 4, cellWidth_, cellHeight_);
    }
    const double inset = dialog_ ? 8 : 0;
    // The model can be ahead of the layout until relayout() has run; a line not measured yet has
    // no rectangle.
    if (row >= rowTops_.size())
        return {};
    return QRectF(inset + column * (cellWidth_ + 8), rowTops_.at(row), cellWidth_, rowHeights_.at(row));
}

int ItemCardsView::lines() const
{
    return columns_ < 1 ? 0 : (int(items().size()) + columns_ - 1) / columns_;
}

double ItemCardsView::lineTop(int line) const
{
    if (grid_)
        return line * (cellHeight_ + 8);
    if (line < rowTops_.size())
        return rowTops_.at(line);
    // One past the last line gives the bottom edge with its gap, which cellSize() needs for the
    // height of the last line.
    return rowTops_.isEmpty() ? 0 : rowTops_.last() + rowHeights_.last() + 8;
}

QSize ItemCardsView::cellSize(int index) const
{
    if (index < 0 || index >= items().size() || columns_ < 1)
        return {};
    const int line = index / columns_;
    const int column = index % columns_;
    // Each cell starts where its card's column does and each line where its
    // cards' top is, in whole points, so that the flow never drifts from the
    // cards however many lines there are; the last of a line stops short of
    // the edge, so that the next card starts a new line.
    const auto columnStart
        = [&](int at) { return at == 0 ? 0 : int(std::floor(cardRect(line * columns_ + at).left())); };
    // The first column starts at 0 rather than at its card's left edge, so its cell takes in the
    // margin.
    const int left = columnStart(column);
    int right = width() - 1;
    // The next column's start is worked out by hand, as cardRect() gives nothing for a place left
    // empty in a short last line. In a list 401 wide with 2 cards of 196.5, the cells are 204 and
    // 196 wide.
    if (column + 1 < columns_) {
        const double next = grid_ ? (dialog_ ? 4 : 0) + (column + 1) * (cellWidth_ + 8) + 4
                                  : (dialog_ ? 8 : 0) + (column + 1) * (cellWidth_ + 8);
        right = int(std::floor(next));
    }
    // Rounding the tops rather than the heights keeps errors from adding up: tops of 0, 100.5 and
    // 201 give 100 and 101.
    const int height = int(std::floor(lineTop(line + 1))) - int(std::floor(lineTop(line)));
    return QSize(std::max(1, right - left), std::max(1, height));
}

QRect ItemCardsView::visualRect(const QModelIndex &index) const
{
    // Rounded outwards, so that the integer rectangle covers the whole card.
    return index.isValid() ? cardRect(index.row()).toAlignedRect() : QRect();
}

int ItemCardsView::cardAt(const QPointF &point) const
{
    if (columns_ < 1 || items().isEmpty() || point.y() < 0)
        return -1;
    int line = 0;
    if (grid_) {
        line = int(point.y() / (cellHeight_ + 8));
    } else {
        const auto after = std::upper_bound(rowTops_.cbegin(), rowTops_.cend(), point.y());
        line = int(after - rowTops_.cbegin()) - 1;
    }
    for (int column = 0; column < columns_; ++column) {
        const int index = line * columns_ + column;
        // The gaps between cards belong to none, so being in the right line and column is not
        // enough.
        if (index >= 0 && index < items().size() && cardRect(index).contains(point))
            return index;
    }
    return -1;
}

QModelIndex ItemCardsView::indexAt(const QPoint &point) const
{
    const int index = cardAt(QPointF(point));
    return index >= 0 ? model_->index(index) : QModelIndex();
}

ItemCardPainter::Style ItemCardsView::styleFor(int index) const
{
    ItemSelectionOverlay &overlay = ItemSelectionOverlay::instance();
    ItemCardPainter::Style style;
    // Colours and selection are read anew on each call, so a change of either needs only a
    // repaint.
    style.selecting = overlay.isShowing.get();
    style.selected = style.selecting && overlay.selectedIds.get().contains(items().at(index).aid.value_or(0));
    style.focused = hasFocus() && index == currentRow();
    style.dark = ZyContextExtensions::isDarkAt(this);
    style.fontScale = itemFontScale();
    style.card = AppTheme::instance().installed().card;
    style.page = AppTheme::instance().installed().pageBackground;
    style.text87 = ZyContextExtensions::color87(this);
    style.text54 = ZyContextExtensions::color54(this);
    style.line = ZyContextExtensions::color12(this);
    style.accent = ZyContextExtensions::foregroundColor(this);
    style.payout = DataCenter::instance().payoutColor().value_or(QColor(0xFFF44336));
    return style;
}

std::optional<QRectF> ItemCardsView::swipeActionRect(int index) const
{
    if (index != swiped_ || grid_ || !archived_)
        return std::nullopt;
    const QRectF card = cardRect(index);
    // The strip is measured on the card's resting place, not on the shifted one.
    return QRectF(card.right() - kSwipeAction, card.top(), kSwipeAction, card.height());
}

void ItemCardsView::paintEvent(QPaintEvent *event)
{
    // The count covers one paint pass; the delegates add to it through countPainted().
    painted_ = 0;
    PaintedListView::paintEvent(event);
}

void ItemCardsView::resizeEvent(QResizeEvent *event)
{
    PaintedListView::resizeEvent(event);
    relayout();
}

void ItemCardsView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        PaintedListView::mousePressEvent(event);
        return;
    }
    // A left press is not passed to the base class. It only notes the card and starts the long
    // press; what it means is settled on release.
    pressed_ = cardAt(event->position());
    pressAt_ = event->position();
    longPressed_ = false;
    dragging_ = false;
    if (pressed_ >= 0) {
        setFocus(Qt::MouseFocusReason);
        setFocusedIndex(pressed_);
        longPress_->start();
    }
}

void ItemCardsView::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed_ >= 0) {
        const QPointF moved = event->position() - pressAt_;
        // Small jitter keeps the long press alive; more than 8 points of movement cancels it.
        if (moved.manhattanLength() > 8)
            longPress_->stop();
        // A swipe must be longer than 20 and more sideways than vertical: (-30, 10) opens the row,
        // (30, 10) closes it. dragging_ stays set until the next press, so the release is no tap.
        if (!grid_ && archived_ && std::abs(moved.x()) > 20 && std::abs(moved.x()) > std::abs(moved.y())) {
            dragging_ = true;
            setSwipedIndex(moved.x() < 0 ? pressed_ : -1);
        }
    }
    // The card under the pointer.
    PaintedListView::mouseMoveEvent(event);
}

void ItemCardsView::mouseReleaseEvent(QMouseEvent *event)
{
    longPress_->stop();
    const int index = pressed_;
    // Reset before the early returns, so that later moves are not taken for a drag of this card.
    pressed_ = -1;
    if (index < 0 || longPressed_ || dragging_ || event->button() != Qt::LeftButton)
        return;
    // A tap must end on the card it began on. A swiped row passes wherever the release lands, and
    // activate() then restores or closes it.
    if (cardAt(event->position()) != index && !swipeActionRect(index))
        return;
    activate(index, event->position());
}

void ItemCardsView::activate(int index, const QPointF &at)
{
    if (index < 0 || index >= items().size())
        return;
    // A copy, because the row is removed below and a callback may replace the list.
    const AssetBean item = items().at(index);
    if (const std::optional<QRectF> action = swipeActionRect(index); action && action->contains(at)) {
        playItemClick();
        // Set directly, since the row itself goes away and the relayout redraws the rest. All
        // cached texts are dropped as the later rows move up by one.
        swiped_ = -1;
        QList<AssetBean> rest = items();
        rest.removeAt(index);
        data_.clear();
        model_->setRows(std::move(rest));
        relayout();
        // Called last, when rows, cache and layout agree again, so the callback may set new items.
        if (callbacks_.onUnarchive)
            callbacks_.onUnarchive(item);
        return;
    }
    // While a row is swiped, a tap anywhere but on its action only closes it.
    if (swiped_ >= 0) {
        setSwipedIndex(-1);
        return;
    }
    const bool selecting = ItemSelectionOverlay::instance().isShowing.get();
    const QRectF card = cardRect(index);
    const ItemCardPainter::Style style = styleFor(index);
    const ItemCardData &data = dataAt(index);
    // During a selection the buttons do not react, and a tap anywhere on the card goes to onTap.
    if (!selecting) {
        // The button areas come from the painter with the same card, data and style as the
        // painting, so they match what is on screen.
        const std::optional<QRectF> quick = grid_ ? ItemCardPainter::tileQuickUseRect(card, data)
                                                  : ItemCardPainter::rowQuickUseRect(card, data, style);
        if (quick && quick->contains(at)) {
            if (callbacks_.onQuickUse)
                callbacks_.onQuickUse(item);
            return;
        }
        if (!grid_)
            if (const std::optional<QRectF> use = ItemCardPainter::couponUseRect(card, data, style);
                use && use->contains(at)) {
                if (callbacks_.onUseTap)
                    callbacks_.onUseTap(item);
                return;
            }
    }
    if (callbacks_.onTap)
        callbacks_.onTap(item);
}

void ItemCardsView::setFocusedIndex(int index)
{
    if (index == currentRow())
        return;
    // A negative index clears the current row and leaves the selection alone; the scroll below
    // then has no card to go to.
    if (index < 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else
        setCurrentRow(index);
    scrollTo(model_->index(index));
}

void ItemCardsView::setSwipedIndex(int index)
{
    if (index == swiped_)
        return;
    // The old row is kept to redraw both: the one sliding back and the one sliding open.
    const int was = swiped_;
    swiped_ = index;
    updateRow(was);
    updateRow(index);
}

void ItemCardsView::scrollTo(const QModelIndex &index, ScrollHint)
{
    const QRectF card = index.isValid() ? cardRect(index.row()) : QRectF();
    if (card.isNull())
        return;
    // The view is as tall as its content, so showing a card means scrolling the nearest enclosing
    // scroll area.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            const QPoint top = mapTo(area->widget(), card.topLeft().toPoint());
            // Aims at the card's middle with half its height plus 60 as margin, so the whole card
            // shows with some room: 110 for a card 100 high.
            area->ensureVisible(top.x() + int(card.width() / 2), top.y() + int(card.height() / 2), 0,
                                int(card.height() / 2) + 60);
            return;
        }
}

bool ItemCardsView::focusNextPrevChild(bool next)
{
    // Tab walks the cards first, then leaves the list.
    if (!hasFocus() || items().isEmpty())
        return PaintedListView::focusNextPrevChild(next);
    // Stepping back from row 0 or on from the last row falls outside the range and moves the focus
    // out of the list.
    const int target = currentRow() + (next ? 1 : -1);
    if (target >= 0 && target < items().size()) {
        setFocusedIndex(target);
        return true;
    }
    return PaintedListView::focusNextPrevChild(next);
}

void ItemCardsView::focusInEvent(QFocusEvent *event)
{
    // Read before the base class runs, as Qt's focus handling may pick a current row itself.
    // Coming in by Shift+Tab then still lands on the last card.
    const bool had = currentRow() >= 0;
    PaintedListView::focusInEvent(event);
    if (!had && !items().isEmpty() && event->reason() == Qt::BacktabFocusReason)
        setCurrentRow(int(items().size()) - 1);
    if (currentRow() < 0 && !items().isEmpty())
        setCurrentRow(0);
    scrollTo(model_->index(currentRow()));
}

void ItemCardsView::keyPressEvent(QKeyEvent *event)
{
    const int focused = currentRow();
    if (items().isEmpty() || focused < 0) {
        PaintedListView::keyPressEvent(event);
        return;
    }
    const AssetBean &item = items().at(focused);
    switch (event->key()) {
    case Qt::Key_Space:
        // Space stands for a tap while selecting and for a long press otherwise.
        if (ItemSelectionOverlay::instance().isShowing.get()) {
            if (callbacks_.onTap)
                callbacks_.onTap(item);
        } else if (callbacks_.onLongTap) {
            callbacks_.onLongTap(item);
        }
        return;
    case Qt::Key_Menu:
        // The Menu key is the keyboard's way to swipe, and a second press closes the row again.
        if (!grid_ && archived_)
            setSwipedIndex(swiped_ == focused ? -1 : focused);
        return;
    case Qt::Key_Escape:
        // Escape is used up only when it closes a swiped row; otherwise it goes on to the base
        // class.
        if (swiped_ >= 0) {
            setSwipedIndex(-1);
            return;
        }
        break;
    default:
        break;
    }
    // Enter opens the card (or restores a swiped one); the arrows, Home and
    // End move between cards.
    PaintedListView::keyPressEvent(event);
}
