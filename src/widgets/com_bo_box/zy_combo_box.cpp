/*
 * Draws a combo box and runs its pop-up list, from the tap that opens it to the report of the
 * chosen value. openPopup makes a ComboBoxRoute, which holds a copy of the entries, the box's
 * place and the position arithmetic, and a ComboBoxMenu, which lays out, animates and paints the
 * rows. A tapped row leaves its value in the route through pop, the layer closes, and routeClosed
 * hands the value to onChanged on a later turn. Nothing here makes the box adopt that value; its
 * owner does so with setValue. The route must have the layer as its parent before pop can work,
 * since it finds the layer that way.
 */
#include "widgets/com_bo_box/zy_combo_box.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/box_shadow.h"
#include "widgets/device_clip.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/focus_ring.h"
#include "widgets/zy_scroll_configuration.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Set on a widget by setTranslucentBackdropDisabled and read by isTranslucentHere; a widget
// without it reads as false, so translucency is on by default.
constexpr const char *kTranslucentOffProperty = "zyComboBoxTranslucentOff";
constexpr double kDefaultTextSize = 14;
// The list's fill over its blurred backdrop.
constexpr double kBackdropOpacity = 0.65;
// The backdrop is blurred at this fraction of its size: cheaper, and the
// enlarged picture is smoother still.
constexpr int kBackdropShrink = 4;
// Radius 3 averages 7 pixels, which at a shrink of 4 spans about 28 pixels of the full-size
// picture in each pass.
constexpr int kBackdropBlurRadius = 3;
// The accent bar of the focused row.
constexpr double kBarWidth = 3;
// Taken off at both ends of the bar: in a highlight 32 high the bar is 16 high at rest and 12
// while pressed, when the inset is 10.
constexpr double kBarInset = 8;
constexpr double kBarPressedInset = 10;
constexpr int kBarMotionMs = 167;
constexpr int kFocusScrollMs = 100;

// Asks the theme on each call and keeps nothing, so a repaint picks up the current appearance.
QColor desktopColor(const char *name)
{
    return AppTheme::instance().desktopThemeData().color(QString::fromLatin1(name));
}

// The text colours of entries by the state of what they lie in.
QColor entryColor(bool enabled, bool pressed, bool hovered, const std::optional<QColor> &rest)
{
    // The order decides when states overlap: disabled wins over pressed, pressed over hovered. The
    // caller's own colour applies only at rest.
    if (!enabled)
        return desktopColor("textDisabled");
    if (pressed)
        return desktopColor("textSecondary");
    if (hovered)
        return desktopColor("textPrimary");
    return rest.value_or(desktopColor("textPrimary"));
}

// The fill of an unselected input control in its state; none at rest.
std::optional<QColor> stateFill(bool enabled, bool pressed, bool hovered)
{
    if (!enabled)
        return std::nullopt;
    if (pressed)
        return desktopColor("subtleFillTertiary");
    if (hovered)
        return desktopColor("subtleFillSecondary");
    return std::nullopt;
}

// Works on a copy of the style, so the fallback size of 14 never gets into the stored options. The
// box measures and paints with the same result, which keeps its text within the width that
// sizeHint reserved.
QFont fontOf(const DialogTextStyle &style, QFont base)
{
    DialogTextStyle resolved = style;
    if (!resolved.size)
        resolved.size = kDefaultTextSize;
    return resolved.applied(std::move(base));
}

// One box blur pass of `radius` over the rows or the columns of a
// premultiplied picture.
void blurPass(QImage &image, int radius, bool horizontal)
{
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // The line is copied first because the result goes back into the same picture; without the
    // copy, pixels already averaged would feed into their neighbours.
    std::vector<QRgb> source(size_t(std::max(0, length)));
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int index) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(line))[index]
                              : reinterpret_cast<QRgb *>(image.scanLine(index))[line];
        };
        for (int index = 0; index < length; ++index)
            source[size_t(index)] = at(index);
        for (int index = 0; index < length; ++index) {
            int a = 0, r = 0, g = 0, b = 0, count = 0;
            // The picture's edge pixels stand for what lies beyond it.
            for (int offset = -radius; offset <= radius; ++offset) {
                const QRgb pixel = source[size_t(std::clamp(index + offset, 0, length - 1))];
                a += qAlpha(pixel);
                r += qRed(pixel);
                g += qGreen(pixel);
                b += qBlue(pixel);
                ++count;
            }
            // Every channel is divided by the same count, so no colour can exceed its alpha and
            // the result stays a valid premultiplied pixel.
            at(index) = qRgba(r / count, g / count, b / count, a / count);
        }
    }
}

