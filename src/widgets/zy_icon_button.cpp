/*
 * Draws the icon buttons and round tap controls on top of the tap surface base, which supplies the
 * press, hover and focus state. The square buttons share one paint routine and vary it through
 * overridable hooks for colour, ink outline and icon. The round ones share the circle geometry and
 * hit test but paint themselves. Theme colours are looked up while painting, so a repaint picks up
 * the present theme.
 */
#include "widgets/zy_icon_button.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/focus_ring.h"
#include "widgets/ink_ripple.h"
#include "widgets/title_bar_colors.h"
#include "widgets/zy_pop_route.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The standard interactive box, before the density tightens it.
constexpr int kStandardBox = 48;

} // namespace

ZyIconButton::ZyIconButton(AppIcon icon, std::function<void()> onPressed, Options options, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , icon_(icon)
    , options_(std::move(options))
{
    // Painting dereferences inkIfAny() without a null check, so the ink has to be created here,
    // before the first paint.
    ink();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!options_.key.isEmpty())
        setObjectName(options_.key);
    setOnTap(std::move(onPressed));
}

QColor ZyIconButton::defaultIconColor(const QWidget *place)
{
    if (ZyContextExtensions::isDarkAt(place))
        return QColor(255, 255, 255);
    return AppTheme::instance().installed().icon.value_or(QColor::fromRgba(0xFF333333));
}

QColor ZyIconButton::restColor() const
{
    return options_.color.isValid() ? options_.color.at(this) : defaultIconColor(this);
}

QColor ZyIconButton::iconColorNow() const
{
    return isEnabled() ? restColor() : ZyContextExtensions::color38(this);
}

QSize ZyIconButton::sizeHint() const
{
    // The density moves the standard box by 4 per step: with the defaults each side is 48 + 4 * -2
    // = 40. The icon with its padding is 24 + 8 + 8 = 40 as well, so the button is 40 by 40. With
    // an icon of 30 the content is 46 and wins, as the larger value is taken for each side.
    const QSize smallest = options_.constraints.value_or(QSize(kStandardBox + 4 * options_.visualDensity.horizontal,
                                                               kStandardBox + 4 * options_.visualDensity.vertical));
    const int iconSide = int(std::ceil(options_.iconSize));
    const QSize content(iconSide + options_.padding.left() + options_.padding.right(),
                        iconSide + options_.padding.top() + options_.padding.bottom());
    return content.expandedTo(smallest);
}

QPainterPath ZyIconButton::inkShape() const
{
    QPainterPath outline;
    const QRectF area(rect());
    // A corner may not exceed half a side: a box 12 wide turns a radius of 8 into 6.
    const double radius = std::min({options_.radius, area.width() / 2, area.height() / 2});
    outline.addRoundedRect(area, radius, radius);
    return outline;
}

void ZyIconButton::paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const
{
    AppIcons::paint(painter, box, icon_, color, options_.iconSize);
}

void ZyIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = inkShape();
    if (isEnabled()) {
        InkRipple::Colors colors = InkRipple::standardColors(this);
        // Focus is shown by the ring drawn last, so the ink's own focus colour is made invisible
        // to avoid marking it twice.
        colors.focus = Qt::transparent;
        inkIfAny()->paint(painter, outline, colors);
    }
    // Padding that leaves no room, as when a layout squeezes the button, would give an empty box;
    // the icon then uses the whole widget.
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(options_.padding));
    paintIcon(painter, content.isEmpty() ? QRectF(rect()) : content, iconColorNow());
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

namespace {

constexpr double kAppbarDefaultSize = 20;
constexpr double kStandardIconSize = 24;

// A missing size counts as 20 for the box but 24 for the icon, so the default is a 32 box around a
// 24 icon. A given size serves both: 18 makes a 30 box around an 18 icon.
ZyIconButton::Options appbarOptions(const ZyAppbarIconButton::Options &options)
{
    const double size = options.size.value_or(kAppbarDefaultSize);
    const int side = int(std::ceil(size + 12));
    ZyIconButton::Options base;
    base.color = options.color;
    base.iconSize = options.size.value_or(kStandardIconSize);
    base.padding = QMargins();
    base.constraints = QSize(side, side);
    return base;
}

} // namespace

ZyAppbarIconButton::ZyAppbarIconButton(AppIcon icon, std::function<void()> onPressed, Options options, QWidget *parent)
    : ZyIconButton(icon, std::move(onPressed), appbarOptions(options), parent)
    , color_(options.color)
    , size_(options.size.value_or(kAppbarDefaultSize))
{
    setFixedSize(sizeHint());
}

QColor ZyAppbarIconButton::restColor() const
{
    if (color_)
        return *color_;
    return TitleBarColors::titleColorOverride(this).value_or(defaultIconColor(this));
}

QPainterPath ZyAppbarIconButton::inkShape() const
{
    // At size 20 the radius is 16 and the circle just touches the 32 box. At size 24 the radius is
    // 19.2 against a half side of 18, so the circle is cut at the edges.
    const QPointF centre = QRectF(rect()).center();
    const double radius = inkRadius();
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    QPainterPath box;
    box.addRect(QRectF(rect()));
    return circle.intersected(box);
}

namespace {

ZyIconButton::Options backOptions(std::optional<QColor> color)
{
    ZyIconButton::Options options;
    options.color = color;
    options.iconSize = 24;
    return options;
}

} // namespace

ZyBackButton::ZyBackButton(std::function<void()> onPressed, std::optional<QColor> color, QWidget *parent)
    : ZyIconButton(AppIcon::close, {}, backOptions(color), parent)
{
    // The base was built without an action because the default one captures this button; one of
    // the two branches then supplies it.
    if (onPressed)
        setOnTap(std::move(onPressed));
    else
        setOnTap([this] { zyPopRoute(this); });
}

