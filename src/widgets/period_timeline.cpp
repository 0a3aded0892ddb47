/*
 * Lays out, paints and handles input for a list of periods whose rows are built on demand. setRows
 * stores the callbacks and empties the row cache; measureRows then fills tops_, the cumulative row
 * tops that the size hints, painting and hit tests read. The base list asks Model for accessible
 * texts and Delegate for heights and pixels, and both turn back to the view. chipBoxes is the one
 * source of chip geometry, so whatever changes chip widths (view width, edit mode, new rows) must
 * go through relayout. Mouse and keys end in three signals and change no row data themselves.
 */
#include "widgets/period_timeline.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

// 130 with the marker at 110: the left edge of the tag, total, chips and breakdown, in painting
// and in chipBoxes alike.
constexpr double kTimelineRightX = PeriodTimelineView::kMarkerX + 20;
constexpr double kTimelineChipGap = 6;
constexpr double kTimelineChipPad = 6;
constexpr double kTimelineChipDelete = 14;

// Used for measuring as well as for painting; chip widths fit their text only while both ask for
// the same size and weight.
QFont timelineFont(const QWidget *place, int size, bool bold)
{
    QFont font = place->font();
    font.setPixelSize(size);
    if (bold)
        font.setWeight(QFont::DemiBold);
    return font;
}