// What lies beneath the list, shrunk and blurred.
QImage blurredBackdrop(QWidget *area, const QRect &rect)
{
    if (rect.isEmpty())
        return {};
    // blurPass reads 32-bit pixels in place and averages premultiplied values, so the picture must
    // have this format before it gets there.
    const QImage shot = area->grab(rect).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (shot.isNull())
        return {};
    // Integer division could give 0 for a list under 4 pixels, hence the floor of 1. The shot is
    // in device pixels: 300 wide at a ratio of 2 is 600, shrunk to 150.
    QImage small
        = shot.scaled(std::max(1, shot.width() / kBackdropShrink), std::max(1, shot.height() / kBackdropShrink),
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    small.setDevicePixelRatio(1);
    // Three box passes in a row come close to a Gaussian blur; a single one would leave visible
    // squares.
    for (int pass = 0; pass < 3; ++pass) {
        blurPass(small, kBackdropBlurRadius, true);
        blurPass(small, kBackdropBlurRadius, false);
    }
    return small;
}

// The level-1 shadow of the list: three black layers.
void paintLevelOneShadow(QPainter &painter, const QRectF &box, double radius)
{
    struct Layer
    {
        int alpha;
        QPointF offset;
        double blur;
        double spread;
    };
    // A negative spread shrinks the shape: the first layer lies 1 inside the box on each side, and
    // a corner radius of 8 becomes 7.
    static const Layer kLayers[] = {{0x33, {0, 2}, 1, -1}, {0x24, {0, 1}, 1, 0}, {0x1F, {0, 1}, 3, 0}};
    for (const Layer &layer : kLayers) {
        QPainterPath shape;
        const QRectF grown = box.adjusted(-layer.spread, -layer.spread, layer.spread, layer.spread);
        shape.addRoundedRect(grown, std::max(0.0, radius + layer.spread), std::max(0.0, radius + layer.spread));
        BoxShadows::paint(painter, shape, BoxShadow {QColor(0, 0, 0, layer.alpha), layer.offset, layer.blur});
    }
}

// The list's content: the rows under their top inset. A press between the
// rows stays in the list.
class ComboBoxListContent : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// One row of the list: a highlight 32 high within the row, the entry's
// text, and the accent bar while the row has the keyboard.
class ComboBoxItemButton : public ZyTapSurface
{
public:
    // The row belongs to the list content but works through the route, for its entry and for the
    // tap, and through the menu, for scrolling. The index is fixed for the row's life.
    ComboBoxItemButton(ComboBoxRoute *route, ComboBoxMenu *menu, int index, QWidget *parent)
        : ZyTapSurface(WithoutAction::disabled, parent)
        , route_(route)
        , menu_(menu)
        , index_(index)
        , barMotion_(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("ComboBoxItemButton"));
        setPlaysClickSound(false);
        barMotion_->setDuration(kBarMotionMs);
        barMotion_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(barMotion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            barInset_ = value.toDouble();
            update();
        });
        setOnTap([this] { handleOnTap(); });
    }

    const ZyComboBoxItem &comboboxMenuItem() const { return route_->items().at(index_); }
    int index() const { return index_; }

