/*
 * Draws the switch and turns mouse and key input into proposed values. value_ changes only in
 * setValue: a click, drag or key press passes the wanted value to the callback through report, and
 * the owner accepts it by calling setValue. position_ is kept apart from value_, because a drag or
 * the slide animation moves the thumb between the two ends. Painting derives the thumb's place and
 * the track's colour from position_. Whatever the owner decides, a mouse release ends by sliding
 * the thumb to value_.
 */
#include "widgets/zy_cupertino_switch.h"

#include "app/zy_context_extensions.h"
#include "widgets/focus_ring.h"
#include "widgets/press_feedback.h"
#include "widgets/box_shadow.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kTrackWidth = 51;
constexpr double kTrackHeight = 31;
constexpr double kThumbRadius = 13.5;
// The thumb's centre travels from 15.5 to 35.5 points along the track.
constexpr double kThumbStart = 15.5;
// This also converts pointer movement into position: 20 pixels of drag take the thumb from 0 to 1.
constexpr double kThumbTravel = 20;
// A held thumb stretches this much towards the middle of the track.
constexpr double kThumbStretch = 7;
// Room around the track for the focus ring.
constexpr double kOuter = 3;
constexpr int kSwitchSlideMs = 200;
// A drag that ends this close to where it began was a click.
constexpr double kClickTolerance = 3;
constexpr double kDisabledOpacity = 0.5;

// Blends each channel, alpha included, so a translucent inactive track turns gradually into the
// active colour; t is expected from 0 to 1.
QColor lerp(const QColor &from, const QColor &to, double t)
{
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

} // namespace

ZyCupertinoSwitch::ZyCupertinoSwitch(const QColor &activeTrackColor, std::function<void(bool)> onChanged,
                                     const std::optional<QColor> &inactiveTrackColor, bool value, QWidget *parent)
    : KeyboardFocusShown(parent)
    , activeTrackColor_(activeTrackColor)
    , onChanged_(std::move(onChanged))
    , inactiveTrackColor_(inactiveTrackColor)
    , value_(value)
    , position_(value ? 1 : 0)
    , slide_(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    slide_->setDuration(kSwitchSlideMs);
    // A spline curve has to end at (1, 1). These control points start and end the slide gently
    // without overshooting, so position_ stays within 0 to 1.
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    slide_->setEasingCurve(easeInOut);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &position) {
        position_ = position.toDouble();
        update();
    });
    applyInteractivity();
}

bool ZyCupertinoSwitch::isInteractive() const
{
    return onChanged_ && isEnabled();
}

// Has to run whenever the callback or the enabled state changes, as cursor and focus policy are
// stored on the widget. Clearing pressed_ abandons a gesture in progress, so the release that
// follows is ignored and reports nothing.
void ZyCupertinoSwitch::applyInteractivity()
{
    if (isInteractive()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
        pressed_ = false;
        dragging_ = false;
    }
    update();
}

// Does not call the callback, so an owner may call this from inside it without causing a loop.
void ZyCupertinoSwitch::setValue(bool value)
{
    if (value_ == value)
        return;
    value_ = value;
    // While the thumb is held it belongs to the pointer; mouseReleaseEvent slides it to the value
    // stored here.
    if (!pressed_)
        slideTo(value_);
}

void ZyCupertinoSwitch::setOnChanged(std::function<void(bool)> onChanged)
{
    onChanged_ = std::move(onChanged);
    applyInteractivity();
}

void ZyCupertinoSwitch::setActiveTrackColor(const QColor &color)
{
    activeTrackColor_ = color;
    update();
}

void ZyCupertinoSwitch::setInactiveTrackColor(const std::optional<QColor> &color)
{
    inactiveTrackColor_ = color;
    update();
}

QRectF ZyCupertinoSwitch::trackRect() const
{
    return QRectF(kOuter, kOuter, kTrackWidth, kTrackHeight);
}

QSize ZyCupertinoSwitch::sizeHint() const
{
    return QSize(int(kTrackWidth + 2 * kOuter), int(kTrackHeight + 2 * kOuter));
}

QColor ZyCupertinoSwitch::inactiveTrack() const
{
    if (inactiveTrackColor_)
        return *inactiveTrackColor_;
    // The platform's secondary fill: a translucent grey that reads on both
    // light and dark pages.
    return ZyContextExtensions::isDarkAt(this) ? QColor(0x78, 0x78, 0x80, 0x52) : QColor(0x78, 0x78, 0x80, 0x28);
}

