#include "widgets/focus_ring.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kRingWidth = 2;
constexpr double kGapWidth = 1;

} // namespace

bool FocusRing::isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void FocusRing::paint(QPainter &painter, const QPainterPath &outline, const QWidget *place)
{
    // A control cannot paint beyond its own rectangle, so the ring lies
    // inside the outline: a pen twice as wide, clipped to the outline, shows
    // only its inner half.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(outline, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    QColor gap = AppTheme::instance().installed().card;
    gap.setAlphaF(0.9f);
    painter.setPen(QPen(gap, 2 * (kRingWidth + kGapWidth)));
    painter.drawPath(outline);
    painter.setPen(QPen(ZyContextExtensions::foregroundColor(place), 2 * kRingWidth));
    painter.drawPath(outline);
    painter.restore();
}

FocusRingOverlay::FocusRingOverlay(QWidget *host, std::function<bool()> showsFocus, double radius)
    : HostOverlay(host)
    , showsFocus_(std::move(showsFocus))
    , radius_(radius)
{
}

void FocusRingOverlay::setRadius(double radius)
{
    radius_ = radius;
    update();
}

bool FocusRingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return HostOverlay::eventFilter(watched, event);
}

void FocusRingOverlay::paintEvent(QPaintEvent *)
{
    if (!showsFocus_ || !showsFocus_())
        return;
    QPainter painter(this);
    QPainterPath outline;
    const QRectF area(rect());
    const double radius = std::min({radius_, area.width() / 2, area.height() / 2});
    outline.addRoundedRect(area, radius, radius);
    FocusRing::paint(painter, outline, host());
}

TintFocusFrame::TintFocusFrame(double penWidth, QWidget *parent)
    : QWidget(parent)
    , penWidth_(penWidth)
{
}

void TintFocusFrame::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TintFocusFrame::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TintFocusFrame::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ZyContextExtensions::tintColor(this), penWidth_));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}
