/*
 * Lays out a page of days in seven columns, as a month, two weeks or one week, and animates the
 * change from one page to the next. The focused day is the state the rest derives from: the page
 * start, the row count, the cell geometry and the hit tests are computed from it on each call.
 * What a cell shows is left to an installed painter callback. Wheel and key moves pass through
 * `moveFocus`, which reports a change of page, while clicks and the confirm keys only emit the
 * chosen day and leave the focus to the receiver.
 */
#include "features/home/overview/calendar/calendar_page_grid.h"

#include "app/app_calendar_controller.h"
#include "app/app_theme.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kCalendarTurnMs = 300;
constexpr int kWheelStep = 120;

// A month yields 0 because its row count depends on the month itself; `rowsOf` and `pageStep`
// handle that format before they call this.
int rowsOfFormat(CalendarFormat format)
{
    switch (format) {
    case CalendarFormat::twoWeeks:
        return 2;
    case CalendarFormat::week:
        return 1;
    case CalendarFormat::month:
        break;
    }
    return 0;
}

QDate weekStartOf(const QDate &day, int firstDayOfWeek)
{
    // The difference can be as low as -6, so 7 is added before the modulo to keep it from going
    // negative. A Wednesday (3) with weeks starting on Sunday (7) gives (3 - 7 + 7) % 7 = 3, three
    // days back to Sunday.
    return day.addDays(-((day.dayOfWeek() - firstDayOfWeek + 7) % 7));
}

} // namespace

// `keyboardDay_` is initialised from `focusedDay_`, so `focusedDay_` must stay declared before it
// in the class.
CalendarPageGrid::CalendarPageGrid(QWidget *parent)
    : QWidget(parent)
    , focusedDay_(QDate::currentDate())
    , keyboardDay_(focusedDay_)
    , turn_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("calendarPageGrid"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    turn_->setDuration(kCalendarTurnMs);
    turn_->setEasingCurve(QEasingCurve::OutCubic);
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        turnProgress_ = value.toDouble();
        update();
    });
    // Runs when a turn reaches its end, not when `setFocusedDay` stops one midway to start
    // another, so the picture just grabbed for the new turn is kept.
    connect(turn_, &QVariantAnimation::finished, this, [this] {
        turnProgress_ = 1;
        leavingPage_ = QPixmap();
        update();
    });
}

CalendarPageGrid::~CalendarPageGrid() = default;

void CalendarPageGrid::setCellPainter(CellPainter painter)
{
    cellPainter_ = std::move(painter);
    update();
}

void CalendarPageGrid::setFormat(CalendarFormat format)
{
    if (format_ == format)
        return;
    format_ = format;
    updateGeometry();
    update();
}

void CalendarPageGrid::setFirstDayOfWeek(int day)
{
    // Days count from 1 (Monday) to 7 (Sunday) as in QDate; anything outside that range falls back
    // to Sunday.
    const int checked = day >= 1 && day <= 7 ? day : 7;
    if (firstDayOfWeek_ == checked)
        return;
    firstDayOfWeek_ = checked;
    updateGeometry();
    update();
}

void CalendarPageGrid::setRowHeight(double height)
{
    if (rowHeight_ == height)
        return;
    rowHeight_ = height;
    updateGeometry();
    update();
}

// A month page starts in the week holding the 1st, so it can begin with days of the previous
// month; the other formats start in the week of the focused day itself.
QDate CalendarPageGrid::pageStart(const QDate &focused, CalendarFormat format, int firstDayOfWeek)
{
    if (format == CalendarFormat::month)
        return weekStartOf(QDate(focused.year(), focused.month(), 1), firstDayOfWeek);
    return weekStartOf(focused, firstDayOfWeek);
}

int CalendarPageGrid::rowsOf(const QDate &focused) const
{
    if (format_ != CalendarFormat::month)
        return rowsOfFormat(format_);
    const QDate first(focused.year(), focused.month(), 1);
    const int lead = int(pageStart(focused, format_, firstDayOfWeek_).daysTo(first));
    // Adding 6 rounds up to whole weeks. A 30-day month with 6 leading days needs (6 + 30 + 6) / 7
    // = 6 rows, while 28 days without a lead need 34 / 7 = 4.
    return (lead + first.daysInMonth() + 6) / 7;
}

QList<QDate> CalendarPageGrid::daysOf(const QDate &focused) const
{
    QList<QDate> days;
    const QDate start = pageStart(focused, format_, firstDayOfWeek_);
    const int count = rowsOf(focused) * 7;
    for (int i = 0; i < count; ++i)
        days.append(start.addDays(i));
    return days;
}

