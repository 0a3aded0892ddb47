/*
 * Shows a row of pages and slides between them. current_ is the page the view has settled on or is
 * heading for, while position_ is the fractional place shown right now, so the two differ during
 * an animation. Keys, wheel and drags end in setCurrentIndex(), which moves position_ at once or
 * lets the animation do it; after each move place() lays the pages out from position_.
 */
#include "widgets/carousel_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

CarouselView::CarouselView(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(options)
    , animation_(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        position_ = value.toDouble();
        place();
    });
}

void CarouselView::setPages(const QList<QWidget *> &pages, int current)
{
    // Pages missing from the new list are deleted once control is back in the event loop; pages in
    // both lists are kept.
    for (QWidget *page : pages_) {
        if (!pages.contains(page))
            page->deleteLater();
    }
    pages_ = pages;
    for (QWidget *page : pages_) {
        page->setParent(this);
        page->show();
    }
    // The empty case stands apart because std::clamp needs its upper bound, here -1, not to lie
    // below the lower one. A changed index is not signalled from here.
    current_ = pages_.isEmpty() ? 0 : std::clamp(current, 0, int(pages_.size()) - 1);
    animation_->stop();
    position_ = current_;
    place();
}

void CarouselView::setCurrentIndex(int index, bool animated)
{
    if (pages_.isEmpty())
        return;
    const int target = std::clamp(index, 0, int(pages_.size()) - 1);
    const bool changed = target != current_;
    current_ = target;
    animation_->stop();
    if (animated && isVisible() && options_.animationMs > 0) {
        // Starts from the place shown now, not from the old page, so a second move during a slide
        // goes on without a jump. currentChanged is sent as the slide starts, not when it ends.
        animation_->setStartValue(position_);
        animation_->setEndValue(double(target));
        animation_->setDuration(options_.animationMs);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        animation_->start();
    } else {
        position_ = target;
        place();
    }
    if (changed)
        Q_EMIT currentChanged(current_);
}

int CarouselView::heightForWidth(int width) const
{
    return int(std::ceil(width * options_.viewportFraction / options_.aspectRatio));
}

QSize CarouselView::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

QRect CarouselView::pageRect(int index) const
{
    const double pageWidth = width() * options_.viewportFraction;
    const double pageHeight = std::min<double>(height(), pageWidth / options_.aspectRatio);
    // The page in the middle is full size; one page away it is smaller by
    // the enlargement factor.
    const double distance = std::min(1.0, std::abs(index - position_));
    const double scale = 1.0 / (1.0 + options_.enlarge * distance);
    const double centre = width() / 2.0 + (index - position_) * pageWidth;
    const double w = pageWidth * scale;
    const double h = pageHeight * scale;
    return QRectF(centre - w / 2, (height() - h) / 2, w, h).toRect();
}

void CarouselView::place()
{
    for (int index = 0; index < pages_.size(); ++index)
        pages_[index]->setGeometry(pageRect(index));
    // Neighbours may overlap the current page, which therefore goes on top.
    if (!pages_.isEmpty() && current_ < pages_.size())
        pages_[current_]->raise();
}

void CarouselView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CarouselView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left) {
        previous();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        next();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CarouselView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // Only the sign of the stronger axis counts, so one event moves one page. Past either end the
    // index is clamped and no signal is sent.
    if (step != 0)
        setCurrentIndex(current_ + (step < 0 ? 1 : -1));
    event->accept();
}

void CarouselView::mousePressEvent(QMouseEvent *event)
{
    pressX_ = event->position().x();
    QWidget::mousePressEvent(event);
}

void CarouselView::mouseReleaseEvent(QMouseEvent *event)
{
    if (pressX_) {
        const double moved = event->position().x() - *pressX_;
        pressX_.reset();
        // A drag of up to 30 points counts as a click and goes on to the base class; a longer one
        // to the left shows the next page.
        if (std::abs(moved) > 30) {
            setCurrentIndex(current_ + (moved < 0 ? 1 : -1));
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}
