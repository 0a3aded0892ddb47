/*
 * Paints a pill-shaped switch whose knob shows whether the app is dark. A tap just calls onToggle;
 * the switch moves when AppTheme reports the change, so it also follows a theme changed elsewhere.
 * follow then starts two animations: slide_ drives knob_ from 0 (light) to 1 (dark), for position
 * and colours, and icon_ fades in the new icon.
 */
#include "features/home/shell/theme_toggle_button.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/focus_ring.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kInset = 3;
constexpr double kKnob = 22;

// Linear in each channel, alpha included: alpha 0.2 towards 1.0 gives 0.6 at t 0.5. t has to stay
// within 0 to 1 for the channels to remain valid.
QColor mix(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

ThemeToggleButton::ThemeToggleButton(std::function<void()> onToggle, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
{
    setObjectName(QStringLiteral("ThemeToggleButton"));
    setFixedSize(sizeHint());
    setOnTap(std::move(onToggle));
    slide_.setDuration(kSlideMs);
    slide_.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        knob_ = value.toDouble();
        update();
    });
    icon_.setDuration(kIconMs);
    icon_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&icon_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        iconProgress_ = value.toDouble();
        update();
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { follow(); });
    // The first call sets the knob directly, so the switch appears in its current state without
    // sliding.
    follow(false);
}

void ThemeToggleButton::follow(bool animated)
{
    const bool dark = AppTheme::instance().isAppAppearanceDark();
    const double target = dark ? 1 : 0;
    // A themeChanged that leaves light or dark as it was does not replay the icon's fade.
    if (dark != dark_ && animated) {
        icon_.stop();
        icon_.setStartValue(0.0);
        icon_.setEndValue(1.0);
        icon_.start();
    }
    dark_ = dark;
    setToolTip(dark ? translate(QStringLiteral("切换到浅色模式")) : translate(QStringLiteral("切换到深色模式")));
    slide_.stop();
    // qFuzzyCompare is of no use against 0, which is the light target, so both sides are raised by
    // 1. A change in mid-slide starts from the present knob_ and turns back without a jump.
    if (!animated || qFuzzyCompare(knob_ + 1, target + 1)) {
        knob_ = target;
        update();
        return;
    }
    slide_.setStartValue(knob_);
    slide_.setEndValue(target);
    slide_.start();
}

void ThemeToggleButton::statesChanged()
{
    ZyTapSurface::statesChanged();
    update();
}

void ThemeToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor accent = ZyContextExtensions::foregroundColor(this);
    const QColor lightPill = ColorExt::withSafeOpacity(accent, 0.18);
    const QColor darkPill = QColor::fromRgba(0xFF2F3138);
    const QColor lightKnob = accent.darker(108);
    const QColor darkKnob = QColor::fromRgba(0xFFD6C489);
    const QColor pillColor = mix(lightPill, darkPill, knob_);
    painter.setPen(QPen(mix(ColorExt::withSafeOpacity(accent, 0.35), QColor::fromRgba(0xFF454852), knob_), 1));
    painter.setBrush(isHovered() ? pillColor.lighter(dark_ ? 125 : 104) : pillColor);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    // Leaves the same gap of 3 at both ends. At a width of 60 the travel would be 60 - 6 - 22 =
    // 32, and knob_ 0.5 would put the knob's left edge at 19.
    const double travel = width() - 2 * kInset - kKnob;
    const QRectF knob(kInset + travel * knob_, (height() - kKnob) / 2, kKnob, kKnob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 1));
    const QColor knobColor = mix(lightKnob, darkKnob, knob_);
    painter.setBrush(knobColor);
    painter.drawEllipse(knob);

    // dark_ flips before the slide starts, so the new icon shows at once while the knob's colour
    // is still blending.
    const QColor iconColor = dark_ ? QColor::fromRgba(0xFF4A3C1E) : ColorExt::blackOrWhiteOnColor(knobColor);
    const double scale = 0.85 + 0.15 * iconProgress_;
    painter.save();
    painter.setOpacity(iconProgress_);
    // With the origin at the knob's centre the icon grows about its middle, from 0.85 to full
    // size. restore() also resets the opacity, so the focus ring does not fade along.
    painter.translate(knob.center());
    painter.scale(scale, scale);
    AppIcons::paint(painter, QRectF(-kKnob / 2, -kKnob / 2, kKnob, kKnob),
                    dark_ ? AppIcon::darkMode : AppIcon::lightMode, iconColor, 11);
    painter.restore();
    if (showsFocus()) {
        QPainterPath outline;
        outline.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        FocusRing::paint(painter, outline, this);
    }
}
