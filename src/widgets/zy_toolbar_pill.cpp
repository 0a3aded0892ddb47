/*
 * Builds a translucent capsule around a child widget and paints it behind the tap area that holds
 * the child. The layout decides where that area lies and the painting follows its geometry, while
 * shadow() sets both the outer margin and the drawn shadow, so the two stay matched.
 */
#include "widgets/zy_toolbar_pill.h"

#include "common/color_ext.h"
#include "widgets/zy_gesture_detector.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double kPillRadius = 22;

QPainterPath pillPath(const QRectF &rect)
{
    // Half of the shorter side caps the radius: a pill 30 high gets 15, not 22, so its corner arcs
    // cannot overlap.
    const double radius = std::min({kPillRadius, rect.width() / 2, rect.height() / 2});
    QPainterPath pill;
    pill.addRoundedRect(rect, radius, radius);
    return pill;
}

} // namespace

ZyToolbarPill::ZyToolbarPill(QWidget *child, std::function<void()> onTap, const QMargins &padding, QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(padding);
    inner->setSpacing(0);
    if (child)
        inner->addWidget(child);
    tapArea_ = new ZyGestureDetector(content, std::move(onTap), HitTestBehavior::opaque);
    tapArea_->setFocusRingRadius(kPillRadius);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(BoxShadows::room(shadow()));
    outer->setSpacing(0);
    outer->addWidget(tapArea_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

BoxShadow ZyToolbarPill::shadow()
{
    return BoxShadow {ColorExt::withSafeOpacity(Qt::black, 0.12), QPointF(0, 0), 10};
}

QRectF ZyToolbarPill::pillRect() const
{
    return QRectF(tapArea_->geometry());
}

void ZyToolbarPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    // The shadow goes first, so that the fill and the rim are laid over it.
    BoxShadows::paint(painter, pillPath(pill), shadow());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0x38FFFFFF));
    painter.drawPath(pillPath(pill));
    // The rim lies on the pill's edge, inside its outline.
    painter.setPen(QPen(QColor::fromRgba(0x73FFFFFF), 1));
    // The pen is centred on its path and reaches 0.5 to each side, hence the inset below.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pillPath(pill.adjusted(0.5, 0.5, -0.5, -0.5)));
}
