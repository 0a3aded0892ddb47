#pragma once

#include "common/timer_source.h"
#include "widgets/zy_cupertino_button.h"

#include <chrono>
#include <functional>
#include <optional>

class QLabel;

// The confirm button of warning dialogs: filled with the theme's primary
// colour, it can hold back for a number of seconds, disabled at half strength
// and showing the seconds left after its label ("确定 (3)"), before a click
// runs its action. The count starts when the button is made and again when
// its seconds change; it stops with the button. The steps run on the timer
// source in effect when the button was made.
class CountDownButton : public ZyCupertinoButton
{
    Q_OBJECT
public:
    // `text` is shown as given (callers translate it); `seconds` 0 or less
    // enables the button at once.
    explicit CountDownButton(const QString &text, std::function<void()> onPressed, int seconds = 0,
                             QWidget *parent = nullptr);
    ~CountDownButton() override;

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
    bool isCounting() const { return tick_ != 0; }
    QLabel *labelView() const { return label_; }

protected:
    QColor restForeground() const override;
    QColor disabledForeground() const override;
    void refreshColors() override;

private:
    void startClock();
    void scheduleTick();
    void tick();
    void refresh();

    QString text_;
    std::function<void()> onPressed_;
    int seconds_;
    int elapsed_ = 0;
    TimerSource *timers_;
    TimerSource::Id tick_ = 0;
    qint64 nextTickMs_ = 0;
    QLabel *label_;
    std::optional<QColor> shownTint_;
};
