#include "widgets/zy_scroll_configuration.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The strip that takes presses on the bar is wider than the bar drawn.
constexpr int kHitWidth = 10;
constexpr double kEdgeSpace = 2;

} // namespace

// The thin bar itself: a rounded thumb on an invisible track. It is shown
// only while the view scrolls or the pointer is over it, so that at rest it
// takes no presses from the content under it.
class ThinScrollBar : public QWidget
{
public:
    explicit ThinScrollBar(ZyScrollConfiguration *owner)
        : QWidget(owner)
        , owner_(owner)
    {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRectF thumb = owner_->thumbRect().translated(-QPointF(pos()));
        if (thumb.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyScrollConfiguration::thumbColor());
        const double radius = std::min(ZyScrollConfiguration::kRadius, std::min(thumb.width(), thumb.height()) / 2);
        painter.drawRoundedRect(thumb, radius, radius);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        QScrollBar *controller = owner_->controller();
        if (event->button() != Qt::LeftButton || !controller) {
            event->ignore();
            return;
        }
        event->accept();
        const QRectF thumb = owner_->thumbRect();
        const QPointF at = event->position() + QPointF(pos());
        const bool vertical = controller->orientation() == Qt::Vertical;
        const double along = vertical ? at.y() : at.x();
        const double thumbStart = vertical ? thumb.top() : thumb.left();
        const double thumbEnd = vertical ? thumb.bottom() : thumb.right();
        if (along >= thumbStart && along <= thumbEnd) {
            grabOffset_ = along - thumbStart;
            dragging_ = true;
        } else {
            // A press on the track pages towards it.
            controller->triggerAction(along < thumbStart ? QAbstractSlider::SliderPageStepSub
                                                         : QAbstractSlider::SliderPageStepAdd);
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!dragging_) {
            event->ignore();
            return;
        }
        event->accept();
        const QPointF at = event->position() + QPointF(pos());
        const bool vertical = owner_->controller() && owner_->controller()->orientation() == Qt::Vertical;
        owner_->dragThumbTo(vertical ? at.y() : at.x(), grabOffset_);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        dragging_ = false;
        event->accept();
    }

private:
    ZyScrollConfiguration *owner_;
    bool dragging_ = false;
    double grabOffset_ = 0;
};

ZyScrollConfiguration::ZyScrollConfiguration(QAbstractScrollArea *child, QScrollBar *controller, QWidget *parent,
                                             ContentDrag drag)
    : QWidget(parent)
    , child_(child)
    , controller_(controller ? controller : (child ? child->verticalScrollBar() : nullptr))
    , bar_(new ThinScrollBar(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_) {
        layout->addWidget(child_);
        child_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        child_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (child_ && drag == ContentDrag::byMouse) {

        // The mouse drags the content; a press that does not turn into a
        // drag reaches the content after a moment, as a finger's would.
        QWidget *surface = child_->viewport();
        QScroller::grabGesture(surface, QScroller::LeftMouseButtonGesture);
        QScroller *scroller = QScroller::scroller(surface);
        QScrollerProperties properties = scroller->scrollerProperties();
        properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.1);
        properties.setScrollMetric(QScrollerProperties::DragStartDistance, 0.002);
        properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        scroller->setScrollerProperties(properties);
    }
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kHideDelayMs);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        recentlyScrolled_ = false;
        placeBar();
    });
    if (controller_) {
        connect(controller_, &QScrollBar::valueChanged, this, &ZyScrollConfiguration::reveal);
        connect(controller_, &QScrollBar::rangeChanged, this, &ZyScrollConfiguration::placeBar);
    }
    setAttribute(Qt::WA_Hover);
    placeBar();
}

QColor ZyScrollConfiguration::thumbColor()
{
    return QColor(0, 0, 0, int(std::lround(kThumbAlpha * 255)));
}

QRectF ZyScrollConfiguration::thumbRect() const
{
    if (!controller_ || !child_)
        return {};
    const double range = controller_->maximum() - controller_->minimum();
    if (range <= 0)
        return {};
    const QRectF area = QRectF(child_->geometry());
    const bool vertical = controller_->orientation() == Qt::Vertical;
    const double track = vertical ? area.height() : area.width();
    const double page = std::max(1, controller_->pageStep());
    const double length = std::clamp(track * page / (range + page), std::min(kMinThumbLength, track), track);
    const double along = (track - length) * (controller_->value() - controller_->minimum()) / range;
    if (vertical)
        return QRectF(area.right() - kEdgeSpace - kThickness, area.top() + along, kThickness, length);
    return QRectF(area.left() + along, area.bottom() - kEdgeSpace - kThickness, length, kThickness);
}

bool ZyScrollConfiguration::isBarShown() const
{
    return bar_->isVisible();
}

void ZyScrollConfiguration::showBarForPreview()
{
    pinnedForPreview_ = true;
    placeBar();
}

void ZyScrollConfiguration::dragThumbTo(double position, double grabOffset)
{
    if (!controller_ || !child_)
        return;
    const QRectF thumb = thumbRect();
    const QRectF area = QRectF(child_->geometry());
    const bool vertical = controller_->orientation() == Qt::Vertical;
    const double track = vertical ? area.height() : area.width();
    const double length = vertical ? thumb.height() : thumb.width();
    const double room = track - length;
    if (room <= 0)
        return;
    const double start = position - grabOffset - (vertical ? area.top() : area.left());
    const double range = controller_->maximum() - controller_->minimum();
    controller_->setValue(controller_->minimum() + int(std::lround(std::clamp(start / room, 0.0, 1.0) * range)));
}

void ZyScrollConfiguration::reveal()
{
    recentlyScrolled_ = true;
    hideTimer_.start();
    placeBar();
}

void ZyScrollConfiguration::placeBar()
{
    const QRectF thumb = thumbRect();
    const bool wanted = !thumb.isEmpty() && (hovered_ || recentlyScrolled_ || pinnedForPreview_);
    if (wanted && child_) {
        const QRect area = child_->geometry();
        const bool vertical = controller_->orientation() == Qt::Vertical;
        bar_->setGeometry(vertical ? QRect(area.right() + 1 - kHitWidth, area.top(), kHitWidth, area.height())
                                   : QRect(area.left(), area.bottom() + 1 - kHitWidth, area.width(), kHitWidth));
        bar_->raise();
    }
    bar_->setVisible(wanted);
    bar_->update();
}

void ZyScrollConfiguration::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

void ZyScrollConfiguration::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    hovered_ = true;
    placeBar();
}

void ZyScrollConfiguration::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hovered_ = false;
    placeBar();
}
