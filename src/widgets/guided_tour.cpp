/*
 * Runs a step-by-step tour over a page and remembers when it has been completed. `start` lays the
 * overlay over the scope and filters the application's events; presses arrive through that filter
 * and keys through the overlay, and both lead to `next`. `next` shows the following visible target
 * or calls `finish`, which stores the key and then calls `stop`. `stop` alone only tears down, so
 * an interrupted tour is not recorded. The overlay keeps no step of its own: it asks the tour for
 * target and text at each paint.
 */
#include "widgets/guided_tour.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "platform/key_value_store.h"
#include "widgets/host_overlay.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kHolePadding = 6;
constexpr double kHoleRadius = 8;
constexpr double kBubbleMaxWidth = 280;
constexpr double kBubblePadding = 12;
constexpr double kBubbleRadius = 8;
constexpr double kArrow = 8;
constexpr double kEdge = 16;
constexpr int kTextSize = 14;
constexpr int kHintSize = 12;

} // namespace

// The tour's layer over the whole page: the dimmed page with a lit hole
// around the current target and the step's bubble. Presses go through it to
// the page (the tour watches them); it holds the keyboard, and every key
// moves the tour on without reaching the page.
class GuidedTourOverlay : public HostOverlay
{
public:
    GuidedTourOverlay(QWidget *scope, GuidedTour *tour)
        : HostOverlay(scope)
        , tour_(tour)
    {
        // Mouse events pass to the page below, while the focus policy on the next line lets the
        // overlay take the keyboard.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(translate(QStringLiteral("点击任意处继续")));
    }

