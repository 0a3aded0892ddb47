/*
 * Tracks the press, hover and focus of a host widget and paints them as translucent layers. The
 * input methods record flags and times and ask the host to repaint, while `stateNow` derives
 * opacities and radius from the elapsed time whenever the ripple is painted, so a late frame skips
 * ahead instead of slowing the motion. A press or release starts a chain of single frames that
 * `tick` renews until nothing moves. The static functions work from given times, without a live
 * ripple.
 */
#include "widgets/ink_ripple.h"

#include "app/zy_context_extensions.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace {

// The splash spreads over 300 ms and fades over 200 ms after the release;
// the held-down highlight comes and goes over 150 ms.
constexpr int kSpreadMs = 300;
constexpr int kFadeMs = 200;
constexpr int kHighlightMs = 150;
// One frame at 60 Hz; frames run only while something animates.
constexpr std::chrono::milliseconds kInkFrame {16};

// This is the radius at which a circle around `from` covers the whole rectangle: from a corner of
// a 30 by 40 area it is 50.
double farthestCornerDistance(const QRectF &rect, const QPointF &from)
{
    double farthest = 0;
    for (const QPointF &corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        farthest = std::max(farthest, std::hypot(corner.x() - from.x(), corner.y() - from.y()));
    return farthest;
}

QColor withOpacity(QColor color, double opacity)
{
    // The opacity scales the alpha the colour already has, so a colour of alpha 0.4 at opacity 0.5
    // ends at 0.2.
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

} // namespace

// As a child of the host the ripple is destroyed with it. The timer source is taken once, so all
// recorded moments come from the same clock.
InkRipple::InkRipple(QWidget *host)
    : QObject(host)
    , host_(host)
    , timers_(&TimerSource::current())
{
}

InkRipple::Colors InkRipple::standardColors(const QWidget *place)
{
    const bool dark = ZyContextExtensions::isDarkAt(place);
    const QColor ink = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    Colors colors;
    colors.splash = withOpacity(ink, dark ? 0.16 : 0.10);
    colors.highlight = withOpacity(ink, dark ? 0.12 : 0.08);
    colors.hover = withOpacity(ink, dark ? 0.08 : 0.04);
    colors.focus = withOpacity(ink, dark ? 0.12 : 0.10);
    return colors;
}

InkRipple::Colors InkRipple::uniformColors(const QColor &color)
{
    // The values go in by position, so they depend on the order in which `Colors` declares its
    // fields.
    return {color, color, withOpacity(color, 0.5), withOpacity(color, 0.5)};
}

void InkRipple::press(const QPointF &position)
{
    // A negative value means not frozen, which ends a preview. Clearing the release time below
    // keeps an earlier tap's fade from carrying over into this press.
    frozenProgress_ = -1;
    origin_ = position;
    pressed_ = true;
    splashing_ = true;
    pressedAtMs_ = timers_->elapsedMs();
    releasedAtMs_.reset();
    startFrames();
    host_->update();
}

void InkRipple::release()
{
    // A second release, or a cancel after a release, must not move the release time, or the fade
    // would start over.
    if (!pressed_)
        return;
    pressed_ = false;
    releasedAtMs_ = timers_->elapsedMs();
    startFrames();
    host_->update();
}

void InkRipple::cancel()
{
    release();
}

void InkRipple::setHovered(bool hovered)
{
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    host_->update();
}

void InkRipple::setFocused(bool focused)
{
    if (focused_ == focused)
        return;
    focused_ = focused;
    host_->update();
}

void InkRipple::showPressedForPreview(const QPointF &position)
{
    // A pending frame could change the picture, so it is cancelled and none is started. Progress
    // 0.5 eases to 0.875, which shows the splash at about 89% of its full radius until the next
    // `press`.
    timers_->cancel(frame_);
    frame_ = 0;
    origin_ = position;
    pressed_ = true;
    splashing_ = true;
    frozenProgress_ = 0.5;
    host_->update();
}

void InkRipple::startFrames()
{
    // The next frame comes a whole frame after the latest change.
    timers_->cancel(frame_);
    frame_ = timers_->start(kInkFrame, this, [this] {
        // The id is cleared first because `tick` may call `startFrames`, which would otherwise
        // cancel the timer that has just fired.
        frame_ = 0;
        tick();
    });
}

void InkRipple::tick()
{
    const bool spreading = pressedAtMs_ && msSince(pressedAtMs_) < kSpreadMs;
    // By 500 ms after the release both opacities are 0, so dropping `splashing_` makes no visible
    // jump. A press held beyond the spread meets neither condition: frames stop, but the splash
    // stays at full strength until the release starts them again.
    const bool fading = !pressed_ && releasedAtMs_ && msSince(releasedAtMs_) < kSpreadMs + kFadeMs;
    if (spreading || fading)
        startFrames();
    else if (!pressed_)
        splashing_ = false;
    host_->update();
}

qint64 InkRipple::msSince(const std::optional<qint64> &moment) const
{
    // A ripple that was never pressed reads as 0 ms, the very start of the spread.
    return moment ? timers_->elapsedMs() - *moment : 0;
}

double InkRipple::splashRadiusAt(const QRectF &area, const QPointF &origin, double progress)
{
    const double full = farthestCornerDistance(area, origin);
    // The splash starts at a small dot, not at nothing, so a quick tap shows.
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress);
    // With a full radius of 50 the splash starts at 5, has reached about 44 halfway through the
    // time and ends at 50.
    return full * (0.1 + 0.9 * eased);
}

