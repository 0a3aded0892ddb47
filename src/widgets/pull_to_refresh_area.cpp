/*
 * Turns mouse drags and wheel steps on the scroll area's viewport into a pull distance, which
 * opens the header and, once far enough, starts the action. The event filter feeds `setPulled` and
 * calls `refresh`, which hands over to the coroutine `run`. `refreshing_` ties them together:
 * while it is set the filter leaves events alone, `setPulled` does not touch the header, and
 * another refresh is ignored.
 */
#include "widgets/pull_to_refresh_area.h"

#include "common/file_logger.h"
#include "widgets/zy_progress_indicator.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace {
// Wheel steps are 120 to a notch; a notch pulls a third of the way.
constexpr double kWheelUnitsToTrigger = 360.0;
} // namespace

PullToRefreshArea::PullToRefreshArea(QAbstractScrollArea *scroll, QWidget *body, Action action, QWidget *parent)
    : QWidget(parent)
    , scroll_(scroll)
    , action_(std::move(action))
{
    setObjectName(QStringLiteral("pullToRefreshArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("pullToRefreshHeader"));
    header_->setFixedHeight(0);
    auto *headerLayout = new QVBoxLayout(header_);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ZyProgressIndicator(QString(), header_);
    spinner_->hide();
    headerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    layout->addWidget(header_);
    layout->addWidget(body, 1);
    // A scroll area receives its mouse and wheel events on the viewport, so a filter on `scroll_`
    // itself would miss them.
    scroll_->viewport()->installEventFilter(this);
}

PullToRefreshArea::~PullToRefreshArea() = default;

QWidget *PullToRefreshArea::header() const
{
    return header_;
}

bool PullToRefreshArea::atTop() const
{
    const QScrollBar *bar = scroll_->verticalScrollBar();
    return !bar || bar->value() <= bar->minimum();
}

// The full distance is kept but the header stops at the trigger: a pull of 85 with a trigger of 60
// stores 85 and shows 60. Upward drags count as 0.
void PullToRefreshArea::setPulled(double distance)
{
    pulled_ = std::max(0.0, distance);
    if (!refreshing_)
        header_->setFixedHeight(int(std::min(pulled_, double(triggerDistance_))));
}

bool PullToRefreshArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != scroll_->viewport() || refreshing_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && atTop()) {
            // The press is only noted and still passed on, so a plain click reaches the row under
            // it.
            dragging_ = true;
            dragStartY_ = mouse->position().y();
        }
        break;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            const double distance = static_cast<QMouseEvent *>(event)->position().y() - dragStartY_;
            setPulled(distance);
            // A pull owns the drag: the rows under it take no press.
            if (pulled_ > 0)
                return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            // Both answers must be read before `setPulled(0)` wipes the distance.
            const bool pulledFar = pulled_ >= triggerDistance_;
            const bool wasPull = pulled_ > 0;
            setPulled(0);
            if (pulledFar)
                refresh();
            if (wasPull)
                return true;
        }
        break;
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int up = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() * 3 : wheel->angleDelta().y();
        if (up > 0 && atTop()) {
            // With a trigger of 60, a notch of 120 adds 120 * 60 / 360 = 20, so the third notch
            // starts the action. Steps add up across events until a downward one clears them.
            setPulled(pulled_ + up * triggerDistance_ / kWheelUnitsToTrigger);
            if (pulled_ >= triggerDistance_) {
                setPulled(0);
                refresh();
            }
            return true;
        }
        if (up < 0)
            setPulled(0);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PullToRefreshArea::setTriggerDistance(int distance)
{
    // At 0 a release without any pull would already count as far enough, and every click at the
    // top would refresh.
    triggerDistance_ = std::max(1, distance);
}

void PullToRefreshArea::refresh(bool showHeader)
{
    if (refreshing_ || !action_)
        return;
    run(showHeader);
}

QCoro::Task<> PullToRefreshArea::run(bool showHeader)
{
    // The widget may be destroyed while the action is awaited; after that no member may be touched
    // until this pointer has been checked.
    QPointer<PullToRefreshArea> self(this);
    // Set before the signal, so a slot that calls `refresh` cannot start a second run.
    refreshing_ = true;
    if (showHeader) {
        header_->setFixedHeight(triggerDistance_);
        spinner_->show();
    }
    Q_EMIT refreshStarted();
    try {
        QCoro::Task<> running = action_();
        co_await running;
    } catch (const std::exception &error) {
        // The action reports its own failures; the header only closes.
        logError(QStringLiteral("pull to refresh"), error);
    }
    if (!self)
        co_return;
    // Must be cleared before `setPulled(0)`, which would otherwise leave the header open. The
    // signal comes last, when a slot may already start the next run.
    refreshing_ = false;
    spinner_->hide();
    setPulled(0);
    Q_EMIT refreshFinished();
}
