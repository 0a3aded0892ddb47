#pragma once

#include "widgets/zy_cupertino_button.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;

// The confirm button of warning dialogs: filled with the theme's primary
// colour, it can hold back for a number of seconds, disabled at half strength
// and showing the seconds left after its label ("确定 (3)"), before a click
// runs its action. The count starts when the button is made and again when
// its seconds change; it stops with the button.
class CountDownButton : public ZyCupertinoButton
{
    Q_OBJECT
public:
    // `text` is shown as given (callers translate it); `seconds` 0 or less
    // enables the button at once.
    explicit CountDownButton(const QString &text, std::function<void()> onPressed, int seconds = 0,
                             QWidget *parent = nullptr);

    static constexpr double kDisabledFillOpacity = 0.5;
    static constexpr std::chrono::milliseconds kTick {1000};

    int seconds() const { return seconds_; }
    // A different count starts the clock again from nothing.
    void setSeconds(int seconds);
    QString text() const { return text_; }
    void setText(const QString &text);
    void setOnPressed(std::function<void()> onPressed);

    int elapsed() const { return elapsed_; }
    // Whether the count is over (or there is none): only then does a click
    // run the action.
    bool enable() const;
    // The label shown now.
    QString label() const;
    bool isCounting() const { return timer_.isActive(); }
    QLabel *labelView() const { return label_; }

    // The length of one step, for every count started from now on; none
    // restores the second. Tests shorten it.
    static void setTickOverride(std::optional<std::chrono::milliseconds> tick);

protected:
    QColor restForeground() const override;
    QColor disabledForeground() const override;
    void refreshColors() override;

private:
    void startClock();
    void tick();
    void refresh();

    QString text_;
    std::function<void()> onPressed_;
    int seconds_;
    int elapsed_ = 0;
    QTimer timer_;
    QLabel *label_;
    std::optional<QColor> shownTint_;
};

// Shortens the steps of every count-down made while it lives, so that a test
// sees a whole count in a few milliseconds; the second comes back after it.
class ScopedCountDownTick
{
public:
    explicit ScopedCountDownTick(std::chrono::milliseconds tick) { CountDownButton::setTickOverride(tick); }
    ~ScopedCountDownTick() { CountDownButton::setTickOverride(std::nullopt); }
    ScopedCountDownTick(const ScopedCountDownTick &) = delete;
    ScopedCountDownTick &operator=(const ScopedCountDownTick &) = delete;
};
