/*
 * Lets the user tick bill types of one book, shown as an expense card and an income card of parent
 * types, with an inline panel for the sub-types of the open parent. The sheet holds the book, the
 * open parent and the selection; the grid turns them into cells with layoutFor() and sends taps
 * back through tapCell(). A tap changes the sheet's state, which calls relayout(), and that either
 * repaints the changed cells or replaces the model's rows. Changes of the types, the books or the
 * current book go through rebuild(), which also fits the height. show() wires the sheet to the
 * book and count controls of its dialog through two observables.
 */
#include "widgets/bill_list_filter/filter_bill_type_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/db/beans/choose_type.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "widgets/bill_arrow_clipper.h"
#include "widgets/bill_list_filter/filter_controls.h"
#include "widgets/bill_type_icon.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_scroll_configuration.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

// These sizes add up in layoutFor(): a card with one row and no panel is 40 + 60 + 8 = 108 high,
// and the next card starts 8 below it.
constexpr double kTypeCardMargin = 8;
constexpr double kTypeCardPadding = 8;
constexpr double kTypeCardHeader = 40;
constexpr double kTypeCellHeight = 60;
constexpr double kTypeLineGap = 8;
constexpr double kPanelTop = 20;
constexpr double kPanelBottom = 12;
// subPanelGeometry() reserves this margin on both sides as a literal 16, so the two must change
// together.
constexpr double kPanelSide = 8;
constexpr double kSubItemHeight = 42;
constexpr double kParentIcon = 28;
constexpr double kSubIcon = 24;

// A missing, zero or negative fatherTid makes a top-level type.
bool isFilterTopLevelType(const BillTypeBean &type)
{
    return type.fatherTid.value_or(0) < 1;
}

// Keeps the order of `types`. A type that names itself as its father is left out, so a parent is
// not listed below itself.
QList<BillTypeBean> filterSubTypesIn(const QList<BillTypeBean> &types, qint64 tid)
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types) {
        if (type.fatherTid.value_or(0) == tid && type.tid != tid)
            result.append(type);
    }
    return result;
}

QString filterTypeName(const BillTypeBean &type)
{
    return type.shortname();
}

QString filterTypeCountLabel(int count)
{
    return translateArgs(QStringLiteral("已选 (%s)"), {QString::number(count)});
}

} // namespace

// Fits as many columns as the minimum cell width allows, but not fewer than kMinColumns; in a
// narrow grid the cells then fall below that width. The cell width is rounded down so that a row
// cannot overrun: 5 columns in 352 give cells of 70 and leave 2 free on the right.
FilterTypeGridMetrics FilterBillTypeChooseSheet::gridMetrics(double width)
{
    FilterTypeGridMetrics metrics;
    metrics.columns = std::max(int(std::floor(width / kMinCellWidth)), kMinColumns);
    metrics.cellWidth = int(std::floor(width / metrics.columns));
    return metrics;
}

// Places the panel below its parent. `arrowX` is the centre of the parent's cell measured from the
// grid's left edge, while the returned arrowOffset is measured from the panel's left edge.
FilterSubPanelGeometry FilterBillTypeChooseSheet::subPanelGeometry(double width, double arrowX, int itemCount)
{
    FilterSubPanelGeometry geometry;
    const int perLine = std::max(1, int(std::floor((width - 16) / kSubItemWidth)));
    double left = 0;
    double rightInset = 0;
    // Fewer entries than fit on a line give a narrow panel centred on the arrow. It is narrower
    // than the grid, so it can overrun on one side at most.
    if (itemCount < perLine) {
        const double w = itemCount * kSubItemWidth + 16;
        const double half = w / 2;
        left = arrowX - half;
        const double right = arrowX + half;
        geometry.arrowOffset = half;
        // The panel is pushed back inside and the arrow moves the other way by the same amount.
        // With width 352, a panel of 200 and arrowX 300, the right edge would be 400; left becomes
        // 152 and the arrow offset 148, which still points at 300.
        if (right >= width) {
            left -= right - width;
            geometry.arrowOffset = half + (right - width);
            rightInset = 0;
        } else if (left >= 0) {
            rightInset = width - right;
        } else {
            // Here `left` is negative, so the offset shrinks to arrowX itself and the panel starts
            // at 0.
            geometry.arrowOffset = half + left;
            left = 0;
            rightInset = width - w;
        }
    } else {
        // With a full line or more, the panel takes the whole width, less the remainder that holds
        // no further entry, split evenly between both sides.
        left = std::fmod(width - 16, double(kSubItemWidth)) / 2;
        rightInset = left;
        geometry.arrowOffset = arrowX - left;
    }
    // Rounding both insets down can widen the panel slightly but not narrow it, so the entries
    // counted for a line still fit.
    geometry.left = int(std::floor(left));
    geometry.rightInset = int(std::floor(rightInset));
    geometry.width = width - geometry.left - geometry.rightInset;
    return geometry;
}

