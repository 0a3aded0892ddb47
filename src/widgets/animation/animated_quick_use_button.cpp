/*
 * Draws a pill-shaped or round button over a breathing halo and plays a short press when tapped.
 * Two controllers hold the motion: one swings back and forth while the widget is shown, the other
 * runs down and back once for a tap. Both only ask for a repaint; `paintEvent` reads their values
 * through `pulseScale` and `pressScale`. Showing the widget starts the halo and hiding it stops
 * both, unless a preview has frozen the frame.
 */
#include "widgets/animation/animated_quick_use_button.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/app_icons.h"
#include "widgets/box_shadow.h"
#include "widgets/focus_ring.h"
#include "widgets/ink_ripple.h"
#include "widgets/styled_font.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QEasingCurve &easeInOut()
{
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    return curve;
}

} // namespace

// Icon only, the given width is ignored: the button becomes 32 by 32, which the radius of 16 turns
// into a circle.
AnimatedQuickUseButton::AnimatedQuickUseButton(std::function<void()> onTap, const QString &text, double width,
                                               bool iconOnly, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , onTap_(std::move(onTap))
    , text_(text)
    , width_(iconOnly ? kHeight : width)
    , iconOnly_(iconOnly)
    , pulseController_(new AnimationController(std::chrono::milliseconds(kPulseMs), this))
    , scaleController_(new AnimationController(std::chrono::milliseconds(kPressMs), this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ink();
    connect(pulseController_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(scaleController_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // Pressed down all the way, it springs back.
    connect(scaleController_, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        // The way back ends in `dismissed`, not `completed`, so one tap gives one press and no
        // loop.
        if (status == AnimationController::Status::completed)
            scaleController_->reverse();
    });
    // `handleTap` calls `onTap_` unchecked; it is connected only when there is an action, because
    // calling an empty std::function throws.
    if (onTap_)
        setOnTap([this] { handleTap(); });
}

void AnimatedQuickUseButton::handleTap()
{
    // Starts from the present value, so a second tap while the button springs back presses it down
    // again from there without a jump.
    scaleController_->forward();
    // The action does not wait for the press to come back.
    onTap_();
}

QRectF AnimatedQuickUseButton::buttonRect() const
{
    // Centred in whatever size the widget has; painting and hit testing both use this rectangle,
    // so they agree.
    return QRectF((width() - width_) / 2.0, (height() - kHeight) / 2.0, width_, kHeight);
}

double AnimatedQuickUseButton::pulseScale() const
{
    // Eased between 1 and 1.2: half-way through the run the curve gives 0.5, so the halo stands at
    // 1.1.
    return 1 + (kPulseScale - 1) * easeInOut().valueForProgress(pulseController_->value());
}

double AnimatedQuickUseButton::pressScale() const
{
    // Eased from 1 down to 0.9: a controller value of 0.5 gives 0.95.
    return 1 - (1 - kPressScale) * easeInOut().valueForProgress(scaleController_->value());
}

bool AnimatedQuickUseButton::isPulsing() const
{
    return pulseController_->isAnimating();
}

void AnimatedQuickUseButton::showFrameForPreview(double pulse, double press)
{
    // Keeps a later `showEvent` from starting the pulse over the held frame.
    frozen_ = true;
    pulseController_->setValue(pulse);
    scaleController_->setValue(press);
    update();
}

QSize AnimatedQuickUseButton::sizeHint() const
{
    // The default width of 80 gives a widget of 100 by 52, with the room counted on both sides.
    return QSize(int(std::ceil(width_)) + 2 * kRoom, int(kHeight) + 2 * kRoom);
}

bool AnimatedQuickUseButton::takesPressAt(const QPoint &position) const
{
    // The room around the button belongs to the widget but must not react to presses.
    return buttonRect().contains(position);
}

void AnimatedQuickUseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF button = buttonRect();
    const QPointF centre = button.center();
    // The whole stack follows the press.
    painter.translate(centre);
    // Moving the origin to the centre and back makes the scale shrink towards the middle instead
    // of the top left corner.
    painter.scale(pressScale(), pressScale());
    painter.translate(-centre);

    const QColor foreground = ZyContextExtensions::foregroundColor(this);
    painter.setPen(Qt::NoPen);
    {
        // This scale multiplies with the press: a full halo under a full press is drawn at 1.2 *
        // 0.9 = 1.08. The save and restore keep it off the button itself.
        const double pulse = pulseScale();
        painter.save();
        painter.translate(centre);
        painter.scale(pulse, pulse);
        painter.translate(-centre);
        painter.setBrush(ColorExt::withSafeOpacity(foreground, 0.2));
        painter.drawRoundedRect(button, kRadius, kRadius);
        painter.restore();
    }

    paintSoftShadow(painter, button, kRadius, ColorExt::withSafeOpacity(foreground, 0.3), QPointF(0, 0), 8, 2);
    QPainterPath outline;
    outline.addRoundedRect(button, kRadius, kRadius);
    painter.setBrush(foreground);
    painter.drawPath(outline);
    const QColor onButton = ZyContextExtensions::blackOrWhiteOnTintColor(this);
    if (InkRipple *ink = inkIfAny(); ink && reacts())
        ink->paint(painter, outline, InkRipple::uniformColors(ColorExt::withSafeOpacity(onButton, 0.16)));

    const QFont textFont = styledFont(font(), kTextSize, QFont::DemiBold);
    const double textWidth = iconOnly_ ? 0 : QFontMetricsF(textFont).horizontalAdvance(text_);
    // Icon, gap and text are centred as one row: a text 30 wide gives 16 + 4 + 30 = 50, so the row
    // starts 25 left of the centre.
    const double rowWidth = kIconSize + (iconOnly_ ? 0 : kIconGap + textWidth);
    const double left = centre.x() - rowWidth / 2;
    AppIcons::paint(painter, QRectF(left, button.top(), kIconSize, button.height()), AppIcon::touchApp, onButton,
                    kIconSize);
    if (!iconOnly_) {
        painter.setFont(textFont);
        painter.setPen(onButton);
        // The extra point of width keeps rounding from cutting off the last glyph.
        painter.drawText(QRectF(left + kIconSize + kIconGap, button.top(), textWidth + 1, button.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

void AnimatedQuickUseButton::showEvent(QShowEvent *event)
{
    ZyTapSurface::showEvent(event);
    if (!frozen_)
        pulseController_->repeat(true);
}

void AnimatedQuickUseButton::hideEvent(QHideEvent *event)
{
    ZyTapSurface::hideEvent(event);
    // Without this the endless pulse would go on asking for frames while nothing can be seen.
    pulseController_->stop();
    scaleController_->stop();
}
