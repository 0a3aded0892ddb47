/*
 * Draws a tappable button whose shape, fill, shadow and transform follow its states, easing from
 * one look to the next. decorationFor() works out the look of a set of states; statesChanged()
 * keeps the look on screen as from_, sets the new one as to_ and runs progress_ from 0 to 1, and
 * paintEvent() draws the blend that decorationNow() returns. The box leaves margins for the
 * largest look, so animation does not change the layout. The label stays a hidden child, placed by
 * placeChild() and rendered by paintEvent().
 */
#include "widgets/enhanced_button.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/focus_ring.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kDefaultDurationMs = 200;
// Stadium corners: as round as the box allows.
constexpr double kStadiumRadius = 1000;

// An invalid colour stands for no colour, so the other end is used unmixed. Otherwise the RGB
// channels and alpha move in a straight line: alpha 0 to 80 stands at 40 halfway.
QColor mixed(const QColor &from, const QColor &to, double progress)
{
    if (!from.isValid())
        return to;
    if (!to.isValid())
        return from;
    const auto mix = [progress](float a, float b) { return a + (b - a) * float(progress); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

QTransform mixed(const QTransform &from, const QTransform &to, double progress)
{
    const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return QTransform(mix(from.m11(), to.m11()), mix(from.m12(), to.m12()), mix(from.m13(), to.m13()),
                      mix(from.m21(), to.m21()), mix(from.m22(), to.m22()), mix(from.m23(), to.m23()),
                      mix(from.m31(), to.m31()), mix(from.m32(), to.m32()), mix(from.m33(), to.m33()));
}

BoxShadow mixed(const BoxShadow &from, const BoxShadow &to, double progress)
{
    // A shadow that comes or goes fades from or to its own colour.
    QColor fromColor = from.isVisible() ? from.color : to.color;
    QColor toColor = to.isVisible() ? to.color : from.color;
    // Only alpha is cleared, so the shadow fades without drifting through another colour.
    if (!from.isVisible())
        fromColor.setAlpha(0);
    if (!to.isVisible())
        toColor.setAlpha(0);
    return BoxShadow {mixed(fromColor, toColor, progress), from.offset + (to.offset - from.offset) * progress,
                      from.blurRadius + (to.blurRadius - from.blurRadius) * progress};
}

QPainterPath outlineOf(const EnhancedButton::Decoration &decoration, const QRectF &box)
{
    QPainterPath outline;
    switch (decoration.kind) {
    case ButtonShape::Kind::circle: {
        const double diameter = std::min(box.width(), box.height());
        outline.addEllipse(
            QRectF(box.center().x() - diameter / 2, box.center().y() - diameter / 2, diameter, diameter));
        break;
    }
    case ButtonShape::Kind::rectangle:
        outline.addRect(box);
        break;
    // decorationFor() has already turned a stadium into very large radii, so both kinds take the
    // same path.
    case ButtonShape::Kind::stadium:
    case ButtonShape::Kind::rounded:
        outline = decoration.radii.path(box);
        break;
    }
    return outline;
}

QTransform aboutCentre(const QTransform &transform, const QPointF &centre)
{
    // QTransform products apply from left to right: move the centre to the origin, transform, move
    // back. With a scale of 1.1 about 50, the edge at 0 goes to -50, -55 and then -5.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * transform
        * QTransform::fromTranslate(centre.x(), centre.y());
}

} // namespace

EnhancedButton::EnhancedButton(QWidget *child, std::function<void()> onPressed, RaisedButtonStyle style,
                               EnhancedButtonStyle enhancedStyle, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , child_(child)
    , style_(std::move(style))
    , enhancedStyle_(std::move(enhancedStyle))
    , motion_(new QVariantAnimation(this))
{
    setPlaysClickSound(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (child_) {
        // The label is drawn inside the box's transform, so it is painted by
        // the button rather than shown as a widget of its own.
        child_->setParent(this);
        child_->setAttribute(Qt::WA_TransparentForMouseEvents);
        child_->hide();
    }
    motion_->setStartValue(0.0);
    motion_->setEndValue(1.0);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toDouble();
        update();
    });
    setOnTap(std::move(onPressed));
    // Comes last so that the first look is built from the states as they are once the action is
    // set, with no animation.
    shownStates_ = states();
    refreshColors();
}

ButtonStates EnhancedButton::states() const
{
    ButtonStates current;
    if (!isEnabled())
        current |= ButtonState::disabled;
    if (isPressed())
        current |= ButtonState::pressed;
    if (isHovered())
        current |= ButtonState::hovered;
    if (showsFocus())
        current |= ButtonState::focused;
    return current;
}

// Each style callback is optional; a missing one, or for colours one that gives nothing, falls
// back to the defaults here.
EnhancedButton::Decoration EnhancedButton::decorationFor(ButtonStates states) const
{
    const bool disabled = states.testFlag(ButtonState::disabled);
    Decoration decoration;
    const ButtonShape shape = style_.shape ? style_.shape(states) : ButtonShape {};
    decoration.kind = shape.kind;
    if (shape.kind == ButtonShape::Kind::stadium)
        decoration.radii = CornerRadii::circular(kStadiumRadius);
    else if (shape.kind == ButtonShape::Kind::rounded)
        decoration.radii = shape.radii;

    // Default elevations follow the order of these tests, so disabled beats pressed and pressed
    // beats hovered or focused.
    double elevation = 2;
    if (style_.elevation)
        elevation = style_.elevation(states);
    else if (disabled)
        elevation = 0;
    else if (states.testFlag(ButtonState::pressed))
        elevation = 8;
    else if (states & (ButtonState::hovered | ButtonState::focused))
        elevation = 4;
    if (elevation > 0) {
        QColor shadow = (style_.shadowColor ? style_.shadowColor(states) : std::nullopt)
                            .value_or(AppTheme::instance().installed().shadow);
        shadow.setAlpha(80);
        // The resting elevation of 2 gives an offset of about 1.1 and a blur of 3; pressed, 8
        // gives about 4.4 and 12.
        decoration.shadow = BoxShadow {shadow, QPointF(0, elevation / 1.8), elevation * 1.5};
    }

    const std::optional<QColor> background = style_.backgroundColor ? style_.backgroundColor(states) : std::nullopt;
    if (background)
        decoration.fill = *background;
    else if (disabled)
        decoration.fill = ZyContextExtensions::color12(this);
    else
        decoration.fill = AppTheme::instance().installed().schemePrimary;
    if (enhancedStyle_.transform)
        decoration.transform = enhancedStyle_.transform(states);
    return decoration;
}

EnhancedButton::Decoration EnhancedButton::decorationNow() const
{
    // A curve that overshoots 1 holds at the final look instead of running past it.
    if (progress_ >= 1)
        return to_;
    // The shape's kind cannot be blended, so it switches to the new one at once.
    Decoration now = to_;
    now.radii = from_.radii.lerp(to_.radii, progress_);
    now.fill = mixed(from_.fill, to_.fill, progress_);
    now.shadow = mixed(from_.shadow, to_.shadow, progress_);
    now.transform = mixed(from_.transform, to_.transform, progress_);
    return now;
}

bool EnhancedButton::isAnimating() const
{
    return motion_->state() == QAbstractAnimation::Running;
}

QColor EnhancedButton::foregroundFor(ButtonStates states) const
{
    if (style_.foregroundColor) {
        if (const std::optional<QColor> color = style_.foregroundColor(states))
            return *color;
    }
    if (states.testFlag(ButtonState::disabled))
        return ZyContextExtensions::color38(this);
    // Contrast is judged against the final fill for these states, not the blend on screen.
    return ColorExt::blackOrWhiteOnColor(decorationFor(states).fill);
}

QMargins EnhancedButton::overflowRoom(double boxWidth) const
{
    // The room of the largest shadow and the largest growth among all
    // states, so the widget keeps one size whatever state it is in.
    const QRectF box(0, 0, boxWidth, kHeight);
    QMarginsF room;
    // Sixteen values cover every combination of the four flags, as long as they occupy the four
    // lowest bits; a fifth state would need 32. The style's callbacks thus run for combinations
    // such as disabled and pressed, and on every measurement, so they must be cheap and accept any
    // set.
    for (unsigned bits = 0; bits < 16; ++bits) {
        const Decoration decoration = decorationFor(ButtonStates::fromInt(int(bits)));
        const QRectF grown = aboutCentre(decoration.transform, box.center()).mapRect(box);
        const QMargins shadow = BoxShadows::room(decoration.shadow);
        room.setLeft(std::max(room.left(), box.left() - grown.left() + shadow.left()));
        room.setTop(std::max(room.top(), box.top() - grown.top() + shadow.top()));
        room.setRight(std::max(room.right(), grown.right() - box.right() + shadow.right()));
        room.setBottom(std::max(room.bottom(), grown.bottom() - box.bottom() + shadow.bottom()));
    }
    // The small deduction absorbs rounding noise: 5.0000001 becomes 5 rather than 6.
    const auto whole = [](double length) { return int(std::ceil(length - 1e-6)); };
    return QMargins(whole(room.left()), whole(room.top()), whole(room.right()), whole(room.bottom()));
}

QRectF EnhancedButton::boxRect() const
{
    // Room is measured for the full width, as the box's own width is only known once the room is
    // taken off.
    const QMargins room = overflowRoom(width());
    return QRectF(room.left(), room.top(), std::max(0, width() - room.left() - room.right()), kHeight);
}

QSize EnhancedButton::sizeHint() const
{
    const QMargins room = overflowRoom(width());
    const int labelWidth = child_ ? child_->sizeHint().width() : 0;
    return QSize(labelWidth + 32 + room.left() + room.right(), kHeight + room.top() + room.bottom());
}

QSize EnhancedButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(std::min(hint.width(), 64), hint.height());
}