// Black or white, whichever reads on `ground`.
QColor timelineTextOn(const QColor &ground)
{
    // Weighted by how bright each channel looks: pure green gives 0.587 and gets white text,
    // yellow gives 0.886 and gets black.
    const double luminance = 0.299 * ground.redF() + 0.587 * ground.greenF() + 0.114 * ground.blueF();
    return luminance > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

// Holds no rows of its own: it answers with the accessible name and description read through the
// view. Asking for either builds the row if it was not built yet.
class PeriodTimelineView::Model : public QAbstractListModel
{
public:
    explicit Model(PeriodTimelineView *view)
        : QAbstractListModel(view)
        , view_(view)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : view_->count_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= view_->count_)
            return {};
        const PeriodTimelineRow &row = view_->row(index.row());
        switch (role) {
        case Qt::AccessibleTextRole:
            return row.date.isEmpty() ? row.title : row.title + QLatin1Char(' ') + row.date;
        case Qt::AccessibleDescriptionRole: {
            QStringList parts;
            // Spoken in this order with empty parts left out, so a row with no tag and no chips
            // gives just "total, breakdown".
            for (const QString &part : {row.tag, row.total, row.chips.join(QStringLiteral(", ")), row.breakdown}) {
                if (!part.isEmpty())
                    parts << part;
            }
            return parts.join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    }

    // beginResetModel and endResetModel are protected in the base model; these two let the view
    // bracket its own change of count_ and rows_.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

private:
    PeriodTimelineView *view_;
};

// Ties the base list's item drawing to the view: heights come from the measured tops, and pixels
// from paintRow at the rectangle the list hands over.
class PeriodTimelineView::Delegate : public QAbstractItemDelegate
{
public:
    explicit Delegate(PeriodTimelineView *view)
        : QAbstractItemDelegate(view)
        , view_(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return QSize(0, view_->rowRect(index.row()).height());
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        view_->paintRow(*painter, index.row(), option.rect);
        painter->restore();
    }

private:
    PeriodTimelineView *view_;
};

PeriodTimelineView::PeriodTimelineView(QWidget *parent)
    : PaintedListView(parent)
    , model_(new Model(this))
{
    setObjectName(QStringLiteral("periodTimeline"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setCursor(Qt::PointingHandCursor);
    // Qualified because this class's own setRows, with other parameters, hides the base one.
    PaintedListView::setRows(model_, new Delegate(this));
}

// Replaces the whole list and forgets each built row, so it is also the way to show changed data.
// The current row is kept by index and clamped: row 5 of 10 becomes row 2 when only 3 rows remain,
// and no current row (-1) becomes row 0.
void PeriodTimelineView::setRows(int count, RowSource source, ChipsProbe hasChips)
{
    // Read before the reset, because a model reset can drop the current index.
    const int current = currentRow();
    model_->beginReset();
    count_ = std::max(count, 0);
    source_ = std::move(source);
    hasChips_ = std::move(hasChips);
    rows_.assign(std::size_t(count_), std::nullopt);
    currentChip_ = -1;
    // The view asks the rows' heights as the reset ends.
    measureRows();
    model_->endReset();
    relayout();
    if (count_ > 0)
        PaintedListView::setCurrentRow(std::clamp(current, 0, count_ - 1));
}

// Fills tops_ with count_ + 1 entries starting at 0, so the last one is the total height even for
// an empty list. Three rows of which the second has one line of chips give 0, 58, 140, 198.
// Without a probe each row counts as 58 high, so a source that returns chips needs a probe too.
void PeriodTimelineView::measureRows()
{
    tops_.assign(std::size_t(count_) + 1, 0);
    for (int index = 0; index < count_; ++index) {
        // Only rows with chips are built here, to know how many lines they take.
        const bool chips = hasChips_ && hasChips_(index);
        // A row the probe announces gets at least one chip line, even if the built row turns out
        // to have no chips.
        const int lines = chips ? std::max(1, chipLines(index)) : 0;
        tops_[std::size_t(index) + 1] = tops_[std::size_t(index)] + kRowHeight + lines * kChipsHeight;
    }
}

// Makes the widget as tall as its rows, which leaves scrolling to an enclosing scroll area. The
// tops are measured first, as the row heights and the fixed height are taken from them.
void PeriodTimelineView::relayout()
{
    measureRows();
    relayoutRows();
    setFixedHeight(tops_.back());
    updateGeometry();
    viewport()->update();
}

int PeriodTimelineView::chipLines(int index) const
{
    const QList<QRectF> boxes = chipBoxes(index);
    if (boxes.isEmpty())
        return 0;
    // Counts lines by the distance between first and last chip: tops of 32 and 80 are 48 apart,
    // two steps of 24, hence three lines.
    return int(std::round((boxes.last().top() - boxes.first().top()) / kChipsHeight)) + 1;
}

void PeriodTimelineView::resizeEvent(QResizeEvent *event)
{
    PaintedListView::resizeEvent(event);
    // Wrapping depends on the width alone. Reacting to height as well would answer the resize that
    // relayout itself causes through setFixedHeight. Without a probe no height depends on the
    // width, so there is nothing to measure again.
    if (event->size().width() != event->oldSize().width() && hasChips_)
        relayout();
}

// Returns a reference into the cache, valid until the next setRows. The index must be within the
// count, since at() throws otherwise. The cache is mutable so that const painting and measuring
// can fill it; with no source the row stays at its defaults.
const PeriodTimelineRow &PeriodTimelineView::row(int index) const
{
    std::optional<PeriodTimelineRow> &slot = rows_.at(std::size_t(index));
    if (!slot)
        slot = source_ ? source_(index) : PeriodTimelineRow {};
    return *slot;
}

int PeriodTimelineView::builtRows() const
{
    return int(std::count_if(rows_.begin(), rows_.end(), [](const auto &slot) { return slot.has_value(); }));
}

void PeriodTimelineView::setEditMode(bool on)
{
    editMode_ = on;
    // The chips' delete marks make them wider.
    relayout();
}

// Clamps the index, so Up on the first row and Down on the last stay where they are, and drops the
// picked chip, whose index belonged to the row being left. Calls to the base method elsewhere in
// this class bypass the scrolling done here.
void PeriodTimelineView::setCurrentRow(int index)
{
    if (count_ == 0)
        return;
    const int row = std::clamp(index, 0, count_ - 1);
    currentChip_ = -1;
    PaintedListView::setCurrentRow(row);
    // The list is as tall as its content, so bringing a row into view is the job of the nearest
    // scroll area above it.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            const QRect box = rowRect(row);
            const QPoint at = mapTo(scroll->widget(), box.center());
            // The vertical margin reaches from the row's centre past its edges: a 58 high row asks
            // for 29 + 8 = 37 pixels each way, which shows it whole with 8 to spare.
            scroll->ensureVisible(at.x(), at.y(), 0, box.height() / 2 + 8);
            break;
        }
    }
    viewport()->update();
}

// An index equal to count_ is valid and gives the bottom of the last row, which rowRect uses to
// get a height by subtraction.
int PeriodTimelineView::topOf(int index) const
{
    return tops_.at(std::size_t(std::clamp(index, 0, count_)));
}

QRect PeriodTimelineView::rowRect(int index) const
{
    if (index < 0 || index >= count_)
        return {};
    return QRect(0, topOf(index), width(), topOf(index + 1) - topOf(index));
}

int PeriodTimelineView::rowAt(int y) const
{
    // The count is tested first because tops_ is empty until setRows has run, and back() on an
    // empty vector is undefined.
    if (count_ == 0 || y < 0 || y >= tops_.back())
        return -1;
    // Finds the first top greater than y; the row before it holds y. With tops 0, 58, 140, a y of
    // 57 gives row 0 and a y of 58 gives row 1.
    const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
    return int(after - tops_.begin()) - 1;
}

int PeriodTimelineView::rowsHeight(int) const
{
    // The width passed in is not used: tops_ was measured at the widget's own width.
    return tops_.empty() ? 0 : tops_.back();
}

QSize PeriodTimelineView::sizeHint() const
{
    return QSize(360, tops_.empty() ? 0 : tops_.back());
}

QSize PeriodTimelineView::minimumSizeHint() const
{
    return QSize(240, tops_.empty() ? 0 : tops_.back());
}

// Places the chips left to right from the row's top left corner and wraps them. Measuring,
// painting and hit testing share the result, so a chip is hit exactly where it is drawn.
QList<QRectF> PeriodTimelineView::chipBoxes(int index) const
{
    QList<QRectF> boxes;
    const PeriodTimelineRow &data = row(index);
    if (data.chips.isEmpty())
        return boxes;
    const QFontMetrics metrics(timelineFont(this, 11, false));
    // Chips wrap onto further lines of the row's right part.
    const double right = std::max(double(width()) - 8, kTimelineRightX + 80);
    double x = kTimelineRightX;
    double top = 32;
    for (const QString &chip : data.chips) {
        // Text of 40 pixels makes a chip of 52, or 68 in edit mode with room for the delete mark.
        // The cap keeps a very long chip within one line.
        const double wide = std::min(metrics.horizontalAdvance(chip) + 2 * kTimelineChipPad
                                         + (editMode_ ? kTimelineChipDelete + 2 : 0),
                                     right - kTimelineRightX);
        // The first chip of a line never wraps, or one as wide as the line would leave an empty
        // line above it. In a view 300 wide the line ends at 292: chips of 70 start at 130 and
        // 206, and a third, starting at 282, moves to the next line.
        if (x > kTimelineRightX && x + wide > right) {
            x = kTimelineRightX;
            top += kChipsHeight;
        }
        boxes << QRectF(x, top, wide, 18);
        x += wide + kTimelineChipGap;
    }
    return boxes;
}

// Paints one row in its own coordinates after moving the origin to the box, which is what lets it
// use chipBoxes unchanged.
void PeriodTimelineView::paintRow(QPainter &painter, int index, const QRect &box)
{
    const PeriodTimelineRow &data = row(index);
    const QColor tint = ZyContextExtensions::tintColor(this);
    const QColor grey = ZyContextExtensions::color24(this);
    const QColor text = ZyContextExtensions::color87(this);
    const QColor secondary = ZyContextExtensions::color54(this);
    painter.save();
    painter.translate(box.topLeft());
    // Half of the basic height, not of the box, so the marker stays beside the title when chips
    // make the row taller.
    const double centre = kRowHeight / 2.0;

    painter.setFont(timelineFont(this, 14, true));
    painter.setPen(text);
    painter.drawText(QRectF(8, 8, kMarkerX - 14, 22), int(Qt::AlignLeft | Qt::AlignVCenter), data.title);
    painter.setFont(timelineFont(this, 11, false));
    painter.setPen(secondary);
    painter.drawText(QRectF(8, 30, kMarkerX - 10, 18), int(Qt::AlignLeft | Qt::AlignVCenter), data.date);

    // The line above joins the previous period: solid when this one is
    // booked or the next; the one below solid only while this one is booked.
    const bool done = data.marker == PeriodTimelineRow::Marker::done;
    // Each row draws half of the line to its neighbour. For a booked row followed by the next
    // period, the lower half here and the upper half there are both solid, so the join shows no
    // change of style.
    const bool towardsHere = done || data.marker == PeriodTimelineRow::Marker::next;
    const auto segment = [&](double from, double to, bool solid) {
        painter.setPen(solid ? QPen(tint, 2) : QPen(grey, 2, Qt::DashLine));
        painter.drawLine(QPointF(kMarkerX, from), QPointF(kMarkerX, to));
    };
    if (index > 0)
        segment(0, centre - 7, towardsHere);
    // Runs to the bottom of the box rather than to kRowHeight, so the line has no gap below a row
    // with chips.
    if (index < count_ - 1)
        segment(centre + 7, box.height(), done);
    const QColor markerColor = data.marker == PeriodTimelineRow::Marker::later ? grey : tint;
    // Tested before the custom icon: a booked period shows the filled dot even when it was set by
    // hand.
    if (done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QPointF(kMarkerX, centre), 6, 6);
    } else if (data.custom) {
        AppIcons::paint(painter, QRectF(kMarkerX - 8, centre - 8, 16, 16), AppIcon::place, markerColor, 16);
    } else {
        const double radius = data.marker == PeriodTimelineRow::Marker::next ? 5.5 : 4.5;
        painter.setPen(QPen(markerColor, 2));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawEllipse(QPointF(kMarkerX, centre), radius, radius);
    }

    const double right = box.width() - 8;
    double x = kTimelineRightX;
    if (!data.tag.isEmpty()) {
        const QColor green = AppTheme::googleGreen();
        painter.setFont(timelineFont(this, 11, false));
        const double tagWidth = painter.fontMetrics().horizontalAdvance(data.tag) + 10;
        const QRectF tagBox(x, 10, tagWidth, 16);
        painter.setPen(QPen(green, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tagBox, 3, 3);
        painter.drawText(tagBox, int(Qt::AlignCenter), data.tag);
        // The tag pushes the total to the right; without one the total starts at kTimelineRightX.
        x += tagWidth + 6;
    }
    painter.setFont(timelineFont(this, 14, true));
    painter.setPen(text);
    const QRectF totalBox(x, 6, right - x, 24);
    painter.drawText(totalBox, int(Qt::AlignLeft | Qt::AlignVCenter), data.total);
    if (editMode_) {
        const double after = x + painter.fontMetrics().horizontalAdvance(data.total) + 6;
        AppIcons::paint(painter, QRectF(after, 10, 16, 16), AppIcon::edit, tint, 16);
    }

    const QList<QRectF> chips = chipBoxes(index);
    painter.setFont(timelineFont(this, 11, false));
    const QColor onTint = timelineTextOn(tint);
    for (int chip = 0; chip < chips.size(); ++chip) {
        const QRectF chipBox = chips.at(chip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(chipBox, 4, 4);
        if (hasFocus() && index == currentRow() && chip == currentChip_) {
            painter.setPen(QPen(text, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(chipBox.adjusted(-1.5, -1.5, 1.5, 1.5), 5, 5);
        }
        painter.setPen(onTint);
        QRectF label = chipBox.adjusted(kTimelineChipPad, 0, -kTimelineChipPad, 0);
        if (editMode_) {
            // Takes back the 16 pixels chipBoxes added in edit mode. The mark then starts 2 pixels
            // after the label and ends at the chip's right padding.
            label.setRight(label.right() - kTimelineChipDelete - 2);
            AppIcons::paint(painter, QRectF(label.right() + 2, chipBox.top() + 2, kTimelineChipDelete, kTimelineChipDelete),
                            AppIcon::cancel, onTint, kTimelineChipDelete);
        }
        painter.drawText(label, int(Qt::AlignLeft | Qt::AlignVCenter), data.chips.at(chip));
    }

    QFont amounts = timelineFont(this, 11, false);
    amounts.setUnderline(data.breakdownLink);
    painter.setFont(amounts);
    painter.setPen(data.breakdownLink ? tint : secondary);
    // The breakdown moves down a step for each chip line: 30 without chips, 78 with two lines.
    const double breakdownTop = 30 + chipLines(index) * kChipsHeight;
    painter.drawText(QRectF(kTimelineRightX, breakdownTop, right - kTimelineRightX, 20),
                     int(Qt::AlignLeft | Qt::AlignVCenter), data.breakdown);

    // The row's outline gives way to the ring around a picked chip, so one focus mark shows at a
    // time.
    if (hasFocus() && index == currentRow() && currentChip_ < 0) {
        painter.setPen(QPen(tint, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(0, 0, box.width(), box.height()).adjusted(1, 1, -1, -1), 4, 4);
    }
    painter.restore();
}

// Makes the tapped row current, then tests from the most specific target to the widest: chips, the
// whole row in edit mode, then breakdown or total. Other buttons, and taps outside the rows, go to
// the base list.
void PeriodTimelineView::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = rowAt(int(event->position().y()));
    if (index < 0 || event->button() != Qt::LeftButton) {
        PaintedListView::mouseReleaseEvent(event);
        return;
    }
    PaintedListView::setCurrentRow(index);
    currentChip_ = -1;
    viewport()->update();
    const QPointF inRow = event->position() - QPointF(0, topOf(index));
    const QList<QRectF> chips = chipBoxes(index);
    for (int chip = 0; chip < chips.size(); ++chip) {
        if (chips.at(chip).contains(inRow)) {
            // Chips answer only in edit mode, and then to their own tap.
            if (editMode_)
                Q_EMIT chipRemoved(index, chip);
            // Returns outside edit mode too, so that a tap on a chip is not taken for one on the
            // total.
            return;
        }
    }
    if (editMode_) {
        Q_EMIT totalActivated(index);
        return;
    }
    // A tap on the title or the marker just selects the row.
    if (inRow.x() < kTimelineRightX - 10)
        return;
    const double breakdownTop = 28 + chipLines(index) * kChipsHeight;
    if (inRow.y() >= breakdownTop)
        Q_EMIT breakdownActivated(index);
    else
        Q_EMIT totalActivated(index);
}

void PeriodTimelineView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentRow(currentRow() - 1);
        return;
    case Qt::Key_Down:
        setCurrentRow(currentRow() + 1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (currentRow() >= 0) {
            const int chips = int(row(currentRow()).chips.size());
            if (chips > 0) {
                const int step = event->key() == Qt::Key_Right ? 1 : -1;
                // Ranges from -1, the row itself, to the last chip, so Left on the first chip goes
                // back to the row.
                currentChip_ = std::clamp(currentChip_ + step, -1, chips - 1);
                viewport()->update();
                return;
            }
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (editMode_ && currentRow() >= 0 && currentChip_ >= 0) {
            const int chip = currentChip_;
            // The pick is cleared before the signal, because a handler may refill the rows and the
            // old index could then point past the last chip.
            currentChip_ = -1;
            Q_EMIT chipRemoved(currentRow(), chip);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentRow() >= 0) {
            if (editMode_)
                Q_EMIT totalActivated(currentRow());
            else
                Q_EMIT breakdownActivated(currentRow());
            return;
        }
        break;
    default:
        break;
    }
    PaintedListView::keyPressEvent(event);
}

bool PeriodTimelineView::focusNextPrevChild(bool next)
{
    // Tab walks the rows before it leaves the list.
    if (hasFocus() && next && currentRow() < count_ - 1) {
        // Starting from no current row (-1), the first Tab lands on row 0. On the last row, or in
        // an empty list, the test fails and focus moves on.
        setCurrentRow(currentRow() + 1);
        return true;
    }
    if (hasFocus() && !next && currentRow() > 0) {
        setCurrentRow(currentRow() - 1);
        return true;
    }
    return PaintedListView::focusNextPrevChild(next);
}

void PeriodTimelineView::focusInEvent(QFocusEvent *event)
{
    // Coming in by Shift+Tab starts at the last row, so the rows are walked upwards. An existing
    // current row is kept.
    if (currentRow() < 0 && count_ > 0)
        PaintedListView::setCurrentRow(event->reason() == Qt::BacktabFocusReason ? count_ - 1 : 0);
    viewport()->update();
    PaintedListView::focusInEvent(event);
}
