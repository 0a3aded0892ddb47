/*
 * Paints one month as a grid of seven day columns under a row of weekday names, and turns mouse,
 * wheel and key input into day taps and page changes. Nothing of the layout is stored: cell
 * positions are worked out from the focused day's month, the widget's size and the options at each
 * call, and painting and hit testing share that geometry. User moves end in the same focus setter
 * as outside calls, which starts the slide between months, but they also report a changed month. A
 * tap moves the focus and is reported, yet leaves the selection alone, so the owner must set the
 * selected day in answer.
 */
#include "widgets/calendar_date_picker/date_picker_month_grid.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "widgets/auto_size_label.h"
#include "widgets/focus_ring.h"
#include "widgets/styled_font.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMonthSlideMs = 300;
constexpr double kGridSolarMargin = 4;
constexpr double kGridLunarMargin = 3;
constexpr double kGridLunarMaxWidth = 54;
constexpr double kGridLunarRadius = 8;
constexpr int kGridDayTextSize = 16;
constexpr int kGridLunarTextSize = 10;
constexpr int kGridLunarMinTextSize = 8;
constexpr double kGridLunarGap = 3;
const QColor kGridChosenSolarText(0xFA, 0xFA, 0xFA);

// Qt numbers the weekdays from Monday 1 to Sunday 7, so "from Saturday on" is exactly 6 and 7. An
// invalid date has weekday 0 and is no weekend day.
bool isWeekendDay(QDate day)
{
    return day.dayOfWeek() >= Qt::Saturday;
}

} // namespace

// An invalid `focusedDay` falls back to today. The focused day is set in the body because clamping
// reads the range from `options_`, which must be in place by then.
DatePickerMonthGrid::DatePickerMonthGrid(QDate focusedDay, QDate selectedDay, Options options, QWidget *parent)
    : KeyboardFocusShown(parent)
    , options_(std::move(options))
    , selected_(selectedDay)
    , slide_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("DatePickerMonthGrid"));
    focused_ = clamped(focusedDay.isValid() ? focusedDay : DateTimeUtils::now().date());
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive just while a button is held, and hovering would
    // not show.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    slide_->setDuration(kMonthSlideMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        slideProgress_ = progress.toDouble();
        update();
    });
    // Direction 0 ends the two-month painting. A slide stopped halfway does not emit finished, so
    // restarting one does not clear the direction just set for it.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        slideProgress_ = 1;
        slideDirection_ = 0;
        update();
    });
}

// The range may have changed, so the focused day is pulled into it again. That can change the
// month shown, without a slide and without `pageChanged`. The selected day is kept even outside
// the range; painting then doesn't mark it.
void DatePickerMonthGrid::setOptions(Options options)
{
    options_ = std::move(options);
    focused_ = clamped(focused_);
    update();
}

// Needs `firstDay` no later than `lastDay`, as std::clamp has no defined result otherwise.
QDate DatePickerMonthGrid::clamped(QDate day) const
{
    return std::clamp(day, options_.firstDay, options_.lastDay);
}

bool DatePickerMonthGrid::isSelectable(QDate day) const
{
    return day.isValid() && day >= options_.firstDay && day <= options_.lastDay;
}

// Emits nothing, so an owner can set the day without hearing its own change back. An invalid day
// is ignored, and one outside the range becomes the nearest end of it.
void DatePickerMonthGrid::setFocusedDay(QDate day, bool animated)
{
    if (!day.isValid())
        return;
    const QDate before = month();
    focused_ = clamped(day);
    // Compared after clamping: a request past the range that lands in the same month starts no
    // slide.
    if (month() != before && animated && isVisible()) {
        slidingFrom_ = before;
        // 1 for a later month, which comes in from the right; -1 for an earlier one, from the
        // left.
        slideDirection_ = month() > before ? 1 : -1;
        slideProgress_ = 0;
        // start() does nothing on a running animation, so a slide under way is stopped first to
        // begin again from 0.
        slide_->stop();
        slide_->start();
    }
    update();
}

