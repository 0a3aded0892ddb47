/*
 * Keeps a whole chosen index beside a fractional position that painting uses. Keys, notches,
 * clicks and the end of a drag all go through selectIndex(), which sets the index, starts the
 * animation that brings the position after it, and reports the change without waiting for the turn
 * to end. A drag moves the position alone, so the value stays as it was until the button is
 * released. On a wheel that wraps, the position may lie outside the rows; indexes are brought back
 * into them when a value is read.
 */
#include "widgets/number_wheel.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/focus_ring.h"
#include "widgets/styled_font.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMotionMs = 160;
// A press that travels less than this is a click, not a drag.
constexpr int kDragThreshold = 4;
constexpr int kPageRows = 5;
constexpr int kBandInset = 12;
constexpr double kBandRadius = 8;

int wrapped(int index, int count)
{
    // In C++ the remainder takes the sign of the dividend, so the count is added before a second
    // modulo: with 12 rows, -1 stays -1, becomes 11 and remains 11.
    return ((index % count) + count) % count;
}

} // namespace

NumberWheel::NumberWheel(int value, Options options, QWidget *parent)
    : KeyboardFocusShown(parent)
    , options_(std::move(options))
    , motion_(new QVariantAnimation(this))
{
    // count() divides by the step and std::clamp needs ordered bounds. With both corrected here
    // there is at least one row; a maximum below the minimum leaves just the minimum.
    options_.step = std::max(1, options_.step);
    options_.maximum = std::max(options_.minimum, options_.maximum);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    motion_->setDuration(kMotionMs);
    motion_->setEasingCurve(QEasingCurve::OutCubic);
    connect(motion_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &position) { setPosition(position.toDouble()); });
    options_.rowHeight = std::max(1, options_.rowHeight);
    options_.visibleRows = std::max(1, options_.visibleRows);
    // Needs the corrected step and bounds above. The index is set directly, so the start value
    // emits no signal.
    index_ = indexOf(value);
    position_ = index_;
}

void NumberWheel::setRange(int minimum, int maximum)
{
    // Read before the bounds change, because an index means another value afterwards: index 2 is 3
    // with a minimum of 1, but 7 with a minimum of 5.
    const int before = value();
    options_.minimum = minimum;
    options_.maximum = std::max(minimum, maximum);
    // A turn still running would go on writing positions that belong to the old range.
    motion_->stop();
    index_ = indexOf(before);
    setPosition(index_);
    if (value() != before)
        Q_EMIT valueChanged(value());
}

int NumberWheel::count() const
{
    // The division drops an incomplete last step: 0 to 10 in steps of 3 gives four rows, 0, 3, 6
    // and 9, so the maximum itself need not be on the wheel.
    return (options_.maximum - options_.minimum) / options_.step + 1;
}

int NumberWheel::indexOf(int value) const
{
    const int clamped = std::clamp(value, options_.minimum, options_.maximum);
    const double steps = double(clamped - options_.minimum) / options_.step;
    // Rounding can pass the last row: from 0 to 11 in steps of 3, the value 11 lies at 3.67 and
    // rounds to 4, and the clamp takes it back to row 3, the value 9.
    return std::clamp(int(std::lround(steps)), 0, count() - 1);
}

int NumberWheel::valueOfIndex(int index) const
{
    return options_.minimum + wrapped(index, count()) * options_.step;
}

int NumberWheel::value() const
{
    return valueOfIndex(index_);
}

QString NumberWheel::textOf(int value) const
{
    if (options_.textMapper)
        return options_.textMapper(value);
    QString text = QString::number(value);
    if (options_.zeroPad) {
        // The last row holds the largest value, so its length sets the width: with 59 there, 7 is
        // written as 07.
        const int width = int(QString::number(valueOfIndex(count() - 1)).size());
        text = text.rightJustified(width, QLatin1Char('0'));
    }
    return text;
}

bool NumberWheel::isMoving() const
{
    // A held press counts as moving even before it has become a drag.
    return motion_->state() == QAbstractAnimation::Running || pressed_;
}

void NumberWheel::setValue(int value, bool animated)
{
    selectIndex(indexOf(value), animated);
}

int NumberWheel::movedIndex(int rows) const
{
    const int target = index_ + rows;
    return options_.wrapAround ? wrapped(target, count()) : std::clamp(target, 0, count() - 1);
}

void NumberWheel::selectIndex(int index, bool animated)
{
    // A wheel that wraps turns the short way round.
    double target = index;
    if (options_.wrapAround) {
        // With 12 rows, going from position 11 to index 0 gives 11 / 12, which rounds to 1, so the
        // target is 12: one row onward instead of eleven back.
        target = index + std::round((position_ - index) / count()) * count();
    }
    const int before = index_;
    index_ = index;
    // Stopping leaves position_ where the last turn had got to, and the new one starts from there
    // without a jump. A hidden wheel skips the animation.
    motion_->stop();
    if (animated && isVisible()) {
        motion_->setStartValue(position_);
        motion_->setEndValue(target);
        motion_->start();
    } else {
        setPosition(target);
    }
    // Emitted last, so that a slot which reads value() or calls setValue() finds the index and the
    // motion already set.
    if (before != index_)
        Q_EMIT valueChanged(value());
}

void NumberWheel::setPosition(double position)
{
    position_ = position;
    update();
}

int NumberWheel::valueAt(const QPoint &position) const
{
    // Counts rows from the middle line: at a height of 200 with rows of 40, y = 150 is 1.25 rows
    // below it, which rounds to the next row.
    const double rows = double(position.y() - height() / 2.0) / options_.rowHeight;
    const int offset = int(std::lround(rows));
    return valueOfIndex(movedIndex(offset));
}

