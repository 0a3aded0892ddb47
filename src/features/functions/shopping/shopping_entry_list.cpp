/*
 * Shows a run of shopping entries as painted cards and turns mouse and key input on them into
 * signals carrying a row number. The model holds the entries and a price text per row that is
 * worked out on first use; the delegate draws from it, and the view asks the delegate's static
 * geometry helpers where the check control and the price lie, so hit areas match what is painted.
 * New entries go in through setEntries, which resets the model and makes the view lay out its rows
 * again, or through patchEntries, which keeps the rows and repaints the changed ones. Whether a
 * selection is in progress is read from the shared ShoppingSelectionOverlay, which changes both
 * the drawn check control and what a tap or key means.
 */
#include "features/functions/shopping/shopping_entry_list.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/db/beans/record_equality.h"
#include "core/db/beans/shopping_records.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/shopping/shopping_selection_overlay.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kEntryLongPressMs = 500;

const ShoppingEntryModel &entryModelOf(const QModelIndex &index)
{
    // The cast is unchecked, so the index must be valid and come straight from a
    // ShoppingEntryModel; a proxy model in between would break it.
    return *static_cast<const ShoppingEntryModel *>(index.model());
}

} // namespace

ShoppingEntryModel::ShoppingEntryModel(bool compact, QObject *parent)
    : QAbstractListModel(parent)
    , compact_(compact)
{
}

int ShoppingEntryModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

const std::optional<QString> &ShoppingEntryModel::priceTextAt(int row) const
{
    // Two levels of optional: an empty outer one means not worked out yet, an empty inner one
    // means worked out and without a price. The returned reference points into prices_, so it
    // holds only until the entries are next set or that row is patched.
    std::optional<std::optional<QString>> &price = prices_[std::size_t(row)];
    // Both branches of the conditional yield an optional text, so even on a compact row the outer
    // level becomes filled. Assigning a bare nullopt would empty the outer level instead, and the
    // dereference below would be invalid.
    if (!price)
        price = compact_ ? std::nullopt : ShoppingRecords::totalPrice(entries_.at(row));
    return *price;
}

