/*
 * Lays out and paints a list row by hand, without a Qt layout. `metrics` measures the parts; the
 * size hints and `layoutRow` both build on it, and `layoutRow` stores the rectangles that
 * `paintEvent` draws into. Whatever changes a part's size, the font or the margin therefore has to
 * call `updateGeometry` and `layoutRow`, not just repaint. Mouse input runs through `pressed_`,
 * `longPressed_` and the long-press timer, so that one press ends in a tap or a long press but not
 * both.
 */
#include "widgets/my_list_tile.h"

#include "widgets/text_elide.h"

#include "widgets/focus_ring.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/ink_ripple.h"
#include "widgets/part_size.h"
#include "widgets/press_feedback.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Used twice across the row: after the leading parts, and between the title column and the
// trailing part.
constexpr int kGap = 8;
constexpr int kArrowGap = 6;
constexpr int kSubtitleGap = 4;

} // namespace

// The natural sizes of the row's parts, from which both the size hints and
// the placement are worked out.
struct MyListTile::Metrics
{
    int leadingWidth = 0;
    int iconWidth = 0;
    int titleWidth = 0;
    int titleHeight = 0;
    int subtitleHeight = 0;
    // Title, gap and subtitle together; just the title's height without a subtitle.
    int columnHeight = 0;
    int trailingWidth = 0;
    int trailingHeight = 0;
    // Includes the gap in front of the arrow, so that one subtraction in `layoutRow` makes room
    // for both.
    int arrowWidth = 0;
    int contentHeight = 0;

    // One gap after the leading widget and the icon together; these two touch each other. Without
    // either, the title starts at the padding.
    int leadGap() const { return leadingWidth > 0 || iconWidth > 0 ? kGap : 0; }
};

MyListTile::MyListTile(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , ink_(new InkRipple(this))
{
    // The row becomes the parent of the parts and deletes them with itself. `setParent` hides a
    // widget, so each one has to be shown again.
    for (QWidget *part : {options_.leading, options_.titleWidget, options_.trailing}) {
        if (part) {
            part->setParent(this);
            part->show();
        }
    }
    longPressTimer_.setSingleShot(true);
    longPressTimer_.setInterval(kLongPressMs);
    connect(&longPressTimer_, &QTimer::timeout, this, &MyListTile::longPress);
    // Keyboard focus and hover belong to the tap. A row with just a long press gets the hand
    // cursor but cannot be reached with Tab.
    if (options_.onTap) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }
    if (options_.onTap || options_.onLongPress)
        setCursor(Qt::PointingHandCursor);
    // The fixed vertical policy holds the row at the height of `sizeHint` in a layout, while its
    // width may stretch.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The dark card's extra margin comes and goes with the appearance.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        updateGeometry();
        layoutRow();
        update();
    });
    layoutRow();
}

void MyListTile::setSelected(bool selected)
{
    if (options_.selected == selected)
        return;
    options_.selected = selected;
    // Selection changes the fill and no size, so a repaint is enough.
    update();
}

// A lower bound and not the final height: `sizeHint` still grows the row when its content and
// padding need more. An explicit height replaces both defaults.
double MyListTile::minimumRowHeight() const
{
    return options_.height.value_or(hasSubtitle() ? kSubtitleHeight : kDefaultHeight);
}

QMargins MyListTile::margin() const
{
    return ZyCard::resolvedMargin(options_.margin, this);
}

// The visible card without the outer margin. Presses are tested against it too, so a click in the
// margin goes to the parent.
QRect MyListTile::cardRect() const
{
    return rect().marginsRemoved(margin());
}

QPainterPath MyListTile::cardPath() const
{
    return options_.borderRadius.value_or(CornerRadii::all(ZyCard::kDefaultRadius)).path(QRectF(cardRect()));
}

// A colour given in the options wins over the selection, so such a row looks the same selected or
// not.
QColor MyListTile::fillColor() const
{
    if (options_.color)
        return *options_.color;
    if (options_.selected)
        return ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(this), 0.12);
    return ZyCard::themeAt(this).cardFill;
}

QColor MyListTile::titleColor() const
{
    return options_.titleColor.value_or(ZyCard::themeAt(this).largeBodyText);
}