// The hidden label still needs a geometry, because paintEvent() renders it at its pos().
void EnhancedButton::placeChild()
{
    if (!child_)
        return;
    const QRectF box = boxRect();
    const QSize size = child_->sizeHint().boundedTo(box.size().toSize());
    child_->setGeometry(
        QRect(QPoint(int(box.center().x() - size.width() / 2.0), int(box.center().y() - size.height() / 2.0)), size));
}

void EnhancedButton::refreshColors()
{
    // The decoration is read from the theme too: it jumps to the new one.
    to_ = decorationFor(states());
    // With both ends equal, the blend shows the new look even if an animation is under way.
    from_ = to_;
    const QColor foreground = foregroundFor(states());
    setTextColors(this, foreground, foreground);
    update();
}

void EnhancedButton::statesChanged()
{
    ZyTapSurface::statesChanged();
    const ButtonStates current = states();
    if (current == shownStates_)
        return;
    shownStates_ = current;
    // Must come before to_ changes, because decorationNow() reads it. A change in mid-animation
    // then carries on from the blend on screen instead of jumping.
    from_ = decorationNow();
    to_ = decorationFor(current);
    const QColor foreground = foregroundFor(current);
    setTextColors(this, foreground, foreground);
    motion_->stop();
    if (!isVisible()) {
        progress_ = 1;
        return;
    }
    motion_->setDuration(enhancedStyle_.duration ? enhancedStyle_.duration(current) : kDefaultDurationMs);
    motion_->setEasingCurve(enhancedStyle_.curve ? enhancedStyle_.curve(current)
                                                 : QEasingCurve(QEasingCurve::InOutCubic));
    // Reset before the start so that no paint joins the old progress to the new pair of looks.
    progress_ = 0;
    motion_->start();
}