QList<QDate> CalendarPageGrid::pageDays() const
{
    return daysOf(focusedDay_);
}

int CalendarPageGrid::rowCount() const
{
    return rowsOf(focusedDay_);
}

bool CalendarPageGrid::isOutsideDay(const QDate &day) const
{
    return day.year() != focusedDay_.year() || day.month() != focusedDay_.month();
}

QRectF CalendarPageGrid::cellRect(const QDate &day) const
{
    const QList<QDate> days = pageDays();
    // A day that is not on the current page has index -1 and gets an empty rectangle, which
    // `updateDay` takes as nothing to repaint.
    const qsizetype index = days.indexOf(day);
    if (index < 0)
        return {};
    const double width = double(this->width()) / 7;
    return QRectF(width * double(index % 7), rowHeight_ * double(index / 7), width, rowHeight_);
}

std::optional<QDate> CalendarPageGrid::dayAt(const QPointF &point) const
{
    if (point.x() < 0 || point.y() < 0 || point.x() >= width() || width() <= 0)
        return std::nullopt;
    const int column = int(point.x() / (double(width()) / 7));
    const int row = int(point.y() / rowHeight_);
    const QList<QDate> days = pageDays();
    const int index = row * 7 + column;
    // The column is checked as well because rounding in the division could push a point at the
    // right edge into an eighth column, which would read as the first day of the next row.
    if (column > 6 || index >= days.size())
        return std::nullopt;
    return days.at(index);
}

bool CalendarPageGrid::isTurning() const
{
    return turn_->state() == QAbstractAnimation::Running;
}

QDate CalendarPageGrid::pageStep(int delta) const
{
    if (format_ == CalendarFormat::month)
        return CalendarDays::addMonthsClamped(focusedDay_, delta);
    return focusedDay_.addDays(qint64(7) * rowsOfFormat(format_) * delta);
}

// Moves the focus without emitting anything, so callers from outside can set it without getting a
// `pageChanged` back. An invalid day or the current one is ignored.
void CalendarPageGrid::setFocusedDay(const QDate &day)
{
    if (!day.isValid() || day == focusedDay_)
        return;
    const QDate before = pageStart(focusedDay_, format_, firstDayOfWeek_);
    const QDate after = pageStart(day, format_, firstDayOfWeek_);
    const bool monthChanged = format_ == CalendarFormat::month
        && (day.month() != focusedDay_.month() || day.year() != focusedDay_.year());
    if ((before != after || monthChanged) && isVisible() && width() > 0) {
        // The grab must come before `focusedDay_` changes, since it renders the widget as it
        // stands. If a turn is still running, the picture holds that half-turned frame and the new
        // turn continues from it.
        leavingPage_ = grab();
        turnDirection_ = after > before || (after == before && day > focusedDay_) ? 1 : -1;
        turnProgress_ = 0;
        turn_->stop();
        turn_->start();
    }
    focusedDay_ = day;
    // The keyboard day keeps its place while it is still on the page, and otherwise joins the new
    // focused day so that the ring stays visible.
    if (!pageDays().contains(keyboardDay_))
        keyboardDay_ = day;
    updateGeometry();
    update();
}

void CalendarPageGrid::updateDay(const QDate &day)
{
    // A turning page moves every cell: the animation repaints it all.
    if (isTurning())
        return;
    const QRectF cell = cellRect(day);
    if (!cell.isEmpty())
        update(cell.toAlignedRect());
}

void CalendarPageGrid::moveFocus(const QDate &day, bool report)
{
    // Worked out before `setFocusedDay` overwrites the old focus. Months are compared directly,
    // and the other formats by the start of their page.
    const bool otherPage = format_ == CalendarFormat::month
        ? (day.month() != focusedDay_.month() || day.year() != focusedDay_.year())
        : pageStart(day, format_, firstDayOfWeek_) != pageStart(focusedDay_, format_, firstDayOfWeek_);
    setFocusedDay(day);
    if (report && otherPage)
        Q_EMIT pageChanged(focusedDay_);
}

QSize CalendarPageGrid::sizeHint() const
{
    return QSize(7 * 44, int(std::ceil(rowHeight_ * rowCount())));
}

QSize CalendarPageGrid::minimumSizeHint() const
{
    // The minimum height equals the hint's, so a layout respecting it cannot cut off the last
    // rows; only the width may shrink.
    return QSize(7 * 30, sizeHint().height());
}

