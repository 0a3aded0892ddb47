#include "features/functions/reimburse/reimburse_bill_list.h"

#include "app/data_center.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "widgets/bill_card/check_bill_card.h"
#include "widgets/focus_ring.h"
#include "widgets/press_feedback.h"
#include "widgets/theme_follow.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopeGuard>

#include <cmath>
#include <numeric>

namespace {

// A row measured at a width below this is not shown there: the layouts ask
// for a list's height at width 0 for their hints.
constexpr int kReimburseLeastShownWidth = 120;
// The height a row is taken to have before any width is known.
constexpr int kReimburseRowGuess = 56;

// Adds what a row shows to a hash, a missing value apart from any value.
struct ReimburseRowHasher
{
    size_t seed = 0;
    template<class T> ReimburseRowHasher &operator<<(const T &value)
    {
        seed = qHashMulti(seed, value);
        return *this;
    }
    template<class T> ReimburseRowHasher &operator<<(const std::optional<T> &value)
    {
        seed = value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
        return *this;
    }
};

// What the row shows of `bill`.
void hashReimburseBill(ReimburseRowHasher &hash, const BillBean &bill)
{
    hash << bill.rid << bill.bid << bill.cid << bill.toCid << bill.tid << bill.income << bill.amount << bill.remark
         << bill.photos << bill.tags << bill.refundAmount << bill.currencyCode << bill.currencyAmount << bill.baseCode
         << bill.payState << bill.bnplPreCid << bill.canReimbursement << bill.noStatistics << bill.rbid << bill.creator
         << bill.updator << bill.insId << bill.splitted << bill.relationId << bill.combine << bill.unsync
         << bill.amountCountable << bill.discount << bill.billTime << bill.modifyTime << bill.createTime;
    hash << (bill.cash ? bill.cash->name : QString()) << (bill.toCash ? bill.toCash->name : QString());
    if (bill.tagList) {
        for (const TagBean &tag : *bill.tagList)
            hash << tag.tagId << tag.name;
    }
    if (bill.members) {
        hash << bill.members->calcType << bill.members->total;
        for (const BillMember &member : bill.members->members)
            hash << member.mid << member.amount;
    }
    hash << bill.refundBills.size();
    for (const BillBean &refund : bill.refundBills)
        hash << refund.rid << refund.amount;
}

} // namespace

ReimburseBillModel::ReimburseBillModel(const QList<BillBean> &bills, bool checkable,
                                       std::function<bool(qint64 rid)> isSelected,
                                       std::function<void(qint64 rid, bool on)> onChecked, QObject *parent)
    : QAbstractListModel(parent)
    , bills_(bills)
    , rowOptions_(NormalBillCardOptions::fromProfile())
    , checkable_(checkable)
    , isSelected_(std::move(isSelected))
    , onChecked_(std::move(onChecked))
{
    rows_.reserve(bills.size());
    // A month's bills fall on a few days; each day's text is made once. The
    // language and number settings are asked once for the whole list.
    QHash<QDate, QString> days;
    const DateTextContext dateContext = currentDateTextContext();
    const NumFormatSettings money = NumExtension::currentSettings();
    const auto moneyText
        = [&money](double value) { return NumExtension::numCurrencyWithCode(value, std::nullopt, false, money); };
    // The category reads as in the bill lists: its full name or only its
    // own, as the profile's bill-list setting says; a month's bills share a
    // few categories, so each name is looked up once.
    const bool fullTypeName = rowOptions_.showTypeFullname;
    QHash<qint64, QString> typeNames;
    for (const BillBean &bill : bills) {
        ReimburseBillRow row;
        row.rid = bill.rid.value_or(0);
        const qint64 tid = bill.tid.value_or(0);
        auto typeName = typeNames.constFind(tid);
        if (typeName == typeNames.cend()) {
            const BillTypeBean type = tid ? BillTypeManager::instance().typeOfTid(tid) : BillTypeBean {};
            typeName = typeNames.insert(tid, (fullTypeName ? type.fullname() : type.shortname()).trimmed());
        }
        const QString remark = bill.remark.value_or(QString()).trimmed();
        const QDateTime time = bill.billTime.value_or(QDateTime());
        const QDate date = time.date();
        auto day = days.constFind(date);
        if (day == days.cend())
            day = days.insert(date, formatDate(time, false, dateContext));
        // Category, remark, then the day, each left out when it is empty.
        QStringList parts;
        for (const QString &part : {*typeName, remark, *day})
            if (!part.isEmpty())
                parts.append(part);
        row.text = parts.join(QStringLiteral("  "));
        row.amount = moneyText(bill.amount.value_or(0));
        if (NumExtension::isNotZero(bill.refundAmount.value_or(0)))
            row.back = translateArgs(QStringLiteral("已报 %s"), {moneyText(*bill.refundAmount)});
        rows_.push_back(std::move(row));
    }
}

int ReimburseBillModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ReimburseBillModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const ReimburseBillRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.text;
    case Qt::AccessibleDescriptionRole:
        return row.back.isEmpty() ? row.amount : row.amount + QLatin1Char(' ') + row.back;
    case Qt::CheckStateRole:
        if (checkable_)
            return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ReimburseBillModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkable_ || role != Qt::CheckStateRole || !index.isValid() || size_t(index.row()) >= rows_.size())
        return false;
    if (onChecked_)
        onChecked_(rowAt(index.row()).rid, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ReimburseBillModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return checkable_ ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
}

bool ReimburseBillModel::isChecked(int row) const
{
    return checkable_ && isSelected_ && isSelected_(rowAt(row).rid);
}

std::unique_ptr<CheckBillCard> ReimburseBillModel::cardAt(int row) const
{
    const std::optional<BillBean> previous = row > 0 ? std::optional(bills_.at(row - 1)) : std::nullopt;
    const std::optional<BillBean> next = row + 1 < bills_.size() ? std::optional(bills_.at(row + 1)) : std::nullopt;
    CheckBillCardOptions options = CheckBillCardOptions::fromRowOptions(rowOptions_, previous, next);
    options.checkEnable = checkable_;
    options.isChecked = isChecked(row);
    options.dividerEnable = next.has_value();
    options.showReimurse = false;
    options.level = 0;
    return std::make_unique<CheckBillCard>(bills_.at(row), std::move(options));
}

ReimburseBillDelegate::ReimburseBillDelegate(ReimburseBillList *list)
    : QAbstractItemDelegate(list)
    , list_(list)
{
}

QSize ReimburseBillDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), list_->rowHeight(index.row()));
}

void ReimburseBillDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    list_->paintRow(*painter, index.row(), option.rect);
}

std::optional<int> ReimburseRowHeights::find(qint64 rid, int width, size_t signature) const
{
    const auto kept = heights_.constFind({rid, width});
    if (kept == heights_.cend() || kept->signature != signature)
        return std::nullopt;
    return kept->height;
}

void ReimburseRowHeights::keep(qint64 rid, int width, size_t signature, int height)
{
    // A page reads its bills a hundred at a time; a resize walks through
    // many widths. Past this many the oldest widths go with the rest.
    constexpr qsizetype kMostKept = 50000;
    if (heights_.size() >= kMostKept)
        heights_.clear();
    heights_.insert({rid, width}, {signature, height});
}

ReimburseBillList::ReimburseBillList(const QList<BillBean> &bills, bool checkable, Hooks hooks, QWidget *parent,
                                     std::shared_ptr<ReimburseRowHeights> heights)
    : SwipeListView(parent)
    , model_(new ReimburseBillModel(bills, checkable, hooks.isSelected, hooks.onChecked, this))
    , checkable_(checkable)
    , hooks_(std::move(hooks))
    , keptHeights_(std::move(heights))
{
    setObjectName(QStringLiteral("reimburseBillList"));
    // A tick never changes a row's height.
    setChangesKeepRowHeights(true);
    // Tab walks into the rows; a click on a row takes the keyboard too.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setModel(model_);
    setItemDelegate(new ReimburseBillDelegate(this));
    connect(this, &PaintedListView::rowOpened, this, [this](int row) { open(row); });
    // The painter reads the theme's colours as it paints; a new text scale
    // or font measures the rows again.
    // The first run, at once, finds nothing measured: the page's kept
    // heights stand for the rows made before this list.
    ThemeFollow::apply(
        this,
        [this, first = true]() mutable {
            if (keptHeights_ && !std::exchange(first, false))
                keptHeights_->clear();
            forgetHeights();
            viewport()->update();
        },
        QStringLiteral("reimburseRows"));
}