    QRectF holeRect() const
    {
        QWidget *target = tour_ ? tour_->currentTarget() : nullptr;
        if (!target)
            return {};
        // The target may sit deep inside the page, so its corner is mapped to the host. A 100x30
        // control at (50, 40) gives a hole at (44, 34) of 112x42. A target that is gone gives an
        // empty rectangle.
        const QRectF area(QPointF(target->mapTo(host(), QPoint(0, 0))), QSizeF(target->size()));
        return area.adjusted(-kHolePadding, -kHolePadding, kHolePadding, kHolePadding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!tour_ || !tour_->isRunning())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF hole = holeRect();
        QPainterPath dim;
        dim.addRect(QRectF(rect()));
        QPainterPath lit;
        lit.addRoundedRect(hole, kHoleRadius, kHoleRadius);
        // Subtracting the hole from the dim path leaves the target at its full brightness.
        painter.fillPath(dim.subtracted(lit), ColorExt::withSafeOpacity(Qt::black, 0.6));
        painter.setPen(QPen(ColorExt::withSafeOpacity(Qt::white, 0.9), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(lit);
        paintBubble(painter, hole);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (!tour_)
            return;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Right:
            tour_->next();
            break;
        case Qt::Key_Escape:
            tour_->finish();
            break;
        default:
            // Any other key is a sign to go on as well.
            tour_->next();
            break;
        }
        // An accepted key is not passed on to the parent widgets, so the page does not act on it.
        event->accept();
    }

    // Tab moves the tour on too; the page's focus waits until the tour ends.
    bool focusNextPrevChild(bool) override
    {
        if (tour_)
            tour_->next();
        // True reports the Tab as handled, which keeps the focus on the overlay.
        return true;
    }

private:
    void paintBubble(QPainter &painter, const QRectF &hole)
    {
        const QWidget *place = tour_->currentTarget();
        QFont textFont = font();
        textFont.setPixelSize(kTextSize);
        QFont hintFont = font();
        hintFont.setPixelSize(kHintSize);
        // Room for text inside the bubble: a page 400 wide gives min(280, 368) - 24 = 256, one 200
        // wide gives 168 - 24 = 144.
        const double innerWidth = std::min(kBubbleMaxWidth, width() - 2 * kEdge) - 2 * kBubblePadding;
        if (innerWidth <= 0)
            return;
        const QString text = tour_->currentText();
        // The height of 10000 is just ample room, so that only the width decides where the text
        // wraps.
        const QRectF textBox = QFontMetricsF(textFont).boundingRect(QRectF(0, 0, innerWidth, 10000),
                                                                    Qt::TextWordWrap | Qt::AlignLeft, text);
        const QString hint = translate(QStringLiteral("点击任意处继续"));
        // Counts every added step, passed-over ones included: with the third of four hidden, "2/4"
        // is followed by "4/4".
        const QString counter = QStringLiteral("%1/%2").arg(tour_->currentStep() + 1).arg(tour_->stepCount());
        const double hintHeight = QFontMetricsF(hintFont).height();
        // Wide enough for the hint and the counter on one line with 16 between them, even when the
        // step's text is short.
        const double bubbleWidth
            = std::max(textBox.width(), QFontMetricsF(hintFont).horizontalAdvance(hint + counter) + 16)
            + 2 * kBubblePadding;
        const double bubbleHeight = textBox.height() + 6 + hintHeight + 2 * kBubblePadding;

        // Under the target where it fits, else over it.
        const bool below
            = hole.bottom() + kArrow + bubbleHeight + kEdge <= height() || hole.top() < bubbleHeight + kArrow;
        // The inner max keeps the upper bound from falling under the lower one, as `std::clamp`
        // requires. On a page 400 wide, a bubble of 200 for a target centred at 350 would start at
        // 250 and is held at 184.
        const double left
            = std::clamp(hole.center().x() - bubbleWidth / 2, kEdge, std::max(kEdge, width() - kEdge - bubbleWidth));
        const double top = below ? hole.bottom() + kArrow : hole.top() - kArrow - bubbleHeight;
        const QRectF bubble(left, top, bubbleWidth, bubbleHeight);

        QPainterPath shape;
        shape.addRoundedRect(bubble, kBubbleRadius, kBubbleRadius);
        // Keeps the whole arrow off the rounded corners, 16 from each side. The bubble is at least
        // 40 wide, from the gap and the padding, so the bounds cannot cross.
        const double tipX = std::clamp(hole.center().x(), bubble.left() + kBubbleRadius + kArrow,
                                       bubble.right() - kBubbleRadius - kArrow);
        QPainterPath arrow;
        // One pixel inside the bubble, so that the arrow and the bubble overlap and unite into one
        // shape.
        const double base = below ? bubble.top() + 1 : bubble.bottom() - 1;
        arrow.moveTo(tipX - kArrow, base);
        arrow.lineTo(tipX, below ? bubble.top() - kArrow : bubble.bottom() + kArrow);
        arrow.lineTo(tipX + kArrow, base);
        arrow.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::popupBackgroundColor(place));
        painter.drawPath(shape.united(arrow));

        const QRectF content = bubble.adjusted(kBubblePadding, kBubblePadding, -kBubblePadding, -kBubblePadding);
        painter.setFont(textFont);
        painter.setPen(ZyContextExtensions::color87(place));
        painter.drawText(QRectF(content.topLeft(), QSizeF(content.width(), textBox.height())),
                         Qt::TextWordWrap | Qt::AlignLeft, text);
        painter.setFont(hintFont);
        painter.setPen(ZyContextExtensions::color54(place));
        const QRectF hintLine(content.left(), content.bottom() - hintHeight, content.width(), hintHeight);
        painter.drawText(hintLine, Qt::AlignLeft | Qt::AlignVCenter, hint);
        painter.drawText(hintLine, Qt::AlignRight | Qt::AlignVCenter, counter);
    }

    // Guarded because a stopped overlay waits for `deleteLater` and may outlive the tour.
    QPointer<GuidedTour> tour_;
};

GuidedTour::GuidedTour(QWidget *scope, QString storageKey, QObject *parent)
    : QObject(parent)
    , scope_(scope)
    , storageKey_(std::move(storageKey))
{
    if (scope) {
        connect(scope, &QObject::destroyed, this, [this] { stop(); });
        // This filter is there to catch the page hiding. While the tour runs, the application
        // filter sees the scope's events too, so they arrive twice; the running check and the
        // press time make the second arrival harmless.
        scope->installEventFilter(this);
    }
}

