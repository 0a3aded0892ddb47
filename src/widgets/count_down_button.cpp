#include "widgets/count_down_button.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"

#include <QLabel>

namespace {

ZyCupertinoButton::Options countDownLook()
{
    ZyCupertinoButton::Options look;
    look.padding = QMargins();
    const QColor tint = ZyContextExtensions::tintColor(nullptr);
    look.color = tint;
    look.disabledColor = ColorExt::withSafeOpacity(tint, CountDownButton::kDisabledFillOpacity);
    return look;
}

} // namespace

CountDownButton::CountDownButton(const QString &text, std::function<void()> onPressed, int seconds, QWidget *parent)
    : ZyCupertinoButton(new QLabel, {}, countDownLook(), parent)
    , text_(text)
    , onPressed_(std::move(onPressed))
    , seconds_(seconds)
    , timers_(&TimerSource::current())
    , label_(qobject_cast<QLabel *>(child()))
{
    label_->setAlignment(Qt::AlignCenter);
    refreshColors();
    startClock();
    refresh();
}

CountDownButton::~CountDownButton()
{
    // Only a count still under way has anything on the source.
    if (tick_ != 0)
        timers_->cancel(tick_);
}

void CountDownButton::setSeconds(int seconds)
{
    if (seconds == seconds_)
        return;
    seconds_ = seconds;
    startClock();
    refresh();
}

void CountDownButton::setText(const QString &text)
{
    text_ = text;
    refresh();
}

void CountDownButton::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    refresh();
}

bool CountDownButton::enable() const
{
    return seconds_ <= 0 || elapsed_ >= seconds_;
}

QString CountDownButton::label() const
{
    if (enable())
        return text_;
    return QStringLiteral("%1 (%2)").arg(text_).arg(seconds_ - elapsed_);
}

void CountDownButton::startClock()
{
    timers_->cancel(tick_);
    tick_ = 0;
    // No count: nothing to wait for, and a count that ran before has
    // nothing left to show.
    if (seconds_ <= 0)
        return;
    elapsed_ = 0;
    nextTickMs_ = timers_->elapsedMs();
    scheduleTick();
}

void CountDownButton::scheduleTick()
{
    // The steps keep to whole seconds from the start; one that came late
    // does not push back the next, and a count held up for longer than a
    // step goes on from the moment it could run again, one step at a time.
    const qint64 now = timers_->elapsedMs();
    nextTickMs_ += kTick.count();
    if (nextTickMs_ < now)
        nextTickMs_ = now + kTick.count();
    tick_ = timers_->start(std::chrono::milliseconds(nextTickMs_ - now), this, [this] {
        tick_ = 0;
        tick();
    });
}

void CountDownButton::tick()
{
    ++elapsed_;
    // Once over, the count has nothing more to show.
    if (!enable())
        scheduleTick();
    refresh();
}

void CountDownButton::refresh()
{
    label_->setText(label());
    if (enable() && onPressed_) {
        setOnTap([this] {
            // The action may close the dialog and this button with it.
            if (const std::function<void()> action = onPressed_; action && enable())
                action();
        });
    } else {
        setOnTap({});
    }
    updateGeometry();
}

QColor CountDownButton::restForeground() const
{
    return ZyContextExtensions::blackOrWhiteOnTintColor(this);
}

QColor CountDownButton::disabledForeground() const
{
    return ZyContextExtensions::color54(this);
}

void CountDownButton::refreshColors()
{
    // A new tint comes in through setColor, which paints the label again.
    const QColor tint = ZyContextExtensions::tintColor(this);
    if (shownTint_ != tint) {
        shownTint_ = tint;
        setDisabledColor(ColorExt::withSafeOpacity(tint, kDisabledFillOpacity));
        setColor(tint);
        return;
    }
    ZyCupertinoButton::refreshColors();
}
