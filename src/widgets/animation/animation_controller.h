#pragma once

#include "common/timer_source.h"

#include <QObject>

#include <chrono>
#include <optional>

// A value that runs between 0 and 1 over a duration, frame by frame, on the
// timer source in effect when it was made (so tests can drive it by hand).
// A run from part-way covers only the rest of the duration.
class AnimationController : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        // At 0, not running.
        dismissed,
        forward,
        reverse,
        // At 1, not running.
        completed,
    };

    explicit AnimationController(std::chrono::milliseconds duration, QObject *parent = nullptr);

    static constexpr int kFrameMs = 16;

    std::chrono::milliseconds duration() const { return duration_; }
    double value() const { return value_; }
    Status status() const { return status_; }
    bool isAnimating() const { return frame_ != 0; }

    // Runs towards 1 (forward) or 0 (reverse), from `from` when given.
    void forward(std::optional<double> from = std::nullopt);
    void reverse(std::optional<double> from = std::nullopt);
    // Runs on without end: to 1 and back when `reverse`, else from 0 to 1
    // again and again.
    void repeat(bool reverse);
    // Stops where it stands.
    void stop();
    // Stops at 0.
    void reset();
    // Stops at `value`.
    void setValue(double value);

Q_SIGNALS:
    void valueChanged(double value);
    void statusChanged(AnimationController::Status status);

private:
    void run(double target);
    void scheduleFrame();
    void onFrame();
    void moveTo(double value);
    void setStatus(Status status);

    std::chrono::milliseconds duration_;
    TimerSource *source_;
    TimerSource::Id frame_ = 0;
    double value_ = 0;
    Status status_ = Status::dismissed;
    double startValue_ = 0;
    double target_ = 1;
    qint64 startMs_ = 0;
    bool repeating_ = false;
    bool repeatReverses_ = false;
};