ReimburseBillList::~ReimburseBillList() = default;

size_t ReimburseBillList::signatureOf(int row) const
{
    if (signatures_.empty() && count() > 0) {
        // The settings and the box are the same for every row of the list.
        const NormalBillCardOptions &options = model_->rowOptions();
        ReimburseRowHasher common;
        common << checkable_ << options.style << options.showTypeFullname << options.showWeek << options.iconSize
               << options.showCashIcon << options.bookEnable << options.cashEnable << options.showDay;
        signatures_.resize(size_t(count()));
        for (int at = 0; at < count(); ++at) {
            ReimburseRowHasher hash {common.seed};
            hashReimburseBill(hash, model_->billAt(at));
            // The neighbours decide the day headers and the divider.
            hash << (at > 0 ? model_->billAt(at - 1).billTime : std::nullopt)
                 << (at + 1 < count() ? model_->billAt(at + 1).billTime : std::nullopt) << (at + 1 < count());
            signatures_[size_t(at)] = hash.seed;
        }
    }
    return signatures_.at(size_t(row));
}

const std::vector<int> &ReimburseBillList::measure(int width) const
{
    width = std::max(width, 1);
    auto found = heights_.find(width);
    if (found != heights_.end())
        return *found;
    // A resize walks through many widths: only the latest few are kept.
    if (heights_.size() >= 4)
        heights_.clear();
    std::vector<int> heights(size_t(count()), 0);
    for (int row = 0; row < count(); ++row) {
        const qint64 rid = ridAt(row);
        std::optional<int> height
            = keptHeights_ ? keptHeights_->find(rid, width, signatureOf(row)) : std::optional<int>();
        if (!height) {
            height = int(std::ceil(BillRowPainter::height(*model_->cardAt(row), width, viewport())));
            if (keptHeights_)
                keptHeights_->keep(rid, width, signatureOf(row), *height);
        }
        heights[size_t(row)] = *height;
    }
    return *heights_.insert(width, std::move(heights));
}

void ReimburseBillList::forgetHeights()
{
    heights_.clear();
    relayoutRows();
}

int ReimburseBillList::rowOf(qint64 rid) const
{
    for (int row = 0; row < count(); ++row)
        if (ridAt(row) == rid)
            return row;
    return -1;
}

QStringList ReimburseBillList::textsAt(int row) const
{
    const ReimburseBillRow &shown = model_->rowAt(row);
    QStringList texts {shown.text, shown.amount};
    if (!shown.back.isEmpty())
        texts << shown.back;
    return texts;
}

int ReimburseBillList::rowHeight(int row) const
{
    return measure(viewport()->width()).at(size_t(row));
}

int ReimburseBillList::shownWidth() const
{
    // The page's column gives its lists its whole width: before the list has
    // its own, it will have the column's.
    if (testAttribute(Qt::WA_Resized))
        return width();
    if (parentWidget() && parentWidget()->testAttribute(Qt::WA_Resized))
        return parentWidget()->contentsRect().width();
    return 0;
}

int ReimburseBillList::rowsHeight(int width) const
{
    // The layouts ask for hints at widths the rows are never shown at: the
    // widest, before the list has a width, and 0 for the column's own hint.
    // Those are answered at the width the rows are shown at, or while none
    // is known, from a typical row, so that no pass over the rows is made
    // for a width no one sees.
    if (width >= QWIDGETSIZE_MAX || width < kReimburseLeastShownWidth) {
        width = shownWidth();
        if (width < kReimburseLeastShownWidth)
            return count() * kReimburseRowGuess;
    }
    const std::vector<int> &heights = measure(width);
    return std::accumulate(heights.cbegin(), heights.cend(), 0);
}