void ZyBackButton::paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const
{
    // The icon font has one weight; the mark is drawn as an outline and
    // thickened by a thin stroke to stand at weight 600.
    const double size = options().iconSize;
    QPainterPath glyph;
    glyph.addText(0, 0, AppIcons::font(size), AppIcons::glyph(icon()));
    const QRectF bounds = glyph.boundingRect();
    // Text is added at the baseline origin, so the outline is shifted until the middle of its real
    // bounds meets the middle of the box.
    glyph.translate(box.center() - bounds.center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the stroke falls outside the outline: at 24 it is 0.6 wide and adds 0.3 on each
    // edge.
    QPen pen(color, size * 0.025);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(color);
    painter.drawPath(glyph);
    painter.restore();
}

ZyRoundTapSurface::ZyRoundTapSurface(double diameter, const QMargins &shadowRoom, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , diameter_(diameter)
    , shadowRoom_(shadowRoom)
{
    ink();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF ZyRoundTapSurface::circleRect() const
{
    return QRectF(shadowRoom_.left(), shadowRoom_.top(), diameter_, diameter_);
}

QPainterPath ZyRoundTapSurface::circlePath() const
{
    QPainterPath circle;
    circle.addEllipse(circleRect());
    return circle;
}

QSize ZyRoundTapSurface::sizeHint() const
{
    const int side = int(std::ceil(diameter_));
    return QSize(side + shadowRoom_.left() + shadowRoom_.right(), side + shadowRoom_.top() + shadowRoom_.bottom());
}

bool ZyRoundTapSurface::takesPressAt(const QPoint &position) const
{
    const QRectF circle = circleRect();
    // The test uses the middle of the pixel, hence the 0.5. For a circle of 40 without shadow
    // room, pixel (0, 20) gives 380.25 + 0.25, within 400, and is taken; pixel (5, 5) gives 210.25
    // twice, 420.5, and is refused.
    const QPointF delta = QPointF(position) + QPointF(0.5, 0.5) - circle.center();
    const double radius = circle.width() / 2;
    return delta.x() * delta.x() + delta.y() * delta.y() <= radius * radius;
}

// shadow() is static, so it can size the room before the object exists, and painting uses the same
// values again.
ZyCircleButton::ZyCircleButton(AppIcon icon, double size, std::function<void()> onTap, QWidget *parent)
    : ZyRoundTapSurface(size, BoxShadows::room(shadow()), parent)
    , icon_(icon)
{
    setPlaysClickSound(false);
    setOnTap(std::move(onTap));
}

BoxShadow ZyCircleButton::shadow()
{
    return BoxShadow {ColorExt::withSafeOpacity(Qt::black, 0.1), QPointF(0, 2), 8};
}

void ZyCircleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = circlePath();
    BoxShadows::paint(painter, outline, shadow());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::instance().installed().card);
    painter.drawPath(outline);
    if (reacts()) {
        InkRipple::Colors colors = InkRipple::standardColors(this);
        colors.focus = Qt::transparent;
        inkIfAny()->paint(painter, outline, colors);
    }
    AppIcons::paint(painter, circleRect(), icon_, ZyContextExtensions::color54(this), 20);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

namespace {

// The shadow of a floating button at `elevation`; its room does not depend
// on the colour.
BoxShadow floatingShadow(double elevation, bool dark)
{
    if (elevation <= 0)
        return {};
    const QColor color = dark ? ColorExt::withSafeOpacity(Qt::white, 0.14) : ColorExt::withSafeOpacity(Qt::black, 0.26);
    return BoxShadow {color, QPointF(0, elevation / 2), elevation * 1.5};
}

// The highest lift, held down; the widget keeps room for it so that it keeps
// its size in every state.
constexpr double kPressedElevation = 12;
constexpr double kHoveredElevation = 8;

} // namespace

// Room is reserved for the larger of the resting and the pressed elevation: 6 reserves for 12,
// while 16 reserves for 16.
ZyFloatingActionButton::ZyFloatingActionButton(AppIcon icon, std::function<void()> onPressed, Options options,
                                               QWidget *parent)
    : ZyRoundTapSurface(kDiameter,
                        BoxShadows::room(floatingShadow(std::max(options.elevation, kPressedElevation), false)), parent)
    , icon_(icon)
    , options_(options)
{
    setOnTap(std::move(onPressed));
}

BoxShadow ZyFloatingActionButton::shadowAt(double elevation) const
{
    return floatingShadow(elevation, ZyContextExtensions::isDarkAt(this));
}

QColor ZyFloatingActionButton::backgroundNow() const
{
    return options_.backgroundColor.value_or(ZyContextExtensions::tintColor(this));
}

double ZyFloatingActionButton::elevationNow() const
{
    if (isPressed())
        return kPressedElevation;
    // Hovering lifts 6 to 8 but leaves a resting elevation of 10 as it is. Pressing is tested
    // first, so it wins over hover and focus.
    if (isHovered() || showsFocus())
        return std::max(options_.elevation, kHoveredElevation);
    return options_.elevation;
}

void ZyFloatingActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = circlePath();
    BoxShadows::paint(painter, outline, shadowAt(elevationNow()));
    const QColor background = backgroundNow();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawPath(outline);
    // The automatic icon colour is picked from the resolved background, so it also follows a
    // background given in the options.
    const QColor foreground = options_.iconColor.value_or(ColorExt::blackOrWhiteOnColor(background));
    if (reacts())
        inkIfAny()->paint(painter, outline, InkRipple::uniformColors(ColorExt::withSafeOpacity(foreground, 0.16)));
    AppIcons::paint(painter, circleRect(), icon_, foreground, 24);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}