protected:
    void statesChanged() override
    {
        // The target is compared with the last one, not with the current inset, so a hover change
        // during the motion does not restart it.
        const double target = isPressed() ? kBarPressedInset : kBarInset;
        if (target != barTarget_) {
            barTarget_ = target;
            barMotion_->stop();
            // Starts from wherever the bar stands, so a release in the middle of a press turns
            // back without a jump.
            barMotion_->setStartValue(barInset_);
            barMotion_->setEndValue(target);
            barMotion_->start();
        }
        update();
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // The focus reason is passed on because only focus that came by keyboard scrolls the list;
        // focus from a click must not move the row under the pointer.
        ZyTapSurface::focusInEvent(event);
        handleFocusChange(true, event->reason());
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF highlight(ZyComboBox::kRowInset, 0, width() - 2 * ZyComboBox::kRowInset,
                               ZyComboBox::kBoxEntryHeight);
        // A row the keyboard reached looks as a row under the pointer.
        if (const std::optional<QColor> fill = stateFill(isEnabled(), isPressed(), isHovered() || showsFocus())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*fill);
            painter.drawRoundedRect(highlight, ZyComboBox::kRadius, ZyComboBox::kRadius);
        }
        if (hasFocus() || showsFocus()) {
            // The bar stands at the reading start of the highlight, so it changes sides in a
            // right-to-left layout.
            const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
            const double x = rightToLeft ? highlight.right() - kBarWidth : highlight.left();
            const QRectF bar(x, highlight.top() + barInset_, kBarWidth, highlight.height() - 2 * barInset_);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::instance().tintColor());
            painter.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
        }
        const QFont font = fontOf(route_->style(), this->font());
        painter.setFont(font);
        painter.setPen(entryColor(isEnabled(), isPressed(), isHovered(), route_->style().color));
        const QRectF text = highlight.adjusted(ZyComboBox::kTextInset, 0, -ZyComboBox::kTextInset, 0);
        const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(text, start | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(comboboxMenuItem().child, Qt::ElideRight, text.width()));
    }

private:
    // Only hands the value to the route; the box hears of it in routeClosed, after the layer has
    // closed.
    void handleOnTap() { route_->pop(comboboxMenuItem().value); }

    void handleFocusChange(bool focused, Qt::FocusReason reason)
    {
        // Only the keyboard moves the list; the pointer's hover does not.
        if (focused && FocusRing::isKeyboardReason(reason) && menu_)
            menu_->scrollRowIntoPlace(index_);
    }

    ComboBoxRoute *route_;
    QPointer<ComboBoxMenu> menu_;
    int index_;
    QVariantAnimation *barMotion_;
    double barInset_ = kBarInset;
    double barTarget_ = kBarInset;
};

} // namespace

ComboBoxRoute::ComboBoxRoute(QList<ZyComboBoxItem> items, QRectF buttonRect, std::optional<int> selectedIndex,
                             DialogTextStyle style, bool translucent, QObject *parent)
    : QObject(parent)
    , items_(std::move(items))
    , buttonRect_(buttonRect)
    , selectedIndex_(selectedIndex)
    , style_(std::move(style))
    , itemHeights_(items_.size(), ZyComboBox::kItemHeight)
    , translucent_(translucent)
{
}

// The top edge of a row within the scrolled content. No index, 0 or a negative one gives the top
// inset alone, and an index beyond the end counts all rows, so passing the number of rows gives
// the whole content's height.
double ComboBoxRoute::getItemOffset(std::optional<int> index) const
{
    const int count = std::min(index.value_or(0), int(itemHeights_.size()));
    if (items_.isEmpty() || count < 1)
        return ZyComboBox::kListTopInset;
    return ZyComboBox::kListTopInset + std::accumulate(itemHeights_.cbegin(), itemHeights_.cbegin() + count, 0.0);
}

// The lower of what the rows need and what the area leaves after its reserve. It must agree with
// the height in getMenuLimits, because layoutInArea takes the height from here and the top from
// there.
double ComboBoxRoute::menuHeight(double availableHeight) const
{
    const double preferred
        = ZyComboBox::kListTopInset + std::accumulate(itemHeights_.cbegin(), itemHeights_.cend(), 0.0);
    return std::min(std::max(0.0, availableHeight - ZyComboBox::kHeightReserve), preferred);
}