QVariant ShoppingEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ShoppingBean &entry = entries_.at(index.row());
    switch (role) {
    case Qt::AccessibleTextRole:
        return entry.name;
    case Qt::AccessibleDescriptionRole: {
        QStringList parts;
        const QString detail = ShoppingRecords::shoppingDescription(entry);
        if (!detail.isEmpty())
            parts.append(detail);
        if (const std::optional<QString> &price = priceTextAt(index.row()))
            parts.append(*price);
        if (ShoppingEntryModel::isDone(entry))
            parts.append(translate(QStringLiteral("已完成")));
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

void ShoppingEntryModel::setEntries(QList<ShoppingBean> entries)
{
    // prices_ must have one slot per entry before endResetModel, because priceTextAt indexes it
    // without a bounds check and listeners may read rows as soon as the reset is announced.
    beginResetModel();
    entries_ = std::move(entries);
    prices_.assign(std::size_t(entries_.size()), std::nullopt);
    endResetModel();
}

bool ShoppingEntryModel::patchEntries(const QList<ShoppingBean> &entries)
{
    if (entries.size() != entries_.size())
        return false;
    // All ids are compared before anything is written, so a false result leaves the model
    // untouched and setEntries can still follow. Ids 3, 5 against 5, 3 fail at row 0: a changed
    // order counts as other entries.
    for (qsizetype row = 0; row < entries.size(); ++row) {
        if (entries.at(row).sid != entries_.at(row).sid)
            return false;
    }
    for (int row = 0; row < int(entries.size()); ++row) {
        if (entries.at(row) == entries_.at(row))
            continue;
        entries_[row] = entries.at(row);
        // The cached price goes before dataChanged is emitted, or a listener reading the row at
        // once would get the old amount.
        prices_[std::size_t(row)].reset();
        emit dataChanged(index(row), index(row));
    }
    return true;
}

QRect ShoppingEntryDelegate::checkRect(bool compact, const QSize &size)
{
    // Centred vertically: on a card 60 high the square of 40 starts at y 10, on a compact one 36
    // high the square of 28 starts at y 4.
    const int side = compact ? 28 : 40;
    return QRect(4, (size.height() - side) / 2, side, side);
}

QFont ShoppingEntryDelegate::priceFont(const ShoppingBean &entry, const QFont &base)
{
    QFont face = base;
    face.setPixelSize(14);
    // The amount of a linked bill is bold and underlined: a link to it.
    if (entry.rid) {
        face.setWeight(QFont::DemiBold);
        face.setUnderline(true);
    }
    return face;
}

QRect ShoppingEntryDelegate::priceRect(const ShoppingEntryModel &model, int row, const QFont &base, const QSize &size)
{
    const std::optional<QString> &text = model.priceTextAt(row);
    if (!text)
        return {};
    // Measured in the font it is drawn in, so that a bold amount is not cut.
    const int width = QFontMetrics(priceFont(model.entryAt(row), base)).horizontalAdvance(*text) + 8;
    // Keeps 12 pixels to the right edge and spans the full card height, which also makes it the
    // tap area. On a card 300 wide, a text 52 wide gives a width of 60 and a left edge at 228.
    return QRect(size.width() - 12 - width, 0, width, size.height());
}

QSize ShoppingEntryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const ShoppingEntryModel &model = entryModelOf(index);
    const bool last = index.row() + 1 >= model.rowCount();
    // The gap is part of the row, so three full rows measure 68, 68 and 60. rowsHeight of the view
    // must add up to the same total, here 196.
    return QSize(0, cardHeight(model.compact()) + (last ? 0 : gap(model.compact())));
}

void ShoppingEntryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ShoppingEntryModel &model = entryModelOf(index);
    const int row = index.row();
    const ShoppingBean &entry = model.entryAt(row);
    const bool compact = model.compact();
    const QWidget *view = option.widget;
    // option.rect may include the gap below, so the card takes its height from cardHeight. After
    // the translate, everything is drawn in card coordinates, the same ones checkRect and
    // priceRect use.
    const QSize size(option.rect.width(), cardHeight(compact));
    const QRect rect(QPoint(0, 0), size);

    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    const bool done = ShoppingEntryModel::isDone(entry);
    if (done)
        painter->setOpacity(0.5);
    const QColor text = ZyContextExtensions::color87(view);
    const QColor dim = ZyContextExtensions::color54(view);
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(box, 8, 8);
    if (!compact) {
        painter->fillPath(card, ZyContextExtensions::secondaryBackgroundColor(view));
        // The priority strip along the right edge.
        painter->save();
        // The clip rounds the strip's corners with the card; intersecting keeps any clip already
        // set on the painter, and the inner save and restore lift it again for the rest.
        painter->setClipPath(card, Qt::IntersectClip);
        painter->fillRect(QRectF(box.right() - 4, box.top(), 4, box.height()), highColor(entry.high));
        painter->restore();
    }
    if ((option.state & QStyle::State_HasFocus) && view && view->hasFocus()) {
        painter->setPen(QPen(ZyContextExtensions::tintColor(view), 1.5));
        painter->drawPath(card);
    }

    const ShoppingSelectionOverlay &overlay = ShoppingSelectionOverlay::instance();
    AppIcon check = done ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked;
    QColor checkColor = dim;
    // While selecting, the control shows whether the entry is selected instead of whether it is
    // done. An entry without an id is never shown as selected.
    if (overlay.isVisibleFor(view)) {
        const bool selected = entry.sid && overlay.selectedIds.get().contains(*entry.sid);
        check = selected ? AppIcon::checkBox : AppIcon::checkBoxOutlineBlank;
        checkColor = selected ? text : dim;
    }
    const double iconSize = compact ? 18 : 22;
    const QRect checkPlace = checkRect(compact, size);
    AppIcons::paint(*painter, checkPlace, check, checkColor, iconSize);

    // x is the running left edge of the content. QRect::right() is left + width - 1, so a full
    // card starts here at 4 + 40 - 1 + 6 = 49; a type icon pushes it further.
    double x = checkPlace.right() + 6;
    if (entry.tid) {
        BillTypeIconOptions options;
        options.type = BillTypeManager::instance().typeOfTid(*entry.tid);
        options.size = compact ? 20 : 28;
        const QSizeF outer = BillTypeIcon::outerSize(options);
        BillTypeIcon::paint(*painter, QRectF(QPointF(x, (size.height() - outer.height()) / 2), outer), options, view);
        x += outer.width() + 8;
    }
    const QFont base = option.font;
    const QRect price = priceRect(model, row, base, size);
    // The name ends 8 pixels before the price, or before the right margin if there is none: on a
    // card 300 wide at 220 with the price from the left edge 228, otherwise at 280.
    const double right = (price.isNull() ? size.width() - 12 : price.left()) - 8;
    QFont nameFont = base;
    nameFont.setPixelSize(compact ? 13 : 15);
    nameFont.setStrikeOut(done);
    painter->setFont(nameFont);
    painter->setPen(text);
    const QString detail = compact ? QString() : ShoppingRecords::shoppingDescription(entry);
    const QFontMetrics nameMetrics(nameFont);
    // On a very narrow card right can fall below x; the lower bound keeps the elision width from
    // going negative.
    const QString name = nameMetrics.elidedText(entry.name, Qt::ElideRight, int(std::max(0.0, right - x)));
    if (detail.isEmpty()) {
        painter->drawText(QRectF(x, 0, right - x, size.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
        // The two lines meet around the middle: at height 60 the name sits at the bottom of the
        // band from 8 to 32, the detail at the top of the one from 32 to 54.
        painter->drawText(QRectF(x, 8, right - x, size.height() / 2.0 - 6), Qt::AlignBottom | Qt::AlignLeft, name);
        QFont small = base;
        small.setPixelSize(12);
        painter->setFont(small);
        painter->setPen(dim);
        painter->drawText(QRectF(x, size.height() / 2.0 + 2, right - x, size.height() / 2.0 - 8),
                          Qt::AlignTop | Qt::AlignLeft,
                          QFontMetrics(small).elidedText(detail, Qt::ElideRight, int(std::max(0.0, right - x))));
    }
    if (const std::optional<QString> &priceText = model.priceTextAt(row)) {
        painter->setPen(entry.rid ? DataCenter::instance().payoutColor().value_or(QColor(0xF44336)) : text);
        painter->setFont(priceFont(entry, base));
        painter->drawText(price, Qt::AlignVCenter | Qt::AlignRight, *priceText);
    }
    painter->restore();
}

ShoppingEntryListView::ShoppingEntryListView(bool compact, QWidget *parent)
    : PaintedListView(parent)
    , model_(new ShoppingEntryModel(compact, this))
{
    setObjectName(QStringLiteral("ShoppingEntryList"));
    setItemDelegate(new ShoppingEntryDelegate(this));
    setModel(model_);
    // The rows of a changed entry keep their height: only they repaint.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { relayoutRows(); });
    connect(this, &PaintedListView::rowOpened, this, &ShoppingEntryListView::tapped);
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kEntryLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // Set even if the row is gone, so that the release ending this press does not count as a
        // tap too.
        longFired_ = true;
        // The entries may have been replaced by a shorter list while the button was held.
        if (pressedRow_ >= 0 && pressedRow_ < count())
            emit longTapped(pressedRow_);
    });
}

