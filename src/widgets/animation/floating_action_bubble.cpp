/*
 * Lays out a column of action pills above a main button and unfolds them as an outside animation
 * moves from 0 to 1. Each change of its value reaches `follow`, which sets the pills' opacity and
 * visibility and then calls `placeChildren` for the slide; a resize needs only the placing. The
 * pills paint themselves and handle their own taps. Without an animation the value stays 0 and the
 * column remains closed.
 */
#include "widgets/animation/floating_action_bubble.h"

#include "common/color_ext.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/focus_ring.h"
#include "widgets/ink_ripple.h"
#include "widgets/text_styles.h"
#include "widgets/zy_icon_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

BubbleMenu::BubbleMenu(const Bubble &bubble, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , bubble_(bubble)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ink();
    // A pill without an action gets no tap handler, yet is painted in the same way.
    if (bubble_.onPress)
        setOnTap(bubble_.onPress);
}

void BubbleMenu::setOpacity(double opacity)
{
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

QFont BubbleMenu::titleFont() const
{
    return fontOfStyle(bubble_.titleStyle, font());
}

QSize BubbleMenu::sizeHint() const
{
    const int title = QFontMetrics(titleFont()).horizontalAdvance(bubble_.title);
    // A title 60 wide gives 20 + 24 + 10 + 60 + 24 = 138. `paintEvent` uses the same constants, so
    // a change to the layout must be made in both.
    return QSize(kPaddingStart + kIconSize + kIconGap + title + kPaddingEnd, kHeight);
}

void BubbleMenu::paintEvent(QPaintEvent *)
{
    if (opacity_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Applies to everything drawn below, so pill, ripple, icon and title fade together.
    painter.setOpacity(opacity_);
    const QRectF area(rect());
    QPainterPath pill;
    pill.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bubble_.bubbleColor);
    painter.drawPath(pill);
    // A style without a colour falls back to white; the ripple takes its tint from the same
    // choice.
    const QColor titleColor = bubble_.titleStyle.color.isValid() ? bubble_.titleStyle.color : QColor(Qt::white);
    if (InkRipple *ink = inkIfAny(); ink && reacts())
        ink->paint(painter, pill, InkRipple::uniformColors(ColorExt::withSafeOpacity(titleColor, 0.16)));

    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const int title = QFontMetrics(titleFont()).horizontalAdvance(bubble_.title);
    // Right to left, the start padding moves to the right edge: in a pill 138 wide the icon stands
    // at 138 - 20 - 24 = 94 and a 60-wide title at 94 - 10 - 60 = 24, which leaves the end padding
    // on the left.
    const double iconLeft = mirrored ? width() - kPaddingStart - kIconSize : kPaddingStart;
    const double titleLeft = mirrored ? iconLeft - kIconGap - title : iconLeft + kIconSize + kIconGap;
    AppIcons::paint(painter, QRectF(iconLeft, 0, kIconSize, height()), bubble_.icon, bubble_.iconColor, kIconSize);
    painter.setFont(titleFont());
    painter.setPen(titleColor);
    painter.drawText(QRectF(titleLeft, 0, title + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, bubble_.title);
    if (showsFocus())
        FocusRing::paint(painter, pill, this);
}

// ---------------------------------------------------------------------------

FloatingActionBubble::FloatingActionBubble(QList<Bubble> items, std::function<void()> onPress,
                                           AnimationController *animation, const QColor &iconColor,
                                           const QColor &backgroundColor, AppIcon iconData, QWidget *parent)
    : QWidget(parent)
    , items_(std::move(items))
    , animation_(animation)
{
    // The order of the items is the order of the column from the top, and the index that
    // `bubbleShift` counts with.
    for (const Bubble &bubble : items_)
        bubbles_.append(new BubbleMenu(bubble, this));
    ZyFloatingActionButton::Options look;
    look.backgroundColor = backgroundColor;
    look.iconColor = iconColor;
    main_ = new ZyFloatingActionButton(iconData, std::move(onPress), look, this);
    main_->setObjectName(heroTag());
    // Only listened to, never started or deleted here; the main button's `onPress` is what the
    // caller can use to run it.
    if (animation_)
        connect(animation_, &AnimationController::valueChanged, this, &FloatingActionBubble::follow);
    // The signal comes only with a change, so the first state has to be applied by hand.
    follow();
}

QString FloatingActionBubble::heroTag()
{
    return QStringLiteral("<default FloatingActionBubble tag>");
}

double FloatingActionBubble::value() const
{
    return animation_ ? animation_->value() : 0;
}

double FloatingActionBubble::bubbleShift(int index, int count, double v, double windowWidth, bool rightToLeft)
{
    const double side = rightToLeft ? 1 : -1;
    // The distance shrinks to 0 as `v` reaches 1. With 3 bubbles in a window 400 wide and `v` at
    // 0.5, the first is shifted by 200 * 3 / 4 = 150 and the last by 200 * 1 / 4 = 50, to the left
    // unless the layout is mirrored.
    return side * (windowWidth - v * windowWidth) * (count - index) / 4;
}

QSize FloatingActionBubble::sizeHint() const
{
    int width = main_->sizeHint().width();
    // One margin lies above the first bubble and one between the last bubble and the main button.
    int height = 2 * kListMargin + main_->sizeHint().height();
    for (int index = 0; index < bubbles_.size(); ++index) {
        const QSize bubble = bubbles_[index]->sizeHint();
        width = std::max(width, bubble.width());
        // Gaps lie only between bubbles: two of them add 50 + 8 + 50 = 108. Room is kept for them
        // while closed too, so unfolding does not change the size hint.
        height += bubble.height() + (index > 0 ? kBubbleGap : 0);
    }
    return QSize(width, height);
}

void FloatingActionBubble::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

void FloatingActionBubble::follow()
{
    const double v = value();
    for (BubbleMenu *bubble : std::as_const(bubbles_)) {
        bubble->setOpacity(v);
        // Closed, the bubbles take no presses and no focus.
        bubble->setVisible(v > 0);
    }
    placeChildren();
}

void FloatingActionBubble::placeChildren()
{
    const double v = value();
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const double windowWidth = window() ? window()->width() : width();
    const int count = int(bubbles_.size());
    int top = kListMargin;
    for (int index = 0; index < count; ++index) {
        BubbleMenu *bubble = bubbles_[index];
        const QSize size = bubble->sizeHint();
        // The resting place is flush with the end edge, right or, when mirrored, left; the shift
        // is added to it.
        const int endAligned = mirrored ? 0 : width() - size.width();
        const int shift = int(std::lround(bubbleShift(index, count, v, windowWidth, mirrored)));
        bubble->setGeometry(endAligned + shift, top, size.width(), size.height());
        top += size.height() + kBubbleGap;
    }
    const QSize button = main_->sizeHint();
    // Anchored to the bottom, while the bubbles are stacked from the top; the two meet with the
    // intended margin when the height is that of `sizeHint`.
    const QRect mainRect(mirrored ? 0 : width() - button.width(), height() - button.height(), button.width(),
                         button.height());
    main_->setGeometry(mainRect);
    // While closed only the main button is there for presses.
    if (v <= 0)
        setMask(QRegion(mainRect));
    else
        clearMask();
}