void ZyCupertinoSwitch::slideTo(bool value)
{
    slide_->stop();
    const double target = value ? 1 : 0;
    if (!isVisible() || position_ == target) {
        position_ = target;
        update();
        return;
    }
    // Starting from the present position lets a slide reversed halfway turn back without a jump.
    slide_->setStartValue(position_);
    slide_->setEndValue(target);
    slide_->start();
}

void ZyCupertinoSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isInteractive())
        painter.setOpacity(kDisabledOpacity);
    const QRectF track = trackRect();
    const double radius = kTrackHeight / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(lerp(inactiveTrack(), activeTrackColor_, position_));
    painter.drawRoundedRect(track, radius, radius);
    if (hovered_ && isInteractive()) {
        painter.setBrush(ZyContextExtensions::isDarkAt(this) ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 12));
        painter.drawRoundedRect(track, radius, radius);
    }

    const double stretch = pressed_ ? kThumbStretch : 0;
    // The held thumb grows only inwards, since its left edge moves by the stretch times position_.
    // Off, it covers 5 to 39 instead of 5 to 32; on, 18 to 52 instead of 25 to 52.
    const double centre = track.left() + kThumbStart + position_ * kThumbTravel;
    const QRectF thumb(centre - kThumbRadius - stretch * position_, track.center().y() - kThumbRadius,
                       2 * kThumbRadius + stretch, 2 * kThumbRadius);
    // The platform's two thumb shadows: a wide soft one and a close one.
    paintSoftShadow(painter, thumb, kThumbRadius, QColor(0, 0, 0, 0x26), QPointF(0, 3), 4);
    paintSoftShadow(painter, thumb, kThumbRadius, QColor(0, 0, 0, 0x0F), QPointF(0, 3), 0.5);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(thumb, kThumbRadius, kThumbRadius);

    if (showsFocusRing()) {
        // The ring is drawn at full strength even if the dimmed opacity was set above. It lies 2
        // outside the track, within the margin of 3 that trackRect leaves.
        painter.setOpacity(1);
        QPainterPath ring;
        ring.addRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
        FocusRing::paint(painter, ring, this);
    }
}

void ZyCupertinoSwitch::mousePressEvent(QMouseEvent *event)
{
    if (!isInteractive() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A running slide would go on moving the thumb under the pointer. The drag then starts from
    // wherever the slide had got to.
    slide_->stop();
    pressed_ = true;
    dragging_ = false;
    pressPoint_ = event->position();
    dragStartPosition_ = position_;
    update();
}

void ZyCupertinoSwitch::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_) {
        event->ignore();
        return;
    }
    event->accept();
    const double moved = event->position().x() - pressPoint_.x();
    // The thumb follows the pointer from its first movement.
    if (moved != 0)
        dragging_ = true;
    if (dragging_) {
        // From off, 12 pixels to the right give 12 / 20 = 0.6; going past either end is held at 0
        // or 1.
        position_ = std::clamp(dragStartPosition_ + moved / kThumbTravel, 0.0, 1.0);
        update();
    }
}

void ZyCupertinoSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = false;
    // Measures the net distance, so a drag out and back to within 3 pixels counts as a click. A
    // longer drag from off by 8 pixels ends at 0.4, which stays off and reports nothing.
    const double moved = std::abs(event->position().x() - pressPoint_.x());
    bool next = value_;
    if (dragging_ && moved >= kClickTolerance)
        next = position_ >= 0.5;
    else if (rect().contains(event->position().toPoint()))
        next = !value_;
    dragging_ = false;
    // The callback may delete this switch, so members are touched afterwards only if the pointer
    // still holds.
    const QPointer<ZyCupertinoSwitch> self(this);
    if (next != value_)
        report(next);
    // The owner has set the value it accepts by now; the thumb settles there.
    if (self) {
        slideTo(value_);
        update();
    }
}

void ZyCupertinoSwitch::keyPressEvent(QKeyEvent *event)
{
    if (isInteractive()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        // The thumb does not move here; it slides once the owner calls setValue.
        report(!value_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZyCupertinoSwitch::report(bool value)
{
    // The copy keeps the callable alive if the callback replaces onChanged_ or deletes the switch.
    // The lambda borrows it by reference, so tap has to run it before returning.
    const auto onChanged = onChanged_;
    PressFeedback::tap([&onChanged, value] {
        if (onChanged)
            onChanged(value);
    });
}

void ZyCupertinoSwitch::enterEvent(QEnterEvent *event)
{
    // Recorded even while disabled; paintEvent checks interactivity before it shows the tint.
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ZyCupertinoSwitch::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void ZyCupertinoSwitch::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyInteractivity();
}