void EnhancedButton::resizeEvent(QResizeEvent *event)
{
    ZyTapSurface::resizeEvent(event);
    placeChild();
}

bool EnhancedButton::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        placeChild();
    return ZyTapSurface::event(event);
}

void EnhancedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Decoration decoration = decorationNow();
    const QRectF box = boxRect();
    // `true` combines this with the painter's present transform instead of replacing it.
    // Everything drawn after this line, label and focus ring included, grows with the box.
    painter.setTransform(aboutCentre(decoration.transform, box.center()), true);
    const QPainterPath outline = outlineOf(decoration, box);
    BoxShadows::paint(painter, outline, decoration.shadow);
    painter.setPen(Qt::NoPen);
    if (enhancedStyle_.gradient) {
        // The gradient stands for every state; a disabled button shows it
        // faded so that it still reads as disabled.
        if (!isEnabled())
            painter.setOpacity(0.45);
        painter.setBrush(QBrush(*enhancedStyle_.gradient));
    } else {
        painter.setBrush(decoration.fill);
    }
    painter.drawPath(outline);
    // The fading is for the gradient alone; the label has its own disabled colour.
    painter.setOpacity(1);
    // DrawChildren without DrawWindowBackground lets the fill show behind the label.
    if (child_)
        child_->render(&painter, child_->pos(), QRegion(), QWidget::DrawChildren);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}