// Answers for the list it is given. With a card list narrowed by a search, a parent whose
// sub-types were all filtered out counts as having none.
bool FilterBillTypeChooseSheet::hasChilds(const QList<BillTypeBean> &types, qint64 tid)
{
    return std::any_of(types.cbegin(), types.cend(), [tid](const BillTypeBean &type) {
        return type.fatherTid.value_or(0) == tid && type.tid != tid;
    });
}

// Keeps a type whose own name matches, and also a top-level type with a matching sub-type, since
// the sub-type can be reached only through its parent's cell. A matching parent does not bring
// along sub-types that fail to match.
QList<BillTypeBean> FilterBillTypeChooseSheet::filterBillTypesForSearch(const QList<BillTypeBean> &types,
                                                                        const QString &search)
{
    const auto typeMatches = [&](const BillTypeBean &type) {
        if (filterNameMatchesSearch(type.shortname(), search))
            return true;
        if (!isFilterTopLevelType(type))
            return false;
        return std::any_of(types.cbegin(), types.cend(), [&](const BillTypeBean &sub) {
            // The check of type.tid matters because two empty optionals compare equal: without it,
            // a type with no tid would claim the types that have no father.
            return type.tid && sub.fatherTid == type.tid && filterNameMatchesSearch(sub.shortname(), search);
        });
    };
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types) {
        if (typeMatches(type))
            result.append(type);
    }
    return result;
}

