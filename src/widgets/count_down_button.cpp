#include "widgets/count_down_button.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"

#include <QLabel>

namespace {

std::optional<std::chrono::milliseconds> &tickOverride()
{
    static std::optional<std::chrono::milliseconds> tick;
    return tick;
}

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
    , label_(qobject_cast<QLabel *>(child()))
{
    label_->setAlignment(Qt::AlignCenter);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &CountDownButton::tick);
    refreshColors();
    startClock();
    refresh();
}

void CountDownButton::setTickOverride(std::optional<std::chrono::milliseconds> tick)
{
    tickOverride() = tick;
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
    // No count: nothing to wait for, and a count that ran before has
    // nothing left to show.
    if (seconds_ <= 0) {
        timer_.stop();
        return;
    }
    timer_.stop();
    elapsed_ = 0;
    timer_.start(tickOverride().value_or(kTick));
}

void CountDownButton::tick()
{
    ++elapsed_;
    // Once over, the count has nothing more to show.
    if (enable())
        timer_.stop();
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