bool GuidedTour::eventFilter(QObject *watched, QEvent *event)
{
    // A page that goes away in the middle of its tour takes the tour along.
    if (watched == scope_ && event->type() == QEvent::Hide && isRunning())
        stop();
    // A press anywhere in the window moves the tour on and reaches what it
    // was meant for. Qt hands an unaccepted press on to the parents one by
    // one as copies of the same time: one press is one step.
    if (event->type() == QEvent::MouseButtonPress && isRunning() && watched->isWidgetType() && scope_
        && static_cast<QWidget *>(watched)->window() == scope_->window()) {
        const quint64 time = static_cast<QMouseEvent *>(event)->timestamp();
        if (!lastPressTime_ || *lastPressTime_ != time) {
            lastPressTime_ = time;
            next();
        }
    }
    // The base returns false, so the press goes on to its control.
    return QObject::eventFilter(watched, event);
}

GuidedTour::~GuidedTour()
{
    // The guarded pointer is null if the overlay was destroyed first, and deleting null does
    // nothing.
    delete overlay_;
}

void GuidedTour::addStep(QWidget *target, QString text)
{
    steps_.append(Step {target, std::move(text)});
}

int GuidedTour::stepCount() const
{
    return int(steps_.size());
}

bool GuidedTour::isEnabled() const
{
    const KeyValueStore &store = KeyValueStore::instance();
    // A key that was never written counts as enabled, so it is tested before the value is read.
    return !store.hasData(storageKey_) || store.readBool(storageKey_);
}

QString GuidedTour::currentText() const
{
    return isRunning() ? steps_.at(current_).text : QString();
}

QWidget *GuidedTour::currentTarget() const
{
    return isRunning() ? steps_.at(current_).target.data() : nullptr;
}

QWidget *GuidedTour::overlay() const
{
    return overlay_;
}

int GuidedTour::showableFrom(int from) const
{
    for (int step = std::max(0, from); step < steps_.size(); ++step) {
        const QWidget *target = steps_.at(step).target;
        // `isVisible` is also false when an ancestor is hidden, so controls on a hidden sub-page
        // are passed over.
        if (target && target->isVisible())
            return step;
    }
    return -1;
}

bool GuidedTour::start()
{
    if (isRunning() || !scope_ || !scope_->isVisible() || !isEnabled())
        return false;
    const int first = showableFrom(0);
    if (first < 0)
        return false;
    // Must be read before the overlay takes the focus, since `stop` gives it back to this widget.
    focusBefore_ = scope_->window()->focusWidget();
    overlay_ = new GuidedTourOverlay(scope_, this);
    overlay_->show();
    overlay_->raise();
    overlay_->setFocus(Qt::OtherFocusReason);
    // Forgets the press of an earlier run.
    lastPressTime_.reset();
    qApp->installEventFilter(this);
    // Only this sets `current_`, so the tour does not count as running while the overlay is being
    // set up.
    showStep(first);
    return true;
}

void GuidedTour::showStep(int step)
{
    // Set before the repaint and the signal, so that both see the new step.
    current_ = step;
    if (overlay_)
        overlay_->update();
    Q_EMIT stepChanged(step);
}

void GuidedTour::next()
{
    if (!isRunning())
        return;
    const int following = showableFrom(current_ + 1);
    if (following < 0) {
        finish();
        return;
    }
    showStep(following);
}

void GuidedTour::finish()
{
    if (!isRunning())
        return;
    // The key is written before `finished` is emitted, and the signal comes after the teardown: a
    // slot finds the tour stopped and disabled.
    KeyValueStore::instance().write(storageKey_, false);
    stop();
    Q_EMIT finished();
}

void GuidedTour::stop()
{
    // Cleared first, so that events raised by hiding the overlay or moving the focus find no
    // running tour.
    current_ = -1;
    if (qApp)
        qApp->removeEventFilter(this);
    if (overlay_) {
        overlay_->hide();
        // Escape reaches this from inside the overlay's own `keyPressEvent`, so deleting it at
        // once would destroy an object still in use.
        overlay_->deleteLater();
    }
    overlay_ = nullptr;
    if (focusBefore_)
        focusBefore_->setFocus(Qt::OtherFocusReason);
    focusBefore_ = nullptr;
}