QFont MyListTile::titleFont() const
{
    return styledFont(font(), 15, QFont::Medium);
}

QFont MyListTile::subtitleFont() const
{
    return styledFont(font(), 10);
}

MyListTile::Metrics MyListTile::metrics() const
{
    Metrics metrics;
    const QSize leading = partSizeHint(options_.leading);
    metrics.leadingWidth = leading.width();
    if (options_.icon)
        metrics.iconWidth = int(kIconSize);
    // A title widget takes the place of the title text, but a subtitle is still measured and drawn
    // below it.
    if (options_.titleWidget) {
        const QSize title = partSizeHint(options_.titleWidget);
        metrics.titleWidth = title.width();
        metrics.titleHeight = title.height();
    } else {
        // Rounded up: a width rounded down to whole pixels makes the paint
        // elide a title that fits ("收/付人" read "收/…").
        const QFontMetricsF title(titleFont());
        metrics.titleWidth = int(std::ceil(title.horizontalAdvance(options_.title)));
        metrics.titleHeight = QFontMetrics(titleFont()).height();
    }
    metrics.columnHeight = metrics.titleHeight;
    if (hasSubtitle()) {
        const QFontMetricsF subtitle(subtitleFont());
        // Title and subtitle share one column as wide as the longer of them: widths of 40.2 and
        // 55.6 give 56.
        metrics.titleWidth
            = std::max(metrics.titleWidth, int(std::ceil(subtitle.horizontalAdvance(options_.subtitle))));
        metrics.subtitleHeight = QFontMetrics(subtitleFont()).height();
        metrics.columnHeight += kSubtitleGap + metrics.subtitleHeight;
    }
    const QSize trailing = partSizeHint(options_.trailing);
    metrics.trailingWidth = trailing.width();
    metrics.trailingHeight = trailing.height();
    if (options_.showArrow)
        metrics.arrowWidth = kArrowGap + int(kArrowSize);
    // The tallest part decides. A title 18 pixels high over a subtitle of 12 gives a column of 18
    // + 4 + 12 = 34, which counts if nothing beside it is higher.
    metrics.contentHeight = std::max({leading.height(), options_.icon ? int(kIconSize) : 0, metrics.columnHeight,
                                      metrics.trailingHeight, options_.showArrow ? int(kArrowSize) : 0});
    return metrics;
}

// Mirrors the sums in `layoutRow`, the gap before a missing trailing part included. At this width
// the space left there is exactly the title plus the trailing part, so nothing is elided; a change
// to one method needs the same change in the other.
QSize MyListTile::sizeHint() const
{
    const Metrics parts = metrics();
    const QMargins outer = margin();
    const int width = outer.left() + outer.right() + options_.padding.left() + options_.padding.right()
        + parts.leadingWidth + parts.iconWidth + parts.leadGap() + parts.titleWidth + kGap + parts.trailingWidth
        + parts.arrowWidth;
    const int rowHeight = std::max(int(std::ceil(minimumRowHeight())),
                                   parts.contentHeight + options_.padding.top() + options_.padding.bottom());
    return QSize(width, rowHeight + outer.top() + outer.bottom());
}

QSize MyListTile::minimumSizeHint() const
{
    // The title gives up its width first; it is elided.
    const Metrics parts = metrics();
    QSize minimum = sizeHint();
    // With `expandTrailing` the title is served first and the trailing part gets the rest, so both
    // may shrink to nothing. Otherwise the trailing part keeps its natural width.
    minimum.setWidth(minimum.width() - parts.titleWidth - (options_.expandTrailing ? parts.trailingWidth : 0));
    return minimum;
}