double InkRipple::splashOpacityAt(qint64 sincePressMs, std::optional<qint64> sinceReleaseMs)
{
    if (!sinceReleaseMs)
        return 1;
    // The splash fades once it has spread, and never before the release.
    const qint64 spreadLeft = std::max<qint64>(0, kSpreadMs - sincePressMs);
    const qint64 fadingFor = *sinceReleaseMs - std::min<qint64>(spreadLeft, *sinceReleaseMs);
    return std::max(0.0, 1.0 - double(fadingFor) / kFadeMs);
}

double InkRipple::highlightOpacityAt(qint64 sincePressMs, std::optional<qint64> sinceReleaseMs)
{
    if (!sinceReleaseMs)
        return std::min(1.0, double(sincePressMs) / kHighlightMs);
    return std::max(0.0, 1.0 - double(*sinceReleaseMs) / kHighlightMs);
}

InkRipple::State InkRipple::stateAfter(const QRectF &area, const QPointF &origin, qint64 sincePressMs,
                                       std::optional<qint64> sinceReleaseMs)
{
    // Hover and focus keep their defaults, since only the press is described by the arguments.
    State state;
    state.origin = origin;
    state.highlight = highlightOpacityAt(sincePressMs, sinceReleaseMs);
    state.splash = splashOpacityAt(sincePressMs, sinceReleaseMs);
    state.splashRadius = splashRadiusAt(area, origin, std::min(1.0, double(sincePressMs) / kSpreadMs));
    return state;
}

bool InkRipple::movesAfter(qint64 sincePressMs, std::optional<qint64> sinceReleaseMs)
{
    // A press not yet released counts as moving however long it is held.
    return !sinceReleaseMs || sincePressMs < kSpreadMs || *sinceReleaseMs < kSpreadMs + kFadeMs;
}

InkRipple::State InkRipple::stateNow() const
{
    State state;
    state.hovered = hovered_;
    state.focused = focused_;
    state.origin = origin_;
    const std::optional<qint64> sinceRelease
        = pressed_ || !releasedAtMs_ ? std::nullopt : std::optional<qint64>(msSince(releasedAtMs_));
    // The preview bypasses the clock entirely, so its times need not be set.
    if (frozenProgress_ >= 0) {
        state.highlight = 1;
        state.splash = splashing_ ? 1 : 0;
        state.splashRadius = splashRadiusAt(QRectF(host_->rect()), origin_, frozenProgress_);
        return state;
    }
    if (pressed_)
        state.highlight = highlightOpacityAt(msSince(pressedAtMs_), std::nullopt);
    else if (releasedAtMs_)
        state.highlight = highlightOpacityAt(msSince(pressedAtMs_), sinceRelease);
    state.splash = !splashing_         ? 0
        : (pressed_ || !releasedAtMs_) ? 1
                                       : splashOpacityAt(msSince(pressedAtMs_), sinceRelease);
    // The clip is not known here, so the radius reaches for the farthest corner of the host's
    // whole rectangle. Progress is capped at 1 because the time since the press keeps growing
    // after the spread.
    state.splashRadius
        = splashRadiusAt(QRectF(host_->rect()), origin_, std::min(1.0, double(msSince(pressedAtMs_)) / kSpreadMs));
    return state;
}

void InkRipple::paint(QPainter &painter, const QPainterPath &clip, const Colors &colors) const
{
    paint(painter, clip, colors, stateNow());
}

void InkRipple::paint(QPainter &painter, const QPainterPath &clip, const Colors &colors, const State &state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Focus hides hover, while highlight and splash are laid over either of them, so their tints
    // add up.
    if (state.focused) {
        painter.setBrush(colors.focus);
        painter.drawPath(clip);
    } else if (state.hovered) {
        painter.setBrush(colors.hover);
        painter.drawPath(clip);
    }
    if (state.highlight > 0) {
        painter.setBrush(withOpacity(colors.highlight, state.highlight));
        painter.drawPath(clip);
    }
    if (state.splash > 0) {
        QPainterPath circle;
        circle.addEllipse(state.origin, state.splashRadius, state.splashRadius);
        painter.setBrush(withOpacity(colors.splash, state.splash));
        // Intersecting the paths keeps the splash inside the given shape and leaves the clip set
        // on the painter untouched.
        painter.drawPath(clip.intersected(circle));
    }
    painter.restore();
}
