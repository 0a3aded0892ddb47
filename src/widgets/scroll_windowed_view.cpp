/*
 * Turns scrolling, resizing and showing into calls of relayout, where a subclass can read viewSpan
 * to decide what to build. setScrollArea moves the event filter and the scroll bar connection to
 * the new area, but does not lay out by itself.
 */
#include "widgets/scroll_windowed_view.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <limits>

ScrollWindowedView::ScrollWindowedView(QWidget *parent)
    : QWidget(parent)
{
}

ScrollWindowedView::~ScrollWindowedView() = default;

void ScrollWindowedView::setScrollArea(QScrollArea *area)
{
    if (area_) {
        area_->viewport()->removeEventFilter(this);
        disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
    }
    area_ = area;
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { relayout(); });
}

QScrollArea *ScrollWindowedView::scrollArea() const
{
    return area_;
}

ScrollWindowedView::ViewSpan ScrollWindowedView::viewSpan() const
{
    // Spans about -537 to +537 million; the divisors keep top + height within int.
    if (!area_)
        return {std::numeric_limits<int>::min() / 4, std::numeric_limits<int>::max() / 2};
    const QWidget *port = area_->viewport();
    // With the list's top scrolled 300 pixels above the view, top is 300.
    return {mapFrom(port, QPoint(0, 0)).y(), port->height()};
}

void ScrollWindowedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ScrollWindowedView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

bool ScrollWindowedView::eventFilter(QObject *watched, QEvent *event)
{
    if (area_ && watched == area_->viewport() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}