void DatePickerMonthGrid::setSelectedDay(QDate day)
{
    selected_ = day;
    update();
}

// The path for the user's own moves. With a range ending on 20 March and the focus on 10 March, a
// month forward asks for 10 April, is clamped to 20 March, and emits nothing because the month
// stayed the same.
void DatePickerMonthGrid::moveFocus(QDate day)
{
    const QDate before = month();
    setFocusedDay(day, true);
    if (month() != before)
        Q_EMIT pageChanged(focused_);
}

// addMonths shortens the day where needed: from 31 January 2024 it goes to 29 February, and from
// there to 29 March, as the 31 is not remembered.
void DatePickerMonthGrid::pageMonth(int delta)
{
    moveFocus(focused_.addMonths(delta));
}

// Days outside the range or the month shown are dropped silently. The month can't change here, so
// the focus is set directly, and before the signal, so that receivers already see it.
void DatePickerMonthGrid::tapDay(QDate day)
{
    if (!isSelectable(day) || QDate(day.year(), day.month(), 1) != month())
        return;
    focused_ = day;
    update();
    Q_EMIT dayTapped(day);
}

QStringList DatePickerMonthGrid::weekdayLabels() const
{
    QStringList labels;
    // 1 January 2024 was a Monday: day n of that week is weekday n.
    for (int column = 0; column < 7; ++column) {
        // Weekday of the column, counted from 1. With a week starting on Sunday (7), column 0
        // gives 6 % 7 + 1 = 7 and column 1 gives 7 % 7 + 1 = 1, Monday.
        const int weekday = (options_.startingDayOfWeek - 1 + column) % 7 + 1;
        QString name = formatDateSkeleton(QDate(2024, 1, weekday), QStringLiteral("E"), options_.languageCode);
        // Cuts a name such as "周一" to "一"; names without that character stay whole.
        labels.append(name.remove(QStringLiteral("周")));
    }
    return labels;
}

// The added 7 keeps the left side of % from going negative: with weeks from Sunday, Monday gives
// (1 - 7 + 7) % 7 = 1.
int DatePickerMonthGrid::columnOf(QDate day) const
{
    return (day.dayOfWeek() - options_.startingDayOfWeek + 7) % 7;
}

// Blank cells before the 1st plus the days, divided by 7 and rounded up. A 31-day month starting
// in column 6 gives 43 / 7 = 6 rows; 28 days from column 0 give 34 / 7 = 4.
int DatePickerMonthGrid::rowsOf(QDate first) const
{
    return (columnOf(first) + first.daysInMonth() + 6) / 7;
}

int DatePickerMonthGrid::rowCount() const
{
    return rowsOf(month());
}

// Rows shrink to fit the widget but don't grow past `rowHeight`, and are 0 when there is no room
// under the weekday row. With 200 points of room and a `rowHeight` of 40, five rows get 40 each
// and six get 33.3, so two months sliding past each other may differ.
double DatePickerMonthGrid::rowHeightOf(QDate first) const
{
    const double room = height() - options_.weekdayRowHeight;
    return std::max(0.0, std::min(double(options_.rowHeight), room / rowsOf(first)));
}

double DatePickerMonthGrid::rowHeightNow() const
{
    return rowHeightOf(month());
}

// `day` must lie in the month of `first`, since just its day number is used. If the 1st is in
// column 2, the 15th has index 2 + 14 = 16: column 2, third row. `dx` shifts the whole month
// sideways.
QRectF DatePickerMonthGrid::cellRectIn(QDate first, QDate day, double dx) const
{
    const int index = columnOf(first) + day.day() - 1;
    const double cellWidth = width() / 7.0;
    const double rowHeight = rowHeightOf(first);
    return QRectF(dx + (index % 7) * cellWidth, options_.weekdayRowHeight + (index / 7) * rowHeight, cellWidth,
                  rowHeight);
}

// The place at rest, whatever a running slide shows; a null rectangle for a day of another month.
QRectF DatePickerMonthGrid::cellRect(QDate day) const
{
    if (!day.isValid() || QDate(day.year(), day.month(), 1) != month())
        return QRectF();
    return cellRectIn(month(), day, 0);
}

