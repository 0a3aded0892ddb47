/*
 * Builds a push button that dims while pressed, and a confirm button that wraps one in a row of
 * its own. A press reaches statesChanged, which starts fadeTo; that moves a single opacity,
 * applied by the graphics effect to the button and its label together. paintEvent draws the fill,
 * the hover tint and the focus ring from the current state. ZyConfirmButton works out its colours
 * and margins in refresh, which runs again on a theme change, a new parent or a show.
 */
#include "widgets/zy_cupertino_button.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/focus_ring.h"
#include "widgets/responsive_navigator.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// Dimming on a press is quick; coming back is a little slower, as the
// platform's push buttons do.
constexpr int kFadeOutMs = 120;
constexpr int kFadeInMs = 180;

// The space the responsive layout's dialog takes off a confirm button.
constexpr int kDialogInset = 20;

} // namespace

namespace {

QFont cupertinoFont()
{
    QFont font;
    font.setPixelSize(AppTheme::instance().installed().iosBodySize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.41);
    return font;
}

QMargins paddingOf(const ZyCupertinoButton::Options &options)
{
    // Filled buttons are wide and low, plain ones even all round.
    const QMargins filled(64, 14, 64, 14);
    const QMargins plain(16, 16, 16, 16);
    // Used just at construction, so a later setColor changes the fill but does not pick the other
    // padding. An empty QMargins that was set counts as given.
    return options.padding.value_or(options.color ? filled : plain);
}

} // namespace

// The base is initialised before the members, so paddingOf still reads the options before they are
// moved from.
ZyCupertinoButton::ZyCupertinoButton(QWidget *child, std::function<void()> onPressed, Options options, QWidget *parent)
    : ZyLabelButton(child, paddingOf(options), QSize(kMinimumSize, kMinimumSize), cupertinoFont(), parent)
    , options_(std::move(options))
    , fade_(new QVariantAnimation(this))
    , dimming_(new QGraphicsOpacityEffect(this))
{
    dimming_->setOpacity(1);
    // Switched off at full opacity, as an enabled effect paints the button through an offscreen
    // picture.
    dimming_->setEnabled(false);
    setGraphicsEffect(dimming_);
    fade_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        opacity_ = value.toDouble();
        dimming_->setOpacity(opacity_);
        dimming_->setEnabled(opacity_ < 1);
    });
    setOnTap(std::move(onPressed));
    refreshColors();
}

QColor ZyCupertinoButton::defaultDisabledColor(const QWidget *place)
{
    // fromRgba keeps the alpha byte, which the plain QRgb constructor would drop, so these fills
    // are translucent.
    return ZyContextExtensions::isDarkAt(place) ? QColor::fromRgba(0x2D767680) : QColor::fromRgba(0x14747480);
}

void ZyCupertinoButton::setColor(std::optional<QColor> color)
{
    options_.color = color;
    refreshColors();
}

void ZyCupertinoButton::setDisabledColor(std::optional<QColor> color)
{
    options_.disabledColor = color;
    update();
}

QColor ZyCupertinoButton::fillNow() const
{
    // Disabled wins over the colour, so even a plain button without a fill shows one while
    // disabled.
    if (!isEnabled())
        return options_.disabledColor.value_or(defaultDisabledColor(this));
    return options_.color.value_or(QColor(Qt::transparent));
}

QPainterPath ZyCupertinoButton::shapePath() const
{
    return options_.borderRadius.path(QRectF(rect()));
}

QColor ZyCupertinoButton::restForeground() const
{
    // It is the presence of a colour that counts: a transparent one gives white text too.
    if (options_.color)
        return QColor(255, 255, 255);
    return AppTheme::instance().installed().iosPrimary;
}

QColor ZyCupertinoButton::disabledForeground() const
{
    return ZyContextExtensions::placeholderTextColor(this);
}

void ZyCupertinoButton::fadeTo(double opacity, int durationMs)
{
    // Stopped first, so that a running fade cannot overwrite a value set directly below.
    fade_->stop();
    if (!isVisible()) {
        // Nothing to watch: the state shows at once (also in still pictures).
        opacity_ = opacity;
        dimming_->setOpacity(opacity);
        dimming_->setEnabled(opacity < 1);
        return;
    }
    // Starts from where the last fade got to, which avoids a jump: a release at opacity 0.8 goes
    // from 0.8 to 1, still over the full 180 ms.
    fade_->setStartValue(opacity_);
    fade_->setEndValue(opacity);
    fade_->setDuration(durationMs);
    fade_->start();
}

void ZyCupertinoButton::statesChanged()
{
    ZyTapSurface::statesChanged();
    const bool pressed = isPressed();
    // A change that leaves the press as it was must not restart the fade.
    if (pressed == shownPressed_)
        return;
    shownPressed_ = pressed;
    if (pressed)
        fadeTo(kPressedOpacity, kFadeOutMs);
    else
        fadeTo(1, kFadeInMs);
}

void ZyCupertinoButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shapePath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillNow());
    painter.drawPath(outline);
    if (isHovered() && isEnabled()) {
        // A thin veil over the fill rather than a colour of its own, so it works on whatever fill
        // is set.
        painter.setBrush(ZyContextExtensions::isDarkAt(this) ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 13));
        painter.drawPath(outline);
    }
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

ZyConfirmButton::ZyConfirmButton(const QString &text, std::function<void()> onPressed, Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    label_ = new QLabel(text);
    label_->setAlignment(Qt::AlignCenter);
    ZyCupertinoButton::Options look;
    look.padding = QMargins();
    look.color = options_.color.value_or(ZyContextExtensions::tintColor(this));
    look.borderRadius = options_.borderRadius;
    button_ = new ZyCupertinoButton(label_, std::move(onPressed), look);
    if (options_.width) {
        button_->setFixedWidth(int(std::round(*options_.width)));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    if (options_.height)
        button_->setFixedHeight(int(std::round(*options_.height)));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(button_);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &ZyConfirmButton::refresh);
    // Needs the label, the button and the layout in place, as refresh uses all three unchecked.
    refresh();
}

bool ZyConfirmButton::standsInDialog() const
{
    // An explicit option settles it; otherwise the navigator is asked, and no answer counts as not
    // in a dialog.
    if (options_.inDialog)
        return *options_.inDialog;
    return ResponsiveNavigator::maybeRouteIsDialog(this).value_or(false);
}

void ZyConfirmButton::refresh()
{
    const QColor fill = options_.color.value_or(ZyContextExtensions::tintColor(this));
    button_->setColor(fill);
    // The text follows the fill actually used, so a colour from the options gets matching text as
    // well.
    ZyTapSurface::setTextColors(label_, ColorExt::blackOrWhiteOnColor(fill),
                                ZyContextExtensions::placeholderTextColor(this));
    // A fixed width is the button's own; otherwise it takes the row, less
    // the dialog's share.
    const int inset = !options_.width && standsInDialog() ? kDialogInset / 2 : 0;
    // In a dialog, side margins of 16 become 26 each, so the button loses 20 in all. Computed from
    // the options each time, so repeated calls do not add up.
    layout()->setContentsMargins(options_.margin + QMargins(inset, 0, inset, 0));
}

bool ZyConfirmButton::event(QEvent *event)
{
    // Both the theme and the dialog question depend on the place in the widget tree, so the
    // answers from construction may no longer hold.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        refresh();
    return QWidget::event(event);
}