QSize ReimburseBillList::minimumSizeHint() const
{
    // The column lays its lists out by their height for its width; the
    // least size is asked of them only for the page's own least size.
    return QSize(leastWidth(), 0);
}

QList<BillRowHitArea> ReimburseBillList::areasOf(int row, const QRect &rect) const
{
    const std::unique_ptr<CheckBillCard> card = model_->cardAt(row);
    return BillRowPainter::hitAreas(rect, *card, {}, viewport());
}

BillRowHit ReimburseBillList::hitAt(int row, const QPoint &at) const
{
    if (row < 0 || row >= count())
        return BillRowHit::none;
    return BillRowPainter::hitAt(areasOf(row, rowRect(row)), at).hit;
}

QRect ReimburseBillList::checkRect(int row) const
{
    if (!checkable_ || row < 0 || row >= count())
        return {};
    for (const BillRowHitArea &area : areasOf(row, rowRect(row))) {
        if (area.hit == BillRowHit::checkBox)
            return area.rect.toAlignedRect();
    }
    return {};
}

void ReimburseBillList::paintRow(QPainter &painter, int row, const QRect &place) const
{
    const std::unique_ptr<CheckBillCard> card = model_->cardAt(row);
    BillRowPaintState state;
    state.hovered = row == hoverRow_;
    state.pressed = row == pressRow_ && row == hoverRow_ && pressHit_ == BillRowHit::content;
    QList<BillRowHitArea> areas;
    // An open row slides aside for its button, as a swipe cell's content
    // does, so that the button never covers the amount.
    const int slide = slideOf(row);
    painter.save();
    if (slide > 0)
        painter.setClipRect(place, Qt::IntersectClip);
    // Only the keyboard's row needs its places, for its ring: asking for
    // them walks the row once more.
    const bool ringed = hasFocus() && row == currentRow() && focusedAction() < 0;
    BillRowPainter::paint(painter, place.translated(-slide, 0), *card, state, viewport(), ringed ? &areas : nullptr);
    painter.restore();
    paintActions(painter, row);
    if (!ringed)
        return;
    // The keyboard's row: the ring around its content.
    QRectF content = place;
    for (const BillRowHitArea &area : std::as_const(areas)) {
        if (area.hit == BillRowHit::content) {
            content = area.rect;
            break;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(content.united(checkRect(row)).adjusted(2, 1, -2, -1), 6, 6);
    FocusRing::paint(painter, outline, viewport());
    painter.restore();
}

QStringList ReimburseBillList::accessibleRowActions(int row) const
{
    // A ticking row offers its tick and press.
    return PaintedListView::accessibleRowActions(row);
}

void ReimburseBillList::doAccessibleRowAction(int row, const QString &name)
{
    PaintedListView::doAccessibleRowAction(row, name);
}

QAccessible::Role ReimburseBillList::accessibleRowRole() const
{
    return checkable_ ? QAccessible::CheckBox : QAccessible::ListItem;
}

void ReimburseBillList::setCurrentRow(int row)
{
    SwipeListView::setCurrentRow(row, -1);
}

void ReimburseBillList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    PaintedListView::currentChanged(current, previous);
}

QList<SwipeCellAction> ReimburseBillList::actionsAt(int row) const
{
    Q_UNUSED(row);
    return {};
}

void ReimburseBillList::toggle(int row)
{
    if (!checkable_ || row < 0 || row >= count())
        return;
    model_->setData(model_->index(row), isChecked(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void ReimburseBillList::open(int row)
{
    if (row >= 0 && row < count() && hooks_.onOpen)
        hooks_.onOpen(ridAt(row));
}

bool ReimburseBillList::hoverContent(int row, const QPoint &point, bool changed)
{
    if (hitAt(row, point) != BillRowHit::content)
        row = -1;
    viewport()->setCursor(row >= 0 || checkRect(rowAt(point)).contains(point) ? Qt::PointingHandCursor
                                                                              : Qt::ArrowCursor);
    if (row == hoverRow_)
        return changed;
    const int was = std::exchange(hoverRow_, row);
    updateRow(was);
    return true;
}

bool ReimburseBillList::hoverMoved(int row, const QPoint &point)
{
    return hoverContent(row, point, false);
}

void ReimburseBillList::pressAt(int row, const QPoint &at)
{
    pressHit_ = hitAt(row, at);
    if (pressHit_ == BillRowHit::checkBox || pressHit_ == BillRowHit::content) {
        pressRow_ = row;
        updateRow(row);
    }
}

void ReimburseBillList::endPress()
{
    pressHit_ = BillRowHit::none;
    updateRow(std::exchange(pressRow_, -1));
}

void ReimburseBillList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at);
    if (row < 0) {
        event->ignore();
        return;
    }
    event->accept();
    // The row under the pointer is in view already: a click does not move
    // the page.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    const auto restore = qScopeGuard([this, scrolls] { setAutoScroll(scrolls); });
    pressRowAt(event, row, at);
}

void ReimburseBillList::pressRowAt(QMouseEvent *event, int row, const QPoint &at)
{
    setCurrentRow(row);
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        pressAt(row, at);
}

void ReimburseBillList::mouseMoveEvent(QMouseEvent *event)
{
    // A held button neither drags a selection nor moves the current row.
    trackHover(event->position().toPoint());
    event->accept();
}

void ReimburseBillList::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = pressRow_;
    const BillRowHit hit = pressHit_;
    endPress();
    if (pressed < 0 || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    if (rowAt(at) != pressed || hitAt(pressed, at) != hit)
        return;
    if (hit == BillRowHit::checkBox)
        toggle(pressed);
    else if (hit == BillRowHit::content)
        open(pressed);
}

void ReimburseBillList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click on the box ticks again, as on a box; on the row it
    // does not open the bill twice.
    const QPoint at = event->position().toPoint();
    if (hitAt(rowAt(at), at) == BillRowHit::checkBox)
        mousePressEvent(event);
    else
        event->accept();
}

void ReimburseBillList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentRow();
    switch (event->key()) {
    case Qt::Key_Space:
        if (checkable_ && row >= 0 && !event->isAutoRepeat()) {
            toggle(row);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0 && hooks_.onOpen) {
            open(row);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The side arrows step to the neighbours, and out at the ends.
        if (checkable_) {
            focusNextPrevChild(event->key() == Qt::Key_Right);
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        PaintedListView::keyPressEvent(event);
        return;
    default:
        break;
    }
    event->ignore();
}

void ReimburseBillList::contextMenuEvent(QContextMenuEvent *event)
{
    // A ticked row has no action to offer.
    Q_UNUSED(event);
}

void ReimburseBillList::focusInEvent(QFocusEvent *event)
{
    if (count() > 0) {
        if (event->reason() == Qt::TabFocusReason)
            setCurrentRow(0);
        else if (event->reason() == Qt::BacktabFocusReason)
            setCurrentRow(count() - 1);
        else if (currentRow() < 0 && event->reason() != Qt::MouseFocusReason)
            setCurrentRow(0);
    }
    PaintedListView::focusInEvent(event);
    updateRow(currentRow());
}

bool ReimburseBillList::focusNextPrevChild(bool next)
{
    if (hasFocus() && currentRow() >= 0) {
        const int row = currentRow() + (next ? 1 : -1);
        if (row >= 0 && row < count()) {
            setCurrentRow(row);
            return true;
        }
    }
    return PaintedListView::focusNextPrevChild(next);
}

bool ReimburseBillList::event(QEvent *event)
{
    // A new font or style changes the rows' heights.
    if (changesRowMeasures(event) && event->type() != QEvent::Show) {
        // A list polished on its way to the page is told of its font and
        // style before it shows: only a shown one's change is new to the
        // rows kept.
        if (keptHeights_ && isVisible() && event->type() != QEvent::ParentChange)
            keptHeights_->clear();
        forgetHeights();
    }
    return PaintedListView::event(event);
}

ReimburseArchivedBillList::ReimburseArchivedBillList(const QList<BillBean> &bills, Hooks hooks,
                                                     std::function<void(qint64 rid)> onUnarchive, QWidget *parent,
                                                     std::shared_ptr<ReimburseRowHeights> heights)
    : ReimburseBillList(bills, false, std::move(hooks), parent, std::move(heights))
    , onUnarchive_(std::move(onUnarchive))
{
}

QStringList ReimburseArchivedBillList::accessibleRowActions(int row) const
{
    // An archived row offers its press and its button.
    return SwipeListView::accessibleRowActions(row);
}

void ReimburseArchivedBillList::doAccessibleRowAction(int row, const QString &name)
{
    SwipeListView::doAccessibleRowAction(row, name);
}

void ReimburseArchivedBillList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A click leaves the page where it stands: the row is in view already.
    if (clicking_)
        PaintedListView::currentChanged(current, previous);
    else
        SwipeListView::currentChanged(current, previous);
}

QList<SwipeCellAction> ReimburseArchivedBillList::actionsAt(int row) const
{
    if (row < 0 || row >= count() || !onUnarchive_)
        return {};
    SwipeCellAction back;
    back.icon = AppIcon::restore;
    back.color = QColor(0x21, 0x96, 0xF3);
    back.label = translate(QStringLiteral("取消归档"));
    const qint64 rid = ridAt(row);
    QPointer<const ReimburseArchivedBillList> self(this);
    back.onPress = [self, rid] {
        if (!self)
            return;
        PressFeedback::playClickSound();
        // The row leaves with the refresh that follows the stored list.
        if (self->rowOf(rid) >= 0)
            self->onUnarchive_(rid);
    };
    return {back};
}

void ReimburseArchivedBillList::unarchive(int row)
{
    if (row >= 0 && row < count())
        runAction(row, 0);
}

bool ReimburseArchivedBillList::hoverMoved(int row, const QPoint &point)
{
    // The open row's button shows the pointer over it, and leaving the row
    // closes it.
    return hoverContent(row, point, SwipeListView::hoverMoved(row, point));
}

void ReimburseArchivedBillList::pressRowAt(QMouseEvent *event, int row, const QPoint &at)
{
    // The swipe decides between a tap, a drag that opens the row and a
    // press of its button; the row shows itself pressed meanwhile.
    const bool opened = actionsShown(row);
    clicking_ = true;
    SwipeListView::mousePressEvent(event);
    clicking_ = false;
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && !opened)
        pressAt(row, at);
}