int ShoppingEntryListView::rowOf(qint64 sid) const
{
    const QList<ShoppingBean> &entries = model_->entries();
    for (int row = 0; row < int(entries.size()); ++row) {
        if (entries.at(row).sid == sid)
            return row;
    }
    return -1;
}

int ShoppingEntryListView::rowsHeight(int) const
{
    const int rows = count();
    // Without this, an empty list would come out as minus one gap.
    if (rows == 0)
        return 0;
    const bool compact = model_->compact();
    return rows * ShoppingEntryDelegate::cardHeight(compact) + (rows - 1) * ShoppingEntryDelegate::gap(compact);
}

QRect ShoppingEntryListView::cardRect(int row) const
{
    const QRect place = rowRect(row);
    if (place.isEmpty())
        return {};
    return QRect(place.topLeft(), QSize(place.width(), ShoppingEntryDelegate::cardHeight(model_->compact())));
}

QRect ShoppingEntryListView::checkRect(int row) const
{
    const QRect card = cardRect(row);
    if (card.isEmpty())
        return {};
    return ShoppingEntryDelegate::checkRect(model_->compact(), card.size()).translated(card.topLeft());
}

QRect ShoppingEntryListView::priceRect(int row) const
{
    const QRect card = cardRect(row);
    if (card.isEmpty())
        return {};
    const QRect price = ShoppingEntryDelegate::priceRect(*model_, row, font(), card.size());
    return price.isNull() ? QRect() : price.translated(card.topLeft());
}