// Places the list so that row `index` lies over the box, then gives way to the area's edges, and
// last scrolls to make up for what the edges took. All values are in the area's coordinates.
// Without an index the first row is used.
MenuLimits ComboBoxRoute::getMenuLimits(const QRectF &buttonRect, double availableHeight,
                                        std::optional<int> index) const
{
    const int at = index.value_or(0);
    const double itemHeight = at >= 0 && at < itemHeights_.size() ? itemHeights_.at(at) : ZyComboBox::kItemHeight;
    // A window too low for any list gives a list of no height, never one
    // of a negative height.
    const double maxHeight = std::max(0.0, availableHeight - ZyComboBox::kHeightReserve);
    const double buttonTop = buttonRect.top();
    // A box that runs out of the area below counts only to the area's edge here, while
    // buttonHeight keeps its full height.
    const double buttonBottom = std::min(buttonRect.bottom(), availableHeight);
    const double buttonHeight = buttonRect.bottom() - buttonRect.top();
    const double itemOffset = getItemOffset(index);
    // The list normally stays clear of the area's bottom by kBottomKeep; a box lying lower than
    // that lets the list reach down to the box's bottom.
    const double bottomLimit = std::max(availableHeight - ZyComboBox::kBottomKeep, buttonBottom);

    // The selected row centred on the box.
    double top = buttonTop - itemOffset - (itemHeight - buttonHeight) / 2;
    const double preferred
        = ZyComboBox::kListTopInset + std::accumulate(itemHeights_.cbegin(), itemHeights_.cend(), 0.0);
    const double height = std::min(maxHeight, preferred);
    // The list stops at the minimum top, unless the box itself lies higher; then it starts level
    // with the box.
    if (top < ZyComboBox::kMinTop)
        top = std::min(buttonTop, ZyComboBox::kMinTop);
    double bottom = top + height;
    // Moves the list up as a whole and keeps its height.
    if (bottom > bottomLimit) {
        bottom = std::max(buttonBottom, bottomLimit);
        top = bottom - height;
    }
    // Were the list's last row to end up centred above the box's centre, the list moves down until
    // the two centres meet, so that it still covers the box.
    if (bottom - itemHeight / 2 < buttonBottom - buttonHeight / 2)
        top = buttonBottom - buttonHeight / 2 + itemHeight / 2 - height;

    double scrollOffset = 0;
    // Scrolls by what the limited top left uncovered: with the row at 400 in the content, the box
    // at 300 and the list's top at 50, the offset is 400 - (300 - 50) = 150, and the row shows at
    // 50 + 400 - 150 = 300. A list that shows all its rows stays at 0.
    if (preferred > maxHeight)
        scrollOffset = std::min(std::max(itemOffset - (buttonTop - top), 0.0), preferred - height);
    return MenuLimits {top, scrollOffset};
}

// Does nothing without a layer or once the layer is closing, so a second tap during the closing
// motion cannot replace the first choice.
void ComboBoxRoute::pop(const QVariant &value)
{
    ZyPopupLayer *open = layer();
    if (!open || open->isClosing())
        return;
    // Stored before the close, because routeClosed reads it when the layer reports that it has
    // closed.
    result_ = value;
    open->close();
}

// The parent given in openPopup; null until then.
ZyPopupLayer *ComboBoxRoute::layer() const
{
    return qobject_cast<ZyPopupLayer *>(parent());
}

ZyComboBox::ZyComboBox(Options options, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("ZyComboBox"));
    setPlaysClickSound(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Goes through setItems so that the selected index and the tap action are set up in one place.
    setItems(options_.items);
}

ZyComboBox::~ZyComboBox()
{
    closePopup();
}

// An open list keeps the entries it was opened with, because the route holds its own copy; the new
// ones appear at the next opening.
void ZyComboBox::setItems(QList<ZyComboBoxItem> items)
{
    options_.items = std::move(items);
    updateSelectedIndex();
    // Without entries there is nothing to open, so the tap action is removed; it comes back with
    // the first entries.
    if (options_.items.isEmpty())
        setOnTap({});
    else if (!hasOnTap())
        setOnTap([this] { openPopup(); });
    // The width follows the widest entry, so new entries can change the size hint. setValue needs
    // only a repaint, since the selection has no part in the width.
    updateGeometry();
    update();
}