// Both notifiers may be null; otherwise they must outlive the sheet, which keeps plain pointers to
// them. Without an initial book, the sheet starts with bid 1.
FilterBillTypeChooseSheet::FilterBillTypeChooseSheet(const std::optional<QList<qint64>> &selectedIds,
                                                     std::optional<qint64> initialBid, Observable<qint64> *bookNotifier,
                                                     Observable<int> *countNotifier, QString searchText,
                                                     QWidget *parent)
    : FilterChooseSheet(selectedIds, std::move(searchText), parent)
    , bookNotifier_(bookNotifier)
    , countNotifier_(countNotifier)
    , currentBid_(initialBid.value_or(1))
    , scroll_(new QScrollArea(this))
    , grid_(new FilterBillTypeGridView(this))
{
    setObjectName(QStringLiteral("FilterBillTypeChooseSheet"));
    if (bookNotifier_)
        bookNotifier_->set(currentBid_);
    if (countNotifier_)
        countNotifier_->set(int(selection_.size()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(grid_);
    layout->addWidget(new ZyScrollConfiguration(scroll_, nullptr, this));
    EmptyView::Options empty;
    empty.title = translate(QStringLiteral("没有找到分类信息"));
    empty.height = 300;
    auto *emptyView = new EmptyView(empty, this);
    emptyView->setObjectName(QStringLiteral("FilterTypeEmpty"));
    layout->addWidget(emptyView);
    // Types and books can change while the sheet is open. Each change rebuilds the grid, and the
    // closing call does the first build, once the grid and the empty view both exist.
    connect(&BillTypeManager::instance().observableTypes(), &ObservableBase::changed, this, [this] { rebuild(); });
    connect(&BookManager::instance().observableBooks(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

// Matches types to the book by sBid, not by the bid the sheet keeps, so the book is looked up
// first.
QList<BillTypeBean> FilterBillTypeChooseSheet::bookTypes() const
{
    const BillBookBean book = BookManager::instance().bookOf(currentBid_);
    const QString sBid = book.sBid.value_or(QString());
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (type.sBid.value_or(QString()) == sBid)
            result.append(type);
    }
    return result;
}

// Gives the types of one card, parents and sub-types together, after the search. Layout and taps
// both read this list, so a tap acts on what the card shows. A type without an income value counts
// as 0 and appears in neither card, as the layout asks for 2 and 1.
QList<BillTypeBean> FilterBillTypeChooseSheet::cardTypes(int income) const
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : bookTypes()) {
        if (type.income.value_or(0) == income)
            result.append(type);
    }
    if (!searchText_.trimmed().isEmpty())
        result = filterBillTypesForSearch(result, searchText_.trimmed());
    return result;
}

// Lays the grid out first, so that the question whether it is empty is answered for the new state.
// Then either the empty view or the scroll area's wrapper is shown.
void FilterBillTypeChooseSheet::rebuild()
{
    grid_->relayout();
    const bool empty = grid_->showsEmpty();
    if (auto *emptyView = findChild<EmptyView *>(QStringLiteral("FilterTypeEmpty")))
        emptyView->setVisible(empty);
    scroll_->parentWidget()->setVisible(!empty);
    const QWidget *top = window();
    const int maximum = int(0.8 * (top ? top->height() : 800));
    const int content = grid_->heightForWidth(std::max(1, scroll_->viewport()->width()));
    // The height follows the content between 200 and 80% of the window: in a window 700 high,
    // content of 900 gets 560. The inner std::max keeps the upper bound from dropping below 200 in
    // a small window, which std::clamp does not allow.
    scroll_->setMinimumHeight(std::clamp(content, 200, std::max(200, maximum)));
}

// Reports the new count and refreshes the ticks. It skips rebuild(), because a tick changes
// neither the rows nor the height.
void FilterBillTypeChooseSheet::selectionUpdated()
{
    if (countNotifier_)
        countNotifier_->set(int(selection_.size()));
    grid_->relayout();
}

// A parent without sub-types is toggled at once. Otherwise the first tap opens its panel,
// replacing another open one, and further taps tick or untick the whole family while the panel
// stays open.
void FilterBillTypeChooseSheet::tapParent(const BillTypeBean &parent, const QList<BillTypeBean> &cardTypes)
{
    const qint64 tid = parent.tid.value_or(0);
    if (!hasChilds(cardTypes, tid)) {
        toggle(tid);
        return;
    }
    if (expanded_ != tid) {
        expanded_ = tid;
        grid_->relayout();
        return;
    }
    // The family is the parent plus the sub-types in `cardTypes`, so during a search the
    // filtered-out sub-types keep their ticks.
    QList<qint64> family {tid};
    for (const BillTypeBean &sub : filterSubTypesIn(cardTypes, tid)) {
        if (sub.tid.value_or(0) > 0)
            family.append(*sub.tid);
    }
    // Decided once before the loop changes the selection. With 5 and 51 ticked in the family 5,
    // 51, 52, a tap adds 52; the next tap finds all three ticked and removes them.
    const bool allTicked = std::all_of(family.cbegin(), family.cend(), [this](qint64 id) { return isTicked(id); });
    for (const qint64 id : std::as_const(family)) {
        if (allTicked)
            selection_.removeOne(id);
        else if (!selection_.contains(id))
            selection_.append(id);
    }
    // The loop edits selection_ directly, so the update and the signal follow here, once for the
    // whole family.
    selectionUpdated();
    Q_EMIT selectionChanged();
}

// Toggles a single id. The panel's first entry is the parent itself, so this is also how a parent
// is ticked without its family.
void FilterBillTypeChooseSheet::tapSubType(qint64 tid)
{
    toggle(tid);
}

// Closes the panel, as the open parent belongs to the book being left. The selection is not
// touched, so ticks made in several books add up.
void FilterBillTypeChooseSheet::setCurrentBook(qint64 bid)
{
    currentBid_ = bid;
    expanded_.reset();
    if (bookNotifier_)
        bookNotifier_->set(currentBid_);
    rebuild();
}

QCoro::Task<> FilterBillTypeChooseSheet::chooseBookFromHeader(QWidget *context)
{
    // The sheet may be deleted while the book chooser is open, so it is reached through the
    // QPointer after the wait. A cancelled choice leaves the book as it is.
    QPointer<FilterBillTypeChooseSheet> self(this);
    const std::optional<BillBookBean> chosen
        = co_await BookChooseSheet::show(context, ChooseType::special, BookManager::instance().bookOf(currentBid_));
    if (!self || !chosen)
        co_return;
    self->setCurrentBook(chosen->bid.value_or(1));
}

QCoro::Task<std::optional<QList<qint64>>> FilterBillTypeChooseSheet::show(QWidget *context,
                                                                          std::optional<qint64> initialBid,
                                                                          std::optional<QList<qint64>> selectedIds)
{
    // The sheet holds plain pointers to these two, so they live in the coroutine's frame, which
    // lasts through the wait for the dialog. Both start with the values the sheet will set, so the
    // labels are right from the beginning.
    auto bookNotifier = std::make_shared<Observable<qint64>>(initialBid.value_or(1));
    auto countNotifier = std::make_shared<Observable<int>>(int(selectedIds.value_or(QList<qint64>()).size()));
    auto *sheet = new FilterBillTypeChooseSheet(selectedIds, initialBid, bookNotifier.get(), countNotifier.get());
    QPointer<FilterBillTypeChooseSheet> guard(sheet);

    FilterIconLabelButton::Look bookLook;
    bookLook.icon = AppIcon::arrowDropDown;
    bookLook.iconSize = 20;
    bookLook.iconAfterLabel = true;
    bookLook.fontSize = 16;
    bookLook.color = ZyContextExtensions::color87(context);
    // The control's callback goes through `guard`, so a tap after the sheet is gone does nothing.
    // The returned task is dropped: QCoro starts it at once and it runs on by itself.
    auto *bookControl
        = new FilterIconLabelButton(BookManager::instance().bookOf(bookNotifier->get()).name, bookLook, [guard] {
              if (guard)
                  guard->chooseBookFromHeader(guard);
          });
    bookControl->setObjectName(QStringLiteral("FilterTypeBookControl"));
    bookNotifier->listen(
        bookControl, [bookControl](qint64 bid) { bookControl->setLabel(BookManager::instance().bookOf(bid).name); });
    // The cast is unchecked, so makeFilterResetControl() must go on returning a
    // FilterIconLabelButton; setLabel() below relies on it.
    auto *countControl = static_cast<FilterIconLabelButton *>(makeFilterResetControl(
        [guard] {
            if (guard)
                guard->clearSelected();
        },
        filterTypeCountLabel(countNotifier->get())));
    countControl->setObjectName(QStringLiteral("FilterTypeCountControl"));
    countNotifier->listen(countControl,
                          [countControl](int count) { countControl->setLabel(filterTypeCountLabel(count)); });
    const std::optional<QList<qint64>> result
        = co_await showFilterChooseSheetDialog(context, sheet, QString(), bookControl, countControl, 170);
    co_return result;
}

// ---- the grid ----

// The grid's rows as assistive tools read them: the type's name, its card
// (or, for an entry of the panel, its parent) and whether it is ticked.
class FilterBillTypeGridView::Model : public PaintedCellModel
{
public:
    explicit Model(FilterBillTypeGridView *view)
        : PaintedCellModel(view)
        , view_(view)
    {
    }
    using PaintedCellModel::replaceRows;
    // Lets the grid announce a change of one row, which relayout() uses when the rows themselves
    // stay the same.
    void rowChanged(int row) { rowsChanged(row, row); }

protected:
    int rows() const override { return int(view_->cells_.size()); }
    Texts textsAt(int row) const override
    {
        const Cell &cell = view_->cells_.at(row);
        QString description;
        if (cell.isParent) {
            description = translate(cell.income == 2 ? QStringLiteral("支出") : QStringLiteral("收入"));
        } else {
            // An entry finds its parent among the parent cells by fatherTid, so it is read out
            // with the name of the type it belongs to.
            for (const Cell &parent : std::as_const(view_->cells_)) {
                if (parent.isParent && parent.type.tid == cell.type.fatherTid)
                    description = filterTypeName(parent.type);
            }
            // The panel's first entry is its parent itself.
            if (description.isEmpty())
                description = filterTypeName(cell.type);
        }
        return {filterTypeName(cell.type), description, cell.ticked};
    }

private:
    FilterBillTypeGridView *view_;
};

namespace {

// A cell of a card (icon 28 over a name of 12, the sub-type mark and the
// ticked count) or an entry of the panel (icon 24 over a name of 10 that
// shrinks before it is cut), washed under the pointer, with the keyboard's
// ring.
class FilterTypeCellDelegate : public PaintedGridDelegate
{
public:
    explicit FilterTypeCellDelegate(FilterBillTypeGridView *view)
        : PaintedGridDelegate(view)
        , view_(view)
    {
    }

    void paintCell(QPainter &painter, const QRectF &, const QModelIndex &index, PaintedCellState state) const override
    {
        // The cell is taken from the view by row, with its rect, so the view's cells and the
        // model's rows must stay in step.
        const FilterBillTypeGridView::Cell &cell = view_->cells().at(index.row());
        if (state.hovered) {
            QColor wash = ZyContextExtensions::color87(view_);
            wash.setAlphaF(0.04);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(cell.rect.adjusted(1, 0, -1, 0), 8, 8);
        }
        BillTypeIconOptions icon;
        icon.type = cell.type;
        icon.selected = cell.ticked;
        icon.size = cell.isParent ? kParentIcon : kSubIcon;
        const QSizeF outer = BillTypeIcon::outerSize(icon);
        const QRectF iconBox(cell.rect.center().x() - outer.width() / 2, cell.rect.top() + 4, outer.width(),
                             outer.height());
        BillTypeIcon::paint(painter, iconBox, icon, view_);
        if (cell.isParent && cell.hasSubTypes) {
            const QRectF mark(iconBox.right() - 10, iconBox.bottom() - 10, 12, 12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x9E, 0x9E, 0x9E));
            painter.drawEllipse(mark);
            AppIcons::paint(painter, mark, AppIcon::moreHoriz, Qt::white, 10);
            // The badge is drawn just for parents with sub-types and at least one tick; for other
            // cells the icon's selected state is the sign.
            if (cell.badge >= 1) {
                const QRectF badge(iconBox.right() - 6, iconBox.top() - 6, 14, 14);
                painter.setBrush(ZyContextExtensions::tintColor(view_));
                painter.drawEllipse(badge);
                painter.setFont(styledFont(view_->font(), 10, QFont::DemiBold));
                painter.setPen(ZyContextExtensions::blackOrWhiteOnTintColor(view_));
                painter.drawText(badge, Qt::AlignCenter, QString::number(cell.badge));
            }
        }
        const QRectF text(cell.rect.left() + 2, iconBox.bottom() + (cell.isParent ? 4 : 2), cell.rect.width() - 4,
                          cell.isParent ? 16 : 14);
        QFont font = styledFont(view_->font(), cell.isParent ? 12 : 10, cell.ticked ? QFont::Medium : QFont::Normal);
        const QString name = filterTypeName(cell.type);
        if (!cell.isParent) {
            // Long names shrink down to 6 before they are cut.
            int size = 10;
            // Ends at size 6 even when the name is still too wide; elidedText() below then cuts
            // it.
            while (size > 6 && QFontMetricsF(font).horizontalAdvance(name) > text.width())
                font.setPixelSize(--size);
        }
        painter.setFont(font);
        painter.setPen(cell.ticked ? ZyContextExtensions::foregroundColor(view_) : ZyContextExtensions::color87(view_));
        painter.drawText(text, Qt::AlignCenter, QFontMetricsF(font).elidedText(name, Qt::ElideRight, text.width()));
        if (state.focused) {
            QPainterPath ring;
            ring.addRoundedRect(cell.rect.adjusted(2, 1, -2, -1), 6, 6);
            FocusRing::paint(painter, ring, view_);
        }
    }

private:
    FilterBillTypeGridView *view_;
};

} // namespace

FilterBillTypeGridView::FilterBillTypeGridView(FilterBillTypeChooseSheet *sheet, QWidget *parent)
    : PaintedGridView(parent)
    , sheet_(sheet)
    , model_(new Model(this))
{
    setObjectName(QStringLiteral("FilterBillTypeGridView"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The mark shows once reached by Tab or a key, a click hides it.
    setMark(Mark::followsKeys);
    setItemDelegate(new FilterTypeCellDelegate(this));
    setModel(model_);
    connect(this, &PaintedGridView::cellActivated, this, &FilterBillTypeGridView::tapCell);
}

// Works out cards, cells and panel for a width without touching the view's state, so place() can
// also try widths the view does not have. The cards are stacked from top to bottom with `y` as the
// running edge, and a kind with no types gets no card.
FilterBillTypeGridView::Layout FilterBillTypeGridView::layoutFor(double width) const
{
    Layout layout;
    double y = 0;
    const std::optional<qint64> expanded = sheet_->expandedParent();
    for (const int income : {2, 1}) {
        const QList<BillTypeBean> types = sheet_->cardTypes(income);
        if (types.isEmpty())
            continue;
        Card card;
        card.title = translate(income == 2 ? QStringLiteral("支出") : QStringLiteral("收入"));
        const double cardLeft = kTypeCardMargin;
        const double cardWidth = std::max(0.0, width - 2 * kTypeCardMargin);
        const double gridLeft = cardLeft + kTypeCardPadding;
        const double gridWidth = std::max(0.0, cardWidth - 2 * kTypeCardPadding);
        // A view 384 wide has cards of 368 and a grid of 352, and the columns are fitted to the
        // latter.
        const FilterTypeGridMetrics metrics = FilterBillTypeChooseSheet::gridMetrics(gridWidth);
        const double top = y;
        double lineTop = y + kTypeCardHeader;
        QList<BillTypeBean> parents;
        for (const BillTypeBean &type : types) {
            if (isFilterTopLevelType(type))
                parents.append(type);
        }
        // The open parent's panel goes in as a line of its own after the
        // parent's row; its entries are the card's last rows.
        int panelAfter = -1;
        QList<BillTypeBean> panelList;
        double arrowX = 0;
        // A search can filter out every sub-type of the open parent. Its panel then disappears,
        // but the sheet still remembers the parent, so the panel returns with the sub-types.
        if (expanded && *expanded > 0) {
            for (int i = 0; i < parents.size(); ++i) {
                if (parents.at(i).tid != expanded)
                    continue;
                const QList<BillTypeBean> subs = filterSubTypesIn(types, *expanded);
                if (!subs.isEmpty()) {
                    panelList = QList<BillTypeBean> {parents.at(i)} + subs;
                    arrowX = (i % metrics.columns) * metrics.cellWidth + metrics.cellWidth / 2.0;
                    // The index of the first parent after the open one's row, capped at the number
                    // of parents. With 5 columns and 12 parents, opening index 6 gives 10, and
                    // opening index 11 gives 12, the end of the list.
                    panelAfter = std::min(int(metrics.columns * (i / metrics.columns + 1)), int(parents.size()));
                }
                break;
            }
        }
        QList<Cell> entries;
        // Puts the panel at the current lineTop and moves lineTop below it, so whatever comes next
        // shifts down by the panel's height and a gap.
        const auto placePanel = [&] {
            const FilterSubPanelGeometry geometry
                = FilterBillTypeChooseSheet::subPanelGeometry(gridWidth, arrowX, int(panelList.size()));
            const double inner = geometry.width - 2 * kPanelSide;
            const int perLine = std::max(1, int(std::floor(inner / FilterBillTypeChooseSheet::kSubItemWidth)));
            const int lines = int((panelList.size() + perLine - 1) / perLine);
            // Gaps lie between lines, hence one fewer than lines: two lines take 20 + 84 + 8 + 12
            // = 124.
            const double height = kPanelTop + lines * kSubItemHeight + (lines - 1) * kTypeLineGap + kPanelBottom;
            const QRectF box(gridLeft + geometry.left, lineTop, geometry.width, height);
            for (int j = 0; j < panelList.size(); ++j) {
                const int line = j / perLine;
                // The last line may be short and is centred by its own width: 7 entries at 3 per
                // line leave a single entry in the middle of the third line.
                const int inLine = int(std::min<qsizetype>(perLine, panelList.size() - line * perLine));
                const double rowWidth = inLine * FilterBillTypeChooseSheet::kSubItemWidth;
                const double x = box.left() + (box.width() - rowWidth) / 2.0
                    + (j % perLine) * FilterBillTypeChooseSheet::kSubItemWidth;
                Cell cell;
                cell.type = panelList.at(j);
                cell.rect = QRectF(x, box.top() + kPanelTop + line * (kSubItemHeight + kTypeLineGap),
                                   FilterBillTypeChooseSheet::kSubItemWidth, kSubItemHeight);
                cell.isParent = false;
                cell.income = income;
                cell.ticked = sheet_->isTicked(cell.type.tid.value_or(0));
                entries.append(cell);
            }
            layout.panel = box;
            layout.arrow = geometry.arrowOffset;
            lineTop += height + kTypeLineGap;
        };
        for (int i = 0; i < parents.size(); ++i) {
            const BillTypeBean &parent = parents.at(i);
            // lineTop moves past the finished row before the panel is placed, so the panel lands
            // below that row and this parent below the panel.
            if (i > 0 && i % metrics.columns == 0)
                lineTop += kTypeCellHeight + kTypeLineGap;
            if (i == panelAfter && i > 0 && i % metrics.columns == 0)
                placePanel();
            Cell cell;
            cell.type = parent;
            cell.rect = QRectF(gridLeft + (i % metrics.columns) * metrics.cellWidth, lineTop, metrics.cellWidth,
                               kTypeCellHeight);
            cell.income = income;
            cell.ticked = sheet_->isTicked(parent.tid.value_or(0));
            cell.hasSubTypes = FilterBillTypeChooseSheet::hasChilds(types, parent.tid.value_or(0));
            if (cell.hasSubTypes) {
                // The badge counts the parent's own tick as well: a ticked parent with two ticked
                // sub-types shows 3.
                cell.badge = cell.ticked ? 1 : 0;
                for (const BillTypeBean &sub : filterSubTypesIn(types, parent.tid.value_or(0))) {
                    if (sheet_->isTicked(sub.tid.value_or(0)))
                        ++cell.badge;
                }
            }
            layout.cells.append(cell);
        }
        lineTop += kTypeCellHeight + kTypeLineGap;
        // A parent in the last row has no following row to trigger its panel in the loop, so the
        // panel is placed after it here.
        if (panelAfter == parents.size() && !panelList.isEmpty())
            placePanel();
        // The entries follow all parents of their card, even when the panel lies between two rows,
        // so the order of indices is not always the order from top to bottom.
        layout.cells.append(entries);
        // lineTop already includes a gap after the last line; it is taken off again and replaced
        // by the card's bottom padding.
        card.rect = QRectF(cardLeft, top, cardWidth, lineTop - kTypeLineGap + kTypeCardPadding - top);
        layout.cards.append(card);
        y = card.rect.bottom() + kTypeCardMargin;
    }
    layout.height = y;
    return layout;
}

// Stands in with 384 until the view has a width, so the first layout and the size hint have
// something to work with.
double FilterBillTypeGridView::layoutWidth() const
{
    return width() > 0 ? width() : 384;
}

// Brings the view up to the sheet's state. When the rows stay the same, just the changed cells are
// announced; otherwise the model's rows are replaced and the cells are laid out again.
void FilterBillTypeGridView::relayout()
{
    Layout next = layoutFor(layoutWidth());
    // isParent is part of the identity because an open parent appears twice, as a cell of the card
    // and as the first entry of its panel.
    const auto sameCell = [](const Cell &a, const Cell &b) {
        return a.type.tid == b.type.tid && a.isParent == b.isParent && a.income == b.income;
    };
    const bool sameRows = std::equal(cells_.cbegin(), cells_.cend(), next.cells.cbegin(), next.cells.cend(), sameCell);
    cards_ = std::move(next.cards);
    panel_ = next.panel;
    panelArrow_ = next.arrow;
    height_ = next.height;
    if (sameRows) {
        // Other ticks: the changed cells repaint alone.
        QList<int> changed;
        for (int row = 0; row < cells_.size(); ++row) {
            const Cell &was = cells_.at(row);
            const Cell &now = next.cells.at(row);
            if (was.ticked != now.ticked || was.badge != now.badge || was.hasSubTypes != now.hasSubTypes
                || was.type.shortname() != now.type.shortname() || was.type.icon != now.type.icon)
                changed.append(row);
        }
        cells_ = std::move(next.cells);
        for (const int row : std::as_const(changed))
            model_->rowChanged(row);
        return;
    }
    // The keyboard stays on its type when its cell stays.
    std::optional<Cell> current;
    if (currentRow() >= 0 && currentRow() < cells_.size())
        current = cells_.at(currentRow());
    // The swap happens inside replaceRows() because rows() reads the size of cells_; changing the
    // number of rows outside it would leave the model's views with stale indices.
    model_->replaceRows([&] { cells_ = std::move(next.cells); });
    if (current) {
        for (int row = 0; row < cells_.size(); ++row) {
            if (sameCell(cells_.at(row), *current))
                setCurrentRow(row);
        }
    }
    relayoutCells();
}

// At the view's own width this returns the stored cells, so cells_ and height_ must be current
// before the view is laid out again. Another width is computed afresh and not stored.
PaintedGridView::Placement FilterBillTypeGridView::place(double width) const
{
    Placement placement;
    if (width == this->width() || (this->width() <= 0 && width == layoutWidth())) {
        for (const Cell &cell : cells_)
            placement.cells.append(cell.rect);
        placement.height = height_;
        return placement;
    }
    const Layout layout = layoutFor(width);
    for (const Cell &cell : layout.cells)
        placement.cells.append(cell.rect);
    placement.height = layout.height;
    return placement;
}

// `parentCell` chooses between the two cells of an open parent; none is returned when the type is
// not shown.
std::optional<QRectF> FilterBillTypeGridView::cellRect(qint64 tid, bool parentCell) const
{
    for (const Cell &cell : cells_) {
        if (cell.type.tid == tid && cell.isParent == parentCell)
            return cell.rect;
    }
    return std::nullopt;
}

QSize FilterBillTypeGridView::sizeHint() const
{
    const int w = int(layoutWidth());
    return QSize(w, heightForWidth(w));
}

void FilterBillTypeGridView::resizeEvent(QResizeEvent *event)
{
    PaintedGridView::resizeEvent(event);
    // The same rows at another width.
    Layout next = layoutFor(layoutWidth());
    // The width moves cells but does not add or remove rows, so the new layout can be taken over
    // without replacing the model's rows, and the keyboard's position stays. A different count
    // goes through relayout().
    if (next.cells.size() == cells_.size()) {
        cells_ = std::move(next.cells);
        cards_ = std::move(next.cards);
        panel_ = next.panel;
        panelArrow_ = next.arrow;
        height_ = next.height;
        relayoutCells();
    } else {
        relayout();
    }
}

void FilterBillTypeGridView::tapCell(int index)
{
    if (index < 0 || index >= cells_.size())
        return;
    // A copy, not a reference: the tap leads to relayout(), which replaces cells_ while the cell
    // is still in use.
    const Cell cell = cells_.at(index);
    setCurrentRow(index);
    if (cell.isParent)
        sheet_->tapParent(cell.type, sheet_->cardTypes(cell.income));
    else
        sheet_->tapSubType(cell.type.tid.value_or(0));
}

// Paints what lies behind the cells: each card with its title, then the open panel on top of its
// card.
void FilterBillTypeGridView::paintBackdrop(QPainter &painter, const QRect &)
{
    const StandardThemeData theme = ZyCard::themeAt(this);
    for (const Card &card : std::as_const(cards_)) {
        QPainterPath path;
        path.addRoundedRect(card.rect, 8, 8);
        painter.fillPath(path, theme.cardFill);
        painter.setFont(styledFont(font(), 12, QFont::DemiBold));
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(QRectF(card.rect.left() + 10, card.rect.top(), card.rect.width() - 20, kTypeCardHeader),
                         Qt::AlignLeft | Qt::AlignVCenter, card.title);
    }
    // panel_ is empty while no parent is open. The outline is made at the panel's own size and
    // then moved to its place, which is why panelArrow_ counts from the panel's left edge.
    if (!panel_.isEmpty()) {
        const BillArrowClipper clipper(5, panelArrow_, 6);
        const QPainterPath outline = clipper.getClip(panel_.size()).translated(panel_.topLeft());
        painter.fillPath(outline, theme.pageBackground);
    }
}
