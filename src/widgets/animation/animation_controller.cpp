/*
 * Moves a value between 0 and 1 with one-shot timers that are set again after each frame. The
 * public calls set the repeat flag and enter `run`, which notes the start value and time;
 * `onFrame` works out the new value from these and either schedules the next frame, turns an
 * endless run round, or ends. `frame_` is non-zero just while a timer is pending, so starting or
 * stopping cancels it first, which keeps two runs from overlapping.
 */
#include "widgets/animation/animation_controller.h"

#include <algorithm>
#include <cmath>

AnimationController::AnimationController(std::chrono::milliseconds duration, QObject *parent)
    : QObject(parent)
    , duration_(duration)
    , source_(&TimerSource::current())
{
}

void AnimationController::forward(std::optional<double> from)
{
    // Must be cleared before `run`, or an earlier endless run would make `onFrame` carry on past
    // the end.
    repeating_ = false;
    if (from)
        moveTo(*from);
    run(1);
}

void AnimationController::reverse(std::optional<double> from)
{
    repeating_ = false;
    if (from)
        moveTo(*from);
    run(0);
}

void AnimationController::repeat(bool reverse)
{
    repeating_ = true;
    repeatReverses_ = reverse;
    run(1);
}

void AnimationController::stop()
{
    repeating_ = false;
    source_->cancel(frame_);
    frame_ = 0;
    // Stopped part-way, the status keeps its direction, so `isAnimating` rather than `status`
    // tells whether it still moves.
    if (status_ == Status::forward || status_ == Status::reverse)
        setStatus(value_ >= 1 ? Status::completed : value_ <= 0 ? Status::dismissed : status_);
}

void AnimationController::reset()
{
    setValue(0);
}

void AnimationController::setValue(double value)
{
    repeating_ = false;
    source_->cancel(frame_);
    frame_ = 0;
    moveTo(value);
    // A value strictly between the ends reports `forward` although nothing runs.
    setStatus(value_ >= 1 ? Status::completed : value_ <= 0 ? Status::dismissed : Status::forward);
}

void AnimationController::run(double target)
{
    source_->cancel(frame_);
    frame_ = 0;
    target_ = target;
    startValue_ = value_;
    startMs_ = source_->elapsedMs();
    // With no distance or no time there is no frame to wait for; this also keeps `onFrame` from
    // dividing by a zero duration.
    if (duration_.count() <= 0 || value_ == target) {
        moveTo(target);
        if (repeating_) {
            // A zero-length endless run has nothing to show between its ends.
            repeating_ = false;
        }
        setStatus(target >= 1 ? Status::completed : Status::dismissed);
        return;
    }
    setStatus(target >= 1 ? Status::forward : Status::reverse);
    scheduleFrame();
}

void AnimationController::scheduleFrame()
{
    // The last frame falls on the end of the run, not on the frame after it.
    const double runMs = std::abs(target_ - startValue_) * double(duration_.count());
    // With a duration of 200 ms, a run from 0.5 to 1 takes 100 ms; after 96 ms only 4 are left, so
    // the next delay is 4 instead of 16.
    const double leftMs = runMs - double(source_->elapsedMs() - startMs_);
    const int delay = std::clamp(int(std::ceil(leftMs)), 1, kFrameMs);
    frame_ = source_->start(std::chrono::milliseconds(delay), this, [this] {
        frame_ = 0;
        onFrame();
    });
}

void AnimationController::onFrame()
{
    const double elapsed = double(source_->elapsedMs() - startMs_);
    // Measured from the start of the run, not from the last frame, so late timers add no drift: 50
    // of 200 ms is a step of 0.25.
    const double step = elapsed / double(duration_.count());
    const double next
        = target_ > startValue_ ? std::min(target_, startValue_ + step) : std::max(target_, startValue_ - step);
    moveTo(next);
    // The exact comparison works because `min` and `max` return the target itself once it is
    // reached.
    if (next != target_) {
        scheduleFrame();
        return;
    }
    if (repeating_) {
        if (repeatReverses_)
            target_ = target_ >= 1 ? 0 : 1;
        else
            moveTo(0);
        startValue_ = value_;
        startMs_ = source_->elapsedMs();
        setStatus(target_ >= 1 ? Status::forward : Status::reverse);
        scheduleFrame();
        return;
    }
    // Comes last so that a slot on `statusChanged` can start a new run from here, such as a
    // `reverse` on completion.
    setStatus(target_ >= 1 ? Status::completed : Status::dismissed);
}

void AnimationController::moveTo(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_)
        return;
    value_ = value;
    Q_EMIT valueChanged(value_);
}

void AnimationController::setStatus(Status status)
{
    if (status == status_)
        return;
    status_ = status;
    Q_EMIT statusChanged(status_);
}
