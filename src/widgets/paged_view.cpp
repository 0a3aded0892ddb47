/*
 * Shows pages as a side-by-side strip in which the current page lies at offset_ and the others
 * whole widths away from it. Slides and drags change offset_ and call place, which moves and shows
 * the pages. An application-wide event filter picks out horizontal drags and wheel turns over the
 * view; finishDrag then either slides back or goes through setCurrentIndex, which announces a new
 * page.
 */
#include "widgets/paged_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

PagedView::PagedView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PagedView"));
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(kSlideMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        offset_ = value.toDouble();
        place();
    });
    // Drags that start on any view inside a page move the pages.
    qApp->installEventFilter(this);
}

void PagedView::setPages(const QList<QWidget *> &pages)
{
    for (QWidget *old : pages_)
        if (!pages.contains(old)) {
            old->hide();
            old->deleteLater();
        }
    pages_ = pages;
    for (QWidget *page : pages_) {
        page->setParent(this);
        page->installEventFilter(this);
    }
    // With fewer pages than before the index drops to the last one, and pageChanged is not emitted
    // for it.
    current_ = std::clamp(current_, 0, std::max(0, count() - 1));
    offset_ = 0;
    place();
}

void PagedView::setCurrentIndex(int index, bool animate)
{
    if (index < 0 || index >= count())
        return;
    // The offset test lets a call for the current page still settle a strip that is away from its
    // resting place.
    if (index == current_ && std::abs(offset_) < 0.5)
        return;
    // The strip keeps where it shows now while the current page changes.
    const double shownAt = offset_ + (index - current_) * double(width());
    const bool changed = index != current_;
    current_ = index;
    slide_->stop();
    if (animate && isVisible()) {
        // At width 400, going from page 1 to page 2 at rest starts at 0 + 400: page 2 is one width
        // to the right and page 1 is still at 0.
        slide_->setStartValue(shownAt);
        slide_->setEndValue(0.0);
        slide_->start();
    } else {
        offset_ = 0;
    }
    place();
    if (changed)
        Q_EMIT pageChanged(index);
}

void PagedView::place()
{
    const int w = width();
    for (int i = 0; i < count(); ++i) {
        QWidget *page = pages_.at(i);
        const double x = (i - current_) * double(w) + offset_;
        // Pages far from the view stay hidden, so they cost nothing; the
        // current one shows from the start of a slide towards it, so that
        // it is ready (and takes the focus) before it is in view.
        const bool near = std::abs(x) < w || i == current_;
        page->setGeometry(int(std::lround(x)), 0, w, height());
        page->setVisible(near);
    }
}

void PagedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void PagedView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    if (!swipeEnabled_ || std::abs(delta.x()) <= std::abs(delta.y())) {
        QWidget::wheelEvent(event);
        return;
    }
    // Small deltas add up before a page turns: with three of 50 the sum reaches 150, passes 120
    // and starts again from 0.
    wheelSum_ += delta.x();
    if (std::abs(wheelSum_) > 120) {
        const int step = wheelSum_ < 0 ? 1 : -1;
        wheelSum_ = 0;
        setCurrentIndex(std::clamp(current_ + step, 0, count() - 1), true);
    }
    event->accept();
}

bool PagedView::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees events of the whole application, so those for widgets outside this view are
    // passed on first.
    if (!widget || !swipeEnabled_ || count() < 2 || !isVisible() || !(widget == this || isAncestorOf(widget)))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
        // Taken before a child can use it; a wheel event on the view itself reaches wheelEvent by
        // normal delivery.
        if (widget != this && std::abs(delta.x()) > std::abs(delta.y())) {
            wheelEvent(wheel);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The press is only noted and still reaches the child, so plain clicks work. Moves and the
        // release are withheld once a drag has begun.
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            dragging_ = false;
            pressAt_ = mouse->globalPosition();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!pressed_)
            break;
        const QPointF moved = mouse->globalPosition() - pressAt_;
        // 30 across and 20 down is no drag, as 30 is not more than 40, which leaves mostly
        // vertical movement to the page.
        if (!dragging_ && std::abs(moved.x()) > 24 && std::abs(moved.x()) > 2 * std::abs(moved.y())) {
            dragging_ = true;
            slide_->stop();
        }
        if (dragging_) {
            // Beyond the first or last page the strip follows at a third of the pointer's way: a
            // pull of 90 moves it 30.
            const bool atEdge = (current_ == 0 && moved.x() > 0) || (current_ == count() - 1 && moved.x() < 0);
            offset_ = atEdge ? moved.x() / 3 : moved.x();
            place();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool wasDragging = dragging_;
        pressed_ = false;
        dragging_ = false;
        if (wasDragging) {
            finishDrag(mouse->globalPosition().x() - pressAt_.x());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PagedView::finishDrag(double dx)
{
    // At width 500 the limit is 100: a dx of -120 goes to the next page, and -80 slides back.
    const int step = std::abs(dx) > width() / 5.0 ? (dx < 0 ? 1 : -1) : 0;
    const int target = std::clamp(current_ + step, 0, count() - 1);
    // The clamp also leads here from a long pull at either end of the strip.
    if (target == current_) {
        slide_->stop();
        slide_->setStartValue(offset_);
        slide_->setEndValue(0.0);
        slide_->start();
        return;
    }
    // offset_ still holds the drag, so the slide starts where the strip was released: -120 + 500 =
    // 380 for the next page.
    setCurrentIndex(target, true);
}