// Does not call onChanged; that is for choices made in the list. A value that no entry has leaves
// the box without text.
void ZyComboBox::setValue(const QVariant &value)
{
    options_.value = value;
    updateSelectedIndex();
    update();
}

// The first entry with an equal value wins when several share it. Must run after each change of
// items or value, as painting reads the entry at this index without checking its range.
void ZyComboBox::updateSelectedIndex()
{
    selectedIndex_.reset();
    for (int index = 0; index < options_.items.size(); ++index) {
        if (options_.items.at(index).value == options_.value) {
            selectedIndex_ = index;
            return;
        }
    }
}

// An invalid QVariant removes the dynamic property instead of storing false.
void ZyComboBox::setTranslucentBackdropDisabled(QWidget *area, bool disabled)
{
    if (area)
        area->setProperty(kTranslucentOffProperty, disabled ? QVariant(true) : QVariant());
}

// One marked widget among the box and its ancestors is enough, and nothing further in can turn
// translucency back on. openPopup asks once per opening, so a later change leaves an open list as
// it is.
bool ZyComboBox::isTranslucentHere() const
{
    for (const QWidget *widget = this; widget; widget = widget->parentWidget()) {
        if (widget->property(kTranslucentOffProperty).toBool())
            return false;
    }
    return true;
}

QFont ZyComboBox::entryFont() const
{
    return fontOf(options_.style, font());
}

// Measured over all entries rather than the selected one, so the box keeps its width when the
// selection changes.
double ZyComboBox::widestEntry() const
{
    const QFontMetricsF metrics(entryFont());
    double widest = 0;
    for (const ZyComboBoxItem &item : options_.items)
        widest = std::max(widest, metrics.horizontalAdvance(item.child));
    return std::ceil(widest);
}

// The sum of the parts that paintEvent lays out side by side; the two must change together or the
// widest entry is cut short. With the fixed size policy, layouts use this size as it is.
QSize ZyComboBox::sizeHint() const
{
    const double width = kRowInset + kTextInset + widestEntry() + kChevronGap + kIconSize + kEndPadding;
    return QSize(int(std::ceil(width)), int(kBoxEntryHeight));
}

QColor ZyComboBox::textColor() const
{
    return entryColor(isEnabled(), isPressed(), isHovered(), options_.style.color);
}

QColor ZyComboBox::iconColor() const
{
    // At rest the chevron takes the colour entries take under the pointer.
    if (!isEnabled())
        return desktopColor("textDisabled");
    // Hover is passed as true and no rest colour is given, so a colour set in the style reaches
    // the text but never the chevron.
    return entryColor(true, isPressed(), true, std::nullopt);
}

void ZyComboBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    if (const std::optional<QColor> fill = stateFill(isEnabled(), isPressed(), isHovered())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*fill);
        painter.drawPath(outline);
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const double start = kRowInset + kTextInset;
    const double iconRoom = kChevronGap + kIconSize + kEndPadding;
    const QRectF text = rightToLeft ? QRectF(iconRoom, 0, width() - iconRoom - start, height())
                                    : QRectF(start, 0, width() - start - iconRoom, height());
    if (selectedIndex_) {
        const QFont font = entryFont();
        painter.setFont(font);
        painter.setPen(textColor());
        painter.drawText(text, (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(options_.items.at(*selectedIndex_).child, Qt::ElideRight,
                                                        std::max(0.0, text.width())));
    }
    const double iconLeft = rightToLeft ? kEndPadding : width() - kEndPadding - kIconSize;
    AppIcons::paint(painter, QRectF(iconLeft, (height() - kIconSize) / 2, kIconSize, kIconSize), options_.icon,
                    iconColor(), kIconSize);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

void ZyComboBox::hideEvent(QHideEvent *event)
{
    ZyTapSurface::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and leaves
    // the list open; a hide from within the program closes it.
    if (!event->spontaneous())
        closePopup();
}

void ZyComboBox::actionsChanged()
{
    ZyTapSurface::actionsChanged();
    update();
}

// route_ stays set until the layer has closed, so a tap while the list is open or fading out after
// a choice opens no second one.
void ZyComboBox::openPopup()
{
    if (route_ || options_.items.isEmpty() || !window())
        return;
    QWidget *area = ZyPopupLayer::areaOf(this);
    // The position goes by way of the window because mapTo and mapFrom work only along a chain of
    // parents.
    const QPoint inWindow = mapTo(window(), QPoint());
    const QRectF buttonRect(QPointF(area->mapFrom(window(), inWindow)), QSizeF(size()));
    const bool translucent = isTranslucentHere();
    auto *route = new ComboBoxRoute(options_.items, buttonRect, selectedIndex_, options_.style, translucent);

    // The backdrop is taken before the pop-up covers the window.
    QImage backdrop;
    if (translucent) {
        // The same width, height and top that layoutInArea works out, so that the picture shows
        // what the list will cover.
        const double listWidth = std::min(double(area->width()), buttonRect.width());
        const double listHeight = route->menuHeight(area->height());
        const double top = route->getMenuLimits(buttonRect, area->height(), selectedIndex_).top;
        const double left = std::clamp(buttonRect.left(), 0.0, std::max(0.0, area->width() - listWidth));
        backdrop = blurredBackdrop(area, QRectF(left, top, listWidth, listHeight).toAlignedRect());
    }

    ZyPopupLayer::Options layerOptions;
    layerOptions.transitionMs = kTransitionMs;
    auto *layer = new ZyPopupLayer(this, layerOptions);
    // The layer now owns the route, and pop can reach the layer through it. This comes before the
    // menu is built, whose rows act on the route.
    route->setParent(layer);
    route_ = route;
    const bool byKeyboard = layer->wasOpenedByKeyboard();
    auto *menu = new ComboBoxMenu(route, layer, std::move(backdrop), this);
    route->setMenu(menu);
    connect(layer, &ZyPopupLayer::closed, this, [this, route] { routeClosed(route); });
    // The selected row takes the keyboard; without one, no row does.
    QWidget *selectedRow = selectedIndex_ ? menu->rows().value(*selectedIndex_) : nullptr;
    // The reason arrives in the row's focusInEvent, which scrolls the list only for a keyboard
    // one.
    layer->takeFocus(selectedRow, byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

// An empty result means that the list closed without a choice, and nothing is reported. A chosen
// entry is reported even when its value is an invalid QVariant or equals the current value.
void ZyComboBox::routeClosed(ComboBoxRoute *route)
{
    const std::optional<QVariant> result = route ? route->result() : std::nullopt;
    // closePopup may already have let go of this route and a new list may have opened since; the
    // late report of the old one must not close the new one.
    if (route_ == route)
        closePopup();
    if (!result)
        return;
    // Reported on a later turn, once the list's click has ended, so that the
    // page may rebuild or remove the box; a removed box reports nothing.
    QMetaObject::invokeMethod(
        this,
        [this, value = *result] {
            if (options_.onChanged)
                options_.onChanged(value);
        },
        Qt::QueuedConnection);
}

// Lets go of the list and closes it unless it is closing already. A choice made before still
// arrives, because routeClosed takes it from the route it is given and not from route_.
void ZyComboBox::closePopup()
{
    QPointer<ComboBoxRoute> route = route_;
    // Cleared before the close, so that a routeClosed call arriving during it finds another route_
    // and does not come back here.
    route_ = nullptr;
    if (!route)
        return;
    if (ZyPopupLayer *layer = route->layer(); layer && !layer->isClosing())
        layer->close(false);
}

ComboBoxMenu::ComboBoxMenu(ComboBoxRoute *route, ZyPopupLayer *layer, QImage backdrop, QWidget *box)
    : QWidget(layer)
    , route_(route)
    , layer_(layer)
    , backdrop_(std::move(backdrop))
    , direction_(box->layoutDirection())
{
    setObjectName(QStringLiteral("ComboBoxMenu"));
    // The menu is a child of the layer, not of the box, so the box's direction and font have to be
    // handed over.
    setLayoutDirection(direction_);
    setFont(box->font());

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ComboBoxList"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The keyboard walks the rows, not the list around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    list_ = new ComboBoxListContent;
    list_->setLayoutDirection(direction_);
    for (int index = 0; index < route_->items().size(); ++index) {
        auto *row = new ComboBoxItemButton(route_, this, index, list_);
        rows_.append(row);
    }
    // QScrollArea::setWidget turns the widget's background filling on, so it can be turned off
    // only after this call.
    scroll->setWidget(list_);
    // The list lies on the menu's own fill.
    list_->setAutoFillBackground(false);
    scroller_ = new ZyScrollConfiguration(scroll, nullptr, this);
    // Clips the list to the band that grows from the selected row.
    scroller_->setGraphicsEffect(new ShapeClipEffect(
        [this] {
            QPainterPath shape;
            shape.addRoundedRect(growthBox(growth_), ZyComboBox::kRadius, ZyComboBox::kRadius);
            return shape;
        },
        scroller_));
    setGraphicsEffect(new QGraphicsOpacityEffect(this));

    // The order matters: growthBox needs the geometry set here, and followTransition sets the
    // first opacity before show, so the list does not flash up at full strength.
    layoutInArea();
    connect(layer, &ZyPopupLayer::areaResized, this, &ComboBoxMenu::layoutInArea);
    connect(layer, &ZyPopupLayer::transitionChanged, this, &ComboBoxMenu::followTransition);
    followTransition(layer->transition());
    show();
}

// The menu's geometry without the margin that is kept around the list for its shadow.
QRectF ComboBoxMenu::listRect() const
{
    return QRectF(geometry()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
}

int ComboBoxMenu::scrollOffset() const
{
    return static_cast<ZyScrollConfiguration *>(scroller_)->child()->verticalScrollBar()->value();
}

// The visible part of the list at growth `t`, in the list's own coordinates: one row high at 0,
// the full list at 1. With rows 40 high, a list of 400 and a selected row at 165, it runs from
// 165..205 to 0..400, and at 0.5 it is 82.5..302.5.
QRectF ComboBoxMenu::growthBox(double t) const
{
    const QRectF list = listRect();
    const double fullHeight = list.height();
    const double band = ZyComboBox::kItemHeight;
    const double start = route_->getItemOffset(route_->selectedIndex());
    const double topAtStart = std::clamp(start, 0.0, std::max(0.0, fullHeight - band));
    // In a list lower than one row the lower bound drops to the list's height, since std::clamp
    // requires its bounds in order.
    const double bottomAtStart = std::clamp(topAtStart + band, std::min(band, fullHeight), fullHeight);
    const double top = topAtStart + (0 - topAtStart) * t;
    const double bottom = bottomAtStart + (fullHeight - bottomAtStart) * t;
    return QRectF(0, top, list.width(), bottom - top);
}

// Runs at construction and after each resize of the area. The box's rectangle is the one taken at
// opening.
void ComboBoxMenu::layoutInArea()
{
    if (!layer_)
        return;
    const QSizeF area(layer_->size());
    const QRectF button = route_->buttonRect();
    const double width = std::min(area.width(), button.width());
    const double height = route_->menuHeight(area.height());
    const MenuLimits limits = route_->getMenuLimits(button, area.height(), route_->selectedIndex());
    const double left = direction_ == Qt::RightToLeft
        ? std::clamp(button.right(), 0.0, area.width()) - width
        : std::clamp(button.left(), 0.0, std::max(0.0, area.width() - width));
    const QRect list(int(std::lround(left)), int(std::lround(limits.top)), int(std::floor(width)),
                     int(std::floor(height)));
    // A widget cannot paint outside itself, so the menu is larger than the list by the shadow's
    // room on every side.
    setGeometry(list.adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom));
    scroller_->setGeometry(kShadowRoom, kShadowRoom, list.width(), list.height());

    auto *scroll = static_cast<ZyScrollConfiguration *>(scroller_)->child();
    const int contentHeight = int(std::lround(route_->getItemOffset(int(rows_.size()))));
    list_->setFixedSize(list.width(), contentHeight);
    for (int index = 0; index < rows_.size(); ++index) {
        rows_.at(index)->setGeometry(0, int(std::lround(route_->getItemOffset(index))), list.width(),
                                     int(ZyComboBox::kItemHeight));
    }
    scroll->resize(list.size());
    // The scroll range is set here rather than on the area's next layout,
    // so that the list opens already scrolled.
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setRange(0, std::max(0, contentHeight - list.height()));
    bar->setPageStep(list.height());
    // Must follow setRange, which limits the value. After a resize this also brings the list back
    // to the selected row.
    bar->setValue(int(std::lround(limits.scrollOffset)));
    update();
}

// Opening fades in over the first quarter of the transition and grows over the second: at 0.3 the
// fade is 1 and the growth 0.2. Closing keeps the full size and only fades, between 1 and 0.75: at
// 0.9 the fade is 0.6.
void ComboBoxMenu::followTransition(double transition)
{
    const bool closing = layer_ && layer_->isClosing();
    if (closing) {
        fade_ = std::clamp((transition - 0.75) / 0.25, 0.0, 1.0);
        growth_ = 1;
    } else {
        fade_ = std::clamp(transition / 0.25, 0.0, 1.0);
        growth_ = std::clamp((transition - 0.25) / 0.25, 0.0, 1.0);
    }
    // The cast relies on the constructor having installed an opacity effect on the menu.
    auto *opacity = static_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    opacity->setOpacity(fade_);
    // An enabled effect draws the widget through an offscreen picture; at full opacity that would
    // be work for nothing.
    opacity->setEnabled(fade_ < 1);
    if (QGraphicsEffect *clip = scroller_->graphicsEffect()) {
        clip->setEnabled(growth_ < 1);
        // The clip's shape reads growth_ when it is drawn, and the effect cannot tell that the
        // value changed unless it is told.
        clip->update();
    }
    update();
}

// Scrolls to where the list would stand had it opened with this row selected. Only the scroll
// offset is used; the list itself stays in place. When all rows fit, the range is 0..0 and nothing
// moves.
void ComboBoxMenu::scrollRowIntoPlace(int index)
{
    if (!layer_)
        return;
    const MenuLimits limits = route_->getMenuLimits(route_->buttonRect(), layer_->height(), index);
    QScrollBar *bar = static_cast<ZyScrollConfiguration *>(scroller_)->child()->verticalScrollBar();
    auto *motion = new QPropertyAnimation(bar, "value", this);
    motion->setDuration(kFocusScrollMs);
    motion->setEasingCurve(QEasingCurve::InOutCubic);
    motion->setEndValue(std::clamp(int(std::lround(limits.scrollOffset)), bar->minimum(), bar->maximum()));
    // No start value is set, so the motion begins at the current scroll position; the animation
    // deletes itself when it ends.
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void ComboBoxMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF list(kShadowRoom, kShadowRoom, width() - 2 * kShadowRoom, height() - 2 * kShadowRoom);
    // growthBox counts from the list's corner, while painting here counts from the menu's, which
    // lies further out by the shadow's room.
    const QRectF box = growthBox(growth_).translated(kShadowRoom, kShadowRoom);
    const double radius = ZyComboBox::kRadius;
    paintLevelOneShadow(painter, box, radius);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    const QColor menuColor = ZyContextExtensions::popupBackgroundColor(this);
    painter.save();
    painter.setClipPath(shape);
    if (route_->isTranslucent() && !backdrop_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn over the whole list and cut by the clip, so the picture stands still while the
        // visible band grows over it.
        painter.drawImage(list, backdrop_);
        painter.fillRect(list, ColorExt::withSafeOpacity(menuColor, kBackdropOpacity));
    } else {
        painter.fillRect(list, menuColor);
    }
    // The clip ends here, as it would otherwise cut into the border drawn next.
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(desktopColor("surfaceStrokeFlyout"), 1));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

void ComboBoxMenu::mousePressEvent(QMouseEvent *event)
{
    // Only presses beside the list close it; the shadow's room is beside it.
    if (QRectF(kShadowRoom, kShadowRoom, width() - 2 * kShadowRoom, height() - 2 * kShadowRoom)
            .contains(event->position()))
        event->accept();
    else
        event->ignore();
}