// Places the parts from both ends: leading and icon from the left, the arrow from the right, and
// title and trailing part in what remains between them.
void MyListTile::layoutRow()
{
    const Metrics parts = metrics();
    const QRect inner = cardRect().marginsRemoved(options_.padding);
    const int centerY = inner.top() + inner.height() / 2;
    const auto centred = [&](int x, int width, int height) {
        // A part higher than the space inside the padding is cut to that height, and never to less
        // than 0 while the row is still tiny.
        height = std::min(height, std::max(0, inner.height()));
        return QRect(x, centerY - height / 2, width, height);
    };
    int x = inner.left();
    if (options_.leading) {
        options_.leading->setGeometry(centred(x, parts.leadingWidth, partSizeHint(options_.leading).height()));
        x += parts.leadingWidth;
    }
    iconRect_ = options_.icon ? centred(x, parts.iconWidth, int(kIconSize)) : QRect();
    x += parts.iconWidth + parts.leadGap();

    // Left plus width, because `QRect::right` lies one pixel further in and would shift the arrow
    // and the trailing part.
    int right = inner.left() + inner.width();
    arrowRect_ = QRect();
    if (options_.showArrow) {
        arrowRect_ = centred(right - int(kArrowSize), int(kArrowSize), int(kArrowSize));
        right -= parts.arrowWidth;
    }
    // Held at 0 for a row narrower than its fixed parts, so no width below turns negative.
    const int available = std::max(0, right - x - kGap);
    int titleWidth = 0;
    int trailingWidth = 0;
    // Decides who gives way. With a title of 80, a trailing part of 50 and 200 available,
    // expanding gives 80 and 120, otherwise 150 and 50. With just 60 available, expanding gives 60
    // and 0, otherwise 10 and 50.
    if (options_.expandTrailing) {
        titleWidth = std::min(parts.titleWidth, available);
        trailingWidth = options_.trailing ? available - titleWidth : 0;
    } else {
        trailingWidth = std::min(parts.trailingWidth, available);
        titleWidth = available - trailingWidth;
    }

    const int columnTop = centerY - parts.columnHeight / 2;
    titleRect_ = QRect(x, columnTop, titleWidth, parts.titleHeight);
    subtitleRect_ = hasSubtitle()
        ? QRect(x, columnTop + parts.titleHeight + kSubtitleGap, titleWidth, parts.subtitleHeight)
        : QRect();
    if (options_.titleWidget)
        options_.titleWidget->setGeometry(titleRect_);
    if (options_.trailing)
        options_.trailing->setGeometry(centred(x + titleWidth + kGap, trailingWidth, parts.trailingHeight));
}

// Paints from back to front: the card, then ink and focus outline, then icon, texts and arrow, so
// that the ripple stays beneath the content. The widgets among the parts are children and paint
// themselves on top.
void MyListTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    ZyCard::Options card;
    card.color = fillColor();
    card.borderRadius = options_.borderRadius;
    card.shadow = false;
    const QRectF surface = QRectF(cardRect());
    DecoratedBox::paintDecoration(painter, surface, ZyCard::resolvedDecoration(card, this));

    if (options_.onTap) {
        const QColor ink = ColorExt::withSafeOpacity(ZyContextExtensions::tintColor(this), 0.2);
        ink_->paint(painter, cardPath(), InkRipple::uniformColors(ink));
        if (keyboardFocus_) {
            const CornerRadii radii = options_.borderRadius.value_or(CornerRadii::all(ZyCard::kDefaultRadius));
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.setBrush(Qt::NoBrush);
            // The outline is inset by 0.75, half of its 1.5 pen, so that its outer edge meets the
            // card's edge instead of spilling past it; the radii shrink by the same amount to stay
            // concentric.
            painter.drawPath(radii.grown(-0.75).path(surface.adjusted(0.75, 0.75, -0.75, -0.75)));
        }
    }

    if (options_.icon) {
        const StandardThemeData theme = ZyCard::themeAt(this);
        const QColor iconColor = theme.icon.value_or(theme.dark ? QColor(Qt::white) : QColor(0, 0, 0, 221));
        AppIcons::paint(painter, QRectF(iconRect_), *options_.icon, iconColor, kIconSize);
    }
    if (!options_.titleWidget && titleRect_.width() > 0) {
        painter.setFont(titleFont());
        painter.setPen(titleColor());
        const QString shown = TextElide::elide(options_.title, painter.font(), titleRect_.width());
        painter.drawText(titleRect_, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    if (hasSubtitle() && subtitleRect_.width() > 0) {
        painter.setFont(subtitleFont());
        painter.setPen(ZyContextExtensions::color54(this));
        const QString shown
            = TextElide::elide(options_.subtitle, painter.font(), subtitleRect_.width());
        painter.drawText(subtitleRect_, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    if (options_.showArrow) {
        AppIcons::paint(painter, QRectF(arrowRect_), options_.arrowIcon.value_or(AppIcon::arrowForwardIos),
                        options_.arrowColor.value_or(ZyContextExtensions::color54(this)), kArrowSize);
    }
}

void MyListTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRow();
}

bool MyListTile::event(QEvent *event)
{
    // A part that changed its size asks its parent, which has no layout.
    if (event->type() == QEvent::LayoutRequest) {
        // The row may keep its size after the new hint and then gets no resize event, so the parts
        // are placed here as well.
        updateGeometry();
        layoutRow();
        update();
        return true;
    }
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // The dark theme's extra margin depends on where the row sits.
        updateGeometry();
        layoutRow();
    }
    return QWidget::event(event);
}

void MyListTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Both text fonts are derived from the widget's font, so the measured widths and heights are
    // out of date after such a change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        layoutRow();
    }
}