// Tests the cells at rest, so during a slide a position already counts for the new month. QRectF
// includes its edges, so a point on a border shared by two cells goes to the earlier day. The
// weekday row and blank cells give none.
std::optional<QDate> DatePickerMonthGrid::dayAt(const QPointF &position) const
{
    const QDate first = month();
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1)) {
        if (cellRectIn(first, day, 0).contains(position))
            return day;
    }
    return std::nullopt;
}

DatePickerMonthGrid::CellTexts DatePickerMonthGrid::cellTexts(QDate day) const
{
    if (!options_.lunar)
        return {QString::number(day.day()), QString()};
    const QDateTime moment = roundDate(day);
    return {isToday(moment) ? translate(QStringLiteral("今")) : QString::number(day.day()),
            lunarDescription(moment, false)};
}

bool DatePickerMonthGrid::isSliding() const
{
    return slide_->state() == QAbstractAnimation::Running;
}

// Square cells of `rowHeight`; the height follows the focused month's 4 to 6 rows.
QSize DatePickerMonthGrid::sizeHint() const
{
    return QSize(7 * options_.rowHeight, options_.weekdayRowHeight + rowCount() * options_.rowHeight);
}

// Counts six rows, the most a month can need, so the minimum is the same for all months.
QSize DatePickerMonthGrid::minimumSizeHint() const
{
    return QSize(7 * 32, options_.weekdayRowHeight + 6 * 32);
}

void DatePickerMonthGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWeekdays(painter);
    // Set after the weekday names are painted, so that they stand still and the sliding months
    // can't paint over them.
    painter.setClipRect(QRectF(0, options_.weekdayRowHeight, width(), height() - options_.weekdayRowHeight));
    if (slideDirection_ != 0 && slideProgress_ < 1) {
        // The new month comes in from the side it lies on, pushing the old
        // one out.
        const double travel = width() * slideProgress_;
        // The two months stay one width apart. At width 400 and progress 0.25, a later month
        // stands at 300 and the old one at -100; for an earlier month the signs are reversed.
        paintMonth(painter, slidingFrom_, -slideDirection_ * travel);
        paintMonth(painter, month(), slideDirection_ * (width() - travel));
    } else {
        paintMonth(painter, month(), 0);
    }
}

void DatePickerMonthGrid::paintWeekdays(QPainter &painter) const
{
    const QStringList labels = weekdayLabels();
    const double cellWidth = width() / 7.0;
    painter.setFont(styledFont(font(), 14, QFont::Bold));
    for (int column = 0; column < 7; ++column) {
        // The same mapping as in `weekdayLabels`; the two must agree, or the weekend colour falls
        // on the wrong names.
        const int weekday = (options_.startingDayOfWeek - 1 + column) % 7 + 1;
        painter.setPen(weekday >= Qt::Saturday ? ZyContextExtensions::foregroundColor(this)
                                               : ZyContextExtensions::color87(this));
        painter.drawText(QRectF(column * cellWidth, 0, cellWidth, options_.weekdayRowHeight), Qt::AlignCenter,
                         labels.value(column));
    }
}

void DatePickerMonthGrid::paintMonth(QPainter &painter, QDate first, double dx) const
{
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1)) {
        const QRectF cell = cellRectIn(first, day, dx);
        if (options_.lunar)
            paintLunarCell(painter, cell, day);
        else
            paintSolarCell(painter, cell, day);
        // While a slide runs the focused day's month is off 0, so the ring waits until the month
        // has arrived.
        if (dx == 0 && day == focused_ && (showsFocusRing()))
            paintFocus(painter, cell);
    }
}

