/*
 * Shows a saving plan's records as a grid of square cells or as a list of rows with year dividers,
 * on a QListView whose layout, hit testing and painting are replaced. setRecords() is the way in:
 * it stores the records, has layoutList() work out row tops and year sums, tells the model which
 * rows changed and fixes the view's height to hold them all. itemRect() is the shared geometry
 * that painting, clicks and focus rely on. The view does not scroll; it reports the current
 * record's place through currentMoved, and a click or Enter hands the record to onTap_.
 */
#include "features/functions/saving_plan/saving_records_view.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/saving_plan_records.h"
#include "widgets/app_icons.h"
#include "widgets/painted_grid_view.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kBlue(0x21, 0x96, 0xF3);

QColor recordTint(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

struct RecordLook
{
    QColor color;
    AppIcon icon;
    QString chip;
};

// The order of the tests matters: a withdrawal looks like one whatever its other fields say, and
// an open record is shown as open even when its index is -2.
RecordLook lookOf(const SavingRecord &record)
{
    if (record.withdraw)
        return {AppTheme::googleRed(), AppIcon::removeCircle, QStringLiteral("已取出")};
    if (record.isTodo)
        return {kOrange, AppIcon::schedule, QStringLiteral("待存入")};
    if (record.index == -2)
        return {kBlue, AppIcon::savings, QStringLiteral("自由存")};
    return {AppTheme::googleGreen(), AppIcon::showChart, QStringLiteral("已存入")};
}

QFont sized(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The amount at `pixels`, shrunk until it fits `width` (down to 8).
QFont fittedAmount(const QString &text, int pixels, int width)
{
    QFont font = sized(AppTheme::instance().numberStyle(), pixels, QFont::Bold);
    // Each pass measures again at one pixel less. From the 16 a grid cell asks for, that is at
    // most eight measurements; at 8 the loop stops even if the text is still too wide.
    while (pixels > 8 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(--pixels);
    return font;
}

} // namespace

// The records as rows. Assistive tools read a record's state and amount
// (the add cell's action), and its date with the remark; a list row reads
// its title first. The texts are worked out only when asked.
class SavingRecordsView::Model : public PaintedCellModel
{
public:
    explicit Model(SavingRecordsView *view)
        : PaintedCellModel(view)
        , view_(view)
    {
    }
    using PaintedCellModel::replaceRows;
    void rowChanged(int row) { rowsChanged(row, row); }
    // Asked often by Qt's view: without working out a record's texts (a
    // list row's title reads its bill).
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

protected:
    // Read straight from the view, so records_ may change its length only inside replaceRows(), or
    // the model's row count and what Qt believes drift apart.
    int rows() const override { return int(view_->records_.size()); }
    Texts textsAt(int row) const override
    {
        const SavingRecord &record = view_->records_.at(row);
        if (SavingPlans::isAddPlaceholder(record))
            return {translate(record.withdraw ? QStringLiteral("取一笔") : QStringLiteral("存一笔")), QString(),
                    std::nullopt};
        const QString state
            = translate(lookOf(record).chip) + QLatin1Char(' ') + NumExtension::numCurrencyWithCode(record.money);
        const QString remark = record.remark.value_or(QString());
        // Follows what the cell shows: in the grid a withdrawal gives its own date and passes over
        // savedDate, as paintState() does. In the list it goes through dateText() like the others.
        const QString date = record.withdraw && view_->grid_
            ? record.date.value_or(Clock::now()).toString(QStringLiteral("yyyy.MM.dd"))
            : view_->dateText(record);
        return {view_->grid_ ? state : view_->rowTitle(row) + QLatin1Char(' ') + state,
                remark.isEmpty() ? date : date + QLatin1Char(' ') + remark, std::nullopt};
    }

private:
    SavingRecordsView *view_;
};

// A kind of record of the view: it paints into the room the view gives it.
class SavingRecordsView::RecordDelegate : public QAbstractItemDelegate
{
public:
    explicit RecordDelegate(SavingRecordsView *view)
        : QAbstractItemDelegate(view)
        , view_(view)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The room comes from itemRect() by way of the option, so there is no size of its own to
        // report.
        return option.rect.size();
    }

protected:
    SavingRecordsView *view_;
};

// A square cell of the grid: its state's chip, the amount and the date, or
// the add cell's sign; the focus ring on the current cell.
class SavingRecordsView::CellDelegate : public RecordDelegate
{
public:
    using RecordDelegate::RecordDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The state's chip, the amount and the date of a record's cell.
    void paintState(QPainter &painter, const QRect &box, const QRectF &inner, const SavingRecord &record) const;

    // Every cell of the grid has the same rounded ground: it is drawn once
    // and copied, as a redrawn grid holds dozens of cells.
    mutable QPixmap ground_;
    // The colour ground_ was drawn with. Both are mutable because paint() is const and fills them
    // on demand.
    mutable QColor groundColor_;
};

// A row of the list: its state's badge, title and remark, the amount and the
// date, under the year's divider for the first record of a year; the tint of
// the current row.
class SavingRecordsView::RowDelegate : public RecordDelegate
{
public:
    using RecordDelegate::RecordDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

SavingRecordsView::SavingRecordsView(QWidget *parent)
    : QListView(parent)
    , model_(new Model(this))
    , cellDelegate_(new CellDelegate(this))
    , rowDelegate_(new RowDelegate(this))
{
    setObjectName(QStringLiteral("savingRecordsView"));
    // The height is not for the layout to choose: setRecords() and resizeEvent() set it from the
    // contents.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The records sit on the page behind the view; the page brings the
    // current record into view (currentMoved).
    embedPaintedView(this);
    // The gaps between cells and the divider strips are not filled here, so Qt must not take the
    // view for one that covers its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setItemDelegate(cellDelegate_);
    setModel(model_);
}

void SavingRecordsView::setRecords(const SavingBankBean &plan, QList<SavingRecord> records, int kind, bool grid)
{
    // Read before the swap, which can lose the current index; it is clamped into the new range
    // further down. With record 7 current and only 5 records left, record 4 becomes current.
    const int current = this->current();
    // The same records in the same places, some of them changed: those rows
    // change alone (in the list, with the dividers whose sums moved).
    const bool samePlaces = plan.savingId == plan_.savingId && kind == kind_ && grid == grid_
        && records.size() == records_.size() && !records_.isEmpty()
        && std::equal(records.cbegin(), records.cend(), records_.cbegin(),
                      [](const SavingRecord &a, const SavingRecord &b) { return a.index == b.index; });
    // Compared while records_ still holds the old set, as apply() moves the new one over it. The
    // index needs no test here: samePlaces has already found it equal row by row.
    QList<int> changed;
    if (samePlaces) {
        for (int row = 0; row < records.size(); ++row) {
            const SavingRecord &a = records.at(row);
            const SavingRecord &b = records_.at(row);
            if (a.date != b.date || a.savedDate != b.savedDate || a.money != b.money || a.fromCid != b.fromCid
                || a.toCid != b.toCid || a.rid != b.rid || a.remark != b.remark || a.withdraw != b.withdraw
                || a.isTodo != b.isTodo)
                changed.append(row);
        }
    }
    // The fields change together, and layoutList() comes last because it reads the new records_.
    // The bill cache is emptied so that bills edited since the last call are read afresh.
    const auto apply = [&] {
        plan_ = plan;
        records_ = std::move(records);
        kind_ = kind;
        grid_ = grid;
        bills_.clear();
        layoutList();
    };
    // A changed amount also moves the sum of its year, which stands in the divider above another
    // row. If a deposit of 2024 goes from 100 to 150, its own row is reported and so is the row
    // carrying the 2024 divider.
    if (samePlaces) {
        const QList<int> dividersBefore = dividerYears_;
        const QHash<int, double> sumsBefore = yearSums_;
        apply();
        for (int row = 0; row < records_.size(); ++row) {
            if (dividerYears_.at(row) != dividersBefore.at(row)
                || (dividerYears_.at(row) != 0
                    && yearSums_.value(dividerYears_.at(row)) != sumsBefore.value(dividerYears_.at(row))))
                changed.append(row);
        }
        // A row can be found by both loops, once for its fields and once for its divider. Sorting
        // brings the two entries together so that unique() leaves one.
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        for (const int row : std::as_const(changed))
            model_->rowChanged(row);
    } else {
        // Other places or another number of rows: the swap is handed to the model to carry out as
        // a replacement of its rows. The delegate is exchanged only when the view turned from grid
        // to list or back.
        model_->replaceRows(apply);
        QAbstractItemDelegate *delegate = grid_ ? static_cast<QAbstractItemDelegate *>(cellDelegate_)
                                                : static_cast<QAbstractItemDelegate *>(rowDelegate_);
        if (itemDelegate() != delegate)
            setItemDelegate(delegate);
    }
    // NoUpdate moves the current record without selecting it; the view marks the current record by
    // focus alone.
    if (!records_.isEmpty() && selectionModel())
        selectionModel()->setCurrentIndex(model_->index(std::clamp(current, 0, int(records_.size()) - 1)),
                                          QItemSelectionModel::NoUpdate);
    updateGeometry();
    // The height for the present width; if the width changes later, resizeEvent() works it out
    // again.
    setFixedHeight(heightForWidth(width()));
    viewport()->update();
}

// Works out the list's geometry. A row's top lies below its divider, so the divider takes the
// kDividerHeight pixels just above that top. With D for a divider and R for a row, records of
// 2024, 2024 and 2023 get the tops D, D+R and 2D+2R, and the list is 2D+3R high. It runs for the
// grid too, which keeps the three containers in step with records_.
void SavingRecordsView::layoutList()
{
    rowTops_.clear();
    dividerYears_.clear();
    yearSums_.clear();
    int y = 0;
    std::optional<int> lastYear;
    // The sums need a pass of their own, over all the records: a divider stands at the start of
    // its year and shows the total of what follows. Withdrawals count as negative; undated records
    // are left out.
    for (const SavingRecord &record : std::as_const(records_)) {
        const std::optional<QDateTime> date = SavingPlanRecords::recordDateOf(record);
        if (date)
            yearSums_[date->date().year()] += record.withdraw ? -record.money : record.money;
    }
    for (const SavingRecord &record : std::as_const(records_)) {
        const std::optional<QDateTime> date = SavingPlanRecords::recordDateOf(record);
        // 0 stands for no divider. A record without a date gets none and leaves lastYear as it is,
        // so the year carries on past it.
        int divider = 0;
        if (date && (!lastYear || *lastYear != date->date().year())) {
            divider = date->date().year();
            lastYear = divider;
            y += kDividerHeight;
        }
        dividerYears_.append(divider);
        rowTops_.append(y);
        // The add cell takes no height, so the record after it may have the same top. The tops
        // never decrease, which the binary searches in recordAt() and paintEvent() depend on.
        if (!SavingPlans::isAddPlaceholder(record))
            y += kRowHeight;
    }
    listHeight_ = y;
}

int SavingRecordsView::columnsFor(int width)
{
    // n cells with n-1 gaps between them need n * kCellStep - kCellGap pixels, hence the gap added
    // before dividing. The lower bound keeps one column in a very narrow view, so callers can
    // divide by the result.
    return std::clamp((width + kCellGap) / kCellStep, 1, 10);
}

int SavingRecordsView::columns() const
{
    return columnsFor(width());
}

int SavingRecordsView::heightForWidth(int width) const
{
    if (!grid_)
        return listHeight_;
    const int count = int(records_.size());
    if (count == 0)
        return 0;
    const int cols = columnsFor(width);
    // Rounded down, so a few pixels may stay free at the right edge. itemRect(), recordAt() and
    // paintEvent() repeat this sum and must change along with it.
    const int cell = (width - (cols - 1) * kCellGap) / cols;
    // Rounds up to whole lines: 23 records in 10 columns give (23 + 9) / 10 = 3.
    const int lines = (count + cols - 1) / cols;
    return lines * cell + (lines - 1) * kCellGap;
}

QSize SavingRecordsView::sizeHint() const
{
    // At least 100 wide for the estimate, as a view not yet laid out may have hardly any width and
    // would ask for one very tall column.
    return QSize(400, heightForWidth(std::max(width(), 100)));
}

QSize SavingRecordsView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void SavingRecordsView::doItemsLayout()
{
    // Nothing to lay out, and setRecords() repaints what changed: Qt's view
    // would repaint every shown record once more after each new set.
    updateGeometries();
}

void SavingRecordsView::updateGeometries()
{
    // Passes over QListView's version, which would set up scrolling from its own item layout; that
    // layout is not made here.
    QAbstractItemView::updateGeometries();
}

void SavingRecordsView::resizeEvent(QResizeEvent *event)
{
    // Not Qt's list's, which lays its items out again.
    QAbstractItemView::resizeEvent(event);
    const int wanted = heightForWidth(width());
    // Setting the height causes another resize event. The width is the same then, so the wanted
    // height already holds and the chain ends.
    if (height() != wanted)
        setFixedHeight(wanted);
}

QRect SavingRecordsView::itemRect(int index) const
{
    if (index < 0 || index >= records_.size())
        return {};
    if (grid_) {
        const int cols = columns();
        const int cell = (width() - (cols - 1) * kCellGap) / cols;
        return QRect((index % cols) * (cell + kCellGap), (index / cols) * (cell + kCellGap), cell, cell);
    }
    // The list's add cell has an empty rectangle: no point hits it, and RowDelegate stops at it
    // after the divider.
    const int height = SavingPlans::isAddPlaceholder(records_.at(index)) ? 0 : kRowHeight;
    return QRect(0, rowTops_.value(index), width(), height);
}

std::optional<std::pair<int, double>> SavingRecordsView::dividerOf(int index) const
{
    const int year = dividerYears_.value(index);
    if (year == 0)
        return std::nullopt;
    return std::make_pair(year, yearSums_.value(year));
}

QRect SavingRecordsView::visualRect(const QModelIndex &index) const
{
    // Indexes of another model, or invalid ones, get an empty rectangle and not the place of a
    // record with the same row number.
    return index.isValid() && index.model() == model_ ? itemRect(index.row()) : QRect();
}

QModelIndex SavingRecordsView::indexAt(const QPoint &point) const
{
    const int row = recordAt(point);
    return row >= 0 ? model_->index(row) : QModelIndex();
}

void SavingRecordsView::scrollTo(const QModelIndex &index, ScrollHint)
{
    // The view shows all its records; the page holding it scrolls.
    if (index.isValid())
        Q_EMIT currentMoved(itemRect(index.row()));
}

int SavingRecordsView::current() const
{
    const QModelIndex index = currentIndex();
    // Gives 0 when nothing is current, even with no records at all, so callers check for an empty
    // list before using it as a row.
    return index.isValid() ? index.row() : 0;
}

int SavingRecordsView::recordAt(const QPoint &point) const
{
    if (grid_) {
        const int cols = columns();
        const int cell = (width() - (cols - 1) * kCellGap) / cols;
        const int column = point.x() / (cell + kCellGap);
        const int line = point.y() / (cell + kCellGap);
        const int index = line * cols + column;
        // The division also gives an index for points in a gap, and points right of the last
        // column would count as the next line's. The column test and the cell's own rectangle turn
        // both away.
        return column < cols && index < records_.size() && itemRect(index).contains(point) ? index : -1;
    }
    // Finds the last row starting at or above the point. If the add cell and the next record share
    // a top, the later one is found, which is the row with height. A point on a divider leads to
    // the row before it, whose rectangle does not hold the point, so the answer is -1.
    const auto after = std::upper_bound(rowTops_.cbegin(), rowTops_.cend(), point.y());
    const int index = int(after - rowTops_.cbegin()) - 1;
    return index >= 0 && itemRect(index).contains(point) ? index : -1;
}

QString SavingRecordsView::dateText(const SavingRecord &record) const
{
    // The day the money was saved goes before the planned date and is always written in full. A
    // plan whose time is 3 shows its planned dates as year and month only; a record with no date
    // shows today's.
    if (record.savedDate)
        return record.savedDate->toString(QStringLiteral("yyyy.MM.dd"));
    const QString pattern = plan_.time.value_or(0) == 3 ? QStringLiteral("yyyy.MM") : QStringLiteral("yyyy.MM.dd");
    return record.date.value_or(Clock::now()).toString(pattern);
}

// Reads a record's bill once and keeps the answer, including that there is none, until
// setRecords() empties the cache. The reference points into bills_, where a later insertion may
// move the entries: do not hold it while asking for another record's bill.
const std::optional<BillBean> &SavingRecordsView::billOf(const SavingRecord &record) const
{
    static const std::optional<BillBean> none;
    if (!record.rid)
        return none;
    auto found = bills_.find(*record.rid);
    if (found == bills_.end()) {
        ++billReads_;
        found = bills_.insert(*record.rid, BillController::instance().billOf(*record.rid));
    }
    return found.value();
}

QString SavingRecordsView::rowTitle(int index) const
{
    const SavingRecord &record = records_.at(index);
    const std::optional<BillBean> &bill = billOf(record);
    // Without a bill there are no accounts to name, so the date becomes the title; RowDelegate
    // then leaves out the date on the right.
    if (!bill)
        return dateText(record);
    const CashManager &cashes = CashManager::instance();
    const auto nameOf = [&](const std::optional<qint64> &cid) {
        const std::optional<CashBean> cash = cashes.cashOfOrNull(cid);
        return cash ? cash->name : QStringLiteral(" / ");
    };
    return nameOf(bill->cid) + QStringLiteral(" → ") + nameOf(bill->toCid);
}

void SavingRecordsView::setCurrent(int index)
{
    if (records_.isEmpty())
        return;
    // Callers may pass positions beyond either end, such as current - 1 at the first cell.
    int row = std::clamp(index, 0, int(records_.size()) - 1);
    // The list's add cell has no row; the keyboard passes over it.
    if (!grid_ && SavingPlans::isAddPlaceholder(records_.at(row)) && records_.size() > 1)
        row = std::min(row + 1, int(records_.size()) - 1);
    // Taken before the index moves, so that the old record is repainted without its focus mark as
    // well as the new one with it.
    const int was = current();
    selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    viewport()->update(itemRect(was).adjusted(-1, -1, 1, 1));
    viewport()->update(itemRect(row).adjusted(-1, -1, 1, 1));
    // Sent even if the row stayed the same, as on gaining focus: the selection model reports no
    // change then, yet the page still has to bring the record into view.
    Q_EMIT currentMoved(itemRect(row));
}

void SavingRecordsView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // -1 matches no record, so without the keyboard focus nothing is marked.
    const int focused = hasFocus() ? current() : -1;
    const auto paintRecord = [&](QAbstractItemDelegate *delegate, int index) {
        option.rect = itemRect(index);
        option.state.setFlag(QStyle::State_HasFocus, index == focused);
        delegate->paint(&painter, option, model_->index(index));
    };
    if (grid_) {
        const int cols = columns();
        const int cell = (width() - (cols - 1) * kCellGap) / cols;
        const int step = cell + kCellGap;
        const int firstLine = std::max(0, exposed.top() / step);
        const int lastLine = exposed.bottom() / step;
        for (int line = firstLine; line <= lastLine; ++line)
            for (int column = 0; column < cols; ++column) {
                const int index = line * cols + column;
                if (index >= records_.size())
                    return;
                paintRecord(cellDelegate_, index);
            }
        return;
    }
    // Searches for the first row reaching into the exposed area and starts one row earlier for
    // good measure.
    const auto first = std::upper_bound(rowTops_.cbegin(), rowTops_.cend(), exposed.top() - kRowHeight);
    for (int index = std::max(0, int(first - rowTops_.cbegin()) - 1); index < records_.size(); ++index) {
        const int top = rowTops_.at(index);
        // A row's divider lies above its top, so a row that starts below the exposed area may
        // still have its divider inside it. The loop ends only when the divider is out as well.
        if (top - kDividerHeight > exposed.bottom())
            break;
        paintRecord(rowDelegate_, index);
    }
}

void SavingRecordsView::CellDelegate::paint(QPainter *on, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QPainter &painter = *on;
    const QRect box = option.rect;
    const SavingRecord &record = view_->records_.at(index.row());
    const QColor ground = view_->palette().color(QPalette::Base);
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The ground is drawn anew when the cells change size after a resize, when the view is painted
    // at another pixel ratio, or when the palette's base colour changes.
    if (ground_.isNull() || ground_.deviceIndependentSize().toSize() != box.size()
        || !qFuzzyCompare(ground_.devicePixelRatio(), scale) || groundColor_ != ground) {
        // Sized in device pixels, then given the ratio so that drawing goes on in the view's
        // units. A cell of 51 at a ratio of 1.25 gives 63.75, rounded to 64; the test above turns
        // that back into 51.2, rounds to 51 and finds the cached ground fitting.
        QPixmap fresh((QSizeF(box.size()) * scale).toSize());
        fresh.setDevicePixelRatio(scale);
        fresh.fill(Qt::transparent);
        QPainter onGround(&fresh);
        onGround.setRenderHint(QPainter::Antialiasing);
        onGround.setPen(Qt::NoPen);
        onGround.setBrush(ground);
        onGround.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(box.size())), 8, 8);
        onGround.end();
        ground_ = fresh;
        groundColor_ = ground;
    }
    painter.drawPixmap(box.topLeft(), ground_);
    const QRectF inner = QRectF(box).adjusted(6, 0, -6, 0);
    if (SavingPlans::isAddPlaceholder(record)) {
        const QColor color = record.withdraw ? AppTheme::googleRed() : ZyContextExtensions::foregroundColor(view_);
        AppIcons::paint(painter, QRectF(inner.left(), box.center().y() - 30, inner.width(), 32),
                        record.withdraw ? AppIcon::removeCircleOutline : AppIcon::addCircleOutline, color, 32);
        painter.setPen(color);
        painter.setFont(sized(view_->font(), 13, QFont::DemiBold));
        painter.drawText(QRectF(inner.left(), box.center().y() + 8, inner.width(), 20), Qt::AlignCenter,
                         translate(record.withdraw ? QStringLiteral("取一笔") : QStringLiteral("存一笔")));
    } else {
        paintState(painter, box, inner, record);
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter.setPen(QPen(ZyContextExtensions::tintColor(view_), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 pixel pen is centred on the outline, so moving it in by 1 keeps the whole ring
        // inside the cell, within what setCurrent() repaints.
        painter.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void SavingRecordsView::CellDelegate::paintState(QPainter &painter, const QRect &box, const QRectF &inner,
                                                 const SavingRecord &record) const
{
    const RecordLook look = lookOf(record);
    const QString chip = translate(look.chip);
    const QFont chipFont = sized(view_->font(), 10, QFont::DemiBold);
    // The 12 leave 6 pixels on either side of the centred text.
    const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip) + 12;
    // The three parts are placed from the cell's middle: the chip from -32 to -14, the amount from
    // -11 to 11, the date from 14 to 32. They stay clear of each other whatever the cell's size.
    const QRectF chipBox(box.center().x() - chipWidth / 2.0, box.center().y() - 32, chipWidth, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(recordTint(look.color, 0.1));
    painter.drawRoundedRect(chipBox, 9, 9);
    painter.setPen(look.color);
    painter.setFont(chipFont);
    painter.drawText(chipBox, Qt::AlignCenter, chip);
    const QString amount = NumExtension::numCurrencyWithCode(record.money);
    painter.setPen(ZyContextExtensions::color87(view_));
    painter.setFont(fittedAmount(amount, 16, int(inner.width())));
    painter.drawText(QRectF(inner.left(), box.center().y() - 11, inner.width(), 22), Qt::AlignCenter, amount);
    const QString date = record.withdraw ? record.date.value_or(Clock::now()).toString(QStringLiteral("yyyy.MM.dd"))
                                         : view_->dateText(record);
    painter.setPen(ZyContextExtensions::color54(view_));
    painter.setFont(sized(view_->font(), 12, QFont::DemiBold));
    painter.drawText(QRectF(inner.left(), box.center().y() + 14, inner.width(), 18), Qt::AlignCenter, date);
}

void SavingRecordsView::RowDelegate::paint(QPainter *on, const QStyleOptionViewItem &option,
                                           const QModelIndex &modelIndex) const
{
    QPainter &painter = *on;
    const QRect box = option.rect;
    const int index = modelIndex.row();
    const SavingRecord &record = view_->records_.at(index);
    // Painted outside the row's own rectangle, in the strip layoutList() left above it. This comes
    // before the height test because an add cell may be the first record of its year and carry the
    // divider.
    if (const auto divider = view_->dividerOf(index)) {
        const QRectF line(12, box.top() - kDividerHeight, view_->width() - 24, kDividerHeight);
        painter.setPen(ZyContextExtensions::color54(view_));
        painter.setFont(sized(view_->font(), 12, QFont::DemiBold));
        const QDate yearDate(divider->first, 1, 1);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         QLocale(DataCenter::instance().languageCode()).toString(yearDate, QStringLiteral("yyyy")));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, NumExtension::numCurrencyWithCode(divider->second));
    }
    if (box.height() == 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(view_->palette().color(QPalette::Base));
    painter.drawRect(box);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter.setBrush(recordTint(ZyContextExtensions::tintColor(view_), 0.12));
        painter.drawRect(box);
    }
    const RecordLook look = lookOf(record);
    const QRectF badge(12, box.top() + (box.height() - 36) / 2.0, 36, 36);
    painter.setBrush(recordTint(look.color, 0.1));
    // The radius is more than half of the badge's 36 pixels, so it comes out as a circle.
    painter.drawRoundedRect(badge, 24, 24);
    AppIcons::paint(painter, badge, look.icon, look.color, 24);
    // Holding this reference across rowTitle() below works because that call asks for the same
    // record's bill, which is in the cache by now.
    const std::optional<BillBean> &bill = view_->billOf(record);
    const QString amount = NumExtension::numCurrencyWithCode(record.money);
    const QFont amountFont = sized(AppTheme::instance().numberStyle(), 15, QFont::DemiBold);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
    // The title gets what the amount leaves. In a view 400 wide with an amountWidth of 80, the
    // text runs from 60 to 296 and the amount from 308 to 388.
    const QRectF text(60, box.top(), view_->width() - 60 - amountWidth - 24, box.height());
    const QString remark = record.remark.value_or(QString());
    painter.setPen(ZyContextExtensions::color87(view_));
    painter.setFont(sized(view_->font(), 15, QFont::DemiBold));
    const QRectF titleBox = remark.isEmpty() ? text : QRectF(text.left(), text.top() + 8, text.width(), 24);
    painter.drawText(
        titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter.font()).elidedText(view_->rowTitle(index), Qt::ElideRight, int(text.width())));
    if (!remark.isEmpty()) {
        painter.setPen(ZyContextExtensions::color54(view_));
        painter.setFont(sized(view_->font(), 12, QFont::Normal));
        painter.drawText(QRectF(text.left(), text.top() + 32, text.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(painter.font()).elidedText(remark, Qt::ElideRight, int(text.width())));
    }
    const QRectF right(view_->width() - amountWidth - 12, box.top(), amountWidth, box.height());
    painter.setPen(look.color);
    painter.setFont(amountFont);
    // The title is already the date here, so the amount stands alone, centred in the row's height.
    if (!bill) {
        painter.drawText(right, Qt::AlignRight | Qt::AlignVCenter, amount);
        return;
    }
    // Both lines on the right are widened to the left only and keep their right edge. The date
    // needs the room most, as it can be wider than a short amount.
    painter.drawText(QRectF(right.left() - 40, box.top() + 8, right.width() + 40, 24),
                     Qt::AlignRight | Qt::AlignVCenter, amount);
    painter.setPen(ZyContextExtensions::color54(view_));
    painter.setFont(sized(view_->font(), 12, QFont::Normal));
    painter.drawText(QRectF(right.left() - 60, box.top() + 32, right.width() + 60, 20),
                     Qt::AlignRight | Qt::AlignVCenter, view_->dateText(record));
}

void SavingRecordsView::mouseReleaseEvent(QMouseEvent *event)
{
    // Not Qt's click: the tap goes to the page.
    QAbstractItemView::mouseReleaseEvent(event);
    const int index = recordAt(event->position().toPoint());
    // Gaps, dividers and other buttons do nothing. The tapped record becomes current before the
    // page is told, so the keyboard goes on from there.
    if (event->button() == Qt::LeftButton && index >= 0) {
        selectionModel()->setCurrentIndex(model_->index(index), QItemSelectionModel::NoUpdate);
        if (onTap_)
            onTap_(records_.at(index));
    }
}

void SavingRecordsView::keyPressEvent(QKeyEvent *event)
{
    if (records_.isEmpty()) {
        event->ignore();
        return;
    }
    const int current = this->current();
    const int step = grid_ ? columns() : 1;
    // A case that returns keeps the event; one that breaks falls through to ignore(). In the list,
    // left and right therefore go to the page.
    switch (event->key()) {
    case Qt::Key_Left:
        if (grid_)
            return setCurrent(current - 1);
        break;
    case Qt::Key_Right:
        if (grid_)
            return setCurrent(current + 1);
        break;
    case Qt::Key_Up:
        if (current - step >= 0)
            return setCurrent(current - step);
        break;
    case Qt::Key_Down:
        // Needs a record straight below: with 4 columns and 10 records, Down leads from 5 to 9,
        // while from 6 the key goes on to the page.
        if (current + step < records_.size())
            return setCurrent(current + step);
        break;
    case Qt::Key_Home:
        return setCurrent(0);
    case Qt::Key_End:
        return setCurrent(int(records_.size()) - 1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (onTap_)
            onTap_(records_.at(current));
        return;
    default:
        break;
    }
    // At an edge, and any other key, go on to the page (it scrolls).
    event->ignore();
}

// Names the target of Qt's own cursor moves without going there. Unlike keyPressEvent() it clamps:
// with 4 columns, moving up from record 2 gives -2 and so record 0. Page moves stay on the current
// record, since the view shows them all.
QModelIndex SavingRecordsView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (records_.isEmpty())
        return {};
    const int current = this->current();
    const int step = grid_ ? columns() : 1;
    int row = current;
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveRight:
    case MoveNext:
        row = current + 1;
        break;
    case MoveUp:
        row = current - step;
        break;
    case MoveDown:
        row = current + step;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = int(records_.size()) - 1;
        break;
    case MovePageUp:
    case MovePageDown:
        break;
    }
    return model_->index(std::clamp(row, 0, int(records_.size()) - 1));
}

void SavingRecordsView::wheelEvent(QWheelEvent *event)
{
    // The view never scrolls itself: the wheel goes on to the page.
    event->ignore();
}

void SavingRecordsView::focusInEvent(QFocusEvent *event)
{
    // Not Qt's view's, which would pick a record of its own.
    QWidget::focusInEvent(event);
    // Moves nowhere unless the current record is the list's add cell; it draws the focus mark and
    // has the page show the record.
    setCurrent(current());
}

void SavingRecordsView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Takes the focus mark away, since paintEvent() finds no focus now.
    viewport()->update();
}