QFont ShoppingEntryListView::priceFont(int row) const
{
    return ShoppingEntryDelegate::priceFont(model_->entryAt(row), font());
}

int ShoppingEntryListView::cardAt(const QPoint &point) const
{
    const int row = rowAt(point);
    // A row's area can include the gap below its card; a point in the gap belongs to no card.
    return row >= 0 && cardRect(row).contains(point) ? row : -1;
}

bool ShoppingEntryListView::isOnCard(const QPoint &point) const
{
    return cardAt(point) >= 0;
}

void ShoppingEntryListView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentRow();
    const bool selecting = ShoppingSelectionOverlay::instance().isVisibleFor(this);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // Only a plain arrow at an end leaves the run: with five rows, Down on row 4 emits
        // walkedOff(1). With a modifier, or without a current row, the key goes to the base class.
        if (event->modifiers() == Qt::NoModifier && row >= 0 && (row + step < 0 || row + step >= count())) {
            emit walkedOff(step);
            event->accept();
            return;
        }
        break;
    }
    case Qt::Key_Space:
        if (row >= 0) {
            if (selecting)
                emit tapped(row);
            else
                emit checkTapped(row);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (selecting) {
            // The task is not awaited: a QCoro task starts running when called and goes on after
            // its handle is gone.
            QCoro::Task<> hiding = ShoppingSelectionOverlay::instance().hide();
            Q_UNUSED(hiding);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    PaintedListView::keyPressEvent(event);
}

void ShoppingEntryListView::mousePressEvent(QMouseEvent *event)
{
    PaintedListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A press in a gap stores -1, which starts no timer and makes the release do nothing.
    pressedRow_ = cardAt(event->position().toPoint());
    longFired_ = false;
    if (pressedRow_ >= 0)
        longPress_->start();
}

// The first release has already cleared pressedRow_, so without recording this press the second
// release would emit nothing.
void ShoppingEntryListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second press soon after the first is a press of its own, as it was
    // for a card.
    mousePressEvent(event);
}

void ShoppingEntryListView::mouseReleaseEvent(QMouseEvent *event)
{
    PaintedListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    longPress_->stop();
    // Cleared before any signal goes out, so a slot that changes the entries leaves no stale row
    // behind.
    const int pressed = std::exchange(pressedRow_, -1);
    const QPoint at = event->position().toPoint();
    // A tap needs press and release on the same card, with no long press in between.
    if (longFired_ || pressed < 0 || cardAt(at) != pressed)
        return;
    const bool selecting = ShoppingSelectionOverlay::instance().isVisibleFor(this);
    // The check control wins over the price, and the price counts only with a linked bill. While
    // selecting, the whole card is one target and emits tapped.
    if (!selecting && checkRect(pressed).contains(at))
        emit checkTapped(pressed);
    else if (!selecting && entryAt(pressed).rid && priceRect(pressed).contains(at))
        emit priceTapped(pressed);
    else
        emit tapped(pressed);
}

void ShoppingEntryListView::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click (or the menu key on the current row) stands in for the
    // long press.
    const int row = event->reason() == QContextMenuEvent::Mouse ? cardAt(event->pos()) : currentRow();
    // Accepted even off a card, so the event does not travel on to the parent widget.
    event->accept();
    if (row >= 0)
        emit longTapped(row);
}