// The chosen fill replaces the hover and today marks. Otherwise today's ring goes over the hover
// circle, and the grey of a day out of range is applied last, so it wins over the accent text of
// today or a weekend.
void DatePickerMonthGrid::paintSolarCell(QPainter &painter, const QRectF &cell, QDate day) const
{
    const QRectF box = cell.adjusted(kGridSolarMargin, kGridSolarMargin, -kGridSolarMargin, -kGridSolarMargin);
    const double diameter = std::max(0.0, std::min(box.width(), box.height()));
    const QRectF circle(box.center().x() - diameter / 2, box.center().y() - diameter / 2, diameter, diameter);
    const QColor accent = ZyContextExtensions::foregroundColor(this);
    const bool selectable = isSelectable(day);
    const bool chosen = selectable && day == selected_;
    const bool today = isToday(roundDate(day));
    QColor text = isWeekendDay(day) ? accent : ZyContextExtensions::color87(this);
    if (chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(circle);
        text = kGridChosenSolarText;
    } else {
        if (selectable && hovered_ == day) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ZyContextExtensions::color12(this));
            painter.drawEllipse(circle);
        }
        if (today) {
            painter.setPen(QPen(accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            // Moved in by half the 1.5 pen width, so the stroke stays within the circle.
            painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
            text = accent;
        }
        if (!selectable)
            text = ZyContextExtensions::color24(this);
    }
    painter.setPen(text);
    painter.setFont(styledFont(font(), kGridDayTextSize));
    painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
}

void DatePickerMonthGrid::paintLunarCell(QPainter &painter, const QRectF &cell, QDate day) const
{
    QRectF box = cell.adjusted(kGridLunarMargin, kGridLunarMargin, -kGridLunarMargin, -kGridLunarMargin);
    if (box.width() > kGridLunarMaxWidth)
        box = QRectF(box.center().x() - kGridLunarMaxWidth / 2, box.top(), kGridLunarMaxWidth, box.height());
    const bool selectable = isSelectable(day);
    const bool chosen = selectable && day == selected_;
    QColor dayColor = ZyContextExtensions::color87(this);
    QColor lunarColor = ZyContextExtensions::color54(this);
    if (chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::tintColor(this));
        painter.drawRoundedRect(box, kGridLunarRadius, kGridLunarRadius);
        dayColor = lunarColor = ZyContextExtensions::blackOrWhiteOnTintColor(this);
    } else if (selectable && hovered_ == day) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::color12(this));
        painter.drawRoundedRect(box, kGridLunarRadius, kGridLunarRadius);
    }
    // Can't override the chosen colours, as a chosen day is selectable by definition.
    if (!selectable)
        dayColor = lunarColor = ZyContextExtensions::color24(this);

    const CellTexts texts = cellTexts(day);
    const QFont dayFont = styledFont(font(), kGridDayTextSize, chosen ? QFont::Bold : QFont::Normal);
    QFont lunarFont = styledFont(font(), kGridLunarTextSize, chosen ? QFont::DemiBold : QFont::Normal);
    lunarFont.setPixelSize(AutoSizeLabel::fittingPixelSize(texts.lunar, lunarFont, kGridLunarTextSize,
                                                           kGridLunarMinTextSize, box.width() - 2));
    const QFontMetricsF dayMetrics(dayFont);
    const QFontMetricsF lunarMetrics(lunarFont);
    // A line height of 1.0: the label takes its size, not its font's leading.
    const double lunarHeight = lunarFont.pixelSize();
    // Centres both lines as one block: heights of 22 and 10 with the gap of 3 make 35, so the
    // block starts 17.5 above the middle.
    const double top = box.center().y() - (dayMetrics.height() + kGridLunarGap + lunarHeight) / 2;
    painter.setFont(dayFont);
    painter.setPen(dayColor);
    painter.drawText(QRectF(box.left(), top, box.width(), dayMetrics.height()), Qt::AlignCenter, texts.day);
    painter.setFont(lunarFont);
    painter.setPen(lunarColor);
    const QRectF lunarLine(box.left(), top + dayMetrics.height() + kGridLunarGap, box.width(), lunarHeight);
    // drawText clips to its rectangle, and the line is just the font's pixel size high. Adding the
    // same height above and below leaves room for the glyphs without moving the centre.
    painter.drawText(lunarLine.adjusted(0, -lunarMetrics.height(), 0, lunarMetrics.height()), Qt::AlignCenter,
                     lunarMetrics.elidedText(texts.lunar, Qt::ElideRight, box.width()));
}

