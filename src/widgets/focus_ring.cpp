#include "widgets/focus_ring.h"
#include "widgets/place_events.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {

constexpr double kRingWidth = 2;
constexpr double kGapWidth = 1;
constexpr double kFrameRadius = 6;
constexpr const char *kOwnRingProperty = "paintsOwnFocusRing";

// Focus that goes to a pop-up or another window and comes back is the same
// focus: the ring stays as it was.
bool isPassingReason(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Watches every focus change of the application for the one frame.
class FocusFrameTracker : public QObject
{
public:
    using QObject::QObject;

    static FocusFrameTracker *&current()
    {
        static FocusFrameTracker *tracker = nullptr;
        return tracker;
    }

    QPointer<KeyboardFocusFrame> frame;
    std::function<KeyboardFocusFrame *()> makeFrame;

    // A scrolling page shows the control the keyboard reached. Qt's scroll
    // area does so only for Tab pressed inside it, not for the focus coming
    // in from the controls before or after it.
    static void bringIntoSight(QWidget *control)
    {
        for (QWidget *parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(parent);
            if (area && area->widget() && area->widget()->isAncestorOf(control))
                area->ensureWidgetVisible(control, KeyboardFocusFrame::kMargin + 1, KeyboardFocusFrame::kMargin + 1);
            if (parent->isWindow())
                break;
        }
    }
    std::function<void(KeyboardFocusFrame *, QWidget *)> follow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->isWindow())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool following = frame && frame->control() == widget;
        if (isPassingReason(reason) && (following || type == QEvent::FocusOut))
            return false;
        if (type == QEvent::FocusIn) {
            if (FocusRing::isKeyboardReason(reason)) {
                bringIntoSight(widget);
                if (!frame)
                    frame = makeFrame();
                follow(frame, widget);
            } else if (frame) {
                follow(frame, nullptr);
            }
        } else if (following) {
            follow(frame, nullptr);
        }
        return false;
    }
};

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
    if (place && place->hasFocus())
        setPaintsOwnRing(const_cast<QWidget *>(place));
}

void FocusRing::setPaintsOwnRing(QWidget *control)
{
    if (control && !paintsOwnRing(control))
        control->setProperty(kOwnRingProperty, true);
}

bool FocusRing::paintsOwnRing(const QWidget *control)
{
    return control && control->property(kOwnRingProperty).toBool();
}

KeyboardFocusFrame::KeyboardFocusFrame()
{
    setObjectName(QStringLiteral("KeyboardFocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoChildEventsForParent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void KeyboardFocusFrame::install()
{
    if (!qApp || FocusFrameTracker::current())
        return;
    auto *tracker = new FocusFrameTracker(qApp);
    tracker->makeFrame = [] { return new KeyboardFocusFrame; };
    tracker->follow = [](KeyboardFocusFrame *frame, QWidget *control) { frame->follow(control); };
    FocusFrameTracker::current() = tracker;
    qApp->installEventFilter(tracker);
}

KeyboardFocusFrame *KeyboardFocusFrame::installed()
{
    FocusFrameTracker *tracker = FocusFrameTracker::current();
    return tracker ? tracker->frame.data() : nullptr;
}

void KeyboardFocusFrame::follow(QWidget *control)
{
    if (control_ == control)
        return;
    if (control_)
        control_->removeEventFilter(this);
    control_ = control;
    if (!control_ || !control_->parentWidget()) {
        // It waits, hidden, where it was; it goes with that place, and the
        // next control gets a frame of its own then.
        hide();
        return;
    }
    control_->installEventFilter(this);
    place();
}

void KeyboardFocusFrame::place()
{
    QWidget *parent = control_ ? control_->parentWidget() : nullptr;
    // Always in some control's place, so that the frame goes with a window
    // and is never left without an owner.
    if (parent && parentWidget() != parent)
        setParent(parent);
    if (!parent || !control_->isVisible()) {
        hide();
        return;
    }
    setGeometry(control_->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
    show();
    raise();
    update();
}

bool KeyboardFocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == control_ && changesPlace(event))
        place();
    return QWidget::eventFilter(watched, event);
}

void KeyboardFocusFrame::paintEvent(QPaintEvent *)
{
    // The frame lies above its control, so the control has painted by now
    // and has told whether it drew a ring of its own.
    if (!control_ || FocusRing::paintsOwnRing(control_))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Two points outside the control's edge and two inside it.
    const QRectF band = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const double radius = std::min({kFrameRadius, band.width() / 2, band.height() / 2});
    painter.setPen(QPen(ZyContextExtensions::foregroundColor(control_), 2 * kMargin));
    painter.drawRoundedRect(band, radius, radius);
}

FocusRingOverlay::FocusRingOverlay(QWidget *host, std::function<bool()> showsFocus, double radius)
    : HostOverlay(host)
    , showsFocus_(std::move(showsFocus))
    , radius_(radius)
{
    FocusRing::setPaintsOwnRing(host);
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
    FocusRing::setPaintsOwnRing(this);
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