void ReimburseArchivedBillList::mouseMoveEvent(QMouseEvent *event)
{
    SwipeListView::mouseMoveEvent(event);
    // A drag that opened the row is no press of its content.
    if (pressedRow() >= 0 && actionsShown(pressedRow()))
        endPress();
}

void ReimburseArchivedBillList::mouseReleaseEvent(QMouseEvent *event)
{
    endPress();
    SwipeListView::mouseReleaseEvent(event);
}

void ReimburseArchivedBillList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // On an open row the second click presses its button or closes it; on
    // a closed one it does not open the bill twice.
    if (actionsShown(rowAt(event->position().toPoint())))
        mousePressEvent(event);
    else
        event->accept();
}

void ReimburseArchivedBillList::keyPressEvent(QKeyEvent *event)
{
    SwipeListView::keyPressEvent(event);
}

void ReimburseArchivedBillList::contextMenuEvent(QContextMenuEvent *event)
{
    SwipeListView::contextMenuEvent(event);
}

void ReimburseArchivedBillList::focusInEvent(QFocusEvent *event)
{
    SwipeListView::focusInEvent(event);
}

bool ReimburseArchivedBillList::focusNextPrevChild(bool next)
{
    // An archived row is visited, then its button.
    return SwipeListView::focusNextPrevChild(next);
}