// Repeats the box and circle of the two cell painters; a change of shape there must be made here
// too, or the ring no longer follows the cell.
void DatePickerMonthGrid::paintFocus(QPainter &painter, const QRectF &cell) const
{
    QPainterPath outline;
    if (options_.lunar) {
        QRectF box = cell.adjusted(kGridLunarMargin, kGridLunarMargin, -kGridLunarMargin, -kGridLunarMargin);
        if (box.width() > kGridLunarMaxWidth)
            box = QRectF(box.center().x() - kGridLunarMaxWidth / 2, box.top(), kGridLunarMaxWidth, box.height());
        outline.addRoundedRect(box, kGridLunarRadius, kGridLunarRadius);
    } else {
        const QRectF box = cell.adjusted(kGridSolarMargin, kGridSolarMargin, -kGridSolarMargin, -kGridSolarMargin);
        const double diameter = std::min(box.width(), box.height());
        outline.addEllipse(box.center(), diameter / 2, diameter / 2);
    }
    FocusRing::paint(painter, outline, this);
}

void DatePickerMonthGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = dayAt(event->position());
    event->accept();
}

// `released` is checked first because two empty optionals compare equal: a press and release both
// beside the days would otherwise count as a tap.
void DatePickerMonthGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<QDate> released = dayAt(event->position());
    // A tap is a press and a release on the same day.
    if (released && released == pressed_)
        tapDay(*released);
    pressed_.reset();
}

void DatePickerMonthGrid::mouseMoveEvent(QMouseEvent *event)
{
    std::optional<QDate> day = dayAt(event->position());
    // Days out of range count as no day, so they get neither the hand cursor nor a hover mark.
    if (day && !isSelectable(*day))
        day.reset();
    setCursor(day ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (day != hovered_) {
        hovered_ = day;
        update();
    }
}

void DatePickerMonthGrid::leaveEvent(QEvent *event)
{
    hovered_.reset();
    update();
    QWidget::leaveEvent(event);
}

void DatePickerMonthGrid::wheelEvent(QWheelEvent *event)
{
    // A notch of the mouse wheel is a month; touch pads add up to one.
    const QPoint angle = event->angleDelta();
    // Takes the axis with the larger movement and keeps what is short of a notch. Steps of 50 and
    // 80 add up to 130: one month, with 10 carried over. Division rounds toward zero, so -130
    // likewise leaves -10.
    wheelRemainder_ += std::abs(angle.y()) >= std::abs(angle.x()) ? angle.y() : angle.x();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    // Turning the wheel up is positive and goes to an earlier month, hence the sign.
    if (notches != 0)
        pageMonth(-notches);
    event->accept();
}

// Moves stop at the ends of the range: with a first day of 5 March, Up from the 8th asks for the
// 1st and lands on the 5th. Keys not handled here go to the base class and return early, so they
// don't bring up the focus ring.
void DatePickerMonthGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocus(clamped(focused_.addDays(-1)));
        break;
    case Qt::Key_Right:
        moveFocus(clamped(focused_.addDays(1)));
        break;
    case Qt::Key_Up:
        moveFocus(clamped(focused_.addDays(-7)));
        break;
    case Qt::Key_Down:
        moveFocus(clamped(focused_.addDays(7)));
        break;
    case Qt::Key_PageUp:
        pageMonth(-1);
        break;
    case Qt::Key_PageDown:
        pageMonth(1);
        break;
    case Qt::Key_Home:
        moveFocus(clamped(month()));
        break;
    case Qt::Key_End:
        moveFocus(clamped(month().addDays(month().daysInMonth() - 1)));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        tapDay(focused_);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The focus ring shows from the first key on, however the grid got the focus.
    markKeyboardFocus();
    event->accept();
}