void CalendarPageGrid::paintPage(QPainter &painter, const QDate &focused, double dx, const QRegion &dirty)
{
    const QList<QDate> days = daysOf(focused);
    const double cellWidth = double(width()) / 7;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QRectF cell(dx + cellWidth * double(i % 7), rowHeight_ * double(i / 7), cellWidth, rowHeight_);
        // A selection or a hover repaints a cell or two: the others are
        // not painted at all, since their texts cost more than clipping.
        if (!dirty.intersects(cell.toAlignedRect()))
            continue;
        const QDate &day = days.at(i);
        const bool outside = day.year() != focused.year() || day.month() != focused.month();
        if (cellPainter_) {
            // Saving and restoring keeps a pen, clip or transform set by the callback from leaking
            // into the next cell.
            painter.save();
            cellPainter_(painter, cell, day, outside);
            painter.restore();
        }
        if (hasKeyboardFocus_ && day == keyboardDay_ && focused == focusedDay_) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            QPen pen(AppTheme::instance().readableTint(), 1.5);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 10, 10);
            painter.restore();
        }
    }
}

void CalendarPageGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (isTurning() && !leavingPage_.isNull()) {
        const double width = this->width();
        // The two pages stay exactly one width apart. Going forward at progress 0.25 with a width
        // of 700, the old page sits at -175 and the new one at 525.
        const double leavingX = -turnDirection_ * turnProgress_ * width;
        painter.drawPixmap(QPointF(leavingX, 0), leavingPage_);
        paintPage(painter, focusedDay_, turnDirection_ * (1 - turnProgress_) * width, event->region());
        return;
    }
    paintPage(painter, focusedDay_, 0, event->region());
}

void CalendarPageGrid::setHovered(std::optional<QDate> day)
{
    // Compared first, so moving within one cell repaints nothing.
    if (hoveredDay_ == day)
        return;
    // Stored before the signal goes out, so a listener reading the hovered day already gets the
    // new value.
    hoveredDay_ = day;
    update();
    Q_EMIT hoveredDayChanged();
}

void CalendarPageGrid::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(dayAt(event->position()));
}

void CalendarPageGrid::leaveEvent(QEvent *)
{
    setHovered(std::nullopt);
}

void CalendarPageGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<QDate> day = dayAt(event->position())) {
        // The arrow keys carry on from the clicked day.
        keyboardDay_ = *day;
        Q_EMIT daySelected(*day, focusedDay_);
    }
}

void CalendarPageGrid::wheelEvent(QWheelEvent *event)
{
    // The vertical angle wins, and the horizontal one counts only when it is zero. An angle below
    // 30 either way is ignored and left to the parent widget; from 30 on, each event turns one
    // page however large it is, backwards for a positive angle.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (std::abs(delta) < kWheelStep / 4) {
        event->ignore();
        return;
    }
    moveFocus(pageStep(delta > 0 ? -1 : 1), true);
    event->accept();
}

void CalendarPageGrid::keyPressEvent(QKeyEvent *event)
{
    int days = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        days = -1;
        break;
    case Qt::Key_Right:
        days = 1;
        break;
    case Qt::Key_Up:
        days = -7;
        break;
    case Qt::Key_Down:
        days = 7;
        break;
    case Qt::Key_PageUp:
        moveFocus(pageStep(-1), true);
        // Set explicitly because neighbouring pages can share days: `setFocusedDay` would leave
        // the ring on a day that appears on both.
        keyboardDay_ = focusedDay_;
        update();
        return;
    case Qt::Key_PageDown:
        moveFocus(pageStep(1), true);
        keyboardDay_ = focusedDay_;
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT daySelected(keyboardDay_, focusedDay_);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    keyboardDay_ = keyboardDay_.addDays(days);
    // In a month, stepping onto a day of the neighbouring month turns the page even though that
    // day is already visible. Within the page only the ring moves, and `focusedDay_` stays as it
    // was.
    if (!pageDays().contains(keyboardDay_) || (format_ == CalendarFormat::month && isOutsideDay(keyboardDay_)))
        moveFocus(keyboardDay_, true);
    update();
}

void CalendarPageGrid::focusInEvent(QFocusEvent *event)
{
    hasKeyboardFocus_ = true;
    update();
    QWidget::focusInEvent(event);
}

void CalendarPageGrid::focusOutEvent(QFocusEvent *event)
{
    hasKeyboardFocus_ = false;
    update();
    QWidget::focusOutEvent(event);
}