void MyListTile::mousePressEvent(QMouseEvent *event)
{
    // Takes a left press on the card when there is something to run. Other presses are ignored and
    // so reach the parent.
    const bool takes = event->button() == Qt::LeftButton && (options_.onTap || options_.onLongPress)
        && cardRect().contains(event->position().toPoint());
    if (!takes) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = true;
    // Cleared for the new press; left over from an earlier long press, it would swallow the next
    // tap.
    longPressed_ = false;
    if (options_.onTap)
        ink_->press(event->position());
    if (options_.onLongPress)
        longPressTimer_.start();
}

void MyListTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_) {
        event->ignore();
        return;
    }
    event->accept();
    // A press dragged off the row is no tap.
    if (!cardRect().contains(event->position().toPoint())) {
        // Final for this press: moving back onto the card does not revive it, and the release is
        // then ignored.
        pressed_ = false;
        longPressTimer_.stop();
        ink_->cancel();
    }
}

void MyListTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = false;
    longPressTimer_.stop();
    ink_->release();
    // A press whose long press has already run does not tap as well. `tap` comes last because its
    // action may destroy the row.
    if (!longPressed_ && options_.onTap && cardRect().contains(event->position().toPoint()))
        tap();
}

void MyListTile::keyPressEvent(QKeyEvent *event)
{
    const bool activates
        = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries the keypad modifier and still counts; with Shift, Ctrl or another
    // modifier the key goes to the base class.
    if (!activates || !options_.onTap || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key runs the action once. The repeats are accepted all the same, so they do not reach
    // a parent.
    if (event->isAutoRepeat())
        return;
    ink_->press(QRectF(cardRect()).center());
    ink_->release();
    tap();
}

void MyListTile::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Only a focus that arrived from the keyboard is shown; a click gives
    // focus too, and would leave the row washed.
    keyboardFocus_ = FocusRing::isKeyboardReason(event->reason());
    ink_->setFocused(keyboardFocus_);
    update();
}

// Shows the focus look without giving the row real focus; a later focus event overwrites it.
void MyListTile::showFocusForPreview()
{
    keyboardFocus_ = true;
    ink_->setFocused(true);
    update();
}

void MyListTile::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    keyboardFocus_ = false;
    ink_->setFocused(false);
    update();
}

void MyListTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (options_.onTap)
        ink_->setHovered(true);
}

void MyListTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    ink_->setHovered(false);
}

// The action is copied to the stack first: run straight from `options_`, it would be destroyed in
// the middle of its own call if it deleted the row.
void MyListTile::tap()
{
    // The action may rebuild the page and this row with it: nothing of the
    // row is touched after it runs.
    const std::function<void()> action = options_.onTap;
    if (options_.playSound)
        PressFeedback::tap(action);
    else
        action();
}

// Called by the timer while the button is still down. `pressed_` stays set until the release,
// which then sees `longPressed_` and skips the tap. Flag and ink are settled before the action,
// since the row may be gone after it.
void MyListTile::longPress()
{
    if (!pressed_ || !options_.onLongPress)
        return;
    longPressed_ = true;
    ink_->release();
    const std::function<void()> action = options_.onLongPress;
    if (options_.playSound)
        PressFeedback::playClickSound();
    action();
}