QRectF NumberWheel::bandRect() const
{
    return QRectF(kBandInset, height() / 2.0 - options_.rowHeight / 2.0, width() - 2 * kBandInset, options_.rowHeight);
}

QSize NumberWheel::sizeHint() const
{
    return QSize(160, options_.rowHeight * options_.visibleRows);
}

QSize NumberWheel::minimumSizeHint() const
{
    return QSize(80, options_.rowHeight * std::min(3, options_.visibleRows));
}

void NumberWheel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    const QRectF band = bandRect();
    if (options_.paintBand) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(this), 0.12));
        painter.drawRoundedRect(band, kBandRadius, kBandRadius);
    }

    const QColor text = ZyContextExtensions::color87(this);
    // One row beyond half the height, so that rows sliding in at the edges are drawn while the
    // position is fractional.
    const int reach = int(std::ceil(middle / options_.rowHeight)) + 1;
    const int first = int(std::floor(position_)) - reach;
    for (int row = first; row <= first + 2 * reach + 1; ++row) {
        if (!options_.wrapAround && (row < 0 || row >= count()))
            continue;
        const double distance = std::abs(row - position_);
        const double nearness = std::max(0.0, 1 - distance / 2.5);
        // The enlargement is gone one full row from the middle; with the defaults the text shrinks
        // from 20 to 15 over that distance.
        const double grown = 1 + (options_.magnification - 1) * std::max(0.0, 1 - distance);
        const int size = int(std::lround(options_.textSize * grown));
        const double rowHeight = options_.rowHeight;
        const QRectF box(0, middle + (row - position_) * rowHeight - rowHeight / 2.0, width(), rowHeight);
        // A row cut by the wheel's edge fades out faster than it is cut
        // off, so no half text stands at the edge.
        const double inside
            = std::clamp((std::min(box.bottom(), double(height())) - std::max(box.top(), 0.0)) / rowHeight, 0.0, 1.0);
        painter.setFont(styledFont(font(), size, distance < 0.5 ? QFont::DemiBold : QFont::Normal));
        const QColor rowText = distance < 0.5 && options_.chosenTextColor ? options_.chosenTextColor(this) : text;
        // One row away nearness is 0.6, which leaves 0.7 of the colour's opacity; a row cut in
        // half keeps a quarter of its share.
        painter.setPen(
            ColorExt::withSafeOpacity(rowText, rowText.alphaF() * (0.25 + 0.75 * nearness) * inside * inside));
        painter.drawText(box, Qt::AlignCenter, textOf(valueOfIndex(row)));
    }
    if (showsFocusRing()) {
        QPainterPath outline;
        outline.addRoundedRect(band, kBandRadius, kBandRadius);
        FocusRing::paint(painter, outline, this);
    }
}

void NumberWheel::wheelEvent(QWheelEvent *event)
{
    // A mouse wheel gives 120 a notch; touch pads give less, more often.
    wheelRemainder_ += event->angleDelta().y();
    // The division rounds towards zero and the rest is kept for later events: three deltas of 50
    // make 150, so one notch turns the wheel and 30 remain.
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    if (notches != 0)
        selectIndex(movedIndex(-notches), true);
    // Accepted even without a full notch, so that a scroll area around the wheel does not scroll
    // along.
    event->accept();
}

void NumberWheel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press holds a turning wheel where it is; index_ already names the row the turn was
    // heading for.
    motion_->stop();
    pressed_ = true;
    dragged_ = false;
    dragStartY_ = event->position().toPoint().y();
    dragStartPosition_ = position_;
    event->accept();
}

void NumberWheel::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_)
        return;
    const int travel = event->position().toPoint().y() - dragStartY_;
    if (!dragged_ && std::abs(travel) < kDragThreshold)
        return;
    dragged_ = true;
    // Measured from the press, not from the last move, so rounding errors do not add up. Dragging
    // down brings earlier rows: 80 pixels with rows of 40 take position 5 to 3.
    double position = dragStartPosition_ - double(travel) / options_.rowHeight;
    if (!options_.wrapAround)
        position = std::clamp(position, 0.0, double(count() - 1));
    setPosition(position);
}

void NumberWheel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    if (dragged_) {
        const int nearest = int(std::lround(position_));
        // Without wrapping the drag was clamped to the rows, so the nearest one is valid as it is;
        // with wrapping, -1 becomes the last row.
        selectIndex(options_.wrapAround ? wrapped(nearest, count()) : nearest, true);
    } else {
        // The last drag may have left the wheel between rows; a click picks
        // the row it lands on.
        setPosition(dragStartPosition_);
        // This also ends a turn that the press had stopped: the motion starts again from the held
        // position towards the picked row.
        selectIndex(indexOf(valueAt(event->position().toPoint())), true);
    }
}

void NumberWheel::keyPressEvent(QKeyEvent *event)
{
    int rows = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        rows = -1;
        break;
    case Qt::Key_Down:
        rows = 1;
        break;
    case Qt::Key_PageUp:
        rows = -kPageRows;
        break;
    case Qt::Key_PageDown:
        rows = kPageRows;
        break;
    case Qt::Key_Home:
        selectIndex(0, true);
        return;
    case Qt::Key_End:
        selectIndex(count() - 1, true);
        return;
    default:
        // The base class ignores the event, so keys the wheel has no use for go on to its parent.
        QWidget::keyPressEvent(event);
        return;
    }
    selectIndex(movedIndex(rows), true);
}
